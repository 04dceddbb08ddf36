// Result'arc reached through its two helper programs, as the program
// reaches it: the stand-in's helpers, or the tests' fake one.

#include "entryquery.h"
#include "processaccess.h"
#include "scoreupdatejob.h"

#include "coretestsupport.h"
#include "demoinstall.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <csignal>

namespace {

// Milliseconds, and an upper bound only: QTRY_COMPARE_WITH_TIMEOUT goes on as soon as the count is
// right. It is used where a helper process is really started; the tests where none can start keep
// the shorter default of QTRY_COMPARE.
const int helperTimeout = 30000;

using Answer = ResultarcAccess::Answer;

// Sets environment variables NAME=value for its lifetime.
class EnvironmentGuard
{
public:
    // A guard has to exist before the helper is started and outlive its run, because a child
    // process gets its environment when it starts.
    explicit EnvironmentGuard(const QStringList &entries)
    {
        for (const QString &entry : entries) {
            // Only the first '=' separates: section('=', 0, 0) is the name and section('=', 1) is
            // the whole remainder, so a value may itself hold '='. "FAKE_HELPER_EXIT=3" gives
            // FAKE_HELPER_EXIT and "3".
            names.append(entry.section('=', 0, 0));
            qputenv(qPrintable(names.last()), entry.section('=', 1).toUtf8());
        }
    }
    // The variables are removed, not set back to an earlier value, so the entries should name
    // variables that nothing else in the test program relies on. Without this, one row's forced
    // exit code or crash would carry over into the next row.
    ~EnvironmentGuard()
    {
        for (const QString &name : qAsConst(names))
            qunsetenv(qPrintable(name));
    }

private:
    QStringList names;
};

} // namespace

// The tests that reach the helpers share one order: make the folder, install or remove the
// helpers, set the environment if the case needs it, then put a spy on ProcessAccess before
// calling it. The result comes only as a signal argument, so each test waits for a count of one
// and unpacks the first argument of the first emission. loaderStatus alone starts nothing and
// fills in a HelperEnd by hand.
class tst_ProcessAccess : public QObject
{
    Q_OBJECT

private slots:
    void queriesOnStandIn_data();
    void queriesOnStandIn();
    void failedQuery_data();
    void failedQuery();
    void queryHelperMissing();
    void wddMissing();
    void scriptEnd_data();
    void scriptEnd();
    void scriptHelperMissing();
    void helperNotLoaded_data();
    void helperNotLoaded();
    void loaderStatus_data();
    void loaderStatus();
    void wholeUpdateOnStandIn();
};

void tst_ProcessAccess::queriesOnStandIn_data()
{
    // An empty expectedRow means that no particular row is looked for; the test then only checks
    // that the first row starts with "1;".
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("rowCount");
    QTest::addColumn<QString>("expectedRow");

    QTest::newRow("competitions") << competitionQuery() << 3 << QString();
    // The row is decoded from UTF-8 because of the ç: the comparison fails if the helper's output
    // is read in the wrong encoding.
    QTest::newRow("archers of competition 2, shoot 1")
        << archerQuery(2, 1) << 39 << QString::fromUtf8("65;2;SHCL;VINCENT;François;Archers Clermontois;1;1A;0");
}

void tst_ProcessAccess::queriesOnStandIn()
{
    QFETCH(QString, sql);
    QFETCH(int, rowCount);
    QFETCH(QString, expectedRow);

    DemoInstall demo;
    QString error;
    QVERIFY2(demo.create(&error), qPrintable(error));
    installStandInHelpers();
    CurrentDirGuard cwd(demo.work);

    ProcessAccess access;
    // The spy is connected before the query is sent, so that an answer cannot be missed however
    // early it comes.
    QSignalSpy answered(&access, &ResultarcAccess::answered);
    access.query(demo.resultarc, sql);
    QTRY_COMPARE_WITH_TIMEOUT(answered.count(), 1, helperTimeout);

    const auto answer = answered.first().first().value<Answer>();
    // Enum values are compared as int so that a failure prints both numbers.
    QCOMPARE(int(answer.status), int(Answer::Status::Rows));
    QVERIFY(answer.helper.started);
    QCOMPARE(answer.rows.size(), rowCount);
    if (!expectedRow.isEmpty())
        QVERIFY2(answer.rows.contains(expectedRow), qPrintable(answer.rows.join('\n')));
    else
        QVERIFY(answer.rows.first().startsWith(QStringLiteral("1;")));
}

void tst_ProcessAccess::failedQuery_data()
{
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<bool>("crashed");
    QTest::addColumn<int>("exitCode");

    // The fake helper is given a plausible row to output as well as a failing end. The row must be
    // dropped: with exit code 3, "1;a;b;c" may not reach answer.rows.
    QTest::newRow("exit code above 0") << QStringList{"FAKE_HELPER_EXIT=3", "FAKE_HELPER_OUTPUT=1;a;b;c\n"}
                                       << false << 3;
    QTest::newRow("crash") << QStringList{"FAKE_HELPER_CRASH=1", "FAKE_HELPER_OUTPUT=1;a;b;c\n"} << true << -1;
    // Exit code 0 is not enough for success: no FAKE_HELPER_OUTPUT is set here, and the answer
    // must still be Failed, with the helper's end reported as a normal 0.
    QTest::newRow("no output file") << QStringList{"FAKE_HELPER_EXIT=0"} << false << 0;
}

// Each way a query can fail gives a failed answer, never rows that could
// pass for Result'arc's, and says how the helper ended.
void tst_ProcessAccess::failedQuery()
{
    QFETCH(QStringList, environment);
    QFETCH(bool, crashed);
    QFETCH(int, exitCode);

    QTemporaryDir root;
    const QString resultarc = root.path() + "/resultarc";
    makeResultarcDir(resultarc);
    installFakeHelpers();
    CurrentDirGuard cwd(root.path());
    EnvironmentGuard env(environment);

    ProcessAccess access;
    QSignalSpy answered(&access, &ResultarcAccess::answered);
    access.query(resultarc, competitionQuery());
    QTRY_COMPARE_WITH_TIMEOUT(answered.count(), 1, helperTimeout);

    const auto answer = answered.first().first().value<Answer>();
    QCOMPARE(int(answer.status), int(Answer::Status::Failed));
    QVERIFY(answer.rows.isEmpty());
    QVERIFY(answer.helper.started);
    QCOMPARE(answer.helper.crashed, crashed);
    // After a crash the exit code is not compared; the -1 in the crash row is only a filler.
    if (!crashed)
        QCOMPARE(answer.helper.exitCode, exitCode);
}

// The helper is what is lacking here, so the status is NotStarted, as opposed to NotRun in
// wddMissing. queryProgram() must still give the full path where the helper was expected.
void tst_ProcessAccess::queryHelperMissing()
{
    QTemporaryDir root;
    makeResultarcDir(root.path());
    removeHelpers();
    CurrentDirGuard cwd(root.path());

    ProcessAccess access;
    QSignalSpy answered(&access, &ResultarcAccess::answered);
    access.query(root.path(), archerQuery(1, 1));
    QTRY_COMPARE(answered.count(), 1);
    QCOMPARE(int(answered.first().first().value<Answer>().status), int(Answer::Status::NotStarted));
    QCOMPARE(access.queryProgram(), helperFolder() + "/SQLSelect.exe");
}

// Without FFTA.wdd nothing is run, and the answer says so.
void tst_ProcessAccess::wddMissing()
{
    QTemporaryDir root;
    makeResultarcDir(root.path(), false);
    // The helpers are in place, so that the missing FFTA.wdd is the only reason left for not
    // running the query.
    installFakeHelpers();
    CurrentDirGuard cwd(root.path());

    ProcessAccess access;
    QSignalSpy answered(&access, &ResultarcAccess::answered);
    access.query(root.path(), competitionQuery());
    QTRY_COMPARE(answered.count(), 1);
    QCOMPARE(int(answered.first().first().value<Answer>().status), int(Answer::Status::NotRun));
    QVERIFY(!QFile::exists(root.path() + "/output.csv"));
}

void tst_ProcessAccess::scriptEnd_data()
{
    // Each row is one NAME=value entry for EnvironmentGuard, which the test adds to the
    // FAKE_HELPER_RECORD entry.
    QTest::addColumn<QByteArray>("variable");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("crashed");

    QTest::newRow("success") << QByteArray("FAKE_HELPER_EXIT=0") << 0 << false;
    QTest::newRow("refused") << QByteArray("FAKE_HELPER_EXIT=7") << 7 << false;
    QTest::newRow("crash") << QByteArray("FAKE_HELPER_CRASH=1") << -1 << true;
}

// The script helper's end is passed on as it came, with the arguments it
// was given.
void tst_ProcessAccess::scriptEnd()
{
    QFETCH(QByteArray, variable);
    QFETCH(int, exitCode);
    QFETCH(bool, crashed);

    QTemporaryDir root;
    makeResultarcDir(root.path() + "/resultarc");
    installFakeHelpers();
    const QString record = root.path() + "/record.txt";
    // Both variables go through one guard: the first tells the fake helper where to write down its
    // arguments, the second how to end.
    EnvironmentGuard env({"FAKE_HELPER_RECORD=" + record, QString::fromLatin1(variable)});

    ProcessAccess access;
    QSignalSpy ended(&access, &ResultarcAccess::scriptEnded);
    access.applyScript(root.path() + "/resultarc", root.path() + "/zelkor.sql");
    QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, helperTimeout);

    const auto end = ended.first().first().value<HelperEnd>();
    QVERIFY(end.started);
    QCOMPARE(end.crashed, crashed);
    if (!crashed)
        QCOMPARE(end.exitCode, exitCode);
    // Only the first three recorded lines count: the Result'arc folder, its FFTA.wdd, then the
    // script, in that order. Whatever follows them is ignored, including the empty piece that
    // split() gives after a final line break. The test does not create zelkor.sql, since only its
    // path is checked.
    QCOMPARE(QString::fromLocal8Bit(readFile(record)).split('\n').mid(0, 3),
             (QStringList{root.path() + "/resultarc", root.path() + "/resultarc/FFTA.wdd",
                          root.path() + "/zelkor.sql"}));
}

void tst_ProcessAccess::scriptHelperMissing()
{
    QTemporaryDir root;
    makeResultarcDir(root.path());
    removeHelpers();

    ProcessAccess access;
    QSignalSpy ended(&access, &ResultarcAccess::scriptEnded);
    access.applyScript(root.path(), root.path() + "/zelkor.sql");
    QTRY_COMPARE(ended.count(), 1);
    // A helper that is absent still produces one scriptEnded, with started false; a caller waiting
    // for the signal is therefore not left hanging.
    QVERIFY(!ended.first().first().value<HelperEnd>().started);
    QCOMPARE(access.scriptProgram(), helperFolder() + "/SQLScript.exe");
}

void tst_ProcessAccess::helperNotLoaded_data()
{
    QTest::addColumn<bool>("script");     // the script helper, else the query helper
    QTest::addColumn<bool>("unloadable"); // it crashes before writing anything
    QTest::addColumn<QStringList>("environment");

    // Three cases for each of the two helpers, six rows in all, because scripts and queries report
    // their end through different signals.
    for (const bool script : {false, true}) {
        const char *which = script ? "script helper" : "query helper";
        QTest::addRow("%s crashes before any output", which) << script << true << QStringList();
        // A crash once it ran (it had written a line), or a refusal, is the
        // helper's failure, not a missing library.
        QTest::addRow("%s crashes once running", which) << script << false << QStringList{"FAKE_HELPER_CRASH=1"};
        QTest::addRow("%s ends above 0 without output", which) << script << false << QStringList{"FAKE_HELPER_EXIT=3"};
    }
}

// A helper its system ends before it runs is told apart from one that ran
// and failed.
void tst_ProcessAccess::helperNotLoaded()
{
    QFETCH(bool, script);
    QFETCH(bool, unloadable);
    QFETCH(QStringList, environment);

    QTemporaryDir root;
    makeResultarcDir(root.path() + "/resultarc");
    installFakeHelpers();
    // Done after installFakeHelpers(), and only for the helper that this row is going to run.
    if (unloadable && !installUnloadableHelper(script ? "SQLScript.exe" : "SQLSelect.exe"))
        QSKIP("No helper that crashes before running can be made here");
    CurrentDirGuard cwd(root.path());
    EnvironmentGuard env(environment);

    ProcessAccess access;
    // Filled by either branch and declared outside them, since the spies and their recorded
    // arguments are gone when a branch ends.
    HelperEnd end;
    if (script) {
        QSignalSpy ended(&access, &ResultarcAccess::scriptEnded);
        access.applyScript(root.path() + "/resultarc", root.path() + "/zelkor.sql");
        QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, helperTimeout);
        end = ended.first().first().value<HelperEnd>();
    } else {
        QSignalSpy answered(&access, &ResultarcAccess::answered);
        access.query(root.path() + "/resultarc", competitionQuery());
        QTRY_COMPARE_WITH_TIMEOUT(answered.count(), 1, helperTimeout);
        const auto answer = answered.first().first().value<Answer>();
        // The status is Failed in all three query cases, so it cannot tell a helper that did not
        // load from one that failed; only answer.helper can.
        QCOMPARE(int(answer.status), int(Answer::Status::Failed));
        end = answer.helper;
    }
    QVERIFY(end.started);
    QCOMPARE(end.couldNotLoad(), unloadable);
    // Worked through the rows: unloadable gives true at once; FAKE_HELPER_CRASH=1 gives false, as
    // the helper had written a line; FAKE_HELPER_EXIT=3 gives true. So writing nothing does not by
    // itself mean the helper could not load. value(0) yields an empty string for an empty list.
    QCOMPARE(end.wroteNothing, unloadable || !environment.value(0).startsWith("FAKE_HELPER_CRASH"));
}

void tst_ProcessAccess::loaderStatus_data()
{
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("crashed");
    QTest::addColumn<bool>("wroteNothing");
    QTest::addColumn<bool>("timedOut");
    QTest::addColumn<bool>("couldNotLoad");

    // Windows' loader ends a program whose library is missing with its
    // status as exit code, whatever the program (or Wine) wrote.
    QTest::newRow("library not found") << int(0xC0000135u) << true << false << false << true;
    // The status is above the largest int, so the cast makes it negative, which is how a 32-bit
    // exit code of this kind reads in a signed field.
    QTest::newRow("entry point not found") << int(0xC0000139u) << true << false << false << true;
    QTest::newRow("library for another Windows") << int(0xC000007Bu) << true << true << false << true;
    QTest::newRow("access violation, silent") << int(0xC0000005u) << true << true << false << true;
    // Same code as the row above with only wroteNothing changed, and the result flips: for an
    // access violation, the output decides whether the helper ever ran.
    QTest::newRow("access violation after output") << int(0xC0000005u) << true << false << false << false;
    QTest::newRow("segmentation fault, silent") << int(SIGSEGV) << true << true << false << true;
    // Killed from outside while it worked (it writes nothing as it goes):
    // it ran.
    QTest::newRow("killed, silent") << 9 /* SIGKILL */ << true << true << false << false;
    QTest::newRow("ended at the time limit") << 9 << true << true << true << false;
    // Silence alone is no sign of a loading failure: a helper that ended by itself with a small
    // code did run.
    QTest::newRow("exit code 3, silent") << 3 << false << true << false << false;
}

void tst_ProcessAccess::loaderStatus()
{
    QFETCH(int, exitCode);
    HelperEnd end;
    end.started = true;
    end.exitCode = exitCode;
    QFETCH(bool, crashed);
    end.crashed = crashed;
    QFETCH(bool, wroteNothing);
    end.wroteNothing = wroteNothing;
    QFETCH(bool, timedOut);
    end.timedOut = timedOut;
    QTEST(end.couldNotLoad(), "couldNotLoad");
    // The same values with started false must give false, even in the rows that expected true: a
    // program that was never started is not one that could not load.
    end.started = false;
    QVERIFY(!end.couldNotLoad());
}

// The whole update through the helpers, as the front-ends run it.
void tst_ProcessAccess::wholeUpdateOnStandIn()
{
    DemoInstall demo;
    QString error;
    QVERIFY2(demo.create(&error), qPrintable(error));
    installStandInHelpers();
    CurrentDirGuard cwd(demo.work);

    QStringList before;
    READ_RESULTAT_ROWS(demo.resultarc, before);
    // Taken before the job runs, because the update replaces this table; it is later compared byte
    // for byte with Resultat-old.FIC.
    const QByteArray tableBefore = readFile(demo.file("Resultat.FIC"));
    QStringList lines;
    QCOMPARE(int(ScoreUpdateJob::readResultsFile(demo.results, &lines)), int(ScoreUpdateJob::ReadFailure::None));
    QCOMPARE(lines.size(), 39);

    ScoreUpdateJob job;
    QSignalSpy prepared(&job, &ScoreUpdateJob::prepared);
    QSignalSpy finished(&job, &ScoreUpdateJob::finished);
    job.prepare(demo.resultarc, lines);
    QTRY_COMPARE_WITH_TIMEOUT(prepared.count(), 1, helperTimeout);
    const auto plan = prepared.first().first().value<ScoreUpdateJob::Plan>();
    QVERIFY(plan.targets.checked);
    QCOMPARE(plan.usable, 39);
    // apply() takes the plan that prepare() handed out through the prepared signal, so the two
    // calls can only be made in this order.
    job.apply(plan);
    // The table is read again first; nothing is written yet.
    QVERIFY(job.isPreparing());
    QVERIFY(!job.isApplying());
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, helperTimeout);
    const auto outcome = finished.first().first().value<ScoreUpdateJob::Outcome>();
    QCOMPARE(int(outcome.stage), int(ScoreUpdateJob::Stage::Done));
    QCOMPARE(outcome.written, 39);
    QVERIFY(!job.isApplying());

    QCOMPARE(readFile(demo.file("Resultat-old.FIC")), tableBefore);
    QStringList after;
    READ_RESULTAT_ROWS(demo.resultarc, after);
    // The whole table is compared, not just the 39 lines written, so a change to a row that the
    // results do not name would fail here too.
    QCOMPARE(after, applied(before, lines));
}

OSTREL_CORE_TEST_MAIN(tst_ProcessAccess)
#include "tst_processaccess.moc"
