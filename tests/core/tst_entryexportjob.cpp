// The entry export's work without any window nor helper program: a
// QCoreApplication and Result'arc in process.

#include "entryexportjob.h"

#include "entryquery.h"

#include "coretestsupport.h"
#include "fakeaccess.h"

#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

using Answer = ResultarcAccess::Answer;

} // namespace

class tst_EntryExportJob : public QObject
{
    Q_OBJECT

private slots:
    void outcomes_data();
    void outcomes();
    void cancel();
    void saveExport_data();
    void saveExport();
};


void tst_EntryExportJob::outcomes_data()
{
    QTest::addColumn<bool>("archers");
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<bool>("workFolderBusy");
    QTest::addColumn<int>("stage");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<bool>("asked");

    const QStringList rows{"12;2;SHCL;MARTIN;Jeanne;Club;1;3A;0", "13;2;SHCL;DURAND;Paul;Club;1;3B;0"};
    QTest::newRow("competitions") << false << FakeAccess::rows({"1;Salle;Vichy;2026-01-17"}) << false
                                  << int(EntryExportJob::Stage::Done) << QStringList{"1;Salle;Vichy;2026-01-17"}
                                  << true;
    QTest::newRow("archers") << true << FakeAccess::rows(rows) << false << int(EntryExportJob::Stage::Done) << rows
                             << true;
    QTest::newRow("no archer: an answer, empty") << true << FakeAccess::rows({}) << false
                                                 << int(EntryExportJob::Stage::Done) << QStringList{} << true;
    QTest::newRow("query failed") << true << FakeAccess::failed(3, "SQLSelect : erreur") << false
                                  << int(EntryExportJob::Stage::QueryFailed) << QStringList{} << true;
    QTest::newRow("helper not started") << false << FakeAccess::notStarted() << false
                                        << int(EntryExportJob::Stage::HelperNotStarted) << QStringList{} << true;
    QTest::newRow("nothing run") << false << Answer() << false << int(EntryExportJob::Stage::NotRun)
                                 << QStringList{} << true;
    QTest::newRow("working folder busy") << true << FakeAccess::rows(rows) << true
                                         << int(EntryExportJob::Stage::FolderBusy) << QStringList{} << false;
}

// Each query ends in one finished() from the event loop that carries all of
// it; the working folder is free again afterwards.
void tst_EntryExportJob::outcomes()
{
    QFETCH(bool, archers);
    QFETCH(Answer, answer);
    QFETCH(bool, workFolderBusy);
    QFETCH(int, stage);
    QFETCH(QStringList, rows);
    QFETCH(bool, asked);

    QTemporaryDir root;
    CurrentDirGuard cwd(root.path());
    WorkLock other(WorkLock::Place::WorkFolder);
    if (workFolderBusy)
        QCOMPARE(other.lock(root.path()), WorkLock::Result::Taken);

    FakeAccess access;
    access.answers = {answer};
    access.synchronous = true;
    EntryExportJob job(&access);
    QSignalSpy finished(&job, &EntryExportJob::finished);
    QSignalSpy steps(&job, &EntryExportJob::step);
    if (archers)
        job.start("/resultarc", 2, 1);
    else
        job.competitions("/resultarc");
    QCOMPARE(finished.count(), 0);
    QTRY_COMPARE(finished.count(), 1);
    QVERIFY(!job.isRunning());
    other.unlock();

    const auto outcome = finished.first().first().value<EntryExportJob::Outcome>();
    QCOMPARE(outcome.query, archers ? EntryExportJob::Query::Archers : EntryExportJob::Query::Competitions);
    QCOMPARE(int(outcome.stage), stage);
    QCOMPARE(outcome.rows, rows);
    QCOMPARE(outcome.helper.exitCode, answer.helper.exitCode);
    QCOMPARE(outcome.helper.errorLine, answer.helper.errorLine);
    const bool namesProgram = outcome.stage == EntryExportJob::Stage::HelperNotStarted
        || outcome.stage == EntryExportJob::Stage::NotRun;
    QCOMPARE(outcome.program, namesProgram ? access.queryProgram() : QString());
    if (workFolderBusy)
        QCOMPARE(outcome.folder, root.path());
    const QString sql = archers ? archerQuery(2, 1) : competitionQuery();
    QCOMPARE(access.queries, asked ? QStringList{"/resultarc|" + sql} : QStringList{});
    QCOMPARE(steps.count(), asked ? 1 : 0);
    QCOMPARE(other.lock(root.path()), WorkLock::Result::Taken);
}

// Cancelled, a query ends at once, frees the working folder and reports
// nothing.
void tst_EntryExportJob::cancel()
{
    QTemporaryDir root;
    CurrentDirGuard cwd(root.path());
    FakeAccess access;
    access.holdQueries = true;
    access.answers = {FakeAccess::rows({"1;a;b;c"})};
    EntryExportJob job(&access);
    QSignalSpy finished(&job, &EntryExportJob::finished);
    job.competitions("/resultarc");
    QVERIFY(job.isRunning());

    job.cancel();
    QVERIFY(!job.isRunning());
    QCOMPARE(access.cancels, 1);
    WorkLock other(WorkLock::Place::WorkFolder);
    QCOMPARE(other.lock(root.path()), WorkLock::Result::Taken);
    access.answerNow();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QCOMPARE(finished.count(), 0);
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
