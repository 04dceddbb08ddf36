#ifndef WORKLOCK_H
#define WORKLOCK_H

#include <QLockFile>
#include <QString>

#include <memory>

// One job at a time in a folder: two copies of the program working in the
// same folder would share its work files (output.csv, zelkor.sql) or write
// the same Result'arc table at once. The lock is the file ostrel.lck in the
// folder; a lock left by a copy that died is taken over.
class WorkLock
{
public:
    WorkLock() = default;
    ~WorkLock();
    WorkLock(const WorkLock &) = delete;
    WorkLock &operator=(const WorkLock &) = delete;

    enum class Result {
        Taken,
        Busy,        // another running copy holds the folder
        Unavailable, // no lock file can be made there (a read-only folder)
    };

    // Taking a lock this object already holds succeeds at once.
    Result lock(const QString &folder);
    void unlock();
    bool isLocked() const { return file != nullptr; }
    QString folder() const { return lockedFolder; }

    // The folder the work files go to: the current folder, or the one it
    // last was when it has been deleted since.
    static QString workingFolder();
    // True when the folder exists and a file can be made in it.
    static bool isWritableFolder(const QString &folder);

private:
    std::unique_ptr<QLockFile> file;
    QString lockedFolder;
};

#endif // WORKLOCK_H
