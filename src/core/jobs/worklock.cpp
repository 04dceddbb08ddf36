#include "worklock.h"

#include "logcategories.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QSysInfo>
#include <QTemporaryFile>

namespace {

// The holder as the lock file names it, and when that file was written.
WorkLock::Holder readHolder(const QLockFile &file, const QString &path)
{
    WorkLock::Holder holder;
    holder.known = file.getLockInfo(&holder.pid, &holder.host, &holder.application);
    holder.since = QFileInfo(path).lastModified();
    return holder;
}

// QLockFile writes this computer's name in its files: its host name, but on
// Windows its computer name (COMPUTERNAME), which is cut at 15 characters
// and may differ from the host name beyond its case.
bool isThisComputer(const QString &host)
{
#ifdef Q_OS_WIN
    const QString here = qEnvironmentVariable("COMPUTERNAME");
#else
    const QString here = QSysInfo::machineHostName();
#endif
    return !here.isEmpty() && host.compare(here, Qt::CaseInsensitive) == 0;
}

// The system's words for what keeps a file from being made in the folder:
// a file is made there and written as the lock file would be.
QString writeFailureReason(const QString &folder)
{
    if (!QFileInfo(folder).isDir())
        return QStringLiteral("No such file or directory");
    QTemporaryFile probe(folder + QStringLiteral("/ostrel-XXXXXX.tmp"));
    if (!probe.open())
        return probe.errorString();
    if (probe.write(QByteArray(256, '\n')) != 256 || !probe.flush())
        return probe.errorString();
    return QString();
}

} // namespace

WorkLock::WorkLock(Place place)
    : place(place)
{
}

WorkLock::~WorkLock()
{
    unlock();
}

QString WorkLock::fileName(Place place)
{
    return place == Place::WorkFolder ? QStringLiteral("ostrel-travail.lck") : QStringLiteral("ostrel-resultarc.lck");
}

QString WorkLock::path(const QString &folder, Place place)
{
    return folder + QLatin1Char('/') + fileName(place);
}

WorkLock::Result WorkLock::lock(const QString &folder)
{
    if (file && lockedFolder == folder)
        return Result::Taken;
    unlock();
    refused = Refusal();
    refused.path = path(folder, place);
    auto candidate = std::make_unique<QLockFile>(refused.path);
    // A job may outlast any age: only a lock whose program is gone is stale.
    candidate->setStaleLockTime(0);
    if (candidate->tryLock(0)) {
        file = std::move(candidate);
        lockedFolder = folder;
        return Result::Taken;
    }
    if (candidate->error() != QLockFile::LockFailedError) {
        refused.reason = writeFailureReason(folder);
        if (refused.reason.isEmpty())
            refused.reason = QStringLiteral("Cannot create ") + QDir::toNativeSeparators(refused.path);
        qCDebug(lcJobs) << "No lock file can be made in" << folder << ":" << refused.reason;
        return Result::Unavailable;
    }
    refused.holder = readHolder(*candidate, refused.path);
    qCDebug(lcJobs) << "The folder" << folder << "is in use by" << refused.holder.application << refused.holder.pid
             << "on" << refused.holder.host;
    // A holder on this computer that were gone would have been taken over.
    return refused.holder.known && isThisComputer(refused.holder.host) ? Result::Busy : Result::Elsewhere;
}

void WorkLock::unlock()
{
    if (file)
        file->unlock();
    file.reset();
    lockedFolder.clear();
}

WorkLock::Removal WorkLock::removeAbandoned(const QString &folder, Place place, Holder *holder, QString *reason)
{
    const QString lockPath = path(folder, place);
    const QFileInfo info(lockPath);
    if (!info.exists() && !info.isSymLink())
        return Removal::NoLock;

    QLockFile candidate(lockPath);
    candidate.setStaleLockTime(0);
    *holder = readHolder(candidate, lockPath);
    // A lock left here by a copy that died is taken over, then let go.
    if (candidate.tryLock(0)) {
        candidate.unlock();
        return QFileInfo::exists(lockPath) ? Removal::Failed : Removal::Removed;
    }
    if (candidate.error() != QLockFile::LockFailedError) {
        *reason = QStringLiteral("Cannot read ") + QDir::toNativeSeparators(lockPath);
        return Removal::Failed;
    }
    *holder = readHolder(candidate, lockPath);
    if (holder->known && isThisComputer(holder->host))
        return Removal::HeldHere;
    // Removed under the lock's own rules: a copy that still holds the file
    // open on this computer keeps it.
    if (!candidate.removeStaleLockFile() || QFileInfo::exists(lockPath)) {
        QFile probe(lockPath);
        *reason = probe.open(QIODevice::ReadWrite) ? QStringLiteral("The file is in use") : probe.errorString();
        return Removal::Failed;
    }
    qCDebug(lcJobs) << "Removed the lock" << lockPath << "of" << holder->application << holder->pid << "on"
             << holder->host;
    return Removal::Removed;
}

QString WorkLock::workingFolder()
{
    static QString lastKnown;
    const QString current = QDir::currentPath();
    // Where the folder was deleted under a running program, the system no
    // longer names it; writing "/output.csv" instead would be wrong.
    if (!current.isEmpty() && QFileInfo(current).isDir())
        lastKnown = current;
    else if (lastKnown.isEmpty())
        lastKnown = current;
    return lastKnown;
}

bool WorkLock::isWritableFolder(const QString &folder)
{
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return false;
    QTemporaryFile probe(folder + QStringLiteral("/ostrel-XXXXXX.tmp"));
    return probe.open();
}
