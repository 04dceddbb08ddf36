// The history of table copies in the user's application data folder.

#include "backuphistory.h"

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
    void keepsTheNewest();
    void failedCopyLeavesNothing();
    void manifestCheck_data();
    void manifestCheck();

private:
    QTemporaryDir data;
    QTemporaryDir resultarc;
};

void tst_BackupHistory::init()
{
    // The history lives under XDG_DATA_HOME: never the user's own here.
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
    QDir(BackupHistory::folder()).removeRecursively();
    QVERIFY(BackupHistory::folder().startsWith(data.path()));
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
    QVERIFY(writeFile(resultarc.path() + "/Resultat.ndx", "index, later"));
    const QString second = BackupHistory::record(resultarc.path() + "/Resultat.FIC",
                                                 resultarc.path() + "/Resultat.ndx", origin, &error);
    QVERIFY2(!second.isEmpty(), qPrintable(error));

    QVERIFY(QRegularExpression("^\\d{8}-\\d{6}$").match(first).hasMatch());
    QVERIFY(second == first + "-2" || second > first); // same second, or a later one

    const QString entry = BackupHistory::folder() + '/' + first;
    QCOMPARE(readFile(entry + "/Resultat.FIC"), QByteArray("FIC\0\r\n\x01\xfe", 8));
    QCOMPARE(readFile(entry + "/Resultat.ndx"), QByteArray("index"));
    QCOMPARE(readFile(entry + "/origine.txt"), origin.toUtf8() + '\n');
    QCOMPARE(readFile(entry + "/contenu.txt"),
             QByteArray("Resultat.FIC 8 9c8fce49376ad964bb1998d8e5a23157a4da3a924c7d5c385b17c6fbf5c6bc5c\n"
                        "Resultat.ndx 5 1bc04b5291c26a46d918139138b992d2de976d6851d0893b0476b85bfbdfc6e6\n"));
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
    QVERIFY(qAbs(entries.at(1).made.secsTo(QDateTime::currentDateTime())) < 120);
}

// The 31st entry removes the oldest; names made in one second sort by their
// number ("-2" before "-10"), not as text.
void tst_BackupHistory::keepsTheNewest()
{
    QDir root(BackupHistory::folder());
    QVERIFY(root.mkpath("."));
    QStringList made;
    for (int i = 0; i < BackupHistory::kept; ++i) {
        const QString name = i == 0 ? QStringLiteral("20200101-000000")
                                    : QStringLiteral("20200101-000000-%1").arg(i + 1);
        QVERIFY(root.mkdir(name));
        made.append(name);
    }
    QVERIFY(root.mkdir("notes")); // not an entry: left alone

    QString error;
    const QString newest = BackupHistory::record(resultarc.path() + "/Resultat.FIC",
                                                 resultarc.path() + "/Resultat.ndx", resultarc.path(), &error);
    QVERIFY2(!newest.isEmpty(), qPrintable(error));

    const QVector<BackupHistory::Entry> entries = BackupHistory::entries();
    QCOMPARE(entries.size(), BackupHistory::kept);
    QCOMPARE(entries.first().name, newest);
    QVERIFY(!root.exists("20200101-000000"));     // the oldest went
    QVERIFY(root.exists("20200101-000000-2"));    // the next oldest stayed
    QVERIFY(root.exists("20200101-000000-10"));
    QCOMPARE(entries.last().name, QStringLiteral("20200101-000000-2"));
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
    QCOMPARE(QDir(BackupHistory::folder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList());
}

// What an entry holds against what it held when it was made.
void tst_BackupHistory::manifestCheck_data()
{
    QTest::addColumn<QString>("change"); // file:how
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("file");

    const int matches = int(EntryManifest::State::Matches);
    const int damaged = int(EntryManifest::State::Damaged);
    QTest::newRow("as made") << "" << matches << "";
    QTest::newRow("data changed, same size") << "Resultat.FIC:same size" << damaged << "Resultat.FIC";
    QTest::newRow("index cut short") << "Resultat.ndx:shorter" << damaged << "Resultat.ndx";
    QTest::newRow("data missing") << "Resultat.FIC:remove" << damaged << "Resultat.FIC";
    QTest::newRow("no manifest, an older entry")
        << "contenu.txt:remove" << int(EntryManifest::State::NoManifest) << "";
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
        QVERIFY(writeFile(target, readFile(target).split('\n').first() + '\n'));
    }

    const EntryManifest::Check check = BackupHistory::check(entry);
    QCOMPARE(int(check.state), state);
    QCOMPARE(check.file, file);
}

OSTREL_CORE_TEST_MAIN(tst_BackupHistory)
#include "tst_backuphistory.moc"
