/*
 * Drives the dialog's entry export from the first Suite press to the written file, against a fake
 * helper steered through environment variables. The tests set up a Fixture, walk the dialog to
 * page 1 or 2, set what the helper is to answer next, and press Suite. The outcome is then read
 * from three sides: the boxes and file dialogs the answerer saw, the record the helper left, and
 * the files and settings on disk. A successful standalone export ends the process, so that path
 * runs in a child process that reports through a file. Environment, settings and installed helpers
 * are shared by the tests, so init() resets them before each one.
 */
#include "ostrel.h"

#include "dialogsteps.h"
#include "expectedsql.h"
#include "filesizecap.h"
#include "lastexport.h"
#include "modalanswerer.h"
#include "permissionsguard.h"
#include "testsupport.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

namespace {

// Unset before and after each test, so that a crash or an exit code asked for in one test cannot
// reach the next. A further variable that steers the fake helper belongs in this list as well.
const char *const helperVariables[] = {"FAKE_HELPER_RECORD", "FAKE_HELPER_OUTPUT",
                                       "FAKE_HELPER_EXIT", "FAKE_HELPER_CRASH",
                                       "FAKE_HELPER_SLEEP_MS"};

// What the competition query answers: a header line, a row too short for a
// label, padding, an extra field and a competition with empty fields.
const QByteArray competitionOutput =
    "IDCompetition;lb_competition;Lieu_competition;date_debut_competition\n"
    "12;Championnat;Paris;2024-03-01\n"
    "3;Sans lieu\n"
    "  7 ;Coupe;Lyon;2024-05-02;extra \n"
    "41;;;\n";
// A label joins the second to fourth fields with spaces, so "41;;;" shows as two spaces. Five rows
// give four labels, because "3;Sans lieu" has two fields. From there on a label's index is one
// less than its row's: label 2 is row 3, competition 7.
const QStringList competitionLabelsShown{"lb_competition Lieu_competition date_debut_competition",
                                         "Championnat Paris 2024-03-01", "Coupe Lyon 2024-05-02",
                                         "  "};

const QByteArray archerOutput = "  101;2001;CHH;DUPONT;Jean;Club A;1;1A;0  \n"
                                "\n"
                                " \t\n"
                                "102;2002;SFCL;MARTIN;Anne;Club B;1;1B;1\r\n";
// What is left of archerOutput: the outer blanks and the carriage return are trimmed, the two
// blank lines are dropped, and the fields themselves stay as the helper wrote them.
const QStringList archerRows{"101;2001;CHH;DUPONT;Jean;Club A;1;1A;0",
                             "102;2002;SFCL;MARTIN;Anne;Club B;1;1B;1"};

const QString noRowsText = QString::fromUtf8("Aucune compétition n'a été trouvée dans Result'arc");
const QString noRowsTitle = QString::fromUtf8("Aucune compétition");
const QString archersFailed = QString::fromUtf8(
    "Erreur Result'arc|La liste des archers n'a pas pu être lue dans Result'arc.");
const QString noFfta = "Fichier ffta.exe introuvable|Ce dossier ne semble pas contenir Resultarc.";
// @program, @helpers and @export stand for paths worked out while the test runs; failures() puts
// them in before it compares.
const QString launchFailed = "Erreur de lancement|Impossible de lancer le programme @program";
const QString helperNotLoaded = QString::fromUtf8(
    "Programme incomplet|SQLSelect.exe n'a pas pu démarrer : il lui manque sans doute des fichiers fournis avec "
    "Result'arc. Copiez tout le dossier des programmes de Result'arc dans @helpers, puis recommencez.");
const QString helperMissing = "Programme introuvable|SQLSelect.exe est introuvable dans @helpers. Copiez-y les "
                              "programmes SQLSelect.exe et SQLScript.exe fournis avec Result'arc, avec les fichiers qui sont à côté d'eux (voir "
                              "LISEZMOI.txt dans ce dossier), puis recommencez.";

// A Result'arc folder, the current directory where output.csv goes, a folder
// for the export file, and the file where the fake helper records what it saw.
struct Fixture
{
    // Must stay the first member: the paths below are built from root.path(), and members are
    // initialised in the order of their declaration. It is also destroyed last, taking the whole
    // tree with it.
    QTemporaryDir root;
    QString install = root.path() + "/install";
    QString work = root.path() + "/work";
    QString exportDir = root.path() + "/export";
    // Lies beside the other folders and not in one of them, so that it does not turn up when a
    // test lists exportDir.
    QString record = root.path() + "/record.txt";

    // Also points the fake helper at this fixture's record. A test therefore needs its Fixture
    // before the first Suite press that starts a helper, or f.seen() has nothing to read.
    Fixture()
    {
        makeResultarcDir(install);
        QDir().mkpath(work);
        QDir().mkpath(exportDir);
        qputenv("FAKE_HELPER_RECORD", QFile::encodeName(record));
    }
    // The body runs before root is destroyed. A folder left without write permission, as when a
    // check in failures() returns early, would otherwise keep QTemporaryDir from removing what is
    // in it.
    ~Fixture() { restorePermissions(); }
    void restorePermissions()
    {
        // setPermissions() replaces the whole set, so all three bits are named; without the
        // execute bit a folder cannot be entered on Unix.
        const auto all = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
        for (const QString &dir : {install, work, exportDir})
            QFile::setPermissions(dir, all);
    }
    // What the helper saw on its last run: working directory, then its arguments.
    QStringList seen() const
    {
        // A record that ends in a newline splits into one empty string too many: "a\nb\n" gives
        // "a", "b" and "". Dropping the last empty one lets the tests compare the list exactly.
        QStringList lines = QString::fromLocal8Bit(readFile(record)).split('\n');
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        return lines;
    }
    // The helper is expected to get the folder with its links resolved, which differs from install
    // where the temporary folder is reached through a link. The result is empty once the folder no
    // longer exists.
    QString canonicalInstall() const { return QFileInfo(install).canonicalFilePath(); }
};

QListWidget *competitionList(const Ostrel &dialog)
{
    return dialog.findChild<QListWidget *>("competitionListWidget");
}

// Takes the items in the order shown, the header line's label included, so an index here is the
// row number that setCurrentRow() takes.
QStringList labels(const Ostrel &dialog)
{
    QStringList shown;
    const QListWidget *list = competitionList(dialog);
    for (int i = 0; i < list->count(); ++i)
        shown.append(list->item(i)->text());
    return shown;
}

// Standalone: choose the entry export on page 0. Then type the Result'arc folder.
bool reachPage1(Ostrel &dialog, bool standalone, const QString &install)
{
    // Failure is returned and not checked here, because QVERIFY leaves through a plain return,
    // which a function with a result cannot use. The tests wrap the call in QVERIFY; the child
    // scenario turns false into an exit code.
    if (standalone) {
        if (page(dialog) != 0)
            return false;
        dialog.findChild<QRadioButton *>("radioButton0")->click();
        suite(dialog)->click();
    }
    dialog.findChild<QLineEdit *>("lineEditFFTA")->setText(install);
    // Read at once, without waiting: Suite on page 0 starts no helper, so the page has to have
    // changed by the time click() returns.
    return page(dialog) == 1;
}

bool reachPage2(Ostrel &dialog)
{
    // This answer stays in the environment after page 2 shows. A test that presses Suite again
    // must first set the archer output, or the helper would answer the second query with
    // competitions.
    qputenv("FAKE_HELPER_OUTPUT", competitionOutput);
    suite(dialog)->click();
    // The helper ends later, through the event loop, so the page is waited for; qWaitFor() gives
    // up after five seconds by default and returns false.
    return QTest::qWaitFor([&dialog] { return page(dialog) == 2; });
}

// Calls back when a file dialog shows, before anyone can answer it.
class FileDialogWatcher : public QObject
{
public:
    explicit FileDialogWatcher(std::function<void()> onShow)
        : onShow(std::move(onShow))
    {
        // Qt calls the filter installed last before the earlier ones, so a watcher made late sees
        // the Show event ahead of filters that were there already.
        qApp->installEventFilter(this);
    }
    ~FileDialogWatcher() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // onShow is part of the condition because it is emptied after the first call: the callback
        // runs once, and calling an empty std::function would throw.
        if (event->type() == QEvent::Show && qobject_cast<QFileDialog *>(watched) && onShow) {
            onShow();
            onShow = nullptr;
        }
        // The event is only observed. Returning true would keep it from the dialog and from the
        // other filters.
        return false;
    }

private:
    std::function<void()> onShow;
};

// A successful standalone export ends the process; running into that end in
// the test process itself must not pass for a finished test run.
bool testRunFinished = false;
// Registered with atexit, so it also runs when the dialog calls exit() in the middle of a test.
// Calling exit() again from a handler is undefined, hence _Exit(), which replaces the status 0 by
// 3 and skips the handlers still waiting.
void refuseUnexpectedExit()
{
    if (!testRunFinished) {
        std::fputs("FAIL: the dialog ended the test process\n", stderr);
        std::_Exit(3);
    }
}

// The child scenario's answerer, reported to the parent when the dialog
// ends the process.
ModalAnswerer *reportedAnswerer = nullptr;
// An atexit handler takes no argument, so the answerer comes through the global pointer. It is
// still alive at that point: exit() does not unwind the stack, and the scenario's locals are not
// destroyed.
void writeChildReport()
{
    if (!reportedAnswerer)
        return;
    // Boxes come first and file dialogs after them, whatever order they appeared in. The lines are
    // joined without a final newline, so the parent's split gives exactly one string for each
    // entry.
    QStringList lines;
    for (const ModalAnswerer::Box &box : qAsConst(reportedAnswerer->boxes))
        lines.append(QStringLiteral("box|%1|%2|%3").arg(int(box.icon)).arg(box.title, box.text));
    for (const ModalAnswerer::FileDialogSeen &seen : qAsConst(reportedAnswerer->fileDialogs))
        lines.append(QStringLiteral("dialog|%1|%2|%3|%4|%5")
                         .arg(seen.caption, seen.selectedFiles.join(','),
                              seen.nameFilters.join(','))
                         .arg(int(seen.acceptMode))
                         .arg(int(seen.answered)));
    QFile report(qEnvironmentVariable("EXPORT_TEST_REPORT"));
    if (report.open(QIODevice::WriteOnly))
        report.write(lines.join('\n').toUtf8());
}

} // namespace

// The whole standalone export, which ends the process: competitions, the
// second label, the archers, the save dialog answered with EXPORT_TEST_ANSWER.
OSTREL_CHILD_SCENARIO(standaloneExport)
{
    Ostrel dialog(0, {});
    dialog.show();
    ModalAnswerer answerer;
    reportedAnswerer = &answerer;
    // Declared after the answerer and so destroyed before it: the pointer is null by the time the
    // object it names is gone, and the handler then writes no report.
    struct Forget
    {
        ~Forget() { reportedAnswerer = nullptr; } // returning here means it failed
    } forget;
    // In place before the first step, since the dialog ends the process from inside exec() and
    // nothing after that call would run.
    std::atexit(writeChildReport);

    // A different exit code for each step that can stop the scenario: 90 for page 1, 91 for page
    // 2, 92 when the process was not ended. The parent prints the code when it is not 0.
    if (!reachPage1(dialog, true, qEnvironmentVariable("EXPORT_TEST_INSTALL")))
        return 90;
    if (!reachPage2(dialog))
        return 91;
    // Label 1 is "12;Championnat;Paris;2024-03-01", which is why the parent looks for competition
    // 12 in the last export.
    competitionList(dialog)->setCurrentRow(1);
    qputenv("FAKE_HELPER_OUTPUT", qgetenv("EXPORT_TEST_ARCHERS"));
    // Queued before the click, because the save dialog opens later, once the helper has ended, and
    // is answered while exec() runs.
    answerer.answerFileDialog(qEnvironmentVariable("EXPORT_TEST_ANSWER"));
    suite(dialog)->click();
    // Bounds the wait: if the dialog does not end the process within 30 seconds, exec() returns
    // and the scenario fails with 92 instead of hanging.
    QTimer::singleShot(30000, qApp, &QCoreApplication::quit);
    QApplication::exec();
    return 92; // the dialog was to end the process itself
}

// Most tests run both standalone (mode 0) and embedded (mode 1), which differ at the end:
// standalone saves a file and ends the process, embedded closes and leaves its rows in
// archerList(). Failures are described by a Stage and a Fault in the data functions, and the test
// function turns the pair into a real obstacle.
class tst_EntryExport : public QObject
{
    Q_OBJECT

public:
    // CompetitionQuery is Suite on page 1 and ArcherQuery is Suite on page 2. Export needs no
    // further press: it is the save dialog that follows a successful archer query when standalone.
    enum Stage { CompetitionQuery, ArcherQuery, Export };
    // What goes wrong at the stage. A new value needs a case in the switch of failures(), and a
    // place in its helperRan if the helper still starts.
    enum Fault {
        NoFfta,
        EmptyOutput,
        HelperExitCode,
        HelperCrash,
        NoOutput,
        StaleOutputLocked,
        NoHelper,
        HelperNotAProgram,
        HelperNotLoaded,
        NoCurrentRow,
        CurrentRowNotHighlighted,
        SaveCancelled,
        ExportFolderReadOnly,
        ExportWriteFails
    };
    // Registers both enums with the meta-object system, which lets them be test data columns and
    // lets a failed comparison print their names.
    Q_ENUM(Stage)
    Q_ENUM(Fault)

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void competitionsListed_data();
    void competitionsListed();
    void chosenCompetitionQueried_data();
    void chosenCompetitionQueried();
    void headerLabelStartsNothing_data();
    void headerLabelStartsNothing();
    void failures_data();
    void failures();
    void retryAfterFailure_data();
    void retryAfterFailure();
    void suiteDisabledWhileHelperRuns_data();
    void suiteDisabledWhileHelperRuns();
    void embeddedRowsGoToHost_data();
    void embeddedRowsGoToHost();
    void standaloneExportEndsProcess_data();
    void standaloneExportEndsProcess();
};

void tst_EntryExport::initTestCase()
{
    // Runs once, ahead of the tests, so the guard covers all of them.
    std::atexit(refuseUnexpectedExit);
}

void tst_EntryExport::cleanupTestCase()
{
    // Qt Test calls this after the last test function; from here on an exit is the normal one and
    // the handler lets it pass.
    testRunFinished = true;
}

void tst_EntryExport::init()
{
    for (const char *name : helperVariables)
        qunsetenv(name);
    QSettings().clear();
    // The last export is kept apart from QSettings, so clearing the settings is not enough:
    // embeddedRowsGoToHost() expects a null one when no archer came.
    QFile::remove(LastExport::path());
    // Repeated for each test because some of them remove the helpers or put another file in the
    // place of SQLSelect.exe.
    installFakeHelpers();
}

void tst_EntryExport::cleanup()
{
    for (const char *name : helperVariables)
        qunsetenv(name);
    // Noted first and checked after the loop. Override cursors form a stack, and QVERIFY returns
    // at once on failure, so checking earlier would leave the busy cursor on for the tests that
    // follow.
    const bool cursorLeftBusy = QApplication::overrideCursor() != nullptr;
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    QVERIFY(!cursorLeftBusy);
    // Waits instead of checking once, since widgets handed to deleteLater() go only when the event
    // loop runs.
    QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
}

void tst_EntryExport::competitionsListed_data()
{
    QTest::addColumn<bool>("standalone");
    QTest::newRow("standalone") << true;
    QTest::newRow("embedded") << false;
}

// The competition query goes to the helper with the installation's
// description; every row of four fields or more becomes a label.
void tst_EntryExport::competitionsListed()
{
    QFETCH(bool, standalone);

    Fixture f;
    CurrentDirGuard cwd(f.work);
    Ostrel dialog(standalone ? 0 : 1, {});
    dialog.show();
    ModalAnswerer answerer;
    QVERIFY(reachPage1(dialog, standalone, f.install));
    QVERIFY(reachPage2(dialog));

    QCOMPARE(labels(dialog), competitionLabelsShown);
    // After the working directory come the description file, the query and the output file. The
    // helper runs in the installation but writes into the dialog's current directory, which
    // CurrentDirGuard set to f.work.
    QCOMPARE(f.seen(), (QStringList{f.canonicalInstall(), f.canonicalInstall() + "/FFTA.wdd",
                                    expectedCompetitionQuery(),
                                    QDir::currentPath() + "/output.csv"}));
    QVERIFY(answerer.boxes.isEmpty());
    QVERIFY(answerer.fileDialogs.isEmpty());
    QVERIFY(suite(dialog)->isEnabled());
    QVERIFY(!QApplication::overrideCursor());
}

void tst_EntryExport::chosenCompetitionQueried_data()
{
    QTest::addColumn<bool>("standalone");
    // Index in the list shown, where 0 is the header line. Label 2 has to give competition 7;
    // counting the helper's rows instead would land on "3;Sans lieu" and query 3.
    QTest::addColumn<int>("label");
    QTest::addColumn<bool>("highlighted");
    QTest::addColumn<int>("shoot");
    QTest::addColumn<int>("competitionId");

    QTest::newRow("first competition, shoot 1") << true << 1 << true << 1 << 12;
    // The short row before it got no label: the label still names its own row.
    QTest::newRow("after a row without label") << false << 2 << true << 29 << 7;
    QTest::newRow("label of empty fields") << true << 3 << true << 5 << 41;
    // The highlighted item is taken, wherever the current row is.
    QTest::newRow("highlighted but not current") << false << 2 << false << 3 << 7;
    QTest::newRow("highlighted but not current, standalone") << true << 1 << false << 2 << 12;
}

void tst_EntryExport::chosenCompetitionQueried()
{
    QFETCH(bool, standalone);
    QFETCH(int, label);
    QFETCH(bool, highlighted);
    QFETCH(int, shoot);
    QFETCH(int, competitionId);

    Fixture f;
    CurrentDirGuard cwd(f.work);
    Ostrel dialog(standalone ? 0 : 1, {});
    dialog.show();
    ModalAnswerer answerer;
    QVERIFY(reachPage1(dialog, standalone, f.install));
    QVERIFY(reachPage2(dialog));

    QListWidget *list = competitionList(dialog);
    if (highlighted) {
        list->setCurrentRow(label);
        QCOMPARE(list->currentRow(), label);
    } else {
        // Pulls the two notions apart: the current row stays on the header while the highlight
        // moves to another item. A dialog that went by the current row would find no competition
        // there, and the query check below would fail.
        list->setCurrentRow(0);
        list->clearSelection();
        list->item(label)->setSelected(true);
        QCOMPARE(list->currentRow(), 0);
        QCOMPARE(list->selectedItems(), QList<QListWidgetItem *>{list->item(label)});
    }
    dialog.findChild<QSpinBox *>("shootIdSpinner")->setValue(shoot);
    // Set after page 2 shows, since reachPage2() has just put the competition answer in this
    // variable.
    qputenv("FAKE_HELPER_OUTPUT", archerOutput);
    suite(dialog)->click();

    if (standalone) {
        // The unanswered save dialog is cancelled, which the dialog reports.
        QTRY_COMPARE(answerer.boxSummaries(),
                     QStringList{QString::fromUtf8("Erreur fichier|Le nom de fichier sélectionné est vide.")});
        QCOMPARE(answerer.fileDialogs.size(), 1);
        // Nothing remembered yet: the working folder, or on Windows the
        // user's Documents (the working folder is often the program's).
#ifdef Q_OS_WIN
        const QString start = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
#else
        const QString start = QDir::currentPath();
#endif
        QCOMPARE(answerer.fileDialogs.first().directory, start);
        QCOMPARE(answerer.fileDialogs.first().selectedFiles, QStringList{start + "/resultarc-export.csv"});
    } else {
        // Closing is the sign of success when embedded; the rows stay readable in the dialog
        // object after it is hidden.
        QTRY_VERIFY(!dialog.isVisible());
        QCOMPARE(dialog.archerList(), archerRows);
    }
    // The record holds the helper's last run, so the archer query has taken the place of the
    // competition query. For label 2 and shoot 29 it must be expectedArcherQuery(7, 29).
    QCOMPARE(f.seen(), (QStringList{f.canonicalInstall(), f.canonicalInstall() + "/FFTA.wdd",
                                    expectedArcherQuery(competitionId, shoot),
                                    QDir::currentPath() + "/output.csv"}));
}

void tst_EntryExport::headerLabelStartsNothing_data()
{
    QTest::addColumn<bool>("standalone");
    QTest::newRow("standalone") << true;
    QTest::newRow("embedded") << false;
}

// The header line shows as a label, but names no competition: choosing it
// is told, and nothing is started.
void tst_EntryExport::headerLabelStartsNothing()
{
    QFETCH(bool, standalone);

    Fixture f;
    CurrentDirGuard cwd(f.work);
    Ostrel dialog(standalone ? 0 : 1, {});
    dialog.show();
    ModalAnswerer answerer;
    QVERIFY(reachPage1(dialog, standalone, f.install));
    QVERIFY(reachPage2(dialog));
    // The competition query's record is kept and its file removed, so that a file there later can
    // only come from a new run. The check at the end that it was not empty shows that the fake
    // helper does record, which gives its absence a meaning.
    const QByteArray recorded = readFile(f.record);
    QVERIFY(QFile::remove(f.record));

    competitionList(dialog)->setCurrentRow(0);
    QCOMPARE(competitionList(dialog)->currentItem()->text(), competitionLabelsShown.first());
    qputenv("FAKE_HELPER_OUTPUT", archerOutput);
    suite(dialog)->click();

    // A query would have turned Suite off at once; nothing was started.
    QVERIFY(suite(dialog)->isEnabled());
    QVERIFY(!QApplication::overrideCursor());
    // Gives queued events a turn, so that a box or a page change that was merely posted would be
    // caught by the checks below.
    QCoreApplication::processEvents();
    QCOMPARE(answerer.boxSummaries(),
             QStringList{QString::fromUtf8("Sélection d'une compétition|L'identifiant de cette compétition ne peut "
                                           "pas être lu : ")
                         + "IDCompetition;lb_competition;Lieu_competition;date_debut_competition"});
    QVERIFY(answerer.fileDialogs.isEmpty());
    QCOMPARE(page(dialog), 2);
    QVERIFY(dialog.isVisible());
    QVERIFY(dialog.archerList().isEmpty());
    QVERIFY(!QFile::exists(f.record));
    QVERIFY(!recorded.isEmpty());
}

void tst_EntryExport::failures_data()
{
    QTest::addColumn<bool>("standalone");
    QTest::addColumn<Stage>("stage");
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<QString>("box"); // "title|text"
    QTest::addColumn<int>("pageAfter");

    const QString noRows = noRowsTitle + "|" + noRowsText;
    for (const bool standalone : {true, false}) {
        const QString mode = standalone ? "standalone: " : "embedded: ";
        // The page follows from the stage: a failed competition query stays on page 1, and both
        // later stages stay on page 2.
        const auto row = [&](const char *what, Stage stage, Fault fault, const QString &box) {
            QTest::newRow(qPrintable(mode + what))
                << standalone << stage << fault << box << (stage == CompetitionQuery ? 1 : 2);
        };
        row("competitions, no ffta.exe", CompetitionQuery, NoFfta, noFfta);
        // No rows, a bad exit code, a crash and an absent output file all give the same box at
        // this stage.
        row("competitions, no rows", CompetitionQuery, EmptyOutput, noRows);
        row("competitions, helper ends above 0", CompetitionQuery, HelperExitCode, noRows);
        row("competitions, helper crashes", CompetitionQuery, HelperCrash, noRows);
        row("competitions, no output file", CompetitionQuery, NoOutput, noRows);
        row("competitions, stale output locked", CompetitionQuery, StaleOutputLocked, noRows);
        row("competitions, helper missing", CompetitionQuery, NoHelper, helperMissing);
        row("competitions, helper is no program", CompetitionQuery, HelperNotAProgram, launchFailed);
        // Copied without the files it needs: started, and ended at once.
        row("competitions, helper cannot load", CompetitionQuery, HelperNotLoaded, helperNotLoaded);
        row("archers, no ffta.exe", ArcherQuery, NoFfta, noFfta);
        row("archers, no current row", ArcherQuery, NoCurrentRow,
            QString::fromUtf8("Sélection d'une compétition|Aucune compétition sélectionnée. "
                              "Veuillez sélectionner une compétition."));
        // The current row alone, with nothing highlighted, is no choice.
        row("archers, current row not highlighted", ArcherQuery, CurrentRowNotHighlighted,
            QString::fromUtf8("Sélection d'une compétition|Aucune compétition sélectionnée. "
                              "Veuillez sélectionner une compétition."));
        // The archer stage has no row for an empty output, because that is no failure there:
        // embeddedRowsGoToHost() expects it to close the dialog with an empty list.
        row("archers, helper ends above 0", ArcherQuery, HelperExitCode, archersFailed);
        row("archers, helper crashes", ArcherQuery, HelperCrash, archersFailed);
        row("archers, no output file", ArcherQuery, NoOutput, archersFailed);
        row("archers, stale output locked", ArcherQuery, StaleOutputLocked, archersFailed);
        row("archers, helper missing", ArcherQuery, NoHelper, helperMissing);
        row("archers, helper cannot load", ArcherQuery, HelperNotLoaded, helperNotLoaded);
        // Only the standalone dialog saves a file itself, so these rows have no embedded
        // counterpart.
        if (standalone) {
            row("save dialog cancelled", Export, SaveCancelled,
                QString::fromUtf8("Erreur fichier|Le nom de fichier sélectionné est vide."));
            row("export folder read-only", Export, ExportFolderReadOnly,
                "Erreur fichier|Erreur durant l'ouverture de @export");
#ifdef Q_OS_UNIX
            row("export runs out of room", Export, ExportWriteFails,
                QString::fromUtf8("Erreur fichier|Erreur durant l'écriture de @export"));
#endif
        }
    }
}

// Every failure says what went wrong once, leaves the dialog where it was
// with Suite back on, and writes nothing.
void tst_EntryExport::failures()
{
    QFETCH(bool, standalone);
    QFETCH(Stage, stage);
    QFETCH(Fault, fault);
    QFETCH(QString, box);
    QFETCH(int, pageAfter);

    Fixture f;
    CurrentDirGuard cwd(f.work);
    const QString exportPath = f.exportDir + "/archers.csv";
    box.replace("@program", helperFolder() + "/SQLSelect.exe");
    // Only the folder is written with the platform's own separators in its message; the program
    // and export paths keep their forward slashes.
    box.replace("@helpers", QDir::toNativeSeparators(helperFolder()));
    box.replace("@export", exportPath);

    Ostrel dialog(standalone ? 0 : 1, {});
    dialog.show();
    ModalAnswerer answerer;
    QVERIFY(reachPage1(dialog, standalone, f.install));
    if (stage != CompetitionQuery) {
        QVERIFY(reachPage2(dialog));
        // Label 1 is competition 12; with the shoot left at 1, this gives the
        // expectedArcherQuery(12, 1) looked for at the end.
        competitionList(dialog)->setCurrentRow(1);
    }
    // Starts from good rows for the stage, so that with a bad exit code or a crash the fault alone
    // can account for the failure.
    QByteArray output = stage == CompetitionQuery ? competitionOutput : archerOutput;
    const QByteArray recorded = readFile(f.record);
    const QByteArray earlierExport("an earlier export, kept whole\n");
    FileSizeCap cap;
    // Declared after cap and so destroyed before it, because the watcher's callback holds a
    // reference to cap.
    std::unique_ptr<FileDialogWatcher> watcher;

    // The obstacle is set up only now, with the page already reached, so that it meets the next
    // Suite press and not the steps leading there.
    switch (fault) {
    case NoFfta:
        QVERIFY(QFile::remove(f.install + "/ffta.exe"));
        break;
    case EmptyOutput:
        // Empty but not null, unlike NoOutput below: the variable is set to nothing here and unset
        // there, which is the difference between an empty output file and none.
        output = "";
        break;
    case HelperExitCode:
        qputenv("FAKE_HELPER_EXIT", "3");
        break;
    case HelperCrash:
        qputenv("FAKE_HELPER_CRASH", "1");
        break;
    case NoOutput:
        output = QByteArray();
        break;
    case StaleOutputLocked:
        // A folder takes the place of output.csv. At the archer stage the competition query has
        // left a file of that name, which mkpath() could not replace, so it goes first.
        QFile::remove(f.work + "/output.csv");
        QVERIFY(QDir().mkpath(f.work + "/output.csv"));
        // Something inside keeps the folder from being removed as an empty one. Both the name and
        // the content have the four fields of a valid row, so stale data taken from here would
        // show up as a label.
        QVERIFY(writeFile(f.work + "/output.csv/12;stale;row;left", "12;stale;row;left\n"));
        break;
    case NoHelper:
        removeHelpers();
        break;
    case HelperNotAProgram:
        // There, but the system cannot start it.
        QVERIFY(QFile::remove(helperFolder() + "/SQLSelect.exe"));
        QVERIFY(writeFile(helperFolder() + "/SQLSelect.exe", "not a program"));
        break;
    case HelperNotLoaded:
        if (!installUnloadableHelper(QStringLiteral("SQLSelect.exe")))
            QSKIP("No helper that crashes before running can be made here");
        break;
    case NoCurrentRow:
        // Clears the highlight together with the current row, whereas CurrentRowNotHighlighted
        // keeps row 1 current.
        competitionList(dialog)->setCurrentRow(-1);
        QCOMPARE(competitionList(dialog)->currentRow(), -1);
        break;
    case CurrentRowNotHighlighted:
        competitionList(dialog)->clearSelection();
        QCOMPARE(competitionList(dialog)->currentRow(), 1);
        QVERIFY(competitionList(dialog)->selectedItems().isEmpty());
        break;
    case SaveCancelled:
        answerer.cancelFileDialog();
        break;
    case ExportFolderReadOnly:
        // A folder's read-only attribute lets files be made in it on Windows.
        SKIP_WITHOUT_PERMISSION_BITS();
        // Readable and enterable but not writable: the folder can be listed, but no file can be
        // made in it.
        QVERIFY(QFile::setPermissions(f.exportDir, QFile::ReadOwner | QFile::ExeOwner));
        answerer.answerFileDialog(exportPath);
        break;
    case ExportWriteFails:
        // Far more archers than the room left once the save dialog shows.
        output.clear();
        // The shortest row is 39 bytes, so 300 rows make at least 11,700, well over the 4096 given
        // to the cap.
        for (int i = 0; i < 300; ++i)
            output += QByteArray::number(1000 + i) + ";" + QByteArray::number(5000 + i)
                      + ";SHCL;NOM" + QByteArray::number(i) + ";Prenom;Club;1;" +
                      QByteArray::number(i % 20 + 1) + "A;0\n";
        QVERIFY(writeFile(exportPath, earlierExport));
        // Applied once the save dialog shows and not before, because an earlier cap could also hit
        // output.csv, which the helper has to write whole for the export to be reached.
        watcher.reset(new FileDialogWatcher([&cap] { cap.apply(4096); }));
        answerer.answerFileDialog(exportPath);
        break;
    }
    if (output.isNull())
        qunsetenv("FAKE_HELPER_OUTPUT");
    else
        putEnvironment("FAKE_HELPER_OUTPUT", output);

    suite(dialog)->click();
    QTRY_COMPARE(answerer.boxSummaries(), QStringList{box});
    f.restorePermissions();

    QCOMPARE(answerer.boxes.first().icon, QMessageBox::Critical);
    QCOMPARE(page(dialog), pageAfter);
    QVERIFY(dialog.isVisible());
    QVERIFY(suite(dialog)->isEnabled());
    QVERIFY(!QApplication::overrideCursor());
    QVERIFY(dialog.archerList().isEmpty());
    if (stage == CompetitionQuery)
        QCOMPARE(competitionList(dialog)->count(), 0);

    // Nothing written: no file, no half file, no temporary left behind.
    const QStringList exportFiles = QDir(f.exportDir).entryList(QDir::Files | QDir::Hidden);
    // An exact list of one file with its old bytes rules out both a half-written replacement and a
    // temporary beside it.
    if (fault == ExportWriteFails) {
        QCOMPARE(exportFiles, QStringList{"archers.csv"});
        QCOMPARE(readFile(exportPath), earlierExport);
    } else {
        QCOMPARE(exportFiles, QStringList());
    }
    QVERIFY(!QFile::exists(f.work + "/resultarc-export.csv"));

    if (stage == Export) {
        QCOMPARE(answerer.fileDialogs.size(), 1);
        // The name is remembered before the file is opened.
        const QVariant stored = QSettings().value("saveFilename");
        // A cancelled dialog leaves the setting absent, which reads as an invalid QVariant; the
        // two other export faults have already stored the chosen path.
        QCOMPARE(stored, fault == SaveCancelled ? QVariant() : QVariant(exportPath));
    } else {
        QVERIFY(answerer.fileDialogs.isEmpty());
        QVERIFY(!QSettings().contains("saveFilename"));
    }

    // The faults that let the helper start. The others must leave the record as it was,
    // StaleOutputLocked among them: when the old output cannot be cleared, no query may run.
    const bool helperRan = fault == EmptyOutput || fault == HelperExitCode
                           || fault == HelperCrash || fault == NoOutput || stage == Export;
    if (!helperRan)
        QCOMPARE(readFile(f.record), recorded);
    else if (stage == ArcherQuery)
        QVERIFY(f.seen().contains(expectedArcherQuery(12, 1)));
}

void tst_EntryExport::retryAfterFailure_data()
{
    QTest::addColumn<Stage>("stage");
    QTest::addColumn<Fault>("fault");

    QTest::newRow("competitions, helper missing") << CompetitionQuery << NoHelper;
    QTest::newRow("competitions, helper ends above 0") << CompetitionQuery << HelperExitCode;
    QTest::newRow("archers, helper missing") << ArcherQuery << NoHelper;
    QTest::newRow("archers, helper crashes") << ArcherQuery << HelperCrash;
    QTest::newRow("archers, stale output locked") << ArcherQuery << StaleOutputLocked;
}

// The dialog stays where it was so that the user can mend the cause and
// press Suite again: the second try goes through.
void tst_EntryExport::retryAfterFailure()
{
    QFETCH(Stage, stage);
    QFETCH(Fault, fault);

    Fixture f;
    CurrentDirGuard cwd(f.work);
    // Embedded, because the second try succeeds: a standalone dialog would go on to a save dialog
    // instead of simply closing.
    Ostrel dialog(1, {});
    dialog.show();
    ModalAnswerer answerer;
    QVERIFY(reachPage1(dialog, false, f.install));
    if (stage == ArcherQuery) {
        QVERIFY(reachPage2(dialog));
        // Competition 7, not chosen again after the failure, so the query checked at the end also
        // shows that the highlight survived.
        competitionList(dialog)->setCurrentRow(2);
    }
    qputenv("FAKE_HELPER_OUTPUT", stage == CompetitionQuery ? competitionOutput : archerOutput);
    if (fault == NoHelper)
        removeHelpers();
    else if (fault == HelperExitCode)
        qputenv("FAKE_HELPER_EXIT", "4");
    else if (fault == HelperCrash)
        qputenv("FAKE_HELPER_CRASH", "1");
    else if (fault == StaleOutputLocked) {
        QFile::remove(f.work + "/output.csv");
        // Makes output.csv a folder with another one inside, so that it can be removed neither as
        // a file nor as an empty folder.
        QVERIFY(QDir().mkpath(f.work + "/output.csv/stale"));
    }

    suite(dialog)->click();
    QTRY_COMPARE(answerer.boxes.size(), 1);
    QCOMPARE(page(dialog), stage == CompetitionQuery ? 1 : 2);

    // Undoes all the faults of the data table without asking which one was set; for the others
    // these calls change nothing that matters.
    installFakeHelpers();
    qunsetenv("FAKE_HELPER_EXIT");
    qunsetenv("FAKE_HELPER_CRASH");
    f.restorePermissions();
    QDir(f.work + "/output.csv").removeRecursively();
    suite(dialog)->click();
    if (stage == CompetitionQuery) {
        QTRY_COMPARE(page(dialog), 2);
        QCOMPARE(labels(dialog), competitionLabelsShown);
    } else {
        QTRY_VERIFY(!dialog.isVisible());
        QCOMPARE(dialog.archerList(), archerRows);
        // Index 2 of the record is the query. value() gives an empty string when the record is
        // shorter, so the comparison fails instead of reading past the end.
        QCOMPARE(f.seen().value(2), expectedArcherQuery(7, 1));
    }
    // Still the one box of the first try: the second added none.
    QCOMPARE(answerer.boxes.size(), 1);
    QVERIFY(suite(dialog)->isEnabled());
}

void tst_EntryExport::suiteDisabledWhileHelperRuns_data()
{
    QTest::addColumn<bool>("standalone");
    QTest::addColumn<Stage>("stage");

    QTest::newRow("standalone, competitions") << true << CompetitionQuery;
    QTest::newRow("standalone, archers") << true << ArcherQuery;
    QTest::newRow("embedded, competitions") << false << CompetitionQuery;
    QTest::newRow("embedded, archers") << false << ArcherQuery;
}

// A second Suite while a helper runs would start a second query: Suite is
// off and the cursor busy until the helper has ended.
void tst_EntryExport::suiteDisabledWhileHelperRuns()
{
    QFETCH(bool, standalone);
    QFETCH(Stage, stage);

    Fixture f;
    CurrentDirGuard cwd(f.work);
    Ostrel dialog(standalone ? 0 : 1, {});
    dialog.show();
    ModalAnswerer answerer;
    QVERIFY(reachPage1(dialog, standalone, f.install));
    if (stage == ArcherQuery) {
        QVERIFY(reachPage2(dialog));
        competitionList(dialog)->setCurrentRow(1);
        qputenv("FAKE_HELPER_OUTPUT", archerOutput);
    } else {
        qputenv("FAKE_HELPER_OUTPUT", competitionOutput);
    }
    QVERIFY(suite(dialog)->isEnabled());
    // Set after page 2 is reached, so that only the run under test is slow.
    qputenv("FAKE_HELPER_SLEEP_MS", "500");

    suite(dialog)->click();
    // Checked right after click(), before the event loop turns: Suite has to be off within the
    // click itself, or a quick second press could get through.
    QVERIFY(!suite(dialog)->isEnabled());
    QVERIFY(QApplication::overrideCursor());
    QCOMPARE(QApplication::overrideCursor()->shape(), Qt::BusyCursor);

    if (stage == CompetitionQuery) {
        QTRY_COMPARE(page(dialog), 2);
    } else if (standalone) {
        // No answer was queued, so the save dialog counts as cancelled and one box follows. Suite
        // must come back on after this ending too.
        QTRY_COMPARE(answerer.fileDialogs.size(), 1); // cancelled
        QTRY_COMPARE(answerer.boxes.size(), 1);
    } else {
        QTRY_VERIFY(!dialog.isVisible());
        QCOMPARE(dialog.archerList(), archerRows);
    }
    QVERIFY(suite(dialog)->isEnabled());
    QVERIFY(!QApplication::overrideCursor());
}

void tst_EntryExport::embeddedRowsGoToHost_data()
{
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<QStringList>("rows");

    QTest::newRow("archers") << archerOutput << archerRows;
    // Set but empty: the helper succeeds with nothing to list, which is a normal end with an empty
    // list and not a failure.
    QTest::newRow("no archers") << QByteArray("") << QStringList();
    QTest::newRow("blank lines only") << QByteArray("\n \n") << QStringList();
}

// Embedded, the rows go to the host: no save dialog, no box, the dialog closes.
void tst_EntryExport::embeddedRowsGoToHost()
{
    QFETCH(QByteArray, output);
    QFETCH(QStringList, rows);

    Fixture f;
    CurrentDirGuard cwd(f.work);
    Ostrel dialog(1, {});
    dialog.show();
    ModalAnswerer answerer;
    QVERIFY(reachPage1(dialog, false, f.install));
    QVERIFY(reachPage2(dialog));
    // Label 2 is "  7 ;Coupe;Lyon;2024-05-02;extra ", which gives the number 7 without its padding
    // and a label without the fifth field.
    competitionList(dialog)->setCurrentRow(2);
    putEnvironment("FAKE_HELPER_OUTPUT", output);
    suite(dialog)->click();

    QTRY_VERIFY(!dialog.isVisible());
    QCOMPARE(dialog.archerList(), rows);
    QVERIFY(answerer.boxes.isEmpty());
    QVERIFY(answerer.fileDialogs.isEmpty());
    // Remembered as the last export all the same, with its Result'arc folder
    // and its competition as the list showed it: the host's results coming
    // back are told against it. No archer, no export.
    const LastExport last = LastExport::load();
    if (rows.isEmpty()) {
        QVERIFY(last.isNull());
    } else {
        QCOMPARE(last.directory, f.canonicalInstall());
        QCOMPARE(last.competition, qint64(7));
        QCOMPARE(last.label, QStringLiteral("Coupe Lyon 2024-05-02"));
        QCOMPARE(last.shoot, dialog.findChild<QSpinBox *>("shootIdSpinner")->value());
        QCOMPARE(last.date, QDate::currentDate());
    }
    QVERIFY(!QSettings().contains("saveFilename"));
    QVERIFY(!QFile::exists(f.work + "/resultarc-export.csv"));
    QVERIFY(QDir(f.exportDir).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

void tst_EntryExport::standaloneExportEndsProcess_data()
{
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<QByteArray>("exported");
    QTest::addColumn<bool>("nameStored");   // saveFilename already names the answer
    QTest::addColumn<QByteArray>("earlier"); // null: no file there before

    QTest::newRow("first export, rows trimmed")
        << archerOutput
        << QByteArray("101;2001;CHH;DUPONT;Jean;Club A;1;1A;0\n"
                      "102;2002;SFCL;MARTIN;Anne;Club B;1;1B;1\n")
        << false << QByteArray();
    // The old file has 54 bytes and the new one 35, so writing over it without cutting it short
    // would leave 19 old bytes at the end. The helper's row has no final newline; the export adds
    // one.
    QTest::newRow("replaces a longer export")
        << QByteArray("7;70;BHCL;PETIT;Paul;Club C;2;3B;0")
        << QByteArray("7;70;BHCL;PETIT;Paul;Club C;2;3B;0\n") << true
        << QByteArray("1;a;b;c;d;e;f;g;h\n2;a;b;c;d;e;f;g;h\n3;a;b;c;d;e;f;g;h\n");
}

// The standalone export saves the file, says so, and ends the process with 0.
void tst_EntryExport::standaloneExportEndsProcess()
{
    QFETCH(QByteArray, output);
    QFETCH(QByteArray, exported);
    QFETCH(bool, nameStored);
    QFETCH(QByteArray, earlier);

    Fixture f;
    const QString answer = f.exportDir + "/archers.csv";
    const QString report = f.root.path() + "/report.txt";
    if (nameStored)
        QSettings().setValue("saveFilename", answer);
    // The child reads the settings in its own process, so they must be in storage before it
    // starts.
    QSettings().sync();
    if (!earlier.isNull())
        QVERIFY(writeFile(answer, earlier));

    // The child builds its own dialog and gets the folders, the helper's rows and the answer
    // through its environment. Its working directory is f.work, where output.csv goes.
    const ChildResult child = runChild(
        "standaloneExport", f.work,
        {"EXPORT_TEST_INSTALL=" + f.install, "EXPORT_TEST_ANSWER=" + answer,
         "EXPORT_TEST_ARCHERS=" + QString::fromLatin1(output), "EXPORT_TEST_REPORT=" + report});
    QVERIFY2(child.finished, child.standardError.constData());
    QCOMPARE(child.exitStatus, QProcess::NormalExit);
    QVERIFY2(child.exitCode == 0, qPrintable(QString("exit code %1\n").arg(child.exitCode)
                                             + QString::fromLocal8Bit(child.standardError)));

    QVERIFY(QFile::exists(answer));
    QCOMPARE(readFile(answer), textModeBytes(exported));
    QCOMPARE(QDir(f.exportDir).entryList(QDir::Files | QDir::Hidden), QStringList{"archers.csv"});
    QCOMPARE(QSettings().value("saveFilename").toString(), answer);
    // Remembered as the last export, its competition as the list showed it,
    // for the results that come back.
    const LastExport last = LastExport::load();
    QCOMPARE(last.directory, f.canonicalInstall());
    QCOMPARE(last.competition, qint64(12));
    QCOMPARE(last.label, QStringLiteral("Championnat Paris 2024-03-01"));
    QCOMPARE(last.shoot, 1);
    QCOMPARE(last.date, QDate::currentDate());

    // The first time, the working folder, or on Windows the user's Documents.
#ifdef Q_OS_WIN
    const QString firstFolder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
#else
    const QString firstFolder = f.work;
#endif
    // A remembered name is proposed whole, folder included; without one the default name is put in
    // the first folder.
    const QString proposed = nameStored ? answer : firstFolder + "/resultarc-export.csv";
    const QString noFilter = QFileDialog().nameFilters().join(','); // what a dialog without one shows
    const QStringList lines = QString::fromUtf8(readFile(report)).split('\n');
    // The box comes first although the save dialog was shown before it, because the report lists
    // boxes ahead of dialogs. The closing 1 says that the dialog was answered, and the exact list
    // leaves no room for a second box.
    QCOMPARE(lines,
             (QStringList{
                 QString("box|%1|Liste des archers|").arg(int(QMessageBox::Information))
                     + QString::fromUtf8("La liste des archers a été enregistrée dans le fichier ")
                     + answer,
                 QString("dialog|Enregistrer la liste des archers|%1|%2|%3|1")
                     .arg(proposed, noFilter)
                     .arg(int(QFileDialog::AcceptSave))}));
}

OSTREL_TEST_MAIN(tst_EntryExport)
#include "tst_entryexport.moc"
