/*
 * Fetches competitions or archers through a ResultarcAccess and turns each end, good or bad, into
 * one Outcome with a notice for the user. Both requests go through startQuery(), which checks the
 * helpers, the working folder and its lock before anything runs; answered() then releases the lock
 * and sorts out the answer. The running flag ties the two together: an answer that comes while it
 * is false is dropped. Saving the rows to a file is a separate step that needs no running query.
 */
#include "entryexportjob.h"

#include "logcategories.h"

#include "entryquery.h"
#include "helpercheck.h"
#include "messages.h"
#include "processaccess.h"
#include "queuedend.h"
#include "wholefile.h"

#include <QBuffer>
#include <QDebug>
#include <QTextStream>

#include <algorithm>

EntryExportJob::EntryExportJob(QObject *parent)
    : EntryExportJob(nullptr, parent)
{
}

// Without a given access the job makes its own as its child, which goes with it; a given one is
// not reparented here.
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
    // An answer carries rows only, so the competition and shoot are kept here for answered() to
    // put into the outcome.
    currentCompetition = competition;
    currentShoot = shoot;
    startQuery(directory, sql, Query::Archers);
}

void EntryExportJob::cancel()
{
    // Outcomes are queued with the generation of their time, so raising it sets those still
    // waiting apart from later ones.
    ++generation;
    if (running && access)
        access->cancel();
    // From here answered() ignores an answer that still arrives, and the folder is free for
    // another run.
    running = false;
    workLock.unlock();
}

void EntryExportJob::startQuery(const QString &directory, const QString &sql, Query query)
{
    Outcome refused;
    refused.query = query;
    refused.notice = helpersMissingNotice(HelperCheck::of(*access, HelperCheck::Query));
    // The notice is also the test: a null one means that nothing stands in the way of the query.
    if (!refused.notice.isNull()) {
        refused.stage = Stage::HelpersMissing;
        emitFinished(refused);
        return;
    }
    refused.folder = WorkLock::workingFolder();
    if (!WorkLock::isWritableFolder(refused.folder)) {
        qCDebug(lcJobs) << "Cannot write in the working folder" << refused.folder;
        refused.stage = Stage::WorkFolder;
        refused.notice = lockRefusedNotice(refused.folder, WorkLock::Result::Unavailable, refused.lock);
        emitFinished(refused);
        return;
    }
    // Once taken, the lock stays held until answered() or cancel() releases it.
    const WorkLock::Result locked = workLock.lock(refused.folder);
    refused.lock = workLock.refusal();
    refused.notice = lockRefusedNotice(refused.folder, locked, refused.lock);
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

    // Set before the query goes out: an access may answer from within query() itself, and
    // answered() would drop that answer if running were still false.
    running = true;
    current = query;
    emit step(query == Query::Competitions ? JobStep::Competitions : JobStep::Archers);
    access->query(directory, sql);
}

void EntryExportJob::answered(const ResultarcAccess::Answer &answer)
{
    if (!running)
        return;
    // The run is closed before its outcome is sent, so a receiver of finished() can start the next
    // query at once.
    running = false;
    workLock.unlock();

    // Starts from a successful outcome; the cases below change the stage and notice where the
    // answer is not a good one.
    Outcome outcome = answeredWith(current, answer.rows);
    outcome.helper = answer.helper;
    if (current == Query::Archers) {
        outcome.competition = currentCompetition;
        outcome.shoot = currentShoot;
    }
    switch (answer.status) {
    // An empty archer list passes the test below, since all_of holds for no rows, and keeps the
    // notice that answeredWith() gave it.
    case ResultarcAccess::Answer::Status::Rows:
        // Rows that are not the archer query's are no answer either: they
        // are never passed on as a file for ZELKOR.
        if (current == Query::Archers
            && !std::all_of(answer.rows.cbegin(), answer.rows.cend(), [](const QString &row) { return isArcherRow(row); })) {
            qCDebug(lcJobs) << "The archers' answer is not in the query's format";
            outcome.stage = Stage::QueryFailed;
            outcome.rows.clear();
            outcome.notice = archersUnreadNotice(HelperEnd());
            outcome.notice.details = unreadableAnswerText();
        }
        break;
    case ResultarcAccess::Answer::Status::Failed:
        // A failed query is no answer at all, not an empty list.
        outcome.stage = Stage::QueryFailed;
        outcome.rows.clear();
        // A helper that could not load is told first, whichever query was running; only then does
        // the notice depend on the query.
        outcome.notice = answer.helper.couldNotLoad()         ? helperIncompleteNotice(access->queryProgram())
            : current == Query::Competitions ? competitionsUnreadNotice(answer.helper)
                                             : archersUnreadNotice(answer.helper);
        // A helper that ended well but whose output could not be read.
        if (!answer.helper.couldNotLoad() && answer.helper.started && !answer.helper.crashed
            && !answer.helper.timedOut && answer.helper.exitCode == 0)
            outcome.notice.details = unreadableAnswerText();
        break;
    case ResultarcAccess::Answer::Status::NotStarted:
        outcome.stage = Stage::HelperNotStarted;
        break;
    case ResultarcAccess::Answer::Status::NotRun:
        outcome.stage = Stage::NotRun;
        break;
    }
    if (outcome.stage == Stage::HelperNotStarted || outcome.stage == Stage::NotRun) {
        outcome.rows.clear();
        outcome.program = access->queryProgram();
        outcome.notice = launchFailedNotice(outcome.program);
    }
    emitFinished(outcome);
}

void EntryExportJob::emitFinished(const Outcome &outcome)
{
    // The outcome is captured by copy, because the caller's own is a local that is gone when a
    // queued call runs.
    emitQueued(this, generation, [this, outcome] { emit finished(outcome); });
}

EntryExportJob::Outcome EntryExportJob::answeredWith(Query query, const QStringList &rows)
{
    Outcome outcome;
    outcome.query = query;
    outcome.stage = Stage::Done;
    outcome.rows = rows;
    if (rows.isEmpty())
        outcome.notice = query == Query::Competitions ? noCompetitionNotice() : noArcherNotice();
    return outcome;
}

Notice EntryExportJob::emptyShootNotice(qint64 competition, const QStringList &competitionRows)
{
    // No rows for a shoot has two causes: a competition found in the list just has no archer
    // there, while one missing from it is reported as unknown.
    return competitionListed(competitionRows, competition) ? noArcherNotice()
                                                           : unknownCompetitionNotice(competition);
}

Notice EntryExportJob::saveExport(const QString &fileName, const QStringList &rows, const LastExport &made)
{
    // Written whole or not at all: a cut-short export would lose archers.
    WholeFile file(fileName);
    if (!file.open())
        return exportOpenFailedNotice(fileName);
    // The text is built in memory first, so the line ends are already converted when the bytes
    // reach the file.
    QBuffer text;
    text.open(QIODevice::WriteOnly | QIODevice::Text); // the system's line ends
    // The steps stop at the first failure: commit() is reached only once the whole text is
    // written, and the export is noted as the last one only after the commit.
    if (!writeExport(&text, rows) || !file.write(text.data()) || !file.commit())
        return exportWriteFailedNotice(fileName);
    // The results that come back from ZELKOR are then compared with it.
    made.save();
    return exportSavedNotice(fileName, rows.size());
}

bool EntryExportJob::writeExport(QIODevice *device, const QStringList &rows)
{
    QTextStream out(device);
    for (const QString &row : rows)
        out << row.trimmed() << '\n';
    // The stream buffers its text, so a failed write may show in the status only after the flush.
    out.flush();
    return out.status() == QTextStream::Ok;
}
