/*
 * Checks how SQLScript starts its helper program and reports its end, with fake helpers in place
 * of the real ones. Tests steer the fake through FAKE_HELPER_ environment variables, which have to
 * be set before run() because a child process takes over the environment at its start. They then
 * wait on signal spies, since the outcome arrives through the event loop. The helpers and the
 * environment are the state shared between tests, and init() puts both back before each one.
 */
#include "ostrel.h"
#include "sqlscript.h"

#include "permissionsguard.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaMethod>
#include <QSignalSpy>
#include <QTemporaryDir>

// Generous: a helper is slow to start on a busy machine.
static const int helperTimeout = 30000;

class tst_SQLScript : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void programPath();
    void commandLine_data();
    void commandLine();
    void endForwarded_data();
    void endForwarded();
    void cannotStart_data();
    void cannotStart();
    void metaObject();
};

void tst_SQLScript::initTestCase()
{
    // QSignalSpy keeps signal arguments as QVariant, so both types must be known to the meta-type
    // system before a spy is made.
    qRegisterMetaType<QProcess::ExitStatus>();
    qRegisterMetaType<QProcess::ProcessError>();
}

// Qt Test calls this before every data row, not just once per test function. The rows need it:
// commandLine() deletes a helper, cannotStart() removes them all or takes the execute permission
// away, and the crash row of endForwarded() sets a variable that no test unsets.
void tst_SQLScript::init()
{
    installFakeHelpers();
    for (const char *name : {"FAKE_HELPER_RECORD", "FAKE_HELPER_OUTPUT", "FAKE_HELPER_EXIT",
                             "FAKE_HELPER_CRASH", "FAKE_HELPER_SLEEP_MS"})
        qunsetenv(name);
}

void tst_SQLScript::cleanup()
{
    // Waits instead of looking once, because a widget handed to deleteLater() goes away only after
    // the event loop has run.
    QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
}

void tst_SQLScript::cleanupTestCase()
{
    removeHelpers();
}

void tst_SQLScript::programPath()
{
    QCOMPARE(SQLScript::programPath(),
             QCoreApplication::applicationDirPath() + "/SQLSelect/SQLScript.exe");
}

void tst_SQLScript::commandLine_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("wddExists");

    QTest::newRow("plain folder") << "Resultarc" << true;
    QTest::newRow("blanks and accents") << QString::fromUtf8("Tir à l'arc/Result arc") << true;
    // The runner leaves it to the helper to find out that the file is missing.
    QTest::newRow("no WDD file") << "Resultarc" << false;
}

// The helper gets the WDD path and the script path as two arguments, exactly
// as given, and runs in the folder that holds the WDD file.
void tst_SQLScript::commandLine()
{
    QFETCH(QString, folder);
    QFETCH(bool, wddExists);

    QTemporaryDir root;
    const QString resultarc = root.path() + '/' + folder;
    QVERIFY(QDir().mkpath(resultarc));
    const QString wddPath = resultarc + "/FFTA.wdd";
    if (wddExists)
        QVERIFY(writeFile(wddPath, "description\n"));
    // The test creates neither this folder nor the script. The blank in the path would show up in
    // the record as a split argument if the runner built one command string.
    const QString scriptPath = root.path() + "/work dir/zelkor.sql";
    const QString record = root.path() + "/record.txt";
    qputenv("FAKE_HELPER_RECORD", QFile::encodeName(record));
    // Only the script helper may run.
    QVERIFY(QFile::remove(helperFolder() + "/SQLSelect.exe"));

    SQLScript runner(wddPath, scriptPath);
    // The spy has to exist before run(), or an early signal would be missed.
    QSignalSpy finished(&runner, &SQLScript::processFinished);
    runner.run();
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, helperTimeout);
    QCOMPARE(finished.first().at(0).toInt(), 0);

    QCOMPARE(runner.helper().program(), SQLScript::programPath());
    // The record has three lines and ends in a newline, so split() gives a fourth, empty item. The
    // first line is the working folder, compared in canonical form because a process sees its own
    // folder with symbolic links resolved.
    const QStringList seen = QString::fromLocal8Bit(readFile(record)).split('\n');
    QCOMPARE(seen, (QStringList{QFileInfo(resultarc).canonicalFilePath(), wddPath, scriptPath, ""}));
}

void tst_SQLScript::endForwarded_data()
{
    QTest::addColumn<QByteArray>("exitVariable");
    QTest::addColumn<bool>("crash");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QProcess::ExitStatus>("exitStatus");

    QTest::newRow("success") << QByteArray("0") << false << 0 << QProcess::NormalExit;
    QTest::newRow("failure 1") << QByteArray("1") << false << 1 << QProcess::NormalExit;
    QTest::newRow("failure 3") << QByteArray("3") << false << 3 << QProcess::NormalExit;
    QTest::newRow("failure 255") << QByteArray("255") << false << 255 << QProcess::NormalExit;
    // The -1 is not compared with anything: endForwarded() looks at the expected code only for
    // normal ends.
    QTest::newRow("crash") << QByteArray() << true << -1 << QProcess::CrashExit;
}

void tst_SQLScript::endForwarded()
{
    QFETCH(QByteArray, exitVariable);
    QFETCH(bool, crash);
    QFETCH(int, exitCode);
    QFETCH(QProcess::ExitStatus, exitStatus);

    QTemporaryDir root;
    QVERIFY(writeFile(root.path() + "/FFTA.wdd", "description\n"));
    if (crash)
        qputenv("FAKE_HELPER_CRASH", "1");
    else
        qputenv("FAKE_HELPER_EXIT", exitVariable);

    SQLScript runner(root.path() + "/FFTA.wdd", root.path() + "/zelkor.sql");
    QSignalSpy finished(&runner, &SQLScript::processFinished);
    // This spy listens to the process itself, so the runner's signal can be compared with what
    // QProcess really sent. QOverload picks the form that carries both code and status.
    QSignalSpy processEnded(&runner.helper(), QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished));
    runner.run();
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, helperTimeout);
    QCOMPARE(processEnded.count(), 1);
    QCOMPARE(finished.first().at(1).value<QProcess::ExitStatus>(), exitStatus);
    // Forwarded unchanged, whatever the process object made of a crash.
    QCOMPARE(finished.first().at(0).toInt(), processEnded.first().at(0).toInt());
    // After a crash the exit code has no defined meaning, so only its equality with the process's
    // own value is checked, above.
    if (!crash)
        QCOMPARE(finished.first().at(0).toInt(), exitCode);
}

void tst_SQLScript::cannotStart_data()
{
    QTest::addColumn<bool>("present");
    QTest::newRow("no helper") << false;
    QTest::newRow("helper not executable") << true;
}

void tst_SQLScript::cannotStart()
{
    QFETCH(bool, present);

    QTemporaryDir root;
    QVERIFY(writeFile(root.path() + "/FFTA.wdd", "description\n"));
    if (present) {
        SKIP_WITHOUT_PERMISSION_BITS();
        // Read and write stay and only execution goes, so the file is found but the system refuses
        // to start it.
        QVERIFY(QFile::setPermissions(SQLScript::programPath(),
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    } else {
        removeHelpers();
    }

    SQLScript runner(root.path() + "/FFTA.wdd", root.path() + "/zelkor.sql");
    QSignalSpy finished(&runner, &SQLScript::processFinished);
    QSignalSpy failed(&runner.helper(), &QProcess::errorOccurred);
    runner.run();
    // A failed start is announced by errorOccurred() and never by finished(), so this is the
    // signal to wait for.
    QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, helperTimeout);
    QCOMPARE(failed.first().at(0).value<QProcess::ProcessError>(), QProcess::FailedToStart);
    QCOMPARE(runner.helper().error(), QProcess::FailedToStart);
    QTRY_COMPARE_WITH_TIMEOUT(runner.helper().state(), QProcess::NotRunning, helperTimeout);
    // One more turn of the event loop gives a late processFinished the chance to arrive before the
    // count is taken.
    QCoreApplication::processEvents();
    QCOMPARE(finished.count(), 0);
}

// Signal 0 is processFinished; the runner has no slots.
void tst_SQLScript::metaObject()
{
    const QMetaObject &meta = SQLScript::staticMetaObject;
    QVERIFY(meta.methodCount() > meta.methodOffset());
    // methodOffset() is the index of the first method the class declares itself, after those
    // inherited from QObject. The check above makes sure that index exists.
    const QMetaMethod first = meta.method(meta.methodOffset());
    QCOMPARE(first.methodSignature(), QByteArray("processFinished(int,QProcess::ExitStatus)"));
    QCOMPARE(first.methodType(), QMetaMethod::Signal);
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i)
        QVERIFY(meta.method(i).methodType() != QMetaMethod::Slot);
}

OSTREL_TEST_MAIN(tst_SQLScript)
#include "tst_sqlscript.moc"
