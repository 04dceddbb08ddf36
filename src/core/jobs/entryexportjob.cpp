#include "entryexportjob.h"

#include "entryquery.h"

#include <QDebug>
#include <QSaveFile>
#include <QTextStream>

EntryExportJob::EntryExportJob(QObject *parent)
    : QObject(parent)
{
}

WDRequest *EntryExportJob::requestCompetitions(const QString &directory)
{
    return startQuery(directory, competitionQuery(), Query::Competitions);
}

WDRequest *EntryExportJob::requestArchers(const QString &directory, int competitionId, int shoot)
{
    const QString sql = archerQuery(competitionId, shoot);
    qDebug() << sql;
    return startQuery(directory, sql, Query::Archers);
}

bool EntryExportJob::isRunning() const
{
    return current && current->helper().state() != QProcess::NotRunning;
}

// A runner goes once its answer is in; one whose helper never started will
// never answer, so it goes at once.
WDRequest *EntryExportJob::startQuery(const QString &directory, const QString &sql, Query query)
{
    auto *runner = new WDRequest(directory + QStringLiteral("/FFTA.wdd"));
    current = runner;
    connect(runner, &WDRequest::wdRequestResult, this, [this, runner, query](const QStringList &rows) {
        runner->deleteLater();
        Answer answer;
        answer.rows = rows;
        answer.failed = runner->hasFailed();
        if (query == Query::Competitions)
            emit competitionsAnswered(answer);
        else
            emit archersAnswered(answer);
    });
    connect(&runner->helper(), &QProcess::errorOccurred, this, [this, runner](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        runner->deleteLater();
        const QString program = WDRequest::programPath();
        qDebug() << "Cannot start" << program;
        emit launchFailed(program);
    });
    runner->request(sql);
    // The runner may already be gone: a run that fails at once answers at
    // once, and the answer may have gone through an event loop.
    return current.data();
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
