/*
 * Finds the note of a score update that never reported its end, reads the table back and tells how
 * it compares with the noted lines. check() loads the note and queries the access; answered()
 * compares the rows, removes the note and hands the result to finish(), which queues finished().
 * The asking flag marks a read still awaiting its answer, and generation sets apart ends queued
 * before a new check() or a cancel(). checkAndWait() wraps the same path in a local event loop.
 */
#include "interruptedupdate.h"

#include "logcategories.h"

#include "backuphistory.h"
#include "helpercheck.h"
#include "messages.h"
#include "processaccess.h"
#include "queuedend.h"
#include "scorereview.h"
#include "wholefile.h"
#include "worklock.h"

#include <QDebug>
#include <QDir>
#include <QFile>

#include <utility>

namespace {

constexpr char stampFormat[] = "yyyy-MM-ddTHH:mm:ss";

} // namespace

InterruptedUpdate::InterruptedUpdate(QObject *parent)
    : InterruptedUpdate(nullptr, parent)
{
}

InterruptedUpdate::InterruptedUpdate(ResultarcAccess *given, QObject *parent)
    : QObject(parent)
    , access(given ? given : new ProcessAccess(this))
{
    qRegisterMetaType<Notice>();
    connect(access, &ResultarcAccess::answered, this, &InterruptedUpdate::answered);
}

InterruptedUpdate::~InterruptedUpdate()
{
    // The access may be a given one that has already been destroyed, which its QPointer shows as
    // null.
    if (asking && access)
        access->cancel();
}

QString InterruptedUpdate::notePath(const QString &directory)
{
    return BackupHistory::notePath(QStringLiteral("ecriture"), directory);
}

bool InterruptedUpdate::writeNote(const QString &directory, const QStringList &lines, QString *reason)
{
    // A folder that cannot be made is told by the note's own failure.
    QDir().mkpath(BackupHistory::folder());
    // The start time goes first, in the format check() parses; the result lines follow in order.
    QByteArray text = QDateTime::currentDateTime().toString(QLatin1String(stampFormat)).toUtf8() + '\n';
    for (const QString &line : lines)
        text += line.toUtf8() + '\n';
    return WholeFile::write(notePath(directory), text, reason);
}

void InterruptedUpdate::removeNote(const QString &directory)
{
    QFile::remove(notePath(directory));
}

bool InterruptedUpdate::isPending(const QString &directory)
{
    if (!QFile::exists(notePath(directory)))
        return false;
    // A lock left by a copy that died here is taken over; one held by a
    // running copy, or by another computer, means the write may still run.
    WorkLock lock(WorkLock::Place::Resultarc);
    return lock.lock(directory) == WorkLock::Result::Taken;
}

void InterruptedUpdate::check(const QString &directory)
{
    // An end still queued by an earlier check() then belongs to an older generation.
    ++generation;
    this->directory = directory;
    QFile note(notePath(directory));
    if (!isPending(directory) || !note.open(QIODevice::ReadOnly)) {
        finish(Notice());
        return;
    }
    // Skipping empty parts drops the piece after the last newline. A note of three lines gives the
    // start time and two result lines.
    const QStringList read = QString::fromUtf8(note.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    note.close();
    started = read.isEmpty() ? QDateTime() : QDateTime::fromString(read.first(), QLatin1String(stampFormat));
    lines = read.mid(1);
    qCDebug(lcJobs) << "A score update started" << started << "was left unfinished in" << directory;
    // Must come before both paths below, because answered() ignores any answer that arrives while
    // it is false.
    asking = true;
    // A missing helper is passed on as an answer that did not start, so the failure is told and
    // the note removed by the same path as a real answer.
    if (!HelperCheck::of(*access, HelperCheck::Query).missing().isEmpty()) {
        ResultarcAccess::Answer none;
        none.status = ResultarcAccess::Answer::Status::NotStarted;
        answered(none);
        return;
    }
    access->query(directory, readBackQuery());
}

Notice InterruptedUpdate::checkAndWait(const QString &directory)
{
    QEventLoop loop;
    Notice told;
    connect(this, &InterruptedUpdate::finished, &loop, [&](const Notice &notice) {
        told = notice;
        loop.quit();
    });
    // Lets cancel() end the loop: no finished() comes then, so without it exec() would go on
    // waiting.
    waiting = &loop;
    // Can safely precede exec(): finish() queues its signal, so the loop is already running when
    // quit() is called.
    check(directory);
    loop.exec();
    return told;
}

void InterruptedUpdate::cancel()
{
    ++generation;
    if (std::exchange(asking, false))
        access->cancel();
    if (waiting)
        waiting->quit();
}

void InterruptedUpdate::answered(const ResultarcAccess::Answer &answer)
{
    if (!std::exchange(asking, false))
        return; // cancelled

    const ScoreReview written = reviewScoreLines(lines, nullptr);
    QString found;
    bool complete = false;
    bool read = answer.status == ResultarcAccess::Answer::Status::Rows;
    // Rows that arrived may still be unreadable; read then turns false and the comparison's own
    // failure text is told instead.
    if (read) {
        const ReadBack readBack = compareReadBack(written, nullptr, answer.rows);
        read = readBack.readable;
        found = read ? readBackShownText(readBack) : readBack.failure;
        complete = readBack.complete();
    } else {
        found = queryFailureText(answer, access->queryProgram());
    }
    // Removed whether or not the read succeeded, so the next start does not tell the same update
    // again.
    removeNote(directory);
    finish(interruptedUpdateNotice(started, written.scores, found, complete, read));
}

void InterruptedUpdate::finish(const Notice &notice)
{
    emitQueued(this, generation, [this, notice] { emit finished(notice); });
}
