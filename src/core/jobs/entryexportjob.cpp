#include "entryexportjob.h"

#include "logcategories.h"

#include "entryquery.h"
#include "processaccess.h"
#include "queuedend.h"

#include <QDebug>
#include <QSaveFile>
#include <QTextStream>

EntryExportJob::EntryExportJob(QObject *parent)
    : EntryExportJob(nullptr, parent)
{
}

EntryExportJob::EntryExportJob(ResultarcAccess *given, QObject *parent)
    : QObject(parent)
    , access(given ? given : new ProcessAccess(this))
{
    qRegisterMetaType<EntryExportJob::Outcome>();
    qRegisterMetaType<JobStep>();
    connect(access, &ResultarcAccess::answered, this, &EntryExportJob::answered);
}

EntryExportJob::~EntryExportJob()
{
    cancel();
}

void EntryExportJob::competitions(const QString &directory)
{
    startQuery(directory, competitionQuery(), Query::Competitions);
}

void EntryExportJob::start(const QString &directory, qint64 competition, int shoot)
{
    const QString sql = archerQuery(competition, shoot);
    qCDebug(lcJobs) << sql;
    startQuery(directory, sql, Query::Archers);
}

void EntryExportJob::cancel()
{
    ++generation;
    if (running && access)
        access->cancel();
    running = false;
    workLock.unlock();
}

void EntryExportJob::startQuery(const QString &directory, const QString &sql, Query query)
{
    Outcome refused;
    refused.query = query;
    refused.folder = WorkLock::workingFolder();
    if (!WorkLock::isWritableFolder(refused.folder)) {
        qCDebug(lcJobs) << "Cannot write in the working folder" << refused.folder;
        refused.stage = Stage::WorkFolder;
        emitFinished(refused);
        return;
    }
    const WorkLock::Result locked = workLock.lock(refused.folder);
    refused.lock = workLock.refusal();
    switch (locked) {
    case WorkLock::Result::Taken:
        break;
    case WorkLock::Result::Unavailable:
        refused.stage = Stage::WorkFolder;
        emitFinished(refused);
        return;
    case WorkLock::Result::Busy:
        refused.stage = Stage::FolderBusy;
        emitFinished(refused);
        return;
    case WorkLock::Result::Elsewhere:
        refused.stage = Stage::FolderElsewhere;
        emitFinished(refused);
        return;
    }

    running = true;
    current = query;
    emit step(query == Query::Competitions ? JobStep::Competitions : JobStep::Archers);
    access->query(directory, sql);
}

void EntryExportJob::answered(const ResultarcAccess::Answer &answer)
{
    if (!running)
        return;
    running = false;
    workLock.unlock();

    Outcome outcome;
    outcome.query = current;
    outcome.helper = answer.helper;
    switch (answer.status) {
    case ResultarcAccess::Answer::Status::Rows:
        outcome.stage = Stage::Done;
        outcome.rows = answer.rows;
        break;
    case ResultarcAccess::Answer::Status::Failed:
        outcome.stage = Stage::QueryFailed;
        break;
    case ResultarcAccess::Answer::Status::NotStarted:
        outcome.stage = Stage::HelperNotStarted;
        outcome.program = access->queryProgram();
        break;
    case ResultarcAccess::Answer::Status::NotRun:
        outcome.stage = Stage::NotRun;
        outcome.program = access->queryProgram();
        break;
    }
    emitFinished(outcome);
}

void EntryExportJob::emitFinished(const Outcome &outcome)
{
    emitQueued(this, generation, [this, outcome] { emit finished(outcome); });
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
