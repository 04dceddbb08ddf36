#ifndef WORKLOCK_H
#define WORKLOCK_H

#include <QDateTime>
#include <QLockFile>
#include <QString>

#include <memory>

// One job at a time in a folder: two copies of the program working in the
// same folder would share its work files (output.csv, zelkor.sql) or write
// the same Result'arc table at once. Each kind of folder has its own lock
// file, so that a job that holds both (the working folder may be the
// Result'arc folder itself) is never refused by itself: ostrel-travail.lck
// in the working folder, ostrel-resultarc.lck in the Result'arc folder.
// A lock left on this computer by a copy that died is taken over; one left
// by another computer (a folder shared over the network) is never taken
// over, since nothing here can tell whether that copy still runs.
class WorkLock
{
public:
    enum class Place {
        WorkFolder,
        Resultarc,
    };

    explicit WorkLock(Place place);
    ~WorkLock();
    WorkLock(const WorkLock &) = delete;
    WorkLock &operator=(const WorkLock &) = delete;

    enum class Result {
        Taken,
        Busy,        // a running copy on this computer holds the folder
        Elsewhere,   // another computer holds it (or a holder that cannot be read)
        Unavailable, // the lock file cannot be made there (no room, no permission…)
    };

    // Who holds a lock, as its lock file says.
    struct Holder
    {
        bool known = false; // false: the lock file could not be read
        qint64 pid = 0;
        QString host;
        QString application;
        QDateTime since; // when the lock file was written, local time
    };

    // Why the last lock() did not take the folder.
    struct Refusal
    {
        QString path;   // the lock file
        QString reason; // Unavailable: the system's reason
        Holder holder;  // Busy, Elsewhere
    };

    // Taking a lock this object already holds succeeds at once.
    Result lock(const QString &folder);
    void unlock();
    bool isLocked() const { return file != nullptr; }
    QString folder() const { return lockedFolder; }
    const Refusal &refusal() const { return refused; }

    // The lock file's name for each kind of folder.
    static QString fileName(Place place);
    static QString path(const QString &folder, Place place);

    // Removes a lock file that no running copy on this computer holds: one
    // left by a copy that died here, or by another computer. A lock of a
    // running copy here is never removed.
    enum class Removal {
        NoLock,  // there was none
        Removed,
        HeldHere, // a running copy on this computer holds it: left alone
        Failed,   // it could not be removed; *reason says why
    };
    static Removal removeAbandoned(const QString &folder, Place place, Holder *holder, QString *reason);

    // The folder the work files go to: the current folder, or the one it
    // last was when it has been deleted since.
    static QString workingFolder();
    // True when the folder exists and a file can be made in it.
    static bool isWritableFolder(const QString &folder);

private:
    Place place;
    std::unique_ptr<QLockFile> file;
    QString lockedFolder;
    Refusal refused;
};

#endif // WORKLOCK_H
