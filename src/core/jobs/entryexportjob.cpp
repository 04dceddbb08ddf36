#include "entryexportjob.h"

#include "entryquery.h"

#include <QDebug>
#include <QSaveFile>
#include <QTextStream>

EntryExportJob::EntryExportJob(QObject *parent)
    : QObject(parent)
{
}

EntryExportJob::StartFailure EntryExportJob::requestCompetitions(const QString &directory)
{
    return startQuery(directory, competitionQuery(), Query::Competitions);
}

EntryExportJob::StartFailure EntryExportJob::requestArchers(const QString &directory, qint64 competitionId,
                                                           int shoot)
{
    const QString sql = archerQuery(competitionId, shoot);
    qDebug() << sql;
    return startQuery(directory, sql, Query::Archers);
}

bool EntryExportJob::isRunning() const
{
    return current && current->helper().state() != QProcess::NotRunning;
}

void EntryExportJob::stop()
{
    if (!current)
        return;
    current->stop();
    current->deleteLater();
    current = nullptr;
    workLock.unlock();
}

// A runner goes once its answer is in; one whose helper never started will
// never answer, so it goes at once. The working folder stays locked from the
// query's start until its answer has been read.
EntryExportJob::StartFailure EntryExportJob::startQuery(const QString &directory, const QString &sql,
                                                        Query query)
{
    const QString workFolder = WorkLock::workingFolder();
    if (!WorkLock::isWritableFolder(workFolder)) {
        qDebug() << "Cannot write in the working folder" << workFolder;
        return StartFailure::WorkFolderUnwritable;
    }
    switch (workLock.lock(workFolder)) {
    case WorkLock::Result::Taken:
        break;
    case WorkLock::Result::Unavailable:
        return StartFailure::WorkFolderUnwritable;
    case WorkLock::Result::Busy:
    case WorkLock::Result::Elsewhere:
        return StartFailure::WorkFolderBusy;
    }

    auto *runner = new WDRequest(directory + QStringLiteral("/FFTA.wdd"));
    current = runner;
    connect(runner, &WDRequest::wdRequestResult, this, [this, runner, query](const QStringList &rows) {
        runner->deleteLater();
        workLock.unlock();
        Answer answer;
        answer.rows = rows;
        answer.failed = runner->hasFailed();
        answer.helperEnded = runner->hasEnded();
        answer.exitCode = runner->exitCode();
        answer.exitStatus = runner->exitStatus();
        answer.errorLine = runner->lastErrorLine();
        if (query == Query::Competitions)
            emit competitionsAnswered(answer);
        else
            emit archersAnswered(answer);
    });
    connect(&runner->helper(), &QProcess::errorOccurred, this, [this, runner](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        runner->deleteLater();
        workLock.unlock();
        const QString program = WDRequest::programPath();
        qDebug() << "Cannot start" << program;
        emit launchFailed(program);
    });
    runner->request(sql);
    if (current && current->helper().state() == QProcess::NotRunning && !current->hasFailed())
        workLock.unlock(); // nothing started, nothing will answer
    return StartFailure::None;
}

EntryExportJob::SaveFailure EntryExportJob::saveExport(const QString &fileName, const QStringList &rows)
{
    // Written whole or not at all: a cut-short export would lose archers.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return SaveFailure::Open;
    if (!writeExport(&file, rows))
        file.cancelWriting();
    return file.commit() ? SaveFailure::None : SaveFailure::Write;
}

bool EntryExportJob::writeExport(QIODevice *device, const QStringList &rows)
{
    QTextStream out(device);
    for (const QString &row : rows)
        out << row.trimmed() << '\n';
    out.flush();
    return out.status() == QTextStream::Ok;
}
