// The score update's work without any window: a QCoreApplication only.

#include "scoreupdatejob.h"

#include "coretestsupport.h"
#include "demoinstall.h"
#include "permissionsguard.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

namespace {

const int helperTimeout = 30000;

#ifdef Q_OS_WIN
const QByteArray eol("\r\n");
#else
const QByteArray eol("\n");
#endif

using Refusal = QPair<int, int>; // line number, ResultLineError

QVector<Refusal> refusalsOf(const QVector<ScoreUpdateJob::Line> &lines)
{
    QVector<Refusal> refusals;
    for (const ScoreUpdateJob::Line &line : lines) {
        if (line.error != ResultLineError::None)
            refusals.append({line.number, int(line.error)});
    }
    return refusals;
}

} // namespace

Q_DECLARE_METATYPE(QVector<Refusal>)

class tst_ScoreUpdateJob : public QObject
{
    Q_OBJECT

private slots:
    void classify_data();
    void classify();
    void readResultsFile_data();
    void readResultsFile();
    void backUpTable_data();
    void backUpTable();
    void writeScript();
    void scriptCannotBeCreated();
    void wholeUpdateOnStandIn();
    void helperEnd_data();
    void helperEnd();
    void helperMissing();
};

void tst_ScoreUpdateJob::classify_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QVector<Refusal>>("refused");
    QTest::addColumn<int>("usable");

    QTest::newRow("good lines, both separators")
        << QStringList{"12;30;5;90;88;91;87", "13,1,2,3,4,5,6"} << QVector<Refusal>{} << 2;
    QTest::newRow("header line and a short line among good ones")
        << QStringList{"IDCibles;nb10;nb9;s1;s2;s3;s4", "12;30;5;90;88;91;87", "12;30,5;90;88;91;87",
                       "14;1;2;3;4;5;x"}
        << QVector<Refusal>{{1, int(ResultLineError::Id)}, {3, int(ResultLineError::TooFewValues)},
                            {4, int(ResultLineError::Score4)}}
        << 1;
    QTest::newRow("blank line from a host") << QStringList{""}
                                            << QVector<Refusal>{{1, int(ResultLineError::TooFewValues)}} << 0;
    QTest::newRow("no lines") << QStringList{} << QVector<Refusal>{} << 0;
}

void tst_ScoreUpdateJob::classify()
{
    QFETCH(QStringList, lines);
    QFETCH(QVector<Refusal>, refused);
    QFETCH(int, usable);

    const QVector<ScoreUpdateJob::Line> judged = ScoreUpdateJob::classify(lines);
    QCOMPARE(judged.size(), lines.size());
    QCOMPARE(refusalsOf(judged), refused);
    int good = 0;
    for (int i = 0; i < judged.size(); ++i) {
        QCOMPARE(judged.at(i).text, lines.at(i));
        if (judged.at(i).error == ResultLineError::None) {
            ++good;
            QCOMPARE(judged.at(i).record.id, lines.at(i).section(QRegularExpression("[;,]"), 0, 0).toLongLong());
        }
    }
    QCOMPARE(good, usable);
}

void tst_ScoreUpdateJob::readResultsFile_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<int>("failure");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("blank lines and blanks around lines")
        << QByteArray("  12;30;5;90;88;91;87 \r\n\r\n \t \n13,1,2,3,4,5,6\n") << true
        << int(ScoreUpdateJob::ReadFailure::None) << QStringList{"12;30;5;90;88;91;87", "13,1,2,3,4,5,6"};
    QTest::newRow("UTF-8 byte-order mark") << QByteArray("\xef\xbb\xbf" "12;30;5;90;88;91;87\n") << true
                                           << int(ScoreUpdateJob::ReadFailure::None)
                                           << QStringList{"12;30;5;90;88;91;87"};
    QTest::newRow("empty file") << QByteArray() << true << int(ScoreUpdateJob::ReadFailure::None)
                                << QStringList{};
    QTest::newRow("unreadable") << QByteArray("12;30;5;90;88;91;87\n") << false
                                << int(ScoreUpdateJob::ReadFailure::Unreadable) << QStringList{"kept"};
}

void tst_ScoreUpdateJob::readResultsFile()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, readable);
    QFETCH(int, failure);
    QFETCH(QStringList, lines);

    QTemporaryDir root;
    const QString path = root.path() + "/results.csv";
    QVERIFY(writeFile(path, content));
    std::unique_ptr<PermissionsGuard> guard;
    if (!readable) {
        guard = std::make_unique<PermissionsGuard>(path, PermissionsGuard::none());
        QVERIFY(guard->isApplied());
    }

    QStringList read{"kept"}; // a failed read leaves the caller's lines alone
    QCOMPARE(int(ScoreUpdateJob::readResultsFile(path, &read)), failure);
    QCOMPARE(read, lines);

    QCOMPARE(int(ScoreUpdateJob::readResultsFile(root.path() + "/gone.csv", &read)),
             int(ScoreUpdateJob::ReadFailure::Missing));
}

void tst_ScoreUpdateJob::backUpTable_data()
{
    QTest::addColumn<bool>("withData");
    QTest::addColumn<bool>("withIndex");
    QTest::addColumn<int>("failure");

    QTest::newRow("both files") << true << true << int(ScoreUpdateJob::BackupFailure::None);
    QTest::newRow("no Resultat.FIC") << false << true << int(ScoreUpdateJob::BackupFailure::DataMissing);
    QTest::newRow("no Resultat.ndx") << true << false << int(ScoreUpdateJob::BackupFailure::IndexCopy);
}

void tst_ScoreUpdateJob::backUpTable()
{
    QFETCH(bool, withData);
    QFETCH(bool, withIndex);
    QFETCH(int, failure);

    QTemporaryDir root;
    const QString dir = root.path();
    const QByteArray data("FIC\0\r\n\x01\xfe data", 14);
    const QByteArray index("NDX\0\n\r\xff index", 15);
    if (withData)
        QVERIFY(writeFile(dir + "/Resultat.FIC", data));
    if (withIndex)
        QVERIFY(writeFile(dir + "/Resultat.ndx", index));
    QVERIFY(writeFile(dir + "/Resultat-old.FIC", "earlier backup"));
    QVERIFY(writeFile(dir + "/Resultat-old.ndx", "earlier backup"));

    QCOMPARE(int(ScoreUpdateJob::backUpTable(dir)), failure);
    switch (ScoreUpdateJob::BackupFailure(failure)) {
    case ScoreUpdateJob::BackupFailure::None:
        QCOMPARE(readFile(dir + "/Resultat-old.FIC"), data);
        QCOMPARE(readFile(dir + "/Resultat-old.ndx"), index);
        break;
    default: // the earlier pair stays as it was, and no temporary is left
        QCOMPARE(readFile(dir + "/Resultat-old.FIC"), QByteArray("earlier backup"));
        QCOMPARE(readFile(dir + "/Resultat-old.ndx"), QByteArray("earlier backup"));
        break;
    }
    QStringList expectedFiles{"Resultat-old.FIC", "Resultat-old.ndx"};
    if (withData)
        expectedFiles << "Resultat.FIC";
    if (withIndex)
        expectedFiles << "Resultat.ndx";
    expectedFiles.sort();
    QCOMPARE(QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name), expectedFiles);
}

void tst_ScoreUpdateJob::writeScript()
{
    QTemporaryDir root;
    const QString path = root.path() + "/zelkor.sql";
    QVERIFY(writeFile(path, "an earlier script\n"));

    const auto script = ScoreUpdateJob::writeScript(
        path, ScoreUpdateJob::classify({"12;30;5;90;88;91;87", "bad", "13,1,2,3,4,5,6,extra", "14;1;2;3;4;5;"}));
    QCOMPARE(int(script.failure), int(ScoreUpdateJob::ScriptFailure::None));
    QCOMPARE(script.fileName, path);
    QCOMPARE(script.written, 2);
    QCOMPARE(script.refused.size(), 2);
    QCOMPARE(script.refused.at(0).number, 2);
    QCOMPARE(script.refused.at(0).text, QStringLiteral("bad"));
    QCOMPARE(script.refused.at(0).error, ResultLineError::TooFewValues);
    QCOMPARE(script.refused.at(1).number, 4);
    QCOMPARE(script.refused.at(1).error, ResultLineError::Score4);

    const QByteArray insert("INSERT INTO Resultat ( IDCibles, score_total, nb10, nb9, Result_serie[1], "
                            "Result_serie[2], Result_serie[3], Result_serie[4]) VALUES (");
    QCOMPARE(readFile(path),
             "DELETE FROM Resultat WHERE Resultat.IDCibles = 12" + eol + insert
                 + "12, 356, 30, 5, 90, 88, 91, 87)" + eol
                 + "DELETE FROM Resultat WHERE Resultat.IDCibles = 13" + eol + insert
                 + "13, 18, 1, 2, 3, 4, 5, 6)" + eol);
}

void tst_ScoreUpdateJob::scriptCannotBeCreated()
{
    QTemporaryDir root;
    const QString path = root.path() + "/gone/zelkor.sql";
    const auto script = ScoreUpdateJob::writeScript(path, ScoreUpdateJob::classify({"bad"}));
    QCOMPARE(int(script.failure), int(ScoreUpdateJob::ScriptFailure::Open));
    QVERIFY(script.refused.isEmpty()); // nothing was judged aloud: the caller says only this
    QVERIFY(!QFile::exists(path));
}

// The whole update, step by step as a front-end runs it, on the stand-in.
void tst_ScoreUpdateJob::wholeUpdateOnStandIn()
{
    DemoInstall demo;
    QString error;
    QVERIFY2(demo.create(&error), qPrintable(error));
    installStandInHelpers();
    CurrentDirGuard cwd(demo.work);

    QStringList before;
    READ_RESULTAT_ROWS(demo.resultarc, before);
    const QByteArray tableBefore = readFile(demo.file("Resultat.FIC"));

    QStringList lines;
    QCOMPARE(int(ScoreUpdateJob::readResultsFile(demo.results, &lines)), int(ScoreUpdateJob::ReadFailure::None));
    QCOMPARE(lines.size(), 39);
    QCOMPARE(int(ScoreUpdateJob::backUpTable(demo.resultarc)), int(ScoreUpdateJob::BackupFailure::None));
    QCOMPARE(readFile(demo.file("Resultat-old.FIC")), tableBefore);
    const auto script = ScoreUpdateJob::writeScript(demo.work + "/zelkor.sql", ScoreUpdateJob::classify(lines));
    QCOMPARE(script.written, 39);

    ScoreUpdateJob job;
    QSignalSpy finished(&job, &ScoreUpdateJob::scriptFinished);
    job.runScript(demo.resultarc, script.fileName);
    QVERIFY(job.isRunning());
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, helperTimeout);
    QCOMPARE(finished.first().at(0).toInt(), 0);
    QCOMPARE(finished.first().at(1).value<QProcess::ExitStatus>(), QProcess::NormalExit);
    QVERIFY(!job.isRunning());

    QStringList after;
    READ_RESULTAT_ROWS(demo.resultarc, after);
    QCOMPARE(after, applied(before, lines));
}

void tst_ScoreUpdateJob::helperEnd_data()
{
    QTest::addColumn<QByteArray>("variable");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<int>("exitStatus");

    QTest::newRow("success") << QByteArray("FAKE_HELPER_EXIT=0") << 0 << int(QProcess::NormalExit);
    QTest::newRow("refused") << QByteArray("FAKE_HELPER_EXIT=7") << 7 << int(QProcess::NormalExit);
    QTest::newRow("crash") << QByteArray("FAKE_HELPER_CRASH=1") << -1 << int(QProcess::CrashExit);
}

// The helper's end is passed on as it came, with the arguments it was given.
void tst_ScoreUpdateJob::helperEnd()
{
    QFETCH(QByteArray, variable);
    QFETCH(int, exitCode);
    QFETCH(int, exitStatus);

    QTemporaryDir root;
    makeResultarcDir(root.path() + "/resultarc");
    installFakeHelpers();
    const QString record = root.path() + "/record.txt";
    qputenv("FAKE_HELPER_RECORD", record.toLocal8Bit());
    qputenv(variable.split('=').first(), variable.split('=').last());

    ScoreUpdateJob job;
    QSignalSpy finished(&job, &ScoreUpdateJob::scriptFinished);
    job.runScript(root.path() + "/resultarc", root.path() + "/zelkor.sql");
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, helperTimeout);
    qunsetenv("FAKE_HELPER_RECORD");
    qunsetenv(variable.split('=').first());

    QCOMPARE(finished.first().at(1).value<QProcess::ExitStatus>(), QProcess::ExitStatus(exitStatus));
    if (exitStatus == QProcess::NormalExit)
        QCOMPARE(finished.first().at(0).toInt(), exitCode);
    QCOMPARE(QString::fromLocal8Bit(readFile(record)).split('\n').mid(0, 3),
             (QStringList{root.path() + "/resultarc", root.path() + "/resultarc/FFTA.wdd",
                          root.path() + "/zelkor.sql"}));
}

void tst_ScoreUpdateJob::helperMissing()
{
    QTemporaryDir root;
    makeResultarcDir(root.path());
    removeHelpers();

    ScoreUpdateJob job;
    QSignalSpy launch(&job, &ScoreUpdateJob::launchFailed);
    QSignalSpy finished(&job, &ScoreUpdateJob::scriptFinished);
    job.runScript(root.path(), root.path() + "/zelkor.sql");
    QTRY_COMPARE(launch.count(), 1);
    QCOMPARE(launch.first().first().toString(), helperFolder() + "/SQLScript.exe");
    QVERIFY(!job.isRunning());
    QCOMPARE(finished.count(), 0);
}

OSTREL_CORE_TEST_MAIN(tst_ScoreUpdateJob)
#include "tst_scoreupdatejob.moc"
