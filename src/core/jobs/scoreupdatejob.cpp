#include "scoreupdatejob.h"

#include "sqlscript.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextStream>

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
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return ReadFailure::Unreadable;
    lines->clear();
    QTextStream in(&file);
    QString line;
    while (in.readLineInto(&line)) {
        line = line.trimmed();
        if (!line.isEmpty())
            lines->append(line);
    }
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

ScoreUpdateJob::BackupFailure ScoreUpdateJob::backUpTable(const QString &directory)
{
    const QString dataPath = directory + QStringLiteral("/Resultat.FIC");
    const QString indexPath = directory + QStringLiteral("/Resultat.ndx");
    if (!QFile::exists(dataPath))
        return BackupFailure::DataMissing;

    const QString base = QFileInfo(dataPath).canonicalPath();
    qDebug() << "Canonical path to resultarc is:" << base;

    const QString oldData = base + QStringLiteral("/Resultat-old.FIC");
    const QString oldIndex = base + QStringLiteral("/Resultat-old.ndx");
    for (const QString &old : {oldData, oldIndex}) {
        if (!QFile::remove(old))
            qDebug() << "File" << old << "has not been deleted";
    }

    // QFile::copy never replaces a file: a backup that could not be deleted
    // blocks the update until it is gone.
    if (!QFile::copy(dataPath, oldData))
        return BackupFailure::DataCopy;
    if (!QFile::copy(indexPath, oldIndex))
        return BackupFailure::IndexCopy;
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
    connect(runner, &SQLScript::processFinished, this,
            [this, runner](int exitCode, QProcess::ExitStatus exitStatus) {
                runner->deleteLater();
                emit scriptFinished(exitCode, exitStatus);
            });
    connect(&runner->helper(), &QProcess::errorOccurred, this, [this, runner](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        runner->deleteLater();
        const QString program = SQLScript::programPath();
        qDebug() << "Cannot start" << program;
        emit launchFailed(program);
    });
    runner->run();
}

bool ScoreUpdateJob::isRunning() const
{
    return current && current->helper().state() != QProcess::NotRunning;
}
