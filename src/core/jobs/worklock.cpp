#include "worklock.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

WorkLock::~WorkLock()
{
    unlock();
}

WorkLock::Result WorkLock::lock(const QString &folder)
{
    if (file && lockedFolder == folder)
        return Result::Taken;
    unlock();
    auto candidate = std::make_unique<QLockFile>(folder + QStringLiteral("/ostrel.lck"));
    // A job may outlast any age: only a lock whose program is gone is stale.
    candidate->setStaleLockTime(0);
    if (!candidate->tryLock(0)) {
        if (candidate->error() != QLockFile::LockFailedError) {
            qDebug() << "No lock file can be made in" << folder;
            return Result::Unavailable;
        }
        qint64 pid = 0;
        QString host;
        QString application;
        candidate->getLockInfo(&pid, &host, &application);
        qDebug() << "The folder" << folder << "is in use by" << application << pid << "on" << host;
        return Result::Busy;
    }
    file = std::move(candidate);
    lockedFolder = folder;
    return Result::Taken;
}

void WorkLock::unlock()
{
    if (file)
        file->unlock();
    file.reset();
    lockedFolder.clear();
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
