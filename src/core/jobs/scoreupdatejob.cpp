#include "scoreupdatejob.h"

#include "backuphistory.h"
#include "tablepair.h"
#include "sqlscript.h"
#include "wdrequest.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextStream>

#include <algorithm>

namespace {

// Writes the text as a diagnostic line, quoted as qDebug() << text quotes it.
// The debug stream checks every character of a quoted string for the escapes
// it may need, which cost a third of the score update's time; text of plain
// printable ASCII without quote or backslash, such as every statement, needs
// none and is written between quotes as it is.
void writeDiagnostic(const QString &text)
{
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (u < 0x20 || u > 0x7e || u == '"' || u == '\\') {
            qDebug() << text;
            return;
        }
    }
    qDebug().noquote().nospace() << '"' << text << '"';
}

} // namespace

ScoreUpdateJob::ScoreUpdateJob(QObject *parent)
    : QObject(parent)
{
}

ScoreUpdateJob::ReadFailure ScoreUpdateJob::readResultsFile(const QString &fileName, QStringList *lines)
{
    if (!QFile::exists(fileName))
        return ReadFailure::Missing;
    QFile file(fileName);
    // Read whole and split here rather than in text mode: a lone CR ends a
    // line too, and text mode would drop it and glue two lines together.
    if (!file.open(QIODevice::ReadOnly))
        return ReadFailure::Unreadable;
    QTextStream in(&file);
    const QString text = in.readAll();
    if (in.status() != QTextStream::Ok || file.error() != QFileDevice::NoError)
        return ReadFailure::Unreadable;
    *lines = splitResultsText(text);
    return ReadFailure::None;
}

QVector<ScoreUpdateJob::Line> ScoreUpdateJob::classify(const QStringList &lines)
{
    QVector<Line> judged;
    judged.reserve(lines.size());
    int number = 0;
    for (const QString &text : lines) {
        Line line;
        line.number = ++number;
        line.text = text;
        line.error = parseResultLine(text, &line.record);
        judged.append(line);
    }
    return judged;
}

void ScoreUpdateJob::markUnknownTargets(QVector<Line> *lines, const QSet<qint64> &known)
{
    for (Line &line : *lines) {
        if (line.error == ResultLineError::None && !known.contains(line.record.id))
            line.error = ResultLineError::UnknownTarget;
    }
}

int ScoreUpdateJob::usableCount(const QVector<Line> &lines)
{
    return int(std::count_if(lines.cbegin(), lines.cend(),
                             [](const Line &line) { return line.error == ResultLineError::None; }));
}

const ScoreUpdateJob::Line *ScoreUpdateJob::firstRefused(const QVector<Line> &lines)
{
    for (const Line &line : lines) {
        if (line.error != ResultLineError::None)
            return &line;
    }
    return nullptr;
}

ScoreUpdateJob::LockFailure ScoreUpdateJob::lockWorkFolder()
{
    const QString folder = WorkLock::workingFolder();
    if (!WorkLock::isWritableFolder(folder)) {
        qDebug() << "Cannot write in the working folder" << folder;
        return LockFailure::WorkFolderUnwritable;
    }
    switch (workLock.lock(folder)) {
    case WorkLock::Result::Taken:
        return LockFailure::None;
    case WorkLock::Result::Unavailable:
        return LockFailure::WorkFolderUnwritable;
    case WorkLock::Result::Busy:
    case WorkLock::Result::Elsewhere:
        break;
    }
    return LockFailure::Busy;
}

bool ScoreUpdateJob::lockResultarc(const QString &directory)
{
    // Where no lock file can be made, the backups cannot be made either: the
    // update stops there, with the box that says which file failed.
    const WorkLock::Result result = resultarcLock.lock(directory);
    return result == WorkLock::Result::Taken || result == WorkLock::Result::Unavailable;
}

void ScoreUpdateJob::releaseLocks()
{
    workLock.unlock();
    resultarcLock.unlock();
}

void ScoreUpdateJob::checkTargets(const QString &directory)
{
    auto *runner = new WDRequest(directory + QStringLiteral("/FFTA.wdd"));
    targetQuery = runner;
    connect(runner, &WDRequest::wdRequestResult, this, [this, runner](const QStringList &rows) {
        runner->deleteLater();
        Targets targets;
        targets.checked = !runner->hasFailed();
        for (const QString &row : rows) {
            qint64 id = 0;
            // A row that is no number (a header, say) names no target.
            if (readIdentifierField(row.section(QLatin1Char(';'), 0, 0), &id))
                targets.known.insert(id);
        }
        if (!targets.checked)
            qDebug() << "The targets could not be checked: the query failed";
        answerTargets(targets);
    });
    connect(&runner->helper(), &QProcess::errorOccurred, this, [this, runner](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        runner->deleteLater();
        qDebug() << "The targets could not be checked: cannot start" << WDRequest::programPath();
        answerTargets(Targets());
    });
    runner->request(QStringLiteral("SELECT IDCibles FROM Cibles"));
    if (targetQuery && targetQuery->helper().state() == QProcess::NotRunning && !targetQuery->hasFailed()
        && targetQuery->helper().error() != QProcess::FailedToStart) {
        qDebug() << "The targets could not be checked: no query was started";
        runner->deleteLater();
        answerTargets(Targets());
    }
}

// The answer always comes from the event loop, never from within
// checkTargets(): its caller then has one way to go on, whatever happened.
void ScoreUpdateJob::answerTargets(const Targets &targets)
{
    targetQuery = nullptr;
    QMetaObject::invokeMethod(
        this, [this, targets] { emit targetsChecked(targets); }, Qt::QueuedConnection);
}

void ScoreUpdateJob::stopTargetCheck()
{
    if (!targetQuery)
        return;
    targetQuery->stop();
    targetQuery->deleteLater();
    targetQuery = nullptr;
}

bool ScoreUpdateJob::isCheckingTargets() const
{
    return targetQuery != nullptr;
}

ScoreUpdateJob::BackupFailure ScoreUpdateJob::backUpTable(const QString &directory)
{
    const TablePair table = TablePair::in(directory);
    if (!QFile::exists(table.data()))
        return BackupFailure::DataMissing;

    const QString base = QFileInfo(table.data()).canonicalPath();
    qDebug() << "Canonical path to resultarc is:" << base;

    // The new pair is made whole beside the old one before either is touched.
    const TablePair backup = TablePair::in(base, QStringLiteral("Resultat-old"));
    const TablePair fresh = backup.withSuffix(QStringLiteral(".nouveau"));
    TablePair::File failed = table.copyTo(fresh);
    if (failed == TablePair::File::None)
        failed = fresh.swapInto(backup, backup.withSuffix(QStringLiteral(".ancien")),
                                TablePair::InPlace::Replaceable).failed;
    fresh.remove();
    if (failed != TablePair::File::None) {
        qDebug() << "The backups were left as they were";
        return failed == TablePair::File::Data ? BackupFailure::DataCopy : BackupFailure::IndexCopy;
    }

    QString error;
    const QString entry = BackupHistory::record(table.data(), table.index(), base, &error);
    if (entry.isEmpty())
        qDebug() << "No copy in the history of backups:" << error;
    else
        qDebug() << "Copy of the table kept as" << QDir(BackupHistory::folder()).filePath(entry);
    return BackupFailure::None;
}

ScoreUpdateJob::Script ScoreUpdateJob::writeScript(const QString &fileName, const QVector<Line> &lines)
{
    Script script;
    script.fileName = fileName;

    // Written whole or not at all: a script cut short could delete a
    // target's row without inserting it again.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        script.failure = ScriptFailure::Open;
        return script;
    }
    qDebug() << "Output to" << fileName;

    QTextStream out(&file);
    for (const Line &line : lines) {
        writeDiagnostic(line.text);
        if (line.error != ResultLineError::None) {
            qDebug() << qPrintable(resultLineDiagnostic(line.error));
            script.refused.append(line);
            continue;
        }
        const QString deletion = deleteStatement(line.record);
        const QString insertion = insertStatement(line.record);
        writeDiagnostic(deletion);
        writeDiagnostic(insertion);
        out << deletion << '\n' << insertion << '\n';
        ++script.written;
    }

    out.flush();
    if (out.status() != QTextStream::Ok)
        file.cancelWriting();
    if (!file.commit())
        script.failure = ScriptFailure::Write;
    return script;
}

void ScoreUpdateJob::runScript(const QString &directory, const QString &scriptPath)
{
    auto *runner = new SQLScript(directory + QStringLiteral("/FFTA.wdd"), scriptPath);
    current = runner;
    errorLine.clear();
    connect(runner, &SQLScript::processFinished, this,
            [this, runner](int exitCode, QProcess::ExitStatus exitStatus) {
                runner->deleteLater();
                errorLine = runner->lastErrorLine();
                releaseLocks();
                emit scriptFinished(exitCode, exitStatus);
            });
    connect(&runner->helper(), &QProcess::errorOccurred, this, [this, runner](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        runner->deleteLater();
        releaseLocks();
        const QString program = SQLScript::programPath();
        qDebug() << "Cannot start" << program;
        emit launchFailed(program);
    });
    runner->run();
    if (!isRunning() && runner->helper().error() != QProcess::FailedToStart)
        releaseLocks();
}

bool ScoreUpdateJob::isRunning() const
{
    return current && current->helper().state() != QProcess::NotRunning;
}
