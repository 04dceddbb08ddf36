// Putting a saved Resultat table back: whole pairs only, the pair in place
// kept in the history, and nothing changed when any step fails.

#include "tablerestore.h"

#include "coretestsupport.h"
#include "demoinstall.h"
#include "permissionsguard.h"

#include <QDir>
#include <QTemporaryDir>

namespace {

// The length is given because the text holds a zero byte, at which the plain constructor would
// stop: 11 characters, the zero, then CR and LF make 14. A copy that treats the table as text
// would lose bytes here.
const QByteArray currentData("current FIC\0\r\n", 14);
const QByteArray currentIndex("current ndx\n");
// 24 characters and two binary bytes make 26. The length differs from the current data, so
// leftovers of a longer file or a cut copy would show.
const QByteArray oldData("old FIC, a little longer\0\x01", 26);
const QByteArray oldIndex("old ndx\n");

} // namespace

// Each test starts from a Resultarc folder with a current and an old pair, and from an empty
// history. Both folders are temporary, so tests can break them at will.
class tst_TableRestore : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void restoresAndCanBeUndone();
    void restoresTheEntryThatRecordingPrunes();
    void failureLeavesTheTable_data();
    void failureLeavesTheTable();
    void tellsWhereAnEntryCameFrom_data();
    void tellsWhereAnEntryCameFrom();

private:
    QString file(const QString &name) const { return resultarc->path() + '/' + name; }

    // Lives as long as the test object and holds the history for all tests; init() empties the
    // history between them.
    QTemporaryDir data;
    // Replaced before every test and data row, which deletes the previous folder with whatever the
    // last test left in it.
    QScopedPointer<QTemporaryDir> resultarc;
};

void tst_TableRestore::init()
{
    // Set before folder() is first asked, so that the removal below works under the temporary
    // folder and not on the user's own data.
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
    QDir(BackupHistory::folder()).removeRecursively();
    resultarc.reset(new QTemporaryDir);
    QVERIFY(writeFile(file("Resultat.FIC"), currentData));
    QVERIFY(writeFile(file("Resultat.ndx"), currentIndex));
    QVERIFY(writeFile(file("Resultat-old.FIC"), oldData));
    QVERIFY(writeFile(file("Resultat-old.ndx"), oldIndex));
}

// The old pair goes in, the pair that was there goes to the history, and
// putting that entry back gives the first table again.
void tst_TableRestore::restoresAndCanBeUndone()
{
    const TableRestore::Outcome restored = TableRestore::fromOldPair(resultarc->path());
    QCOMPARE(restored.failure, TableRestore::Failure::None);
    QCOMPARE(readFile(file("Resultat.FIC")), oldData);
    QCOMPARE(readFile(file("Resultat.ndx")), oldIndex);
    // The list has to match exactly, so a file left under a set-aside name fails the test as well.
    // The old pair is still there: it is copied, not moved.
    QCOMPARE(QDir(resultarc->path()).entryList(QDir::Files),
             QStringList({"Resultat-old.FIC", "Resultat-old.ndx", "Resultat.FIC", "Resultat.ndx"}));

    const BackupHistory::Entry saved = BackupHistory::entry(restored.savedEntry);
    QVERIFY(!saved.name.isEmpty());
    QCOMPARE(saved.origin, resultarc->path());
    QCOMPARE(readFile(saved.path + "/Resultat.FIC"), currentData);
    QCOMPARE(readFile(saved.path + "/Resultat.ndx"), currentIndex);

    const TableRestore::Outcome undone = TableRestore::fromEntry(saved, resultarc->path());
    QCOMPARE(undone.failure, TableRestore::Failure::None);
    QCOMPARE(readFile(file("Resultat.FIC")), currentData);
    QCOMPARE(readFile(file("Resultat.ndx")), currentIndex);
    // The two restores follow each other at once, yet the second must not reuse the name of the
    // first and overwrite its entry.
    QVERIFY(undone.savedEntry != restored.savedEntry);
    QCOMPARE(readFile(BackupHistory::entry(undone.savedEntry).path + "/Resultat.FIC"), oldData);
    QCOMPARE(BackupHistory::entries().size(), 2);
}

// With the history full, recording the pair in place removes the entry
// that goes first; putting that very entry back must still work.
void tst_TableRestore::restoresTheEntryThatRecordingPrunes()
{
    QDir root(BackupHistory::folder());
    QVERIFY(root.mkpath("."));
    // One day's entries: its first stays whatever comes, the next one is the
    // first to go.
    for (int i = 0; i <= BackupHistory::kept; ++i) {
        const QString name = QStringLiteral("20200101-0000%1").arg(i, 2, 10, QLatin1Char('0'));
        QVERIFY(root.mkdir(name));
        // Each file carries the name of its entry, so the checks below can tell exactly which
        // entry was put back.
        QVERIFY(writeFile(root.filePath(name) + "/Resultat.FIC", oldData + name.toLatin1()));
        QVERIFY(writeFile(root.filePath(name) + "/Resultat.ndx", oldIndex + name.toLatin1()));
    }
    const QVector<BackupHistory::Entry> entries = BackupHistory::entries();
    // The list runs from newest to oldest, so the last item is 20200101-000000, which stays, and
    // the one before it is 20200101-000001, the next to be pruned.
    const BackupHistory::Entry oldest = entries.at(entries.size() - 2);
    QCOMPARE(oldest.name, QStringLiteral("20200101-000001"));

    const TableRestore::Outcome outcome = TableRestore::fromEntry(oldest, resultarc->path());
    QCOMPARE(outcome.failure, TableRestore::Failure::None);
    QCOMPARE(readFile(file("Resultat.FIC")), oldData + "20200101-000001");
    QCOMPARE(readFile(file("Resultat.ndx")), oldIndex + "20200101-000001");
    // The entry is gone although its content is now in the table, so the source must have been
    // read before the pruning took it away.
    QVERIFY(!root.exists(oldest.name));
    QVERIFY(root.exists("20200101-000000"));
    QCOMPARE(BackupHistory::entries().first().name, outcome.savedEntry);
}

void tst_TableRestore::failureLeavesTheTable_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("failure");
    // Tells whether the current pair has already reached the history when the step fails.
    // Recording comes after the copies and before the swap, so only the two swap failures leave an
    // entry behind.
    QTest::addColumn<bool>("recorded");

    QTest::newRow("no old index") << "no old index" << int(TableRestore::Failure::SourceMissing) << false;
    QTest::newRow("old data unreadable") << "old data unreadable" << int(TableRestore::Failure::DataCopy) << false;
    QTest::newRow("old index unreadable")
        << "old index unreadable" << int(TableRestore::Failure::IndexCopy) << false;
    QTest::newRow("history unwritable") << "history unwritable" << int(TableRestore::Failure::SaveFailed) << false;
    // The data file is already aside when the index cannot follow it.
    QTest::newRow("index cannot move aside")
        << "index cannot move aside" << int(TableRestore::Failure::Swap) << true;
    QTest::newRow("data cannot move aside")
        << "data cannot move aside" << int(TableRestore::Failure::Swap) << true;
}

void tst_TableRestore::failureLeavesTheTable()
{
    QFETCH(QString, fault);
    QFETCH(int, failure);
    QFETCH(bool, recorded);

    if (fault == "no old index") {
        QVERIFY(QFile::remove(file("Resultat-old.ndx")));
    } else if (fault == "index cannot move aside") {
        // A folder under the name the index moves to, left by someone else.
        QVERIFY(QDir().mkpath(file("Resultat.ndx" + TableRestore::previousSuffix() + "/kept")));
    } else if (fault == "data cannot move aside") {
        QVERIFY(QDir().mkpath(file("Resultat.FIC" + TableRestore::previousSuffix() + "/kept")));
    } else if (fault == "history unwritable") {
        // init() has removed the history folder, and it must exist before its permissions can be
        // changed.
        QVERIFY(QDir().mkpath(BackupHistory::folder()));
    }
    // Taken after the obstacles are in place, so they count as part of the expected state, but
    // before the guard makes files unreadable.
    const QMap<QString, QByteArray> before = folderSnapshot(resultarc->path());

    if (fault == "old data unreadable" || fault == "old index unreadable" || fault == "history unwritable")
        SKIP_WITHOUT_PERMISSION_BITS();
    // A failing check returns from the function at once; the scoped pointer destroys the guard in
    // that case too.
    QScopedPointer<PermissionsGuard> guard;
    if (fault == "old data unreadable")
        guard.reset(new PermissionsGuard(file("Resultat-old.FIC"), PermissionsGuard::none()));
    else if (fault == "old index unreadable")
        guard.reset(new PermissionsGuard(file("Resultat-old.ndx"), PermissionsGuard::none()));
    else if (fault == "history unwritable")
        guard.reset(new PermissionsGuard(BackupHistory::folder(), PermissionsGuard::readOnlyFolder()));
    // Rows without a guard pass here. For the others, a permission change that did not take effect
    // would make the fault disappear and the test meaningless.
    QVERIFY(!guard || guard->isApplied());

    const TableRestore::Outcome outcome = TableRestore::fromOldPair(resultarc->path());
    QCOMPARE(int(outcome.failure), failure);
    QVERIFY(!outcome.detail.isEmpty());
    // The guard has to go first, because the snapshot and the history are read again below.
    guard.reset();
    // Compares the whole folder, so a half-finished copy or a file still set aside is caught as
    // well as a changed table.
    QCOMPARE(folderSnapshot(resultarc->path()), before);
    QCOMPARE(readFile(file("Resultat.FIC")), currentData);
    QCOMPARE(readFile(file("Resultat.ndx")), currentIndex);
    QCOMPARE(!outcome.savedEntry.isEmpty(), recorded);
    QCOMPARE(BackupHistory::entries().size(), recorded ? 1 : 0);
}

void tst_TableRestore::tellsWhereAnEntryCameFrom_data()
{
    QTest::addColumn<QString>("origin");
    QTest::addColumn<bool>("same");

    QTest::newRow("same path") << "%1" << true;
    // With the folder /tmp/abc this becomes /tmp/abc/../abc/. and names the same place, so
    // comparing the plain strings would not be enough.
    QTest::newRow("with relative steps") << "%1/../%2/." << true;
    QTest::newRow("another folder") << "%1/../" << false;
    QTest::newRow("a folder that is gone") << "%1/gone" << false;
    // Without a placeholder the origin stays empty, and an entry of unknown origin must not match
    // any folder.
    QTest::newRow("no origin") << "" << false;
}

void tst_TableRestore::tellsWhereAnEntryCameFrom()
{
    QFETCH(QString, origin);
    QFETCH(bool, same);

    BackupHistory::Entry entry;
    entry.origin = QString(origin)
                       .replace("%1", resultarc->path())
                       .replace("%2", QFileInfo(resultarc->path()).fileName());
    QCOMPARE(TableRestore::cameFrom(entry, resultarc->path()), same);
}

OSTREL_CORE_TEST_MAIN(tst_TableRestore)
#include "tst_tablerestore.moc"
