// The history of table copies in the user's application data folder.

#include "backuphistory.h"
#include "restorejournal.h"

#include "coretestsupport.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

class tst_BackupHistory : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void recordsWholeEntries();
    void retention_data();
    void retention();
    void recordPrunes();
    void failedCopyLeavesNothing();
    void pruningLeavesLinkTargets();
    void pathsKeptWhole_data();
    void pathsKeptWhole();
    void earlierRecordsRead();
    void manifestCheck_data();
    void manifestCheck();

private:
    // Both directories last as long as the test object, so what one test leaves in them is there
    // for the next until init() resets it.
    QTemporaryDir data;
    QTemporaryDir resultarc;
};

// Qt Test calls this before each test function and each data row, so every row starts with an
// empty history and the same two tables.
void tst_BackupHistory::init()
{
    // The history lives under XDG_DATA_HOME: never the user's own here.
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
    QDir(BackupHistory::folder()).removeRecursively();
    QVERIFY2(historyIsTheTestsOwn(data.path()), qPrintable(BackupHistory::folder()));
    // The length is given because the data holds a zero byte: without it the array would end after
    // "FIC". The CR LF pair would show a copy made in text mode.
    QVERIFY(writeFile(resultarc.path() + "/Resultat.FIC", QByteArray("FIC\0\r\n\x01\xfe", 8)));
    QVERIFY(writeFile(resultarc.path() + "/Resultat.ndx", "index"));
}

void tst_BackupHistory::recordsWholeEntries()
{
    const QString origin = QString::fromUtf8("/home/greffe/Tir à l'arc/Resultarc");
    QString error;
    const QString first = BackupHistory::record(resultarc.path() + "/Resultat.FIC",
                                                resultarc.path() + "/Resultat.ndx", origin, &error);
    QVERIFY2(!first.isEmpty(), qPrintable(error));
    // The index grows from 5 to 12 bytes between the two records, so the sizes checked below tell
    // the entries apart and show that the first one kept its own copy.
    QVERIFY(writeFile(resultarc.path() + "/Resultat.ndx", "index, later"));
    const QString second = BackupHistory::record(resultarc.path() + "/Resultat.FIC",
                                                 resultarc.path() + "/Resultat.ndx", origin, &error);
    QVERIFY2(!second.isEmpty(), qPrintable(error));

    QVERIFY(QRegularExpression("^\\d{8}-\\d{6}$").match(first).hasMatch());
    QVERIFY(second == first + "-2" || second > first); // same second, or a later one

    const QString entry = BackupHistory::folder() + '/' + first;
    QCOMPARE(readFile(entry + "/Resultat.FIC"), QByteArray("FIC\0\r\n\x01\xfe", 8));
    QCOMPARE(readFile(entry + "/Resultat.ndx"), QByteArray("index"));
    // The second line sets this form apart from the older one, which earlierRecordsRead() writes
    // with the path alone and expects back unchanged.
    QCOMPARE(readFile(entry + "/origine.txt"), origin.toUtf8() + QByteArray("\ntexte-encodé\n"));
    // One line a table: name, size in bytes, digest of the content. These are the bytes init()
    // writes, so changing them there means changing the sizes and digests here.
    QCOMPARE(readFile(entry + "/contenu.txt"),
             QByteArray("Resultat.FIC 8 9c8fce49376ad964bb1998d8e5a23157a4da3a924c7d5c385b17c6fbf5c6bc5c\n"
                        "Resultat.ndx 5 1bc04b5291c26a46d918139138b992d2de976d6851d0893b0476b85bfbdfc6e6\n"));
    // The two tables, the origin and the manifest: a working file left behind in the entry would
    // make it five.
    QCOMPARE(QDir(entry).entryList(QDir::Files).size(), 4);

    const QVector<BackupHistory::Entry> entries = BackupHistory::entries();
    QCOMPARE(entries.size(), 2);
    QCOMPARE(entries.at(0).name, second); // newest first
    QCOMPARE(entries.at(1).name, first);
    QCOMPARE(entries.at(1).origin, origin);
    QCOMPARE(entries.at(1).dataSize, 8);
    QCOMPARE(entries.at(1).indexSize, 5);
    QCOMPARE(entries.at(0).indexSize, 12);
    QVERIFY(entries.at(1).made.isValid());
    // The name holds only whole seconds and the test takes time to get here, so two minutes either
    // way are allowed.
    QVERIFY(qAbs(entries.at(1).made.secsTo(QDateTime::currentDateTime())) < 120);
}

namespace {

// The name of the n-th entry of a day, day 0 being 1 February 2026; entries
// of a day are a minute apart.
QString entryName(int day, int n)
{
    // entryName(1, 2) gives "20260202-080200". QTime wraps at midnight without changing the date,
    // so n must stay below 960 for the names of a day to keep rising.
    return QDateTime(QDate(2026, 2, 1).addDays(day), QTime(8, 0).addSecs(60 * n))
        .toString(QStringLiteral("yyyyMMdd-HHmmss"));
}

// Every entry of the given days, so many a day.
QStringList entriesOf(int firstDay, int lastDay, int perDay, int firstN = 0)
{
    // perDay is where n stops, not a count once firstN is set: entriesOf(0, 0, 10, 1) gives the
    // nine names for n = 1 to 9. Names come oldest first, the order the expected lists need.
    QStringList names;
    for (int day = firstDay; day <= lastDay; ++day) {
        for (int n = firstN; n < perDay; ++n)
            names.append(entryName(day, n));
    }
    return names;
}

} // namespace

// The rows pin down one rule: an entry stays if it is among the thirty newest, or if it is the
// first of its day and that day is among the thirty latest days that have entries.
void tst_BackupHistory::retention_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("expired");

    QTest::newRow("none") << QStringList() << QStringList();
    QTest::newRow("thirty on one day") << entriesOf(0, 0, 30) << QStringList();
    // The busy day keeps its first state beside the thirty newest.
    QTest::newRow("forty on one day") << entriesOf(0, 0, 40) << entriesOf(0, 0, 10, 1);
    QTest::newRow("one a day for forty days") << entriesOf(0, 39, 1) << entriesOf(0, 9, 1);
    // 55 entries: the thirty newest are the five quiet ones and n = 25 to 49 of the busy day. Its
    // n = 0 stays as the day's first, so n = 1 to 24 expire.
    QStringList busyThenQuiet = entriesOf(0, 0, 50) + entriesOf(1, 5, 1);
    QTest::newRow("a busy day, then five quiet ones") << busyThenQuiet << entriesOf(0, 0, 25, 1);
    // Days 10 to 29 keep their first entry only; days 0 to 9 are too old.
    QTest::newRow("three a day for forty days")
        << entriesOf(0, 39, 3) << (entriesOf(0, 9, 3) + [] {
               // Of 120 entries the thirty newest fill days 30 to 39. Days 10 to 29 complete the
               // thirty days and lose two entries each, 40 in all, which join the 30 of days 0 to
               // 9.
               QStringList later;
               for (int day = 10; day <= 29; ++day)
                   later << entryName(day, 1) << entryName(day, 2);
               return later;
           }());
    // Counted days are days on which something was saved, not calendar days.
    QStringList sparse;
    for (int day = 0; day < 35; ++day)
        sparse << entryName(day * 7, 0) << entryName(day * 7, 1);
    // 70 entries on 35 days: the thirty newest cover days 20 to 34, and the thirty latest days
    // begin at day 5. Days 0 to 4 lose both entries and days 5 to 19 their second, 25 in all.
    QStringList sparseExpired;
    for (int day = 0; day < 5; ++day)
        sparseExpired << entryName(day * 7, 0) << entryName(day * 7, 1);
    for (int day = 5; day < 20; ++day)
        sparseExpired << entryName(day * 7, 1);
    QTest::newRow("two a week for 35 weeks") << sparse << sparseExpired;

    // Names made in one second sort by their number, "-2" before "-10",
    // whatever order they are given in.
    QStringList sameSecond{QStringLiteral("20260201-080000")};
    // Prepending hands the names over newest first, 32 in all. The thirty newest are -3 to -32 and
    // the plain name is the day's first, so only -2 goes; sorted as text, -10 would have gone
    // instead.
    for (int n = 2; n <= 32; ++n)
        sameSecond.prepend(QStringLiteral("20260201-080000-%1").arg(n));
    QTest::newRow("one second") << sameSecond << QStringList{"20260201-080000-2"};
}

void tst_BackupHistory::retention()
{
    QFETCH(QStringList, names);
    QFETCH(QStringList, expired);
    // The order counts too: the expired names must come back oldest first, whatever order they
    // were given in.
    QCOMPARE(expiredBackups(names), expired);
}

// Recording prunes by that rule: the day's first entry outlives the thirty
// newest, the next oldest goes, and what is no entry is left alone.
void tst_BackupHistory::recordPrunes()
{
    QDir root(BackupHistory::folder());
    QVERIFY(root.mkpath("."));
    QVERIFY(root.mkdir("20200101-000000"));
    // With the plain name this makes 31 entries, and the one recorded below is the 32nd. The
    // thirty newest are then that one and -31 down to -3, which leaves -2 to expire. Empty folders
    // are enough, since the name alone makes an entry.
    for (int n = 2; n <= 31; ++n)
        QVERIFY(root.mkdir(QStringLiteral("20200101-000000-%1").arg(n)));
    QVERIFY(root.mkdir("notes"));

    QString error;
    const QString newest = BackupHistory::record(resultarc.path() + "/Resultat.FIC",
                                                 resultarc.path() + "/Resultat.ndx", resultarc.path(), &error);
    QVERIFY2(!newest.isEmpty(), qPrintable(error));

    const QVector<BackupHistory::Entry> entries = BackupHistory::entries();
    // The extra one is the first entry of the 2020 day, kept beside the newest ones.
    QCOMPARE(entries.size(), BackupHistory::kept + 1);
    QCOMPARE(entries.first().name, newest);
    QCOMPARE(entries.last().name, QStringLiteral("20200101-000000"));
    QVERIFY(!root.exists("20200101-000000-2"));
    QVERIFY(root.exists("20200101-000000-3"));
    // -10 is the entry that would be missing if the names were sorted as text.
    QVERIFY(root.exists("20200101-000000-10"));
    QVERIFY(root.exists("notes"));
}

void tst_BackupHistory::failedCopyLeavesNothing()
{
    QString error;
    const QString name = BackupHistory::record(resultarc.path() + "/Resultat.FIC",
                                               resultarc.path() + "/missing.ndx", resultarc.path(), &error);
    QVERIFY(name.isEmpty());
    QVERIFY(!error.isEmpty());
    QVERIFY(BackupHistory::entries().isEmpty());
    // entries() passes over folders that are not named like an entry, as "notes" shows in
    // recordPrunes(), so the folder itself is listed to catch a half-made copy under another name.
    QCOMPARE(QDir(BackupHistory::folder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList());
}

// Entries moved elsewhere and linked back (or a link in an entry) go as
// links: the files they point to stay, inside and outside the history.
void tst_BackupHistory::pruningLeavesLinkTargets()
{
#ifdef Q_OS_WIN
    QSKIP("QFile::link makes shortcuts on Windows, not links");
#endif
    QTemporaryDir elsewhere;
    QVERIFY(QDir(elsewhere.path()).mkpath("moved/inner"));
    QVERIFY(QDir(elsewhere.path()).mkpath("pointed"));
    // One set for each way a link can lead out: an entry that is itself a link (moved, with a
    // folder inside to catch a recursive removal), a link to a folder within an entry (pointed)
    // and a link to a file (alone.txt).
    const QStringList outside{"moved/Resultat.FIC", "moved/inner/Resultat.ndx", "pointed/Resultat.FIC", "alone.txt"};
    for (const QString &file : outside)
        QVERIFY(writeFile(elsewhere.path() + '/' + file, "kept"));

    QDir root(BackupHistory::folder());
    QVERIFY(root.mkpath("."));
    // The first of that day is kept, and so are the 29 newest: -2 and -3 go.
    QVERIFY(root.mkdir("20200101-000000"));
    QVERIFY(QFile::link(elsewhere.path() + "/moved", root.filePath("20200101-000000-2")));
    QVERIFY(root.mkpath("20200101-000000-3"));
    QVERIFY(writeFile(root.filePath("20200101-000000-3/Resultat.FIC"), "old"));
    QVERIFY(QFile::link(elsewhere.path() + "/pointed", root.filePath("20200101-000000-3/dossier")));
    QVERIFY(QFile::link(elsewhere.path() + "/alone.txt", root.filePath("20200101-000000-3/fichier")));
    for (int n = 4; n <= 32; ++n)
        QVERIFY(root.mkdir(QStringLiteral("20200101-000000-%1").arg(n)));

    QString error;
    const QString newest = BackupHistory::record(resultarc.path() + "/Resultat.FIC",
                                                 resultarc.path() + "/Resultat.ndx", resultarc.path(), &error);
    QVERIFY2(!newest.isEmpty(), qPrintable(error));

    for (const QString &file : outside)
        QVERIFY2(readFile(elsewhere.path() + '/' + file) == "kept", qPrintable(file));
    // isSymLink() looks at the link itself; exists() follows it, and would also be false for a
    // link left behind after its target had been deleted.
    QVERIFY(!QFileInfo(root.filePath("20200101-000000-2")).isSymLink());
    QVERIFY(!QFileInfo::exists(root.filePath("20200101-000000-3")));
    QVERIFY(root.exists("20200101-000000-4"));
}

// A directory of any characters is recorded on its own line and read back
// as it was: the origin of an entry, the pair left in a Result'arc
// directory (beside another directory's), a restore's journal.
void tst_BackupHistory::pathsKeptWhole_data()
{
    QTest::addColumn<QString>("directory");
    QTest::newRow("accents, spaces, quote") << QString::fromUtf8("/home/greffe/Tir à l'arc/Resultarc");
    // A tab separates the fields of a line in the old pair file, so written raw it would shift the
    // date and the entry name.
    QTest::newRow("tab") << QStringLiteral("/srv/Result\tarc");
    // The origin and the journal are read by line, so a raw line feed would cut the path in two.
    QTest::newRow("line feed") << QStringLiteral("/srv/Result\narc");
    QTest::newRow("carriage return, line feed") << QStringLiteral("/srv/Concours\r\n2026");
    // "%25" and "%41" look like escapes already: decoded once too often, the path would become
    // "/srv/100% Arc%". The "%" at the end begins no complete escape.
    QTest::newRow("percent signs") << QStringLiteral("/srv/100%25 %41rc%");
}

void tst_BackupHistory::pathsKeptWhole()
{
    QFETCH(QString, directory);
    const QString other = QStringLiteral("/srv/Resultarc");
    // Whole seconds, as in the dates of earlierRecordsRead(): a fraction of a second that was not
    // written would make the comparisons below fail.
    const QDateTime made(QDate(2026, 12, 18), QTime(10, 15, 26));

    QString error;
    const QString name = BackupHistory::record(resultarc.path() + "/Resultat.FIC",
                                               resultarc.path() + "/Resultat.ndx", directory, &error);
    QVERIFY2(!name.isEmpty(), qPrintable(error));
    QCOMPARE(BackupHistory::entry(name).origin, directory);

    // Another directory is noted first, with its own date and entry, so the lookup and the
    // forgetting below must each pick out the right record.
    BackupHistory::noteOldPair(other, made.addDays(-1), QStringLiteral("20261217-090000"));
    BackupHistory::noteOldPair(directory, made, name);
    const BackupHistory::OldPair pair = BackupHistory::oldPair(directory);
    QVERIFY(pair.known);
    QCOMPARE(pair.made, made);
    QCOMPARE(pair.entry, name);
    BackupHistory::forgetOldPair(directory);
    QVERIFY(!BackupHistory::oldPair(directory).known);
    QCOMPARE(BackupHistory::oldPair(other).entry, QStringLiteral("20261217-090000"));

    RestoreJournal journal;
    journal.directory = directory;
    // The directory goes into the source as well, so its special characters have to survive in a
    // second field of the journal.
    journal.source = QStringLiteral("la sauvegarde ") + directory;
    journal.savedEntry = name;
    journal.started = made;
    journal.dataSize = 8;
    journal.indexSize = 5;
    QVERIFY(journal.write());
    const RestoreJournal read = RestoreJournal::read(directory);
    QCOMPARE(read.directory, directory);
    QCOMPARE(read.source, journal.source);
    QCOMPARE(read.savedEntry, name);
    QCOMPARE(read.started, made);
    QCOMPARE(read.dataSize, qint64(8));
    QCOMPARE(read.indexSize, qint64(5));
}

// Records written before directories were encoded are read as they are,
// "%" and all.
void tst_BackupHistory::earlierRecordsRead()
{
    const QString directory = QStringLiteral("/srv/100%25 %41rc");
    const QString name = QStringLiteral("20261217-090000");
    QDir root(BackupHistory::folder());
    // Creates the history folder along with the entry; init() has removed it, and the old pair
    // file below is written straight into it.
    QVERIFY(root.mkpath(name));
    QVERIFY(writeFile(root.filePath(name + "/origine.txt"), directory.toUtf8() + '\n'));
    QVERIFY(writeFile(root.filePath("ancienne-paire.txt"),
                      directory.toUtf8() + "\t2026-12-17T09:00:00\t" + name.toUtf8() + '\n'));
    // Six lines in a fixed order: directory, source, saved entry, start, data size, index size.
    // Checking the last of them below shows that no line was skipped or split.
    QVERIFY(writeFile(RestoreJournal::path(directory),
                      directory.toUtf8() + "\nla sauvegarde " + name.toUtf8() + '\n' + name.toUtf8()
                          + "\n2026-12-17T09:00:00\n8\n5\n"));

    // Decoding this older record would give "/srv/100% Arc" instead.
    QCOMPARE(BackupHistory::entry(name).origin, directory);
    const BackupHistory::OldPair pair = BackupHistory::oldPair(directory);
    QVERIFY(pair.known);
    QCOMPARE(pair.entry, name);
    const RestoreJournal journal = RestoreJournal::read(directory);
    QCOMPARE(journal.directory, directory);
    QCOMPARE(journal.source, "la sauvegarde " + name);
    QCOMPARE(journal.indexSize, qint64(5));
}

// What an entry holds against what it held when it was made.
void tst_BackupHistory::manifestCheck_data()
{
    QTest::addColumn<QString>("change"); // file:how
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("file");

    // The states travel as int so that the test data column needs no metatype for the enum.
    const int matches = int(EntryManifest::State::Matches);
    const int damaged = int(EntryManifest::State::Damaged);
    QTest::newRow("as made") << "" << matches << "";
    // The size still matches here, so only the digest can give the change away.
    QTest::newRow("data changed, same size") << "Resultat.FIC:same size" << damaged << "Resultat.FIC";
    QTest::newRow("index cut short") << "Resultat.ndx:shorter" << damaged << "Resultat.ndx";
    QTest::newRow("data missing") << "Resultat.FIC:remove" << damaged << "Resultat.FIC";
    QTest::newRow("no manifest, an older entry")
        << "contenu.txt:remove" << int(EntryManifest::State::NoManifest) << "";
    // A manifest that is there but cannot be used counts as damage and is named itself, unlike a
    // missing one, which only means an older entry.
    QTest::newRow("manifest unreadable") << "contenu.txt:garbage" << damaged << "contenu.txt";
    QTest::newRow("manifest without the index") << "contenu.txt:first line" << damaged << "contenu.txt";
}

void tst_BackupHistory::manifestCheck()
{
    QFETCH(QString, change);
    QFETCH(int, state);
    QFETCH(QString, file);

    QString error;
    const QString name = BackupHistory::record(resultarc.path() + "/Resultat.FIC",
                                               resultarc.path() + "/Resultat.ndx", resultarc.path(), &error);
    QVERIFY2(!name.isEmpty(), qPrintable(error));
    const BackupHistory::Entry entry = BackupHistory::entry(name);
    // For "as made" the change is empty: how is empty too, no branch below runs and target is not
    // used.
    const QString target = entry.path + '/' + change.section(':', 0, 0);
    const QString how = change.section(':', 1);
    if (how == "remove") {
        QVERIFY(QFile::remove(target));
    } else if (how == "same size") {
        QByteArray bytes = readFile(target);
        bytes[1] = bytes.at(1) == 'x' ? 'y' : 'x';
        QVERIFY(writeFile(target, bytes));
    } else if (how == "shorter") {
        QVERIFY(writeFile(target, readFile(target).chopped(1)));
    } else if (how == "garbage") {
        QVERIFY(writeFile(target, "pas un manifeste\n"));
    } else if (how == "first line") {
        // The first line is the one for Resultat.FIC, so the manifest stays readable but says
        // nothing of the index. split() drops the line feed, which is put back.
        QVERIFY(writeFile(target, readFile(target).split('\n').first() + '\n'));
    }

    const EntryManifest::Check check = BackupHistory::check(entry);
    QCOMPARE(int(check.state), state);
    QCOMPARE(check.file, file);
}

OSTREL_CORE_TEST_MAIN(tst_BackupHistory)
#include "tst_backuphistory.moc"
