// What the volunteer sees, and what is left on disk, when a helper, the
// Result'arc folder, the working folder or the disk lets the wizard down.
// Whatever goes wrong, no score may be lost and no wrong archer list may
// reach ZELKOR: the database is either untouched or holds the whole update,
// and an export or script is either written whole or left as it was.

#include "interruptedupdate.h"
#include "ostrel.h"

#include "demoinstall.h"
#include "dialogsteps.h"
#include "filesizecap.h"
#include "gatedhelper.h"
#include "modalanswerer.h"
#include "permissionsguard.h"
#include "scorereview.h"
#include "sqlscript.h"
#include "testsupport.h"
#include "wdrequest.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QSet>
#include <QLineEdit>
#include <QListWidget>
#include <QMap>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <signal.h>
#include <unistd.h>

namespace {

const QString successBox =
    QString::fromUtf8("Mise à jour des scores|Les scores ont été mis à jour dans Result'arc.");
const QString updateFailedBox = QString::fromUtf8(
    "Erreur mise à jour|Une erreur est survenue. Tous les scores n'ont pas pu être mis à jour.");
const QString archersFailedBox =
    QString::fromUtf8("Erreur Result'arc|La liste des archers n'a pas pu être lue dans Result'arc.");
const QString workFolderBox = QString::fromUtf8(
    "Dossier de travail|Ostrel ne peut pas écrire dans le dossier de travail @. Lancez Ostrel depuis "
    "un dossier où vous pouvez écrire (vos Documents, par exemple).");
const int helperTimeout = 60000;

// The table files and everything else in the Result'arc folder, backups
// left aside (they are meant to change), and the lock an update holds there
// while its script helper runs.
QMap<QString, QByteArray> databaseFiles(const QString &resultarc)
{
    QMap<QString, QByteArray> files = folderSnapshot(resultarc);
    files.remove("Resultat-old.FIC");
    files.remove("Resultat-old.ndx");
    files.remove("ostrel-resultarc.lck");
    return files;
}

// The stand-in helpers, one of them a copy that cannot be run (rw-r--r--).
void installNonExecutable(const QString &name)
{
    installStandInHelpers();
    const QString target = helperFolder() + '/' + name;
    QFile::remove(target);
    QFile::copy(QStringLiteral(OSTREL_STANDIN_DIR) + '/' + name, target);
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                      | QFileDevice::ReadGroup | QFileDevice::ReadOther);
}

// Applies a file-size cap when the next file dialog shows: the disk fills up
// once the helper has answered and the export is being written.
class CapOnFileDialog : public QObject
{
public:
    CapOnFileDialog(FileSizeCap *cap, qint64 bytes)
        : cap(cap)
        , bytes(bytes)
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && qobject_cast<QFileDialog *>(watched))
            cap->apply(bytes);
        return false;
    }

private:
    FileSizeCap *cap;
    qint64 bytes;
};

// A standalone dialog in this process ends it on success: that must not
// pass for a finished test run.
bool standaloneDialogOpen = false;
void refuseUnexpectedEnd()
{
    if (standaloneDialogOpen) {
        std::fputs("FAIL: the standalone dialog ended the test process\n", stderr);
        _exit(70);
    }
}

// Waits for the gated helper to have started, then presses Fermer.
int closeWhileHelperRuns(Ostrel &dialog)
{
    const QString started = qEnvironmentVariable("OSTREL_TEST_STARTED");
    if (!QTest::qWaitFor([&started] { return QFile::exists(started); }, helperTimeout))
        return 94;
    // A score update asks first; the answer to give is in the environment.
    const QString answer = qEnvironmentVariable("OSTREL_TEST_CLOSE_ANSWER");
    if (!answer.isEmpty())
        childAnswerer()->answerBox(answer == "yes" ? QMessageBox::Yes : QMessageBox::No);
    child<QPushButton>(dialog, "abortButton")->click();
    if (answer == "no") {
        // Waiting on: let the helper go, the dialog then ends the process.
        writeFile(qEnvironmentVariable("OSTREL_TEST_GATE"), "open");
        QTimer::singleShot(helperTimeout, qApp, &QCoreApplication::quit);
        QApplication::exec();
        return 96;
    }
    return 95; // Fermer was to end the process at once
}

} // namespace

// Standalone export; Fermer while the archer query's helper is still running.
OSTREL_CHILD_SCENARIO(exportClosedWhileHelperRuns)
{
    childAnswerer()->answerFileDialog(qEnvironmentVariable("OSTREL_TEST_EXPORT"));
    Ostrel dialog(0, {});
    dialog.show();
    child<QRadioButton>(dialog, "radioButton0")->click();
    suite(dialog)->click();
    if (!reachShootPage(dialog, qEnvironmentVariable("OSTREL_TEST_RESULTARC"), 1))
        return 90;
    suite(dialog)->click();
    return closeWhileHelperRuns(dialog);
}

// Standalone score update; Fermer while the script helper is still running.
OSTREL_CHILD_SCENARIO(updateClosedWhileHelperRuns)
{
    childAnswerer()->answerFileDialog(qEnvironmentVariable("OSTREL_TEST_RESULTS"));
    Ostrel dialog(0, {});
    dialog.show();
    child<QRadioButton>(dialog, "radioButton1")->click();
    suite(dialog)->click();
    child<QLineEdit>(dialog, "lineEditFFTA")->setText(qEnvironmentVariable("OSTREL_TEST_RESULTARC"));
    suite(dialog)->click();
    return closeWhileHelperRuns(dialog);
}

class tst_FaultMatrix : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void exportFaults_data();
    void exportFaults();
    void exportHelperHangs_data();
    void exportHelperHangs();
    void scoreFaults_data();
    void scoreFaults();
    void scoreHelperHangs_data();
    void scoreHelperHangs();

private:
    int rowsPassed = 0;
};

void tst_FaultMatrix::initTestCase()
{
    QVERIFY2(QFile::exists(QStringLiteral(OSTREL_DEMO_TOOL)), "resultarc-demo is not built");
    QVERIFY(QFile::exists(QStringLiteral(OSTREL_STANDIN_DIR "/SQLScript.exe")));
    std::atexit(refuseUnexpectedEnd);
}

void tst_FaultMatrix::init()
{
    QSettings().clear();
    for (const char *name : {"FAKE_HELPER_OUTPUT", "FAKE_HELPER_EXIT", "FAKE_HELPER_CRASH",
                             "FAKE_HELPER_SLEEP_MS", "FAKE_HELPER_RECORD", "RESULTARC_STANDIN_KILL_AT"})
        qunsetenv(name);
    installStandInHelpers();
}

void tst_FaultMatrix::cleanup()
{
    standaloneDialogOpen = false;
    QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
    if (!QTest::currentTestFailed())
        ++rowsPassed;
}

void tst_FaultMatrix::cleanupTestCase()
{
    removeHelpers();
    qInfo("Fault matrix rows passed: %d", rowsPassed);
}

void tst_FaultMatrix::exportFaults_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("box"); // "@" stands for the path the box names

    const QString launch = "Erreur de lancement|Impossible de lancer le programme @";
    QTest::newRow("helper missing") << "helper missing"
                                    << "Programme introuvable|SQLSelect.exe est introuvable dans @. Copiez-y les "
                                       "programmes SQLSelect.exe et SQLScript.exe fournis avec Result'arc, avec les fichiers qui sont à côté d'eux (voir "
                                       "LISEZMOI.txt dans ce dossier), puis recommencez.";
    QTest::newRow("helper not executable") << "helper not executable" << launch;
    QTest::newRow("ends above 0 after writing rows") << "ends above 0" << archersFailedBox;
    QTest::newRow("ends at 0 without output") << "ends at 0 without output" << archersFailedBox;
    QTest::newRow("crashes after writing rows") << "crashes" << archersFailedBox;
    QTest::newRow("Result'arc folder read-only, FFTA.wdd gone")
        << "Result'arc read-only" << "Copie impossible|Impossible de copier le fichier FFTA.wdd dans @";
    QTest::newRow("Resultat.ndx missing") << "Resultat.ndx missing" << archersFailedBox;
    QTest::newRow("current directory not writable") << "current directory read-only" << workFolderBox;
    QTest::newRow("export folder read-only")
        << "export folder read-only" << QString::fromUtf8("Erreur fichier|Erreur durant l'ouverture de @");
#ifdef Q_OS_UNIX
    QTest::newRow("disk full while writing the export")
        << "disk full" << QString::fromUtf8("Erreur fichier|Erreur durant l'écriture de @");
#endif
}

// Standalone export of Vichy's first shoot; the fault strikes the archer
// query or the export. The user gets one box and stays on page 2; the export
// the user saved earlier is left as it was, nothing half-written is left
// anywhere, and the database is not touched.
void tst_FaultMatrix::exportFaults()
{
    QFETCH(QString, fault);
    QFETCH(QString, box);
    if (fault == "helper not executable" || fault.contains("read-only"))
        SKIP_WITHOUT_PERMISSION_BITS();

    DemoInstall demo;
    QString error;
    QVERIFY2(demo.create(&error), qPrintable(error));
    CurrentDirGuard cwd(demo.work);
    const QString exportDir = demo.root.path() + "/exports";
    QVERIFY(QDir().mkpath(exportDir));
    const QString exportFile = exportDir + "/archers.csv";
    const QByteArray earlierExport = "1;earlier export kept\n";
    QVERIFY(writeFile(exportFile, earlierExport));

    Ostrel dialog(0, {});
    standaloneDialogOpen = true;
    dialog.show();
    ModalAnswerer answerer;
    answerer.answerFileDialog(exportFile);
    child<QRadioButton>(dialog, "radioButton0")->click();
    suite(dialog)->click();
    QVERIFY(reachShootPage(dialog, demo.resultarc, 1));
    QVERIFY(answerer.boxes.isEmpty());
    QVERIFY2(QFile::exists(demo.work + "/output.csv"), "the competition query left its answer");

    std::unique_ptr<PermissionsGuard> guard;
    FileSizeCap cap;
    std::unique_ptr<CapOnFileDialog> capOnDialog;
    QString named;
    const QByteArray rows = "9001;424242;SHCL;FAUX;Archer;Club;1;1A;0\n";
    if (fault == "helper missing") {
        removeHelpers();
        named = QDir::toNativeSeparators(helperFolder());
    } else if (fault == "helper not executable") {
        installNonExecutable("SQLSelect.exe");
        named = WDRequest::programPath();
    } else if (fault == "ends above 0") {
        installFakeHelpers();
        qputenv("FAKE_HELPER_OUTPUT", rows);
        qputenv("FAKE_HELPER_EXIT", "3");
    } else if (fault == "ends at 0 without output") {
        installFakeHelpers(); // output.csv of the competition query is still there
    } else if (fault == "crashes") {
        installFakeHelpers();
        qputenv("FAKE_HELPER_OUTPUT", rows);
        qputenv("FAKE_HELPER_CRASH", "1");
    } else if (fault == "Result'arc read-only") {
        QVERIFY(QFile::remove(demo.file("FFTA.wdd")));
        guard.reset(new PermissionsGuard(demo.resultarc, PermissionsGuard::readOnlyFolder()));
        named = demo.file("FFTA.wdd");
    } else if (fault == "Resultat.ndx missing") {
        QVERIFY(QFile::remove(demo.file("Resultat.ndx")));
    } else if (fault == "current directory read-only") {
        guard.reset(new PermissionsGuard(demo.work, PermissionsGuard::readOnlyFolder()));
        named = demo.work;
    } else if (fault == "export folder read-only") {
        guard.reset(new PermissionsGuard(exportDir, PermissionsGuard::readOnlyFolder()));
        named = exportFile;
    } else if (fault == "disk full") {
        capOnDialog.reset(new CapOnFileDialog(&cap, earlierExport.size() + 16));
        named = exportFile;
    }
    if (guard)
        QVERIFY(guard->isApplied());
    const QMap<QString, QByteArray> database = databaseFiles(demo.resultarc);

    suite(dialog)->click();
    QTRY_VERIFY_WITH_TIMEOUT(!answerer.boxes.isEmpty(), helperTimeout);
    QTRY_VERIFY(suite(dialog)->isEnabled());
    QCoreApplication::processEvents();
    cap.release();
    capOnDialog.reset();

    QCOMPARE(answerer.boxSummaries(), QStringList{QString(box).replace('@', named)});
    QCOMPARE(answerer.boxes.first().icon, QMessageBox::Critical);
    QVERIFY(dialog.isVisible());
    QCOMPARE(page(dialog), 2);
    const bool saveDialogShown = fault == "export folder read-only" || fault == "disk full";
    QCOMPARE(answerer.fileDialogs.size(), saveDialogShown ? 1 : 0);

    guard.reset();
    QCOMPARE(readFile(exportFile), earlierExport);
    QCOMPARE(QDir(exportDir).entryList(QDir::Files | QDir::Hidden), QStringList{"archers.csv"});
    for (const QString &name : QDir(demo.work).entryList(QDir::Files | QDir::Hidden))
        QVERIFY2(name == "output.csv", qPrintable("left behind: " + name));
    QCOMPARE(databaseFiles(demo.resultarc), database);
    dialog.close();
}

void tst_FaultMatrix::exportHelperHangs_data()
{
    QTest::addColumn<bool>("standalone");
    QTest::newRow("standalone: the helper is ended, then the process") << true;
    QTest::newRow("embedded: the helper is ended, then the dialog closes") << false;
}

// Fermer while the archer query's helper has not answered yet.
void tst_FaultMatrix::exportHelperHangs()
{
    QFETCH(bool, standalone);

    DemoInstall demo;
    QString error;
    QVERIFY2(demo.create(&error), qPrintable(error));
    GatedHelper helper;
    helper.install("SQLSelect.exe", demo.root.path(), "*Licence*");
    QStringList targets;
    QUERY_STANDIN(demo.resultarc,
                  "SELECT c.IDCibles FROM Cibles AS c JOIN Engagement AS e "
                  "ON e.IDEngagement = c.IDEngagement WHERE e.IDCompetition = 2 "
                  "AND e.no_depart = 1 AND c.TYPe_match = 0",
                  targets);
    QVERIFY(!targets.isEmpty());

    if (standalone) {
        const QString exportFile = demo.root.path() + "/archers.csv";
        const QString boxes = demo.root.path() + "/boxes.txt";
        const ChildResult run = runChild(
            "exportClosedWhileHelperRuns", demo.work,
            {"OSTREL_TEST_RESULTARC=" + demo.resultarc, "OSTREL_TEST_EXPORT=" + exportFile,
             "OSTREL_TEST_BOXES=" + boxes, "OSTREL_TEST_STARTED=" + helper.started});
        QVERIFY2(run.finished, run.standardError.right(3000).constData());
        QCOMPARE(run.exitStatus, QProcess::NormalExit);
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(readFile(boxes), QByteArray());
        // A query only reads: its helper was ended before the process went.
        // Its end is seen once the system has collected it (an orphan is
        // collected after its parent's exit): far sooner than its gate's
        // two minutes, which it would otherwise wait for.
        QTRY_VERIFY_WITH_TIMEOUT(helper.gone(), helperTimeout);
        helper.open();
        QVERIFY(!QFile::exists(helper.done));
        QVERIFY(!QFile::exists(exportFile));
        return;
    }

    CurrentDirGuard cwd(demo.work);
    Ostrel dialog(1, {});
    dialog.show();
    ModalAnswerer answerer;
    QVERIFY(reachShootPage(dialog, demo.resultarc, 1));
    suite(dialog)->click();
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(helper.started), helperTimeout);
    child<QPushButton>(dialog, "abortButton")->click();
    QVERIFY(!dialog.isVisible());
    // The helper is ended with the dialog: no late answer can come.
    QTRY_VERIFY(helper.gone());
    helper.open();
    QCoreApplication::processEvents();
    QVERIFY(dialog.archerList().isEmpty());
    QVERIFY(!QFile::exists(helper.done));
    QVERIFY(answerer.boxes.isEmpty());
    QVERIFY(answerer.fileDialogs.isEmpty());
    QVERIFY(!dialog.isVisible());
}

void tst_FaultMatrix::scoreFaults_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("box");         // "@" stands for the path the box names
    QTest::addColumn<bool>("closes");         // the helper ran and the dialog closed
    QTest::addColumn<bool>("scriptWritten");  // else the earlier zelkor.sql is intact
    QTest::addColumn<bool>("wholeUpdate");    // else the database is byte-unchanged

    const QString launch = "Erreur de lancement|Impossible de lancer le programme @";
    const QString copyFic = "Copie impossible|Impossible de copier le fichier Resultat.FIC";
    const QString copyNdx = "Copie impossible|Impossible de copier le fichier Resultat.ndx";
    const QString script = QString::fromUtf8("Erreur ouverture fichier|Impossible de créer le fichier @");

    // Missing from their folder, the helpers stop the update before anything is written.
    QTest::newRow("helpers missing")
        << "helper missing"
        << "Programmes introuvables|SQLSelect.exe et SQLScript.exe sont introuvables dans @. Copiez-y les "
           "programmes SQLSelect.exe et SQLScript.exe fournis avec Result'arc, avec les fichiers qui sont à côté d'eux (voir LISEZMOI.txt dans ce "
           "dossier), puis recommencez."
        << false << false << false;
    QTest::newRow("helper not executable") << "helper not executable" << launch << false << true << false;
    QTest::newRow("ends above 0") << "ends above 0" << updateFailedBox << true << true << false;
    QTest::newRow("ends below 0 (slot called directly)")
        << "ends below 0" << updateFailedBox << true << false << false;
    QTest::newRow("crashes") << "crashes" << updateFailedBox << true << true << false;
    // Killed once the change is in place: the next helper completes it.
    QTest::newRow("killed after publishing") << "killed after publishing" << updateFailedBox << true
                                             << true << true;
    QTest::newRow("Result'arc folder read-only, FFTA.wdd gone")
        << "Result'arc read-only, no FFTA.wdd"
        << "Copie impossible|Impossible de copier le fichier FFTA.wdd dans @" << false << false << false;
    QTest::newRow("Result'arc folder read-only") << "Result'arc read-only" << copyFic << false << false
                                                 << false;
    QTest::newRow("Resultat.ndx missing") << "Resultat.ndx missing" << copyNdx << false << false << false;
    QTest::newRow("old backup cannot be deleted") << "old backup stuck" << copyFic << false << false
                                                  << false;
    QTest::newRow("current directory not writable")
        << "current directory read-only" << workFolderBox << false << false << false;
#ifdef Q_OS_UNIX
    QTest::newRow("disk full while writing the script") << "disk full" << script << false << false
                                                        << false;
#endif
}

// Embedded score update of the demo's results on the stand-in.
void tst_FaultMatrix::scoreFaults()
{
    QFETCH(QString, fault);
    QFETCH(QString, box);
    QFETCH(bool, closes);
    QFETCH(bool, scriptWritten);
    QFETCH(bool, wholeUpdate);
    if (fault == "helper not executable" || fault.contains("read-only"))
        SKIP_WITHOUT_PERMISSION_BITS();

    DemoInstall demo;
    QString error;
    QVERIFY2(demo.create(&error), qPrintable(error));
    CurrentDirGuard cwd(demo.work);
    const QString scriptFile = demo.work + "/zelkor.sql";
    const QByteArray earlierScript = "DELETE FROM Resultat WHERE Resultat.IDCibles = 1\n";
    QVERIFY(writeFile(scriptFile, earlierScript));
    QStringList before;
    READ_RESULTAT_ROWS(demo.resultarc, before);
    QStringList lines = resultLines(readFile(demo.results));
    QVERIFY(lines.size() > 10);

    std::unique_ptr<PermissionsGuard> guard;
    FileSizeCap cap;
    QString named;
    if (fault == "helper missing") {
        removeHelpers();
        named = QDir::toNativeSeparators(helperFolder());
    } else if (fault == "helper not executable") {
        installNonExecutable("SQLScript.exe");
        named = SQLScript::programPath();
    } else if (fault == "ends above 0") {
        installFakeHelpers();
        qputenv("FAKE_HELPER_EXIT", "4");
    } else if (fault == "crashes") {
        installFakeHelpers();
        qputenv("FAKE_HELPER_CRASH", "1");
    } else if (fault == "killed after publishing") {
        qputenv("RESULTARC_STANDIN_KILL_AT", "after-journal");
    } else if (fault == "Result'arc read-only, no FFTA.wdd") {
        QVERIFY(QFile::remove(demo.file("FFTA.wdd")));
        guard.reset(new PermissionsGuard(demo.resultarc, PermissionsGuard::readOnlyFolder()));
        named = demo.file("FFTA.wdd");
    } else if (fault == "Result'arc read-only") {
        guard.reset(new PermissionsGuard(demo.resultarc, PermissionsGuard::readOnlyFolder()));
    } else if (fault == "Resultat.ndx missing") {
        QVERIFY(QFile::remove(demo.file("Resultat.ndx")));
    } else if (fault == "old backup stuck") {
        // A folder of that name: it cannot be deleted, nor copied over.
        QVERIFY(QDir().mkpath(demo.file("Resultat-old.FIC/locked")));
    } else if (fault == "current directory read-only") {
        guard.reset(new PermissionsGuard(demo.work, PermissionsGuard::readOnlyFolder()));
        named = demo.work;
    } else if (fault == "disk full") {
        // Room for the backups, not for a script of two thousand results.
        const QStringList demoLines = lines;
        for (int i = 0; i < 60; ++i)
            lines.append(demoLines);
        named = scriptFile;
    }
    if (guard)
        QVERIFY(guard->isApplied());
    const QMap<QString, QByteArray> database = databaseFiles(demo.resultarc);

    Ostrel dialog(2, lines);
    dialog.show();
    child<QLineEdit>(dialog, "lineEditFFTA")->setText(demo.resultarc);
    ModalAnswerer answerer;
    if (fault == "ends below 0") {
        // Windows reports some ends with a code below 0; no Linux process can.
        dialog.sqlScriptFinished(-1073741819, QProcess::NormalExit);
    } else {
        if (fault == "disk full")
            QVERIFY(cap.apply(QFileInfo(demo.file("Resultat.FIC")).size() + 4096));
        suite(dialog)->click();
    }
    // The disk stays full until the update has told its end: after the
    // question the table is read again before anything is written.
    QTRY_VERIFY_WITH_TIMEOUT(answerer.boxes.size() >= (fault == "disk full" ? 2 : 1), helperTimeout);
    cap.release();
    if (closes)
        QTRY_VERIFY(!dialog.isVisible());
    QTRY_VERIFY(suite(dialog)->isEnabled());
    QCoreApplication::processEvents();
    qunsetenv("RESULTARC_STANDIN_KILL_AT");

    // The demo's lines given sixty-one times are asked about first.
    const QStringList asked = fault == "disk full"
        ? QStringList{QString::fromUtf8("Lignes à vérifier|Écrire quand même ? 39 cibles données plusieurs fois.")}
        : QStringList();
    QCOMPARE(answerer.boxSummaries(), asked + QStringList{QString(box).replace('@', named)});
    QCOMPARE(answerer.boxes.last().icon, QMessageBox::Critical);
    if (!closes) {
        QVERIFY(dialog.isVisible());
        QCOMPARE(page(dialog), 1);
    }

    guard.reset();
    const QByteArray script = readFile(scriptFile);
    if (scriptWritten) {
        const QStringList statements = QString::fromUtf8(script).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(statements.size(), 2 * lines.size());
        QVERIFY(statements.last().startsWith("INSERT INTO Resultat ( IDCibles"));
        QVERIFY(statements.last().contains("VALUES (" + lines.last().section(';', 0, 0) + ", "));
    } else {
        QCOMPARE(script, earlierScript);
    }
    // The answer to which targets Result'arc knows may stay, as every query's does.
    QStringList workFiles = QDir(demo.work).entryList(QDir::Files | QDir::Hidden);
    workFiles.removeOne("output.csv");
    QCOMPARE(workFiles, QStringList{"zelkor.sql"});

    if (wholeUpdate) {
        QStringList after;
        READ_RESULTAT_ROWS(demo.resultarc, after); // a helper completes a published change first
        QCOMPARE(after, applied(before, lines));
        for (const QString &name : QDir(demo.resultarc).entryList(QDir::Files))
            QVERIFY2(!name.endsWith(".new") && name != "FFTA.jnl", qPrintable("left behind: " + name));
    } else {
        QCOMPARE(databaseFiles(demo.resultarc), database);
    }
    dialog.close();
}

void tst_FaultMatrix::scoreHelperHangs_data()
{
    QTest::addColumn<bool>("standalone");
    QTest::addColumn<QString>("answer"); // to "Fermer Ostrel sans attendre la fin ?"
    QTest::newRow("standalone, yes: the process ends with 1, the update completes") << true << "yes";
    QTest::newRow("standalone, no: the update ends as usual") << true << "no";
    QTest::newRow("embedded, yes: the late end reaches the hidden dialog") << false << "yes";
}

// Fermer while the script helper has not finished: the user is asked; the
// update it is applying goes through whole either way.
void tst_FaultMatrix::scoreHelperHangs()
{
    QFETCH(bool, standalone);
    QFETCH(QString, answer);
    const QString closeQuestion = QString::fromUtf8(
        "Mise à jour en cours|Result'arc écrit encore les scores. Fermer Ostrel sans attendre la fin ?");

    DemoInstall demo;
    QString error;
    QVERIFY2(demo.create(&error), qPrintable(error));
    GatedHelper helper;
    helper.install("SQLScript.exe", demo.root.path(), "*");
    QStringList before;
    READ_RESULTAT_ROWS(demo.resultarc, before);
    const QStringList lines = resultLines(readFile(demo.results));
    const QStringList expected = applied(before, lines);
    QVERIFY(expected != before);
    const QMap<QString, QByteArray> database = databaseFiles(demo.resultarc);

    std::unique_ptr<Ostrel> dialog;
    std::unique_ptr<ModalAnswerer> answerer;
    if (standalone) {
        const QString boxes = demo.root.path() + "/boxes.txt";
        const ChildResult run = runChild(
            "updateClosedWhileHelperRuns", demo.work,
            {"OSTREL_TEST_RESULTARC=" + demo.resultarc, "OSTREL_TEST_RESULTS=" + demo.results,
             "OSTREL_TEST_BOXES=" + boxes, "OSTREL_TEST_STARTED=" + helper.started,
             "OSTREL_TEST_CLOSE_ANSWER=" + answer, "OSTREL_TEST_GATE=" + helper.gate});
        QVERIFY2(run.finished, run.standardError.right(3000).constData());
        QCOMPARE(run.exitStatus, QProcess::NormalExit);
        if (answer == "no") {
            // The user waited: the update ended as usual, with its box.
            QCOMPARE(run.exitCode, 0);
            QCOMPARE(QString::fromUtf8(readFile(boxes)).split('\n'), (QStringList{closeQuestion, successBox}));
            QStringList after;
            READ_RESULTAT_ROWS(demo.resultarc, after);
            QCOMPARE(after, expected);
            return;
        }
        // Left without waiting: the outcome is unknown, never a success.
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(QString::fromUtf8(readFile(boxes)), closeQuestion);
    } else {
        CurrentDirGuard cwd(demo.work);
        dialog.reset(new Ostrel(2, lines));
        dialog->show();
        child<QLineEdit>(*dialog, "lineEditFFTA")->setText(demo.resultarc);
        answerer.reset(new ModalAnswerer);
        suite(*dialog)->click();
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(helper.started), helperTimeout);
        answerer->answerBox(QMessageBox::Yes);
        child<QPushButton>(*dialog, "abortButton")->click();
        QVERIFY(!dialog->isVisible());
        QCOMPARE(answerer->boxSummaries(), QStringList{closeQuestion});
    }

    // Nothing has changed while the helper waits.
    QVERIFY(!QFile::exists(helper.done));
    QCOMPARE(databaseFiles(demo.resultarc), database);
    helper.open();
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(helper.done), helperTimeout);
    QTRY_COMPARE(readFile(helper.done), QByteArray("0\n"));
    if (!standalone) {
        QTRY_COMPARE_WITH_TIMEOUT(answerer->boxSummaries(), (QStringList{closeQuestion, successBox}),
                                  helperTimeout);
        QVERIFY(!dialog->isVisible());
    }
    QStringList after;
    READ_RESULTAT_ROWS(demo.resultarc, after);
    QCOMPARE(after, expected);

    const QString note = InterruptedUpdate::notePath(demo.resultarc);
    if (!standalone) {
        QVERIFY(!QFile::exists(note)); // its end was seen
        return;
    }
    // Nobody saw the end of that write: the next start on the folder reads
    // the table back and tells what it shows, once, before going on.
    QVERIFY(QFile::exists(note));
    CurrentDirGuard cwd(demo.work);
    Ostrel next(2, lines);
    next.show();
    child<QLineEdit>(next, "lineEditFFTA")->setText(demo.resultarc);
    ModalAnswerer told;
    suite(next)->click();
    QTRY_VERIFY_WITH_TIMEOUT(!told.boxes.isEmpty(), helperTimeout);
    const ModalAnswerer::Box box = told.boxes.first();
    QCOMPARE(box.icon, QMessageBox::Information);
    QCOMPARE(box.title, QString("Mise à jour interrompue"));
    const QString written = QString::number(reviewScoreLines(lines, nullptr).scores);
    QVERIFY2(box.text.startsWith("La mise à jour de " + written + " scores commencée le "), qPrintable(box.text));
    QCOMPARE(box.informativeText, "Result'arc montre " + written + " des " + written + " scores écrits.");
    QVERIFY(!QFile::exists(note));
    QTRY_VERIFY_WITH_TIMEOUT(suite(next)->isEnabled(), helperTimeout);
    next.close();
}

OSTREL_TEST_MAIN(tst_FaultMatrix)
#include "tst_faultmatrix.moc"
