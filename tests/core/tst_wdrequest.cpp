/*
 * Runs WDRequest against a fake helper program and checks what comes back: the rows in
 * wdRequestResult, the failure flags, and what the helper was given. Environment variables steer
 * the fake helper, so a test sets them after building its Fixture and before calling request().
 * The helper leaves its traces in a record file and in output.csv in the current directory, which
 * the tests read once the signal has arrived. Refusals that happen inside request() are checked
 * straight away, while real helper runs are awaited through the event loop.
 */
#include "ostrel.h"
#include "wdrequest.h"

#include "permissionsguard.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

// init() and cleanup() both clear this list. A variable that a test sets but that is not listed
// here would carry over into the tests after it.
const char *const helperVariables[] = {"FAKE_HELPER_RECORD", "FAKE_HELPER_OUTPUT",
                                       "FAKE_HELPER_EXIT", "FAKE_HELPER_CRASH",
                                       "FAKE_HELPER_SLEEP_MS"};

// A Result'arc folder, a separate current directory where output.csv goes,
// and the file where the fake helper records what it saw.
struct Fixture
{
    // Must stay the first member: the paths below are built from root.path() in declaration order,
    // and members are destroyed in reverse, so the folder goes last.
    QTemporaryDir root;
    QString install = root.path() + "/install";
    QString wdd = install + "/FFTA.wdd";
    QString work = root.path() + "/work";
    QString record = root.path() + "/record.txt";
    QString output = work + "/output.csv";

    // Sets FAKE_HELPER_RECORD for the whole process, which child processes inherit. init() clears
    // it again, so each test needs its own Fixture.
    Fixture()
    {
        makeResultarcDir(install);
        QDir().mkpath(work);
        qputenv("FAKE_HELPER_RECORD", QFile::encodeName(record));
    }
    // This body runs before root is destroyed. A work folder left read-only would keep its
    // output.csv from being deleted, and the temporary tree would stay behind.
    ~Fixture()
    {
        QFile::setPermissions(work, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
};

// Takes the list from the first argument of emission number index. The emission must exist, so
// callers compare spy.count() first.
QStringList resultOf(const QSignalSpy &spy, int index = 0)
{
    return spy.at(index).at(0).toStringList();
}

} // namespace

// Qt Test runs each private slot as a test, except init() and cleanup(), which surround every test
// and every data row, and the _data slots, which supply rows to the slot of the same name.
class tst_WDRequest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void helperCommandLine();
    void helperEnd_data();
    void helperEnd();
    void staleOutputIsRemoved_data();
    void staleOutputIsRemoved();
    void staleOutputThatCannotBeRemoved();
    void outputLines_data();
    void outputLines();
    void wddMissing();
    void helperCannotBeStarted();
    void finishedCalledDirectly_data();
    void finishedCalledDirectly();
    void metaObject();
};

void tst_WDRequest::init()
{
    // Clearing here as well as in cleanup() means that values inherited from the shell that
    // started the tests cannot steer the helper.
    for (const char *name : helperVariables)
        qunsetenv(name);
    installFakeHelpers();
}

void tst_WDRequest::cleanup()
{
    for (const char *name : helperVariables)
        qunsetenv(name);
    // Waits with the event loop running, so that windows closing or due for deletion can go. One
    // that stays open fails the test that left it.
    QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
}

// The helper gets the WDD path, the statement and the absolute path of
// output.csv in the current directory as three separate arguments, and runs
// in the Result'arc folder.
void tst_WDRequest::helperCommandLine()
{
    Fixture f;
    // Declared after f, so it is destroyed before f removes the folder.
    CurrentDirGuard cwd(f.work);
    qputenv("FAKE_HELPER_OUTPUT", "1;a\n");
    // Blanks, both kinds of quotes, a dollar sign, a semicolon and backquotes would be altered or
    // split by a shell or by joining the arguments into one string. The statement has to arrive
    // unchanged.
    const QString sql = "SELECT a, 'b c' FROM \"T\" WHERE x = 'l''eau' AND y=\"$HOME\"; -- `z`";

    WDRequest runner(f.wdd);
    QSignalSpy spy(&runner, &WDRequest::wdRequestResult);
    runner.request(sql);
    QTRY_COMPARE(spy.count(), 1);

    QCOMPARE(runner.helper().program(), WDRequest::programPath());
    QCOMPARE(WDRequest::programPath(),
             QCoreApplication::applicationDirPath() + "/SQLSelect/SQLSelect.exe");
    // The record holds one item per line: working folder, WDD path, statement, output path. Its
    // final line end makes split() add an empty fifth item, hence the "" in the expected list.
    const QStringList seen = QString::fromLocal8Bit(readFile(f.record)).split('\n');
    QCOMPARE(seen, (QStringList{QFileInfo(f.install).canonicalFilePath(), f.wdd, sql,
                                QDir::currentPath() + "/output.csv", ""}));
    QVERIFY(QFileInfo(seen.at(3)).isAbsolute());
    // Canonical paths are compared because a temporary folder reached through a symbolic link can
    // be spelled in two ways.
    QCOMPARE(QFileInfo(seen.at(3)).canonicalFilePath(), QFileInfo(f.output).canonicalFilePath());
    QCOMPARE(resultOf(spy), QStringList{"1;a"});
    QVERIFY(!runner.hasFailed());
}

// Rows are expected only for a normal end with exit code 0 and an output file. An empty file is a
// success without rows, whereas a missing file is a failure, so QByteArray("") and the null
// QByteArray() are different cases here.
void tst_WDRequest::helperEnd_data()
{
    QTest::addColumn<QByteArray>("exitCode");
    QTest::addColumn<bool>("crash");
    QTest::addColumn<QByteArray>("output"); // null: the helper writes no file
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<bool>("failed");
    QTest::addColumn<bool>("overTime"); // the helper outlasts a short time limit

    const QByteArray written("1;Coupe;Lyon;2024\n2;Open;Brest;2023\n");
    const QStringList rows{"1;Coupe;Lyon;2024", "2;Open;Brest;2023"};
    QTest::newRow("exit 0") << QByteArray("0") << false << written << rows << false << false;
    QTest::newRow("exit 0, empty output") << QByteArray("0") << false << QByteArray("")
                                          << QStringList() << false << false;
    QTest::newRow("exit 1 with rows") << QByteArray("1") << false << written << QStringList()
                                      << true << false;
    QTest::newRow("exit 255 with rows") << QByteArray("255") << false << written << QStringList()
                                        << true << false;
    QTest::newRow("crash after writing rows") << QByteArray("0") << true << written
                                              << QStringList() << true << false;
    QTest::newRow("exit 0, no output file") << QByteArray("0") << false << QByteArray()
                                            << QStringList() << true << false;
    // Ended at the limit: a failure, told apart from a crash.
    QTest::newRow("past the time limit") << QByteArray("0") << false << written << QStringList() << true << true;
}

void tst_WDRequest::helperEnd()
{
    QFETCH(QByteArray, exitCode);
    QFETCH(bool, crash);
    QFETCH(QByteArray, output);
    QFETCH(QStringList, rows);
    QFETCH(bool, failed);
    QFETCH(bool, overTime);

    Fixture f;
    CurrentDirGuard cwd(f.work);
    const int limit = WDRequest::timeLimit();
    // The limit is static and shared by all runners. This also shows that an earlier data row put
    // it back.
    QCOMPARE(limit, 120000);
    if (overTime) {
        qputenv("FAKE_HELPER_SLEEP_MS", "30000");
        // Long enough for the helper to start (slow under Wine), far
        // shorter than its sleep.
        WDRequest::setTimeLimit(3000);
    }
    qputenv("FAKE_HELPER_EXIT", exitCode);
    if (crash)
        qputenv("FAKE_HELPER_CRASH", "1");
    // isNull() and not isEmpty(): the empty output case must still set the variable so that the
    // helper creates an empty file.
    if (!output.isNull())
        putEnvironment("FAKE_HELPER_OUTPUT", output);

    WDRequest runner(f.wdd);
    QSignalSpy spy(&runner, &WDRequest::wdRequestResult);
    runner.request("SELECT 1");
    // Put back before the first check that could leave the function early. The run must still end
    // at 3000 ms, so request() has to take up the limit when it is called.
    WDRequest::setTimeLimit(limit);
    // QTRY_COMPARE waits five seconds by default. The 3000 ms limit fits within that, the helper's
    // sleep of 30000 ms does not.
    QTRY_COMPARE(spy.count(), 1);
    QCOMPARE(resultOf(spy), rows);
    QCOMPARE(runner.hasFailed(), failed);
    QCOMPARE(runner.hasTimedOut(), overTime);
    // The helper really ran, and its output was there to read whenever it
    // wrote one: only the way it ended decides.
    QVERIFY(QFile::exists(f.record));
    // A helper stopped at the limit has left its record but no output.csv, so in that row the file
    // must be absent although output is set.
    QCOMPARE(QFile::exists(f.output), !output.isNull() && !overTime);
    // Once the process has ended and pending events are delivered, a second wdRequestResult for
    // the same run would have shown up. One request gives one answer.
    QTRY_COMPARE(runner.helper().state(), QProcess::NotRunning);
    QCoreApplication::processEvents();
    QCOMPARE(spy.count(), 1);
}

void tst_WDRequest::staleOutputIsRemoved_data()
{
    QTest::addColumn<QByteArray>("fresh"); // what the helper writes, null for nothing
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<bool>("failed");

    QTest::newRow("helper writes nothing") << QByteArray() << QStringList() << true;
    QTest::newRow("helper writes its own rows") << QByteArray("5;fresh\n") << QStringList{"5;fresh"}
                                                << false;
}

// An earlier run's output.csv never passes for this run's answer.
void tst_WDRequest::staleOutputIsRemoved()
{
    QFETCH(QByteArray, fresh);
    QFETCH(QStringList, rows);
    QFETCH(bool, failed);

    Fixture f;
    CurrentDirGuard cwd(f.work);
    QVERIFY(writeFile(f.output, "9;stale;row;left\n8;by;a;crash\n"));
    if (!fresh.isNull())
        qputenv("FAKE_HELPER_OUTPUT", fresh);

    WDRequest runner(f.wdd);
    QSignalSpy spy(&runner, &WDRequest::wdRequestResult);
    runner.request("SELECT 1");
    // Checked before the event loop runs again, so the removal must happen inside request(). With
    // fresh output the check would prove nothing, as the helper may already have written its own
    // file.
    if (fresh.isNull())
        QVERIFY(!QFile::exists(f.output)); // gone before the helper starts
    QTRY_COMPARE(spy.count(), 1);
    QVERIFY(QFile::exists(f.record));
    QCOMPARE(resultOf(spy), rows);
    QCOMPARE(runner.hasFailed(), failed);
}

// A stale output.csv that cannot be removed (read-only current directory):
// the helper is not started and the run has failed at once.
void tst_WDRequest::staleOutputThatCannotBeRemoved()
{
    SKIP_WITHOUT_PERMISSION_BITS();
    Fixture f;
    CurrentDirGuard cwd(f.work);
    QVERIFY(writeFile(f.output, "9;stale;row;left\n"));
    // Deleting a file needs write permission on its folder, not on the file. The execute bit stays
    // so that output.csv can still be reached and read.
    QVERIFY(QFile::setPermissions(f.work, QFile::ReadOwner | QFile::ExeOwner));
    qputenv("FAKE_HELPER_OUTPUT", "5;fresh\n");

    WDRequest runner(f.wdd);
    QSignalSpy spy(&runner, &WDRequest::wdRequestResult);
    QSignalSpy errors(&runner.helper(), &QProcess::errorOccurred);
    runner.request("SELECT 1");

    // A plain QCOMPARE, with no waiting: the signal must be emitted before request() returns. Its
    // list is empty, as for a successful query without rows, so only hasFailed() tells the two
    // apart.
    QCOMPARE(spy.count(), 1);
    QCOMPARE(resultOf(spy), QStringList());
    QVERIFY(runner.hasFailed());
    QCOMPARE(runner.helper().state(), QProcess::NotRunning);
    QVERIFY(runner.helper().program().isEmpty());
    // Delivers anything still queued, so that the empty error list below means no start was
    // attempted rather than not yet reported.
    QCoreApplication::processEvents();
    QVERIFY(errors.isEmpty());
    QVERIFY(!QFile::exists(f.record));
    QCOMPARE(readFile(f.output), QByteArray("9;stale;row;left\n"));
}

// Only the outer white space goes: " \t 3;c ; d \t " becomes "3;c ; d", with the blanks around the
// inner semicolon kept. A line of bare separators such as ";;" holds no white space and stays a
// row of three empty fields.
void tst_WDRequest::outputLines_data()
{
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<QStringList>("rows");

    QTest::newRow("blank lines") << QByteArray("\n1;a\n\n\n2;b\n\n") << QStringList{"1;a", "2;b"};
    QTest::newRow("white space lines") << QByteArray("   \n1;a\n\t \t\n \r\n2;b\n  ")
                                       << QStringList{"1;a", "2;b"};
    QTest::newRow("padded lines") << QByteArray("  1;a  \n\t2;b\t\n \t 3;c ; d \t \n")
                                  << QStringList{"1;a", "2;b", "3;c ; d"};
    QTest::newRow("CR LF line ends") << QByteArray("1;a\r\n2;b\r\n") << QStringList{"1;a", "2;b"};
    QTest::newRow("no final line end") << QByteArray("1;a\n2;b") << QStringList{"1;a", "2;b"};
    QTest::newRow("empty fields kept") << QByteArray(";;\n1;;;\n") << QStringList{";;", "1;;;"};
    QTest::newRow("only blank lines") << QByteArray("\n \n\t\n") << QStringList();
    // The byte-order mark must not end up in the first field. The literals are cut after \xBF and
    // \xA9 because a hex escape takes in every hex digit that follows, here the 1 and the a.
    QTest::newRow("UTF-8 with byte-order mark")
        << QByteArray("\xEF\xBB\xBF"
                      "1;H\xC3\xA9l\xC3\xA8ne;\xC3\x89pinal\n  2;Fran\xC3\xA7oise;Orl\xC3\xA9" "ans  \n")
        << QStringList{QString::fromUtf8("1;Hélène;Épinal"), QString::fromUtf8("2;Françoise;Orléans")};
}

// Blank lines never become rows; the others lose their outer white space.
void tst_WDRequest::outputLines()
{
    QFETCH(QByteArray, output);
    QFETCH(QStringList, rows);

    Fixture f;
    CurrentDirGuard cwd(f.work);
    putEnvironment("FAKE_HELPER_OUTPUT", output);
    WDRequest runner(f.wdd);
    QSignalSpy spy(&runner, &WDRequest::wdRequestResult);
    runner.request("SELECT 1");
    QTRY_COMPARE(spy.count(), 1);
    QCOMPARE(resultOf(spy), rows);
    QVERIFY(!runner.hasFailed());
}

// Without a database description there is nothing to ask: no helper, no answer.
void tst_WDRequest::wddMissing()
{
    Fixture f;
    CurrentDirGuard cwd(f.work);
    qputenv("FAKE_HELPER_OUTPUT", "1;a\n");
    // Removed before the runner is built, so the description is absent for the runner's whole
    // life.
    QVERIFY(QFile::remove(f.wdd));

    WDRequest runner(f.wdd);
    QSignalSpy spy(&runner, &WDRequest::wdRequestResult);
    QSignalSpy errors(&runner.helper(), &QProcess::errorOccurred);
    runner.request("SELECT 1");
    QCOMPARE(runner.helper().state(), QProcess::NotRunning);
    QVERIFY(runner.helper().program().isEmpty());
    QCoreApplication::processEvents();
    // Unlike an output.csv that cannot be removed, this case emits no signal and leaves
    // hasFailed() false. A caller waiting for wdRequestResult would wait for ever.
    QVERIFY(spy.isEmpty());
    QVERIFY(errors.isEmpty());
    QVERIFY(!QFile::exists(f.record));
    QVERIFY(!runner.hasFailed());
}

// A helper that cannot be started gives no answer; whoever watches the
// process hears FailedToStart.
void tst_WDRequest::helperCannotBeStarted()
{
    Fixture f;
    CurrentDirGuard cwd(f.work);
    // Undoes the installFakeHelpers() of init(), which runs again before the next test.
    removeHelpers();

    WDRequest runner(f.wdd);
    QSignalSpy spy(&runner, &WDRequest::wdRequestResult);
    QSignalSpy errors(&runner.helper(), &QProcess::errorOccurred);
    runner.request("SELECT 1");
    // QProcess reports a failed start through errorOccurred and does not emit finished(), so a
    // watcher has to listen to the process itself.
    QTRY_COMPARE(errors.count(), 1);
    QCOMPARE(errors.at(0).at(0).value<QProcess::ProcessError>(), QProcess::FailedToStart);
    QCOMPARE(runner.helper().program(), WDRequest::programPath());
    QTRY_COMPARE(runner.helper().state(), QProcess::NotRunning);
    QCoreApplication::processEvents();
    QVERIFY(spy.isEmpty());
}

// The rows are read only for NormalExit with a code of 0 or less: -1 and INT_MIN pass, 1 does not.
// CrashExit is refused whatever the code, even 0.
void tst_WDRequest::finishedCalledDirectly_data()
{
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QProcess::ExitStatus>("exitStatus");
    QTest::addColumn<bool>("read");

    QTest::newRow("negative code") << -1 << QProcess::NormalExit << true;
    QTest::newRow("most negative code") << INT_MIN << QProcess::NormalExit << true;
    QTest::newRow("zero") << 0 << QProcess::NormalExit << true;
    QTest::newRow("one") << 1 << QProcess::NormalExit << false;
    QTest::newRow("negative code, crashed") << -1073741819 << QProcess::CrashExit << false;
    QTest::newRow("zero, crashed") << 0 << QProcess::CrashExit << false;
}

// On Windows a helper can end with a code below 0; that is not a failure.
// Such codes cannot come from a real process here, so the end is handed to
// the runner the way its process would.
void tst_WDRequest::finishedCalledDirectly()
{
    QFETCH(int, exitCode);
    QFETCH(QProcess::ExitStatus, exitStatus);
    QFETCH(bool, read);

    Fixture f;
    CurrentDirGuard cwd(f.work);
    // Laid down by hand because no request() runs here to clear or produce it. The blank line and
    // the padding around the second row must be gone from the answer.
    QVERIFY(writeFile(f.output, "3;Salle;Nantes;2022\n\n 4;Open;Brest;2023 \n"));

    WDRequest runner(f.wdd);
    QSignalSpy spy(&runner, &WDRequest::wdRequestResult);
    runner.processFinished(exitCode, exitStatus);
    QCOMPARE(spy.count(), 1);
    const QStringList rows{"3;Salle;Nantes;2022", "4;Open;Brest;2023"};
    QCOMPARE(resultOf(spy), read ? rows : QStringList());
    QCOMPARE(runner.hasFailed(), !read);
}

// Hosts and tools address the runner's methods by index; the order is a contract.
void tst_WDRequest::metaObject()
{
    const QMetaObject &meta = WDRequest::staticMetaObject;
    QStringList found;
    int signalCount = 0;
    // Starting at methodOffset() skips what QObject contributes, so found[0] is the first method
    // WDRequest declares itself.
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        found.append(QString::fromLatin1(meta.method(i).methodSignature()));
        if (meta.method(i).methodType() == QMetaMethod::Signal)
            ++signalCount;
    }
    // Only the first two places are fixed, so further slots may follow. moc lists signals before
    // slots, so a second signal would push processFinished to index 2; the signal count below
    // guards against that too.
    QCOMPARE(found.mid(0, 2),
             (QStringList{"wdRequestResult(QStringList)", "processFinished(int,QProcess::ExitStatus)"}));
    QCOMPARE(meta.method(meta.methodOffset()).methodType(), QMetaMethod::Signal);
    QCOMPARE(meta.method(meta.methodOffset() + 1).methodType(), QMetaMethod::Slot);
    QCOMPARE(signalCount, 1);
}

// The class carries Q_OBJECT and is declared in a source file, so the moc output has to be
// included after it; without that its meta-object code would be undefined at link time.
OSTREL_TEST_MAIN(tst_WDRequest)
#include "tst_wdrequest.moc"
