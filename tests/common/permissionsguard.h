#ifndef PERMISSIONSGUARD_H
#define PERMISSIONSGUARD_H

#include <QFile>
#include <QFileDevice>
#include <QString>
#include <QtTest>

// Windows has no permission bits but the read-only attribute of a file: a
// file cannot be made unreadable or not executable there, and a folder's
// read-only attribute does not stop files being made or removed in it. A
// test row that needs one of those cannot happen on Windows.
#ifdef Q_OS_WIN
#define SKIP_WITHOUT_PERMISSION_BITS() QSKIP("Windows has no permission bit for this")
#else
#define SKIP_WITHOUT_PERMISSION_BITS() \
    do { \
    } while (false)
#endif

// Sets the permissions of a file or folder for the guard's lifetime and puts
// the earlier ones back, also when the test fails half-way, so QTemporaryDir
// can clean up behind a folder made read-only. Tests run without
// CAP_DAC_OVERRIDE (without-override.sh), so the permissions really apply.
class PermissionsGuard
{
public:
    PermissionsGuard(const QString &path, QFileDevice::Permissions permissions)
        : path(path)
        , previous(QFile::permissions(path))
    {
        applied = QFile::setPermissions(path, permissions);
    }
    ~PermissionsGuard()
    {
        if (applied)
            QFile::setPermissions(path, previous);
    }
    PermissionsGuard(const PermissionsGuard &) = delete;
    PermissionsGuard &operator=(const PermissionsGuard &) = delete;

    bool isApplied() const { return applied; }

    // Read and enter only: nothing can be created, renamed or deleted inside.
    static QFileDevice::Permissions readOnlyFolder()
    {
        return QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadUser
            | QFileDevice::ExeUser;
    }
    static QFileDevice::Permissions readOnlyFile()
    {
        return QFileDevice::ReadOwner | QFileDevice::ReadUser;
    }
    static QFileDevice::Permissions none() { return QFileDevice::Permissions(); }

private:
    QString path;
    QFileDevice::Permissions previous;
    bool applied = false;
};

#endif // PERMISSIONSGUARD_H
