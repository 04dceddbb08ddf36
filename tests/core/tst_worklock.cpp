// The locks that keep two jobs out of one folder: who holds them, and what
// a lock that cannot be made, or was left by another computer, says.

#include "worklock.h"

#include "coretestsupport.h"
#include "filesizecap.h"
#include "permissionsguard.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QSysInfo>
#include <QTemporaryDir>

namespace {

const QDateTime lockTaken(QDate(2026, 3, 14), QTime(9, 26, 53));

// A lock file as QLockFile writes it (pid, program, computer), dated.
bool writeLockFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size() && file.flush()
        && file.setFileTime(lockTaken, QFileDevice::FileModificationTime);
}

// What a test lays in the folder before the lock is asked for. The live
// holder is this process; pid 99999999 runs nowhere.
// The name QLockFile writes for this computer: the host name, or on Windows
// the computer name.
QString lockFileComputerName()
{
#ifdef Q_OS_WIN
    return qEnvironmentVariable("COMPUTERNAME");
#else
    return QSysInfo::machineHostName();
#endif
}

enum class Fixture { None, LiveHere, DeadHere, OtherHost, Unreadable, ReadOnlyFolder, FullDisk };

} // namespace

Q_DECLARE_METATYPE(Fixture)
Q_DECLARE_METATYPE(WorkLock::Result)
Q_DECLARE_METATYPE(WorkLock::Removal)

class tst_WorkLock : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void onePerPlace();
    void lock_data();
    void lock();
    void removeAbandoned_data();
    void removeAbandoned();

private:
    // Lays the fixture for the lock file at path; the live holder, when
    // there is one, is kept in held.
    void lay(Fixture fixture, const QString &path);

    QScopedPointer<QTemporaryDir> folder;
    QScopedPointer<QLockFile> held;
};

void tst_WorkLock::init()
{
    held.reset();
    folder.reset(new QTemporaryDir);
    QVERIFY(folder->isValid());
}

void tst_WorkLock::lay(Fixture fixture, const QString &path)
{
    const QByteArray here = lockFileComputerName().toUtf8();
    switch (fixture) {
    case Fixture::LiveHere:
        held.reset(new QLockFile(path));
        QVERIFY(held->tryLock(0));
        break;
    case Fixture::DeadHere:
        QVERIFY(writeLockFile(path, "99999999\nostrel\n" + here + '\n'));
        break;
    case Fixture::OtherHost:
        QVERIFY(writeLockFile(path, "4242\nostrel.exe\nPOSTE-GREFFE-2\n"));
        break;
    case Fixture::Unreadable:
        QVERIFY(writeLockFile(path, "\x01\x02"));
        break;
    case Fixture::None:
    case Fixture::ReadOnlyFolder:
    case Fixture::FullDisk:
        break;
    }
}

// The working folder may be the Result'arc folder: one job holds both locks
// there, a second job neither.
void tst_WorkLock::onePerPlace()
{
    WorkLock work(WorkLock::Place::WorkFolder);
    WorkLock resultarc(WorkLock::Place::Resultarc);
    QCOMPARE(work.lock(folder->path()), WorkLock::Result::Taken);
    QCOMPARE(resultarc.lock(folder->path()), WorkLock::Result::Taken);
    QVERIFY(QFile::exists(folder->path() + "/ostrel-travail.lck"));
    QVERIFY(QFile::exists(folder->path() + "/ostrel-resultarc.lck"));

    WorkLock secondWork(WorkLock::Place::WorkFolder);
    WorkLock secondResultarc(WorkLock::Place::Resultarc);
    QCOMPARE(secondWork.lock(folder->path()), WorkLock::Result::Busy);
    QCOMPARE(secondResultarc.lock(folder->path()), WorkLock::Result::Busy);

    work.unlock();
    resultarc.unlock();
    QVERIFY(QDir(folder->path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

void tst_WorkLock::lock_data()
{
    QTest::addColumn<Fixture>("fixture");
    QTest::addColumn<WorkLock::Result>("result");
    QTest::addColumn<QString>("host");   // of the holder told
    QTest::addColumn<QString>("reason"); // the system's words, in part

    const QString here = lockFileComputerName();
    QTest::newRow("free") << Fixture::None << WorkLock::Result::Taken << "" << "";
    QTest::newRow("left by a copy that died here") << Fixture::DeadHere << WorkLock::Result::Taken << "" << "";
    QTest::newRow("held by a running copy here") << Fixture::LiveHere << WorkLock::Result::Busy << here << "";
    QTest::newRow("left by another computer")
        << Fixture::OtherHost << WorkLock::Result::Elsewhere << "POSTE-GREFFE-2" << "";
    QTest::newRow("holder unreadable") << Fixture::Unreadable << WorkLock::Result::Elsewhere << "" << "";
#ifdef Q_OS_UNIX
    QTest::newRow("read-only folder")
        << Fixture::ReadOnlyFolder << WorkLock::Result::Unavailable << "" << "Permission denied";
    QTest::newRow("full disk") << Fixture::FullDisk << WorkLock::Result::Unavailable << "" << "File too large";
#endif
}

void tst_WorkLock::lock()
{
    QFETCH(Fixture, fixture);
    QFETCH(WorkLock::Result, result);
    QFETCH(QString, host);
    QFETCH(QString, reason);

    const QString path = folder->path() + "/ostrel-resultarc.lck";
    lay(fixture, path);
    const QByteArray before = readFile(path);
    QScopedPointer<PermissionsGuard> readOnly;
    if (fixture == Fixture::ReadOnlyFolder)
        readOnly.reset(new PermissionsGuard(folder->path(), PermissionsGuard::readOnlyFolder()));
    FileSizeCap cap;
    if (fixture == Fixture::FullDisk)
        QVERIFY(cap.apply(0));

    WorkLock lock(WorkLock::Place::Resultarc);
    const WorkLock::Result got = lock.lock(folder->path());
    cap.release();
    readOnly.reset();

    QCOMPARE(got, result);
    QCOMPARE(lock.isLocked(), result == WorkLock::Result::Taken);
    if (result == WorkLock::Result::Taken) {
        QVERIFY(QFile::exists(path));
        lock.unlock();
        QVERIFY(!QFile::exists(path));
        return;
    }
    QCOMPARE(lock.refusal().path, path);
    QCOMPARE(lock.refusal().holder.host, host);
    QVERIFY2(lock.refusal().reason.contains(reason), qPrintable(lock.refusal().reason));
    QCOMPARE(lock.refusal().reason.isEmpty(), reason.isEmpty());
    if (fixture == Fixture::LiveHere)
        QCOMPARE(lock.refusal().holder.pid, QCoreApplication::applicationPid());
    if (fixture == Fixture::OtherHost) {
        QCOMPARE(lock.refusal().holder.pid, qint64(4242));
        QCOMPARE(lock.refusal().holder.since, lockTaken);
    }
    // Another's lock file is never touched, nor one left half made.
    QCOMPARE(readFile(path), before);
    QCOMPARE(QDir(folder->path()).entryList(QDir::Files | QDir::Hidden).size(), before.isEmpty() ? 0 : 1);
}

// Only a lock that no running copy here holds is removed.
void tst_WorkLock::removeAbandoned_data()
{
    QTest::addColumn<Fixture>("fixture");
    QTest::addColumn<WorkLock::Removal>("removal");
    QTest::addColumn<QString>("host");

    QTest::newRow("none") << Fixture::None << WorkLock::Removal::NoLock << "";
    QTest::newRow("another computer's")
        << Fixture::OtherHost << WorkLock::Removal::Removed << "POSTE-GREFFE-2";
    QTest::newRow("unreadable") << Fixture::Unreadable << WorkLock::Removal::Removed << "";
    QTest::newRow("a dead copy's here")
        << Fixture::DeadHere << WorkLock::Removal::Removed << lockFileComputerName();
    QTest::newRow("a running copy's here")
        << Fixture::LiveHere << WorkLock::Removal::HeldHere << lockFileComputerName();
}

void tst_WorkLock::removeAbandoned()
{
    QFETCH(Fixture, fixture);
    QFETCH(WorkLock::Removal, removal);
    QFETCH(QString, host);

    const QString path = folder->path() + "/ostrel-travail.lck";
    lay(fixture, path);
    WorkLock::Holder holder;
    QString reason;
    QCOMPARE(WorkLock::removeAbandoned(folder->path(), WorkLock::Place::WorkFolder, &holder, &reason), removal);
    QCOMPARE(holder.host, host);
    QCOMPARE(QFile::exists(path), removal == WorkLock::Removal::HeldHere);
    QVERIFY(reason.isEmpty());
    // The other kind of lock is not this one.
    WorkLock other(WorkLock::Place::Resultarc);
    QCOMPARE(other.lock(folder->path()), WorkLock::Result::Taken);
}

OSTREL_CORE_TEST_MAIN(tst_WorkLock)
#include "tst_worklock.moc"
