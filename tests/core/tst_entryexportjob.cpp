// The entry export's work without any window: a QCoreApplication only.

#include "entryexportjob.h"

#include "coretestsupport.h"
#include "demoinstall.h"

#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

const int helperTimeout = 30000;

} // namespace

class tst_EntryExportJob : public QObject
{
    Q_OBJECT

private slots:
    void queriesOnStandIn_data();
    void queriesOnStandIn();
    void failedQuery_data();
    void failedQuery();
    void helperMissing();
    void wddMissing();
    void saveExport_data();
    void saveExport();
};

void tst_EntryExportJob::queriesOnStandIn_data()
{
    QTest::addColumn<bool>("archers");
    QTest::addColumn<int>("rowCount");
    QTest::addColumn<QString>("expectedRow");

    QTest::newRow("competitions") << false << 3 << QString();
    QTest::newRow("archers of competition 2, shoot 1")
        << true << 39 << QString::fromUtf8("65;2;SHCL;VINCENT;François;Archers Clermontois;1;1A;0");
}

void tst_EntryExportJob::queriesOnStandIn()
{
    QFETCH(bool, archers);
    QFETCH(int, rowCount);
    QFETCH(QString, expectedRow);

    DemoInstall demo;
    QString error;
    QVERIFY2(demo.create(&error), qPrintable(error));
    installStandInHelpers();
    CurrentDirGuard cwd(demo.work);

    EntryExportJob job;
    QSignalSpy competitions(&job, &EntryExportJob::competitionsAnswered);
    QSignalSpy archerRows(&job, &EntryExportJob::archersAnswered);
    QSignalSpy launch(&job, &EntryExportJob::launchFailed);
    if (archers)
        job.requestArchers(demo.resultarc, 2, 1);
    else
        job.requestCompetitions(demo.resultarc);
    QVERIFY(job.isRunning());

    QSignalSpy &answered = archers ? archerRows : competitions;
    QTRY_COMPARE_WITH_TIMEOUT(answered.count(), 1, helperTimeout);
    QCOMPARE((archers ? competitions : archerRows).count(), 0);
    QCOMPARE(launch.count(), 0);
    QVERIFY(!job.isRunning());

    const auto answer = answered.first().first().value<EntryExportJob::Answer>();
    QVERIFY(!answer.failed);
    QCOMPARE(answer.rows.size(), rowCount);
    if (!expectedRow.isEmpty())
        QVERIFY2(answer.rows.contains(expectedRow), qPrintable(answer.rows.join('\n')));
    else
        QVERIFY(answer.rows.first().startsWith(QStringLiteral("1;")));
}

void tst_EntryExportJob::failedQuery_data()
{
    QTest::addColumn<QStringList>("environment");

    QTest::newRow("exit code above 0") << QStringList{"FAKE_HELPER_EXIT=3", "FAKE_HELPER_OUTPUT=1;a;b;c\n"};
    QTest::newRow("crash") << QStringList{"FAKE_HELPER_CRASH=1", "FAKE_HELPER_OUTPUT=1;a;b;c\n"};
    QTest::newRow("no output file") << QStringList{"FAKE_HELPER_EXIT=0"};
}

// Each way a query can fail gives an answer marked failed, never rows that
// could pass for Result'arc's.
void tst_EntryExportJob::failedQuery()
{
    QFETCH(QStringList, environment);

    QTemporaryDir root;
    const QString resultarc = root.path() + "/resultarc";
    makeResultarcDir(resultarc);
    installFakeHelpers();
    CurrentDirGuard cwd(root.path());
    for (const QString &entry : environment)
        qputenv(qPrintable(entry.section('=', 0, 0)), entry.section('=', 1).toUtf8());

    EntryExportJob job;
    QSignalSpy answered(&job, &EntryExportJob::competitionsAnswered);
    job.requestCompetitions(resultarc);
    QTRY_COMPARE_WITH_TIMEOUT(answered.count(), 1, helperTimeout);
    for (const QString &entry : environment)
        qunsetenv(qPrintable(entry.section('=', 0, 0)));

    const auto answer = answered.first().first().value<EntryExportJob::Answer>();
    QVERIFY(answer.failed);
    QVERIFY(answer.rows.isEmpty());
}

void tst_EntryExportJob::helperMissing()
{
    QTemporaryDir root;
    makeResultarcDir(root.path());
    removeHelpers();
    CurrentDirGuard cwd(root.path());

    EntryExportJob job;
    QSignalSpy launch(&job, &EntryExportJob::launchFailed);
    QSignalSpy answered(&job, &EntryExportJob::archersAnswered);
    job.requestArchers(root.path(), 1, 1);
    QTRY_COMPARE(launch.count(), 1);
    QCOMPARE(launch.first().first().toString(), helperFolder() + "/SQLSelect.exe");
    QVERIFY(!job.isRunning());
    QCOMPARE(answered.count(), 0);
}

void tst_EntryExportJob::wddMissing()
{
    QTemporaryDir root;
    makeResultarcDir(root.path(), false);
    installFakeHelpers();
    CurrentDirGuard cwd(root.path());

    EntryExportJob job;
    QSignalSpy answered(&job, &EntryExportJob::competitionsAnswered);
    QSignalSpy launch(&job, &EntryExportJob::launchFailed);
    job.requestCompetitions(root.path());
    QVERIFY(!job.isRunning()); // nothing started: the caller must not wait
    QCoreApplication::processEvents();
    QCOMPARE(answered.count() + launch.count(), 0);
    QVERIFY(!QFile::exists(root.path() + "/output.csv"));
}

void tst_EntryExportJob::saveExport_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("failure");

    QTest::newRow("written") << QStringLiteral("export.csv") << int(EntryExportJob::SaveFailure::None);
    QTest::newRow("folder missing") << QStringLiteral("gone/export.csv")
                                    << int(EntryExportJob::SaveFailure::Open);
}

void tst_EntryExportJob::saveExport()
{
    QFETCH(QString, name);
    QFETCH(int, failure);

    QTemporaryDir root;
    const QString path = root.path() + '/' + name;
    const QStringList rows{QString::fromUtf8("  65;2;SHCL;VINCENT;François;Archers Clermontois;1;1A;0 "),
                           QStringLiteral("102;1;VFCL;RICHARD;Eloise;Vichy;1;10B;1")};
    QCOMPARE(int(EntryExportJob::saveExport(path, rows)), failure);
    if (failure != int(EntryExportJob::SaveFailure::None)) {
        QVERIFY(!QFile::exists(path));
        return;
    }
#ifdef Q_OS_WIN
    const QByteArray eol("\r\n");
#else
    const QByteArray eol("\n");
#endif
    QCOMPARE(readFile(path), QString::fromUtf8("65;2;SHCL;VINCENT;François;Archers Clermontois;1;1A;0")
                                     .toLocal8Bit()
                                 + eol + "102;1;VFCL;RICHARD;Eloise;Vichy;1;10B;1" + eol);
}

OSTREL_CORE_TEST_MAIN(tst_EntryExportJob)
#include "tst_entryexportjob.moc"
