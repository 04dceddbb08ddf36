// What happens at a club's scoring desk when something around the wizard
// goes wrong: a results file saved by an old spreadsheet, an old backup that
// cannot be replaced, two windows at work in one folder, a working folder
// gone under the program, odd text in a file or in a helper's output, a
// shoot nobody entered, a helper that never answers. For each, the boxes
// the volunteer sees, how the program ends, and what is left on disk.

#include "ostrel.h"

#include "demoinstall.h"
#include "dialogsteps.h"
#include "filesizecap.h"
#include "gatedhelper.h"
#include "interruptedupdate.h"
#include "modalanswerer.h"
#include "permissionsguard.h"
#include "testsupport.h"
#include "wdrequest.h"
#include "worklock.h"

#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLockFile>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdlib>
#include <memory>
#include <signal.h>

namespace {

// In milliseconds. It bounds the waits for a helper's outcome in this process, and it is also the
// standalone child's own watchdog, which ends that child with status 93.
const int helperTimeout = 60000;
// The status of a child whose dialog stayed open after the box it waited for.
const int stayedOpen = 94;

// The start of the list entry's text: the entry goes on with place and date, so standaloneJob
// looks it up with MatchStartsWith and not as an exact match.
const QString vichy = QStringLiteral("Concours salle de Vichy");
// Expected as the first line of the informative text when a helper crashed. A helper that ended by
// itself gives "Code de sortie : N" there instead.
const QString killedText = QString::fromUtf8("Le programme s'est arrêté brutalement.");
// A helper ended at the time limit is told apart from one that crashed.
const QString timedOutText = QString::fromUtf8("Result'arc n'a pas répondu en 2 minutes.");

// What a message box showed, and how its two texts were to be read.
struct BoxSeen
{
    // Held as an int so that it goes through QDataStream as it is; summaries() casts it back to
    // QMessageBox::Icon.
    int icon = 0;
    QString title, text, informative;
    // A Qt::TextFormat as an int. The -1 is no format at all, so a box whose format was not
    // recorded cannot pass allPlain().
    int textFormat = -1;
    int informativeFormat = -1; // -1: no informative text
};

// Together with the reading operator below, this lets a whole QList<BoxSeen> pass from the child
// process to the test. The stream carries no field names, so a field added here must be added at
// the same place in the reading operator.
QDataStream &operator<<(QDataStream &out, const BoxSeen &box)
{
    return out << box.icon << box.title << box.text << box.informative << box.textFormat
               << box.informativeFormat;
}

// Reads the six values in the order in which they were written. An int read where a string was
// written would shift everything after it, the following boxes of the list included.
QDataStream &operator>>(QDataStream &in, BoxSeen &box)
{
    return in >> box.icon >> box.title >> box.text >> box.informative >> box.textFormat
        >> box.informativeFormat;
}

// "icon|title|text|informative", to compare whole lists at once.
QString summary(QMessageBox::Icon icon, const QString &title, const QString &text,
                const QString &informative = QString())
{
    // With no informative text the last bar still stands: a critical box, whose icon value is 3,
    // gives "3|Copie impossible|Impossible de copier le fichier Resultat.FIC|". A box with an
    // unexpected informative text therefore differs from one without.
    return QString::number(int(icon)) + '|' + title + '|' + text + '|' + informative;
}

// Keeps the order in which the boxes were shown. Comparing the whole list with the expected one
// catches a second box, a lacking box and a wrong order as well as a wrong text.
QStringList summaries(const QList<BoxSeen> &boxes)
{
    QStringList list;
    for (const BoxSeen &box : boxes)
        list.append(summary(QMessageBox::Icon(box.icon), box.title, box.text, box.informative));
    return list;
}

// Records every message box as it is shown, with the text formats of its
// labels, which the box answerer does not see.
class BoxRecorder : public QObject
{
public:
    // Filtering on the application object lets the recorder see boxes that do not exist yet and
    // that the dialog creates by itself. A recorder must therefore exist before the click that may
    // lead to a box; QObject's destructor takes the filter away again.
    BoxRecorder() { qApp->installEventFilter(this); }
    QList<BoxSeen> boxes;

protected:
    // Takes a copy of the texts at the moment of showing, since the box is answered and gone by
    // the time a test looks at the list.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The type is tested first and the cast is tried on Show events alone, because this filter
        // runs for the events of every object of the GUI thread. Widgets that are no message box
        // give a null pointer.
        auto *box = event->type() == QEvent::Show ? qobject_cast<QMessageBox *>(watched) : nullptr;
        if (box) {
            BoxSeen seen;
            seen.icon = int(box->icon());
            seen.title = box->windowTitle();
            seen.text = box->text();
            seen.informative = box->informativeText();
            seen.textFormat = int(box->textFormat());
            // Qt gives the informative text a label of its own, known by this object name, and
            // QMessageBox::textFormat() does not report that label's format. Without an
            // informative text there is no such label and the -1 stays.
            if (auto *label = box->findChild<QLabel *>("qt_msgbox_informativelabel"))
                seen.informativeFormat = int(label->textFormat());
            boxes.append(seen);
        }
        // False lets the event go on to the box; true would swallow its Show event.
        return false;
    }
};

// No box may read its texts as markup: they hold lines of files and of
// helpers' output.
bool allPlain(const QList<BoxSeen> &boxes)
{
    // Asks for Qt::PlainText itself. Qt's default, AutoText, is refused too, since it turns into
    // rich text as soon as a line looks like markup. The second format counts only when there is
    // an informative text, as it is -1 otherwise.
    for (const BoxSeen &box : boxes) {
        if (box.textFormat != Qt::PlainText)
            return false;
        if (!box.informative.isEmpty() && box.informativeFormat != Qt::PlainText)
            return false;
    }
    // An empty list passes as well, so the callers also compare summaries() with the boxes they
    // expect.
    return true;
}

QString successSummary(const QString &count)
{
    // The count sentence comes first in the informative text, for example "39 scores écrits et
    // relus dans Result'arc.", and the sentence on the backups follows on a line of its own.
    return summary(QMessageBox::Information, QString::fromUtf8("Mise à jour des scores"),
                   QString::fromUtf8("Les scores ont été mis à jour dans Result'arc."),
                   count + QString::fromUtf8("\nLa table d'avant est gardée (Resultat-old.FIC et l'historique)."));
}

QString busySummary(const QString &folder)
{
    // The folder is compared as text, so callers pass the canonical path. A temporary folder
    // reached through a symbolic link would otherwise give another spelling than the box.
    return summary(QMessageBox::Critical, QString::fromUtf8("Ostrel est déjà au travail"),
                   QString::fromUtf8("Une autre fenêtre ou commande d'Ostrel utilise le dossier ") + folder
                       + QString::fromUtf8(". Attendez qu'elle ait fini, puis recommencez."));
}

// The table files and everything else in the Result'arc folder, backups
// and locks included.
QStringList leftBehind(const QString &folder)
{
    // Looks for locks (.lck) and for the temporary names .nouveau and .ancien, hidden entries and
    // folders included. The regular backups, Resultat-old.FIC and Resultat-old.ndx, do not match
    // and may stay. A folder that does not exist also gives an empty list.
    QStringList found;
    for (const QString &name : QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                      | QDir::NoDotAndDotDot)) {
        if (name.endsWith(".lck") || name.endsWith(".nouveau") || name.endsWith(".ancien"))
            found.append(name);
    }
    return found;
}

// What a child scenario saw, written when its process ends.
QList<BoxSeen> *childBoxes = nullptr;
// The page index the window was on after the stop box, -2 when the window was hidden by then, and
// -1 when the child ended without reaching that point.
int childStayedOnPage = -1;

// Registered with atexit, so it also runs when the program ends through exit() inside the dialog's
// code. By then the scenario's local variables may be gone, which is why it reaches the boxes
// through a pointer to an object that is not deleted.
void writeChildReport()
{
    QFile file(qEnvironmentVariable("OSTREL_TEST_REPORT"));
    if (!file.open(QIODevice::WriteOnly))
        return;
    QDataStream out(&file);
    // The order page, file dialogs, boxes is the one readChildReport() reads back.
    out << childStayedOnPage << int(childAnswerer()->fileDialogs.size()) << *childBoxes;
}

// The starting values are those of a child that left no report, for instance because it crashed:
// no page, -1 file dialogs and no boxes. The -1 cannot be taken for a real count of zero dialogs.
struct ChildReport
{
    int stayedOnPage = -1; // -1: the dialog ended the process
    int fileDialogs = -1;
    QList<BoxSeen> boxes;
};

// Raises no error when the file cannot be opened; the defaults come back and the comparisons of
// the calling test fail on them. Callers check the child's exit status first, which gives the
// clearer message.
ChildReport readChildReport(const QString &path)
{
    ChildReport report;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        QDataStream in(&file);
        in >> report.stayedOnPage >> report.fileDialogs >> report.boxes;
    }
    return report;
}

} // namespace

// A standalone window at work: OSTREL_TEST_JOB "update" (the results file
// OSTREL_TEST_RESULTS is picked) or "export" (Vichy, shoot
// OSTREL_TEST_SHOOT, saved as OSTREL_TEST_EXPORT). A window still open once
// the box titled OSTREL_TEST_STOP_TITLE has been answered ends the child
// with stayedOpen.
OSTREL_CHILD_SCENARIO(standaloneJob)
{
    // Left alive for the report written when the process ends.
    auto *recorder = new BoxRecorder;
    // Set before the exit handler is registered, because the handler dereferences this pointer
    // without a test.
    childBoxes = &recorder->boxes;
    ModalAnswerer *answerer = childAnswerer();
    // Registered before the dialog exists, so that a report is written wherever the dialog may end
    // the process from.
    std::atexit(writeChildReport);

    const bool update = qEnvironmentVariable("OSTREL_TEST_JOB") == "update";
    // Given before the dialog is used, since the file dialog opens in the middle of the program's
    // own code. The test may pass both file names; the job decides which one is the answer.
    answerer->answerFileDialog(qEnvironmentVariable(update ? "OSTREL_TEST_RESULTS" : "OSTREL_TEST_EXPORT"));
    // standaloneUpdate passes no title: its window is expected to end the process itself with
    // status 0. The tests where the window must stay open name the box after which the child is to
    // stop.
    const QString stopTitle = qEnvironmentVariable("OSTREL_TEST_STOP_TITLE");

    // Mode 0 without result lines is the standalone window, which starts on the page where the job
    // is chosen. The embedded dialogs in the tests below are made with mode 1 (export) or 2
    // (update) and start on the folder page.
    Ostrel dialog(0, {});
    dialog.show();
    // Three steps in this order: choose the job and leave the first page, fill in the folder, then
    // Suite again, which starts the work. The rest happens in the event loop, under the timer
    // below.
    child<QRadioButton>(dialog, update ? "radioButton1" : "radioButton0")->click();
    suite(dialog)->click();
    child<QLineEdit>(dialog, "lineEditFFTA")->setText(qEnvironmentVariable("OSTREL_TEST_RESULTARC"));
    suite(dialog)->click();

    // Keeps the poll from choosing the shoot and clicking Suite again at each later tick, as page
    // 2 with Suite enabled comes back after a box such as "Aucun archer".
    bool shootChosen = false;
    QTimer poll;
    // Message boxes run event loops of their own in which this timer goes on firing. While one is
    // open the poll does nothing, so it neither clicks behind a box nor ends the child before the
    // box is answered.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (QApplication::activeModalWidget())
            return;
        // Goes through the recorded boxes and not the open ones: the box is seen here once it has
        // been answered, which the test above on the modal widget makes sure of.
        for (const BoxSeen &box : qAsConst(recorder->boxes)) {
            if (box.title == stopTitle) {
                // The page once the click that led to the box has returned.
                poll.stop();
                // A zero timer puts the reading off until control is back in the event loop. Read
                // at once, the page could still be that of a click handler that has not finished.
                QTimer::singleShot(0, qApp, [&dialog] {
                    // The exit status says only that the child stopped after the box. The -2 tells
                    // the test when the window had in fact closed by then.
                    childStayedOnPage = dialog.isVisible() ? page(dialog) : -2;
                    QCoreApplication::exit(stayedOpen);
                });
                return;
            }
        }
        // Page 2 with Suite enabled means that the competition query has ended and its list can be
        // used. Suite is disabled while a helper works, so the page alone would not be enough.
        if (!update && !shootChosen && page(dialog) == 2 && suite(dialog)->isEnabled()) {
            auto *list = child<QListWidget>(dialog, "competitionListWidget");
            const QList<QListWidgetItem *> found = list->findItems(vichy, Qt::MatchStartsWith);
            // With no match, or several, nothing is selected and Suite is clicked all the same;
            // the box that follows then shows up in the report instead of a silent wait.
            if (found.size() == 1)
                list->setCurrentItem(found.first());
            child<QSpinBox>(dialog, "shootIdSpinner")->setValue(qEnvironmentVariableIntValue("OSTREL_TEST_SHOOT"));
            // Set before the click, because the click may run an event loop in which this poll
            // fires again.
            shootChosen = true;
            suite(dialog)->click();
        }
    });
    poll.start(20);
    // Ends a child that neither finishes nor reaches its stop box. Status 93 differs from 0 and
    // from stayedOpen, so the test's comparison shows which case it was.
    QTimer::singleShot(helperTimeout, qApp, [] { QCoreApplication::exit(93); });
    // The value returned is the child's status: the one given to exit() above, or 0 when the
    // application quits normally.
    return QApplication::exec();
}

// Takes the lock files in OSTREL_TEST_LOCKS (separated by '|') and dies
// holding them, as a copy that crashed would.
OSTREL_CHILD_SCENARIO(dieHoldingLocks)
{
    // The locks are taken in the order of the list. Status 91 means that one of them was already
    // held or could not be made, and the calling test then fails before it draws any conclusion.
    for (const QString &path : qEnvironmentVariable("OSTREL_TEST_LOCKS").split('|')) {
        auto *lock = new QLockFile(path); // never released
        if (!lock->tryLock(0))
            return 91;
    }
    // _Exit runs no destructors and no exit handlers, so the lock files stay on disk with the
    // identity of a process that no longer exists.
    std::_Exit(0);
}

// Qt Test calls init() and cleanup() around each data row, not just each function, so a row starts
// with cleared settings and fresh helpers. A slot ending in _data fills the table for the slot of
// the same name.
class tst_DeskFaults : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void queryTimeLimit();
    void standaloneUpdate_data();
    void standaloneUpdate();
    void backupCannotBeReplaced_data();
    void backupCannotBeReplaced();
    void secondWindowTurnedAway_data();
    void secondWindowTurnedAway();
    void staleLockTakenOver();
    void workFolderUnusable_data();
    void workFolderUnusable();
    void emptyShoot_data();
    void emptyShoot();
    void closedDuringQuery_data();
    void closedDuringQuery();
    void queryHelperNeverEnds_data();
    void queryHelperNeverEnds();
    void helperEndTold_data();
    void helperEndTold();
    void disabledSuiteLooksDisabled();
    void locksTellTheTruth_data();
    void locksTellTheTruth();
    void identifiersPast32Bits();
    void unreadableCompetitionTold();

private:
    // The program's own limit, read before a test can change it. cleanup() puts it back after each
    // row and queryTimeLimit() checks its value.
    int limitAtStart = 0;
};

// Checks what the other tests rest on. When a check fails here, Qt Test runs none of the test
// functions, which gives one clear message instead of many odd failures.
void tst_DeskFaults::initTestCase()
{
    limitAtStart = WDRequest::timeLimit();
    QVERIFY2(QFile::exists(QStringLiteral(OSTREL_DEMO_TOOL)), "resultarc-demo is not built");
    QVERIFY(QFile::exists(QStringLiteral(OSTREL_STANDIN_DIR "/SQLScript.exe")));
}

void tst_DeskFaults::init()
{
    QSettings().clear();
    // Tests set these with qputenv and do not unset them at their end. One left over would change
    // how the helpers of the next row behave, so a new FAKE_HELPER_ variable belongs in this list
    // too.
    for (const char *name : {"FAKE_HELPER_OUTPUT", "FAKE_HELPER_EXIT", "FAKE_HELPER_CRASH",
                             "FAKE_HELPER_SLEEP_MS", "FAKE_HELPER_RECORD", "FAKE_HELPER_STDERR"})
        qunsetenv(name);
    installStandInHelpers();
}

// Also runs after a row that failed halfway, so the short limit of queryHelperNeverEnds does not
// reach the next row.
void tst_DeskFaults::cleanup()
{
    WDRequest::setTimeLimit(limitAtStart);
    // Waits until no window is left: windows may be deleted later from the event loop, and one
    // still alive could show a box in the next row's recorder.
    QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
}

void tst_DeskFaults::cleanupTestCase()
{
    removeHelpers();
}

// A query that long is a hung helper; a shorter limit would end a real
// query on a slow club computer.
void tst_DeskFaults::queryTimeLimit()
{
    // In milliseconds: 120000 is the "2 minutes" of the box text in timedOutText, so the two have
    // to change together.
    QCOMPARE(limitAtStart, 120000);
}

// The first row has the valid lines alone, with an unusual line ending; the second has ordinary
// endings and two lines that cannot be scores.
void tst_DeskFaults::standaloneUpdate_data()
{
    QTest::addColumn<QString>("layout");
    QTest::newRow("a lone CR ends each line") << "CR";
    QTest::newRow("markup and a 300-character line") << "markup";
}

// The standalone update of the demo's results, on the stand-in, from a
// file as the desk may have it.
void tst_DeskFaults::standaloneUpdate()
{
    QFETCH(QString, layout);

    DemoInstall demo;
    QString error;
    QVERIFY2(demo.create(&error), qPrintable(error));
    const QStringList lines = resultLines(readFile(demo.results));
    // The number is part of the expected box texts and, doubled, of the length of the SQL script,
    // so it is checked before anything else.
    QCOMPARE(lines.size(), 39);
    QStringList before;
    READ_RESULTAT_ROWS(demo.resultarc, before);
    // The expected table is worked out from the rows before the update and the lines of the file.
    // The test does not copy what the program wrote.
    const QStringList expected = applied(before, lines);
    // If the demo's results were already in the table, an update that did nothing would pass as
    // well.
    QVERIFY(expected != before);
    // The bytes before the update. At the end they must be found again in the two -old files,
    // which shows that the backup was taken before the table changed.
    const QByteArray table = readFile(demo.file("Resultat.FIC"));
    const QByteArray index = readFile(demo.file("Resultat.ndx"));

    const QString resultsFile = demo.root.path() + "/resultats.csv";
    QStringList boxes;
    if (layout == "CR") {
        // There is no line feed anywhere in this file. A reader that splits at line feeds alone
        // would see one long line and not 39.
        QVERIFY(writeFile(resultsFile, (lines.join('\r') + '\r').toUtf8()));
        boxes << successSummary(QString::fromUtf8("39 scores écrits et relus dans Result'arc."));
    } else {
        // Seven fields, as a result line has, but the second one is no number. The 300-character
        // line below has no separator and so too few fields. The file thus holds 39 good lines and
        // 2 that are left out, the numbers in the box.
        const QString markup = QStringLiteral("12;<img src=\"file:///etc/passwd\">;<b>x</b>;90;88;91;87");
        const QString longLine = "<b>" + QString(297, 'x');
        QCOMPARE(longLine.size(), 300);
        QVERIFY(writeFile(resultsFile, (lines.join('\n') + '\n' + markup + '\n' + longLine + '\n').toUtf8()));
        // The two lines are shown, as text, in the look before writing: no
        // box per line follows it.
        boxes << successSummary(
            QString::fromUtf8("39 scores écrits et relus dans Result'arc, 2 lignes laissées de côté."));
    }

    const QString report = demo.root.path() + "/report.bin";
    // Run as a separate process because the standalone window may end its process. The child
    // starts in demo.work, where the work files are looked for below.
    const ChildResult run = runChild("standaloneJob", demo.work,
                                     {"OSTREL_TEST_JOB=update", "OSTREL_TEST_RESULTARC=" + demo.resultarc,
                                      "OSTREL_TEST_RESULTS=" + resultsFile, "OSTREL_TEST_REPORT=" + report});
    QVERIFY2(run.finished, run.standardError.right(3000).constData());
    QCOMPARE(run.exitStatus, QProcess::NormalExit);
    QCOMPARE(run.exitCode, 0);
    // An empty stop title and status 0 leave the report as the one witness of what was shown; a
    // box the test does not expect lengthens the list and fails the comparison.
    const ChildReport seen = readChildReport(report);
    QCOMPARE(summaries(seen.boxes), boxes);
    QVERIFY(allPlain(seen.boxes));

    QStringList after;
    READ_RESULTAT_ROWS(demo.resultarc, after);
    // Compares the whole table, so a row that the results file does not name and that changed
    // anyway is noticed too.
    QCOMPARE(after, expected);
    QCOMPARE(readFile(demo.file("Resultat-old.FIC")), table);
    QCOMPARE(readFile(demo.file("Resultat-old.ndx")), index);
    QCOMPARE(leftBehind(demo.resultarc), QStringList());
    // The exact list: the last query's answer and the script may stay, while a lock or a temporary
    // file may not.
    QCOMPARE(QDir(demo.work).entryList(QDir::Files | QDir::Hidden), (QStringList{"output.csv", "zelkor.sql"}));
    // Each accepted line gives one DELETE and one INSERT, so 39 lines make 78 statements. A
    // statement written for one of the two lines left out would make it more.
    QCOMPARE(QString::fromUtf8(readFile(demo.work + "/zelkor.sql")).split('\n', Qt::SkipEmptyParts).size(),
             2 * lines.size());
}

// The column "failed" names the file being copied, not the backup in its way, because that is the
// name the box gives.
void tst_DeskFaults::backupCannotBeReplaced_data()
{
    QTest::addColumn<QString>("stuck"); // a folder stands where this backup is
    QTest::addColumn<QString>("failed");
    QTest::newRow("Resultat-old.FIC is a folder") << "Resultat-old.FIC" << "Resultat.FIC";
    // The data backup is moved aside first and must come back.
    QTest::newRow("Resultat-old.ndx is a folder") << "Resultat-old.ndx" << "Resultat.ndx";
}

// An old backup that cannot be replaced stops the update before anything
// is changed: the previous pair stays byte for byte, no temporary is left.
void tst_DeskFaults::backupCannotBeReplaced()
{
    QFETCH(QString, stuck);
    QFETCH(QString, failed);

    DemoInstall demo;
    QString error;
    QVERIFY2(demo.create(&error), qPrintable(error));
    for (const QString name : {"Resultat-old.FIC", "Resultat-old.ndx"}) {
        // The demo may come with backups of its own; they are replaced by contents known to the
        // test.
        QFile::remove(demo.file(name));
        if (name == stuck) {
            // The folder is given a file because an empty one might be removed or replaced by a
            // rename; a folder with something in it stands firm.
            QVERIFY(QDir().mkpath(demo.file(name)));
            QVERIFY(writeFile(demo.file(name) + "/kept", "kept"));
        } else {
            // The other backup is an ordinary file. It can be moved, so the snapshot at the end
            // shows whether it was put back with the same bytes.
            QVERIFY(writeFile(demo.file(name), "previous backup " + name.toUtf8()));
        }
    }
    // The dialog runs in this process and puts its work files in the current folder, hence the
    // change of folder before it is made.
    CurrentDirGuard cwd(demo.work);
    // A script from an earlier update. Finding it unchanged shows that the update stopped before
    // writing its own.
    const QByteArray earlierScript = "DELETE FROM Resultat WHERE Resultat.IDCibles = 1\n";
    QVERIFY(writeFile(demo.work + "/zelkor.sql", earlierScript));
    // Taken after the blocked backup has been set up, so the folder standing in the way belongs to
    // the state that must remain.
    const QMap<QString, QByteArray> resultarcBefore = folderSnapshot(demo.resultarc);
    const QStringList lines = resultLines(readFile(demo.results));

    // Mode 2 with lines is the embedded update: there is no job to choose and no results file to
    // pick, and the window starts on the folder page.
    Ostrel dialog(2, lines);
    dialog.show();
    child<QLineEdit>(dialog, "lineEditFFTA")->setText(demo.resultarc);
    ModalAnswerer answerer;
    BoxRecorder recorder;
    suite(dialog)->click();
    // A box is recorded as soon as it is shown, when the click's work is not finished yet. The
    // wait for Suite to be enabled again is what shows that the dialog is done.
    QTRY_VERIFY_WITH_TIMEOUT(!recorder.boxes.isEmpty(), helperTimeout);
    QTRY_VERIFY(suite(dialog)->isEnabled());

    QCOMPARE(summaries(recorder.boxes),
             QStringList{summary(QMessageBox::Critical, "Copie impossible",
                                 "Impossible de copier le fichier " + failed)});
    QVERIFY(dialog.isVisible());
    QCOMPARE(page(dialog), 1);
    // Checked by itself because it says at once what went wrong if the program had removed or
    // renamed the folder.
    QVERIFY(QFileInfo(demo.file(stuck)).isDir());
    QCOMPARE(folderSnapshot(demo.resultarc), resultarcBefore);
    QCOMPARE(leftBehind(demo.resultarc), QStringList());
    // The backup comes before the script in the order of the work, so a failed backup must leave
    // the earlier script alone.
    QCOMPARE(readFile(demo.work + "/zelkor.sql"), earlierScript);
    QStringList workFiles = QDir(demo.work).entryList(QDir::Files | QDir::Hidden);
    workFiles.removeOne("output.csv"); // the target check's answer
    QCOMPARE(workFiles, QStringList{"zelkor.sql"});
    dialog.close();
}

// The rows decide which lock the second copy runs into: that of the working folder, or that of the
// Result'arc folder when the working folders differ.
void tst_DeskFaults::secondWindowTurnedAway_data()
{
    QTest::addColumn<QString>("job");
    QTest::addColumn<bool>("sameWorkFolder");
    QTest::newRow("update, same working folder") << "update" << true;
    QTest::newRow("update, another working folder, same Result'arc") << "update" << false;
    QTest::newRow("export, same working folder") << "export" << true;
}

// While one window's score update is being applied, a second copy of the
// program is started on the same folders: it is told to wait and does
// nothing; the first one's update goes through whole.
void tst_DeskFaults::secondWindowTurnedAway()
{
    QFETCH(QString, job);
    QFETCH(bool, sameWorkFolder);

    DemoInstall demo;
    QString error;
    QVERIFY2(demo.create(&error), qPrintable(error));
    // Installed in place of the script helper. The pattern "*" holds back any call, so the first
    // update stands still, locks taken, until open() is called.
    GatedHelper helper;
    helper.install("SQLScript.exe", demo.root.path(), "*");
    const QStringList lines = resultLines(readFile(demo.results));
    QStringList before;
    READ_RESULTAT_ROWS(demo.resultarc, before);
    const QByteArray table = readFile(demo.file("Resultat.FIC"));
    const QByteArray index = readFile(demo.file("Resultat.ndx"));

    CurrentDirGuard cwd(demo.work);
    Ostrel first(2, lines);
    first.show();
    child<QLineEdit>(first, "lineEditFFTA")->setText(demo.resultarc);
    ModalAnswerer answerer;
    BoxRecorder recorder;
    suite(first)->click();
    // From here the first window is in the middle of its update. Starting the second copy sooner
    // could let it take the locks first.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(helper.started), helperTimeout);

    const QString secondWork = sameWorkFolder ? demo.work : demo.root.path() + "/work2";
    QVERIFY(QDir().mkpath(secondWork));
    // Both snapshots are taken while the first window is at work, so its locks and temporary files
    // are part of them. The second copy must neither remove nor rewrite these.
    const QMap<QString, QByteArray> secondWorkBefore = folderSnapshot(secondWork);
    const QMap<QString, QByteArray> resultarcBefore = folderSnapshot(demo.resultarc);
    const QString exportFile = demo.root.path() + "/archers.csv";
    const QString report = demo.root.path() + "/report.bin";
    // runChild returns when the child has ended, and the gate stays shut meanwhile. The second
    // copy thus meets the locks for its whole life.
    const ChildResult run = runChild(
        "standaloneJob", secondWork,
        {"OSTREL_TEST_JOB=" + job, "OSTREL_TEST_RESULTARC=" + demo.resultarc,
         "OSTREL_TEST_RESULTS=" + demo.results, "OSTREL_TEST_EXPORT=" + exportFile, "OSTREL_TEST_SHOOT=1",
         "OSTREL_TEST_REPORT=" + report,
         "OSTREL_TEST_STOP_TITLE=" + QString::fromUtf8("Ostrel est déjà au travail")});
    QVERIFY2(run.finished, run.standardError.right(3000).constData());
    QCOMPARE(run.exitStatus, QProcess::NormalExit);
    // This status says that the busy box was answered and the window did not end the program; 0
    // would mean that the job had been carried out.
    QCOMPARE(run.exitCode, stayedOpen);
    const ChildReport seen = readChildReport(report);
    // With the same working folder both folders are shared, and the box names the working folder.
    // The Result'arc folder is named when it is the one thing in common.
    const QString busyFolder = QFileInfo(sameWorkFolder ? demo.work : demo.resultarc).canonicalFilePath();
    QCOMPARE(summaries(seen.boxes), QStringList{busySummary(busyFolder)});
    // Page 1 is the folder page, so the volunteer can click Suite again there once the other
    // window has finished.
    QCOMPARE(seen.stayedOnPage, 1);

    // The second window changed nothing; the first is still waiting.
    QMap<QString, QByteArray> secondWorkAfter = folderSnapshot(secondWork);
    // In a folder of its own the second copy gets as far as the query that checks the targets,
    // which leaves output.csv. In the shared folder it is turned away earlier, and the first
    // window's output.csv must not change.
    if (!sameWorkFolder)
        secondWorkAfter.remove("output.csv"); // its own target check's answer
    QCOMPARE(secondWorkAfter, secondWorkBefore);
    QCOMPARE(folderSnapshot(demo.resultarc), resultarcBefore);
    QVERIFY(!QFile::exists(exportFile));
    // The first window has noticed nothing and still waits; a box here would mean that the second
    // copy had disturbed its update.
    QVERIFY(recorder.boxes.isEmpty());
    QVERIFY(first.isVisible());

    // Lets the held script run. What follows are the checks of an ordinary update, to show that
    // the visit of the second copy cost the first one nothing.
    helper.open();
    QTRY_VERIFY_WITH_TIMEOUT(!first.isVisible(), helperTimeout);
    QCOMPARE(summaries(recorder.boxes), QStringList{successSummary(QString::fromUtf8("39 scores écrits et relus dans Result'arc."))});
    QStringList after;
    READ_RESULTAT_ROWS(demo.resultarc, after);
    QCOMPARE(after, applied(before, lines));
    QCOMPARE(readFile(demo.file("Resultat-old.FIC")), table);
    QCOMPARE(readFile(demo.file("Resultat-old.ndx")), index);
    QCOMPARE(leftBehind(demo.resultarc), QStringList());
    // Both locks are released at the end; one left in the working folder would turn the next
    // window away.
    QCOMPARE(leftBehind(demo.work), QStringList());
}

// Locks left by a copy that died do not block the next update.
void tst_DeskFaults::staleLockTakenOver()
{
    DemoInstall demo;
    QString error;
    QVERIFY2(demo.create(&error), qPrintable(error));
    // The locks come from a process that has really ended. Locks taken in this process would
    // belong to a running program and be respected.
    const ChildResult died = runChild("dieHoldingLocks", demo.work,
                                      {"OSTREL_TEST_LOCKS=" + demo.work + "/ostrel-travail.lck|"
                                       + demo.file("ostrel-resultarc.lck")});
    QVERIFY(died.finished);
    QCOMPARE(died.exitCode, 0);
    // Without these two files on disk the update below would meet no lock at all and the test
    // would prove nothing.
    QVERIFY(QFile::exists(demo.work + "/ostrel-travail.lck"));
    QVERIFY(QFile::exists(demo.file("ostrel-resultarc.lck")));
    const QStringList lines = resultLines(readFile(demo.results));
    QStringList before;
    READ_RESULTAT_ROWS(demo.resultarc, before);

    CurrentDirGuard cwd(demo.work);
    Ostrel dialog(2, lines);
    dialog.show();
    child<QLineEdit>(dialog, "lineEditFFTA")->setText(demo.resultarc);
    ModalAnswerer answerer;
    BoxRecorder recorder;
    suite(dialog)->click();
    // The embedded window closes by itself after the update; had a dead copy's lock been
    // respected, it would stay open and this wait would run out.
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.isVisible(), helperTimeout);
    QCOMPARE(summaries(recorder.boxes), QStringList{successSummary(QString::fromUtf8("39 scores écrits et relus dans Result'arc."))});
    QStringList after;
    READ_RESULTAT_ROWS(demo.resultarc, after);
    QCOMPARE(after, applied(before, lines));
    // The locks taken over are also removed at the end, under the same names.
    QCOMPARE(leftBehind(demo.resultarc), QStringList());
    QCOMPARE(leftBehind(demo.work), QStringList());
}

// Both jobs are tried with both faults, since an export needs the working folder for its query's
// answer just as an update does.
void tst_DeskFaults::workFolderUnusable_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("deleted"); // else read-only
    QTest::newRow("update, folder deleted") << int(Ostrel::UpdateScores) << true;
    QTest::newRow("update, folder read-only") << int(Ostrel::UpdateScores) << false;
    QTest::newRow("export, folder deleted") << int(Ostrel::ExtractEntries) << true;
    QTest::newRow("export, folder read-only") << int(Ostrel::ExtractEntries) << false;
}

// The folder the program was started from is deleted, or made read-only,
// while the window is open. Suite then tells so before anything is done:
// no helper runs, and no work file lands anywhere else instead.
void tst_DeskFaults::workFolderUnusable()
{
    QFETCH(int, mode);
    QFETCH(bool, deleted);
#ifdef Q_OS_WIN
    // Windows deletes no folder that is a running program's working folder,
    // and a folder's read-only attribute lets files be made in it.
    QSKIP("Windows has neither fault");
#endif

    // The fakes replace the helpers from init(). One that runs writes to the file named by
    // FAKE_HELPER_RECORD, so that file's absence at the end shows that none was started.
    installFakeHelpers();
    QTemporaryDir root;
    const QString resultarc = root.path() + "/resultarc";
    makeResultarcDir(resultarc);
    QVERIFY(writeFile(resultarc + "/Resultat.FIC", "table"));
    QVERIFY(writeFile(resultarc + "/Resultat.ndx", "index"));
    const QString record = root.path() + "/helper-record";
    qputenv("FAKE_HELPER_RECORD", QFile::encodeName(record));
    qputenv("FAKE_HELPER_OUTPUT", "12\n");
    const QString work = root.path() + "/work";
    QVERIFY(QDir().mkpath(work));
    // When the current folder is gone its path may read as an empty text, and "" + "/output.csv"
    // names a file in the root of the disk. These are the places where a stray work file would
    // land.
    const QStringList rootFiles{"/output.csv", "/zelkor.sql", "/ostrel-travail.lck"};
    // States before and after are compared, not mere absence, because the machine may already have
    // such a file in its root.
    QStringList rootBefore;
    for (const QString &path : rootFiles)
        rootBefore << QString::number(QFileInfo::exists(path));

    CurrentDirGuard cwd(work);
    // The window is made while the folder is still in order; the fault comes afterwards, as it
    // would in a window left open.
    Ostrel dialog(mode, {QStringLiteral("12;30;5;90;88;91;87")});
    dialog.show();
    child<QLineEdit>(dialog, "lineEditFFTA")->setText(resultarc);
    // Declared after root, so it is destroyed before the temporary folder is. In the rows where
    // the folder is deleted it stays null.
    std::unique_ptr<PermissionsGuard> guard;
    if (deleted) {
        QVERIFY(QDir(work).removeRecursively());
    } else {
        guard.reset(new PermissionsGuard(work, PermissionsGuard::readOnlyFolder()));
        // Without this check a folder that had stayed writable would make the test fail further
        // down for no visible reason.
        QVERIFY(guard->isApplied());
    }
    // Taken once the fault is in place, over the whole temporary tree, so it covers the Result'arc
    // folder and any place beside the working folder.
    const QMap<QString, QByteArray> everything = folderSnapshot(root.path());
    ModalAnswerer answerer;
    BoxRecorder recorder;
    suite(dialog)->click();
    QTRY_VERIFY(!recorder.boxes.isEmpty());
    QTRY_VERIFY(suite(dialog)->isEnabled());

    QCOMPARE(summaries(recorder.boxes),
             QStringList{summary(QMessageBox::Critical, "Dossier de travail",
                                 QString::fromUtf8("Ostrel ne peut pas écrire dans le dossier de travail ") + work
                                     + QString::fromUtf8(". Lancez Ostrel depuis un dossier où vous pouvez "
                                                         "écrire (vos Documents, par exemple)."))});
    QVERIFY(dialog.isVisible());
    // The window stays on the folder page with Suite enabled, so the user has not lost the work at
    // hand.
    QCOMPARE(page(dialog), 1);
    QVERIFY2(!QFile::exists(record), "a helper was started");
    QCOMPARE(folderSnapshot(root.path()), everything);
    QStringList rootAfter;
    for (const QString &path : rootFiles)
        rootAfter << QString::number(QFileInfo::exists(path));
    QCOMPARE(rootAfter, rootBefore);
    dialog.close();
}

// The same empty answer ends in two ways: a standalone window would have to write a file, while an
// embedded one hands a list to its host.
void tst_DeskFaults::emptyShoot_data()
{
    QTest::addColumn<bool>("standalone");
    QTest::newRow("standalone: told, nothing saved") << true;
    QTest::newRow("embedded: the empty list goes to the host") << false;
}

// Vichy's third shoot has no archer.
void tst_DeskFaults::emptyShoot()
{
    QFETCH(bool, standalone);

    DemoInstall demo;
    QString error;
    QVERIFY2(demo.create(&error), qPrintable(error));
    QStringList entries;
    // Shows that shoot 3 is empty in the demo's data. The same query for shoot 1 must give rows,
    // or the empty answer could come from a query that does not work.
    QUERY_STANDIN(demo.resultarc, "SELECT IDEngagement FROM Engagement WHERE no_depart = 3", entries);
    QCOMPARE(entries, QStringList());
    QUERY_STANDIN(demo.resultarc, "SELECT IDEngagement FROM Engagement WHERE no_depart = 1", entries);
    QVERIFY(!entries.isEmpty());
    const QMap<QString, QByteArray> resultarcBefore = folderSnapshot(demo.resultarc);

    if (standalone) {
        const QString exportDir = demo.root.path() + "/exports";
        QVERIFY(QDir().mkpath(exportDir));
        const QString exportFile = exportDir + "/archers.csv";
        // An export already there from before. An empty export written over it would lose the
        // club's list, so its bytes are compared at the end.
        const QByteArray earlierExport = "1;earlier export kept\n";
        QVERIFY(writeFile(exportFile, earlierExport));
        const QString report = demo.root.path() + "/report.bin";
        const ChildResult run = runChild(
            "standaloneJob", demo.work,
            {"OSTREL_TEST_JOB=export", "OSTREL_TEST_RESULTARC=" + demo.resultarc,
             "OSTREL_TEST_EXPORT=" + exportFile, "OSTREL_TEST_SHOOT=3", "OSTREL_TEST_REPORT=" + report,
             "OSTREL_TEST_STOP_TITLE=Aucun archer"});
        QVERIFY2(run.finished, run.standardError.right(3000).constData());
        QCOMPARE(run.exitStatus, QProcess::NormalExit);
        QCOMPARE(run.exitCode, stayedOpen);
        const ChildReport seen = readChildReport(report);
        QCOMPARE(summaries(seen.boxes),
                 QStringList{summary(QMessageBox::Warning, "Aucun archer",
                                     QString::fromUtf8("Aucun archer n'est engagé sur ce départ : "
                                                       "aucun fichier n'a été écrit."))});
        // The window stays on the page where the shoot is chosen, so another shoot can be picked
        // at once.
        QCOMPARE(seen.stayedOnPage, 2);
        // The volunteer is told before being asked for a file name. The answer prepared for the
        // file dialog stays unused.
        QCOMPARE(seen.fileDialogs, 0);
        QCOMPARE(readFile(exportFile), earlierExport);
        QCOMPARE(QDir(exportDir).entryList(QDir::Files | QDir::Hidden), QStringList{"archers.csv"});
    } else {
        CurrentDirGuard cwd(demo.work);
        Ostrel dialog(1, {});
        dialog.show();
        ModalAnswerer answerer;
        QVERIFY(reachShootPage(dialog, demo.resultarc, 3));
        suite(dialog)->click();
        // Here the window closes as after any other export; the host learns from the empty list
        // that there is nobody, and no box is shown.
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.isVisible(), helperTimeout);
        QCOMPARE(dialog.archerList(), QStringList());
        QVERIFY(answerer.boxes.isEmpty());
        QVERIFY(answerer.fileDialogs.isEmpty());
    }
    // Holds for both rows: the query's answer is the one file left, with no lock beside it.
    QCOMPARE(QDir(demo.work).entryList(QDir::Files | QDir::Hidden), QStringList{"output.csv"});
    QCOMPARE(folderSnapshot(demo.resultarc), resultarcBefore);
}

// "query" says which helper call is held back and "how" the way the window is closed; any "how"
// other than Fermer or Escape is a plain close().
void tst_DeskFaults::closedDuringQuery_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("how");
    QTest::newRow("competitions, Fermer") << "competitions" << "Fermer";
    QTest::newRow("competitions, window closed") << "competitions" << "close";
    QTest::newRow("archers, Escape") << "archers" << "Escape";
    QTest::newRow("target check of an update, Escape") << "targets" << "Escape";
    QTest::newRow("target check of an update, window closed") << "targets" << "close";
    // The table read back for an update whose end nobody saw: the note
    // stays for the next start.
    QTest::newRow("read-back of an interrupted update, Fermer") << "interrupted" << "Fermer";
}

// A query helper only reads: closing while it runs ends it, and the window
// closes without a question and without a late box.
void tst_DeskFaults::closedDuringQuery()
{
    QFETCH(QString, query);
    QFETCH(QString, how);

    DemoInstall demo;
    QString error;
    QVERIFY2(demo.create(&error), qPrintable(error));
    GatedHelper helper;
    // The pattern is matched against the helper's call, so one query is held and the others are
    // answered. The archers row needs this, as the competition query has to succeed before its
    // page can be reached.
    const QString pattern = query == "competitions" ? "*\"FROM Competition \"*"
        : query == "archers"                        ? "*Licence*"
        : query == "targets"                        ? "*\"SELECT Cibles.IDCibles, NOM\"*"
                                                    : "*\"SELECT IDCibles, score_total\"*";
    helper.install("SQLSelect.exe", demo.root.path(), pattern);
    // Taken before the note is written and compared at the end, when the note of the interrupted
    // row still exists. The note therefore has to lie outside this folder.
    const QMap<QString, QByteArray> resultarcBefore = folderSnapshot(demo.resultarc);

    CurrentDirGuard cwd(demo.work);
    const QStringList lines = resultLines(readFile(demo.results));
    // Made from the canonical path, as the note is written for that path; another spelling of the
    // folder could give another name.
    const QString note = InterruptedUpdate::notePath(QFileInfo(demo.resultarc).canonicalFilePath());
    if (query == "interrupted")
        QVERIFY(InterruptedUpdate::writeNote(QFileInfo(demo.resultarc).canonicalFilePath(), lines));
    const bool update = query == "targets" || query == "interrupted";
    // The checks of an update need mode 2 and the lines; the competition and archers queries
    // belong to mode 1.
    Ostrel dialog(update ? 2 : 1, update ? lines : QStringList());
    dialog.show();
    ModalAnswerer answerer;
    BoxRecorder recorder;
    if (query == "archers")
        QVERIFY(reachShootPage(dialog, demo.resultarc, 1));
    else
        child<QLineEdit>(dialog, "lineEditFFTA")->setText(demo.resultarc);
    // Closed from the event loop once the helper runs: the read-back of an
    // interrupted update keeps Suite's click until it has answered.
    bool closed = false;
    // Tells a query closed in the middle from one that had already ended. In the second case the
    // test would show nothing about ending a helper.
    bool runningWhenClosed = false;
    QTimer closer;
    connect(&closer, &QTimer::timeout, &dialog, [&] {
        // The file may exist a moment before its text is written, so an empty one counts as not
        // started yet.
        if (closed || !QFile::exists(helper.started) || readFile(helper.started).trimmed().isEmpty())
            return;
        // Set before the window is closed, so that a further tick of this timer cannot close it a
        // second time.
        closed = true;
        runningWhenClosed = !helper.gone();
        if (how == "Fermer")
            child<QPushButton>(dialog, "abortButton")->click();
        else if (how == "Escape")
            QTest::keyClick(&dialog, Qt::Key_Escape);
        else
            dialog.close();
    });
    closer.start(20);
    // The timer is started before this click because the click may not return until the window has
    // been closed from inside its event loop.
    suite(dialog)->click();
    QTRY_VERIFY_WITH_TIMEOUT(closed, helperTimeout);
    QVERIFY(runningWhenClosed);
    // Checked without waiting: the window has to go at once and not when the helper's end has been
    // noticed.
    QVERIFY(!dialog.isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(helper.gone(), helperTimeout);
    // The gate is opened after the helper has gone. One that had lived on would now finish and
    // leave its "done" file, which is looked for below.
    helper.open();
    // Gives a late answer or box the chance to appear before the checks that there is none.
    QCoreApplication::processEvents();
    QVERIFY(!QFile::exists(helper.done));
    QVERIFY(recorder.boxes.isEmpty());
    QVERIFY(answerer.fileDialogs.isEmpty());
    QCOMPARE(dialog.archerList(), QStringList());
    QCOMPARE(leftBehind(demo.work), QStringList());
    QVERIFY(!QFile::exists(demo.work + "/zelkor.sql"));
    QCOMPARE(folderSnapshot(demo.resultarc), resultarcBefore);
    // The note tells the next start that an update has an unknown end. Closing the window has
    // settled nothing, so it must still be there in that row, and it must not appear in the
    // others.
    QCOMPARE(QFile::exists(note), query == "interrupted");
    // The note is not in the demo's temporary folder, so it would otherwise outlive this row.
    // Removing a file that does not exist does no harm.
    QFile::remove(note);
}

// The texts differ by query, but both rows end with the same informative text on the time limit,
// which a crash or an exit code would not give.
void tst_DeskFaults::queryHelperNeverEnds_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("box");
    QTest::addColumn<int>("stays"); // the page
    QTest::newRow("competitions")
        << "competitions"
        << summary(QMessageBox::Critical, QString::fromUtf8("Aucune compétition"),
                   QString::fromUtf8("Aucune compétition n'a été trouvée dans Result'arc"), timedOutText)
        << 1;
    QTest::newRow("archers")
        << "archers"
        << summary(QMessageBox::Critical, "Erreur Result'arc",
                   QString::fromUtf8("La liste des archers n'a pas pu être lue dans Result'arc."), timedOutText)
        << 2;
}

// A query helper that hangs is ended once the time limit has passed, and
// the query has failed: the user is told and may try again.
void tst_DeskFaults::queryHelperNeverEnds()
{
    QFETCH(QString, query);
    QFETCH(QString, box);
    QFETCH(int, stays);

    DemoInstall demo;
    QString error;
    QVERIFY2(demo.create(&error), qPrintable(error));
    GatedHelper helper; // its gate never opens
    // The calls that do not match are answered at once; in the archers row that is the competition
    // query needed on the way there.
    helper.install("SQLSelect.exe", demo.root.path(),
                   query == "competitions" ? "*\"FROM Competition \"*" : "*Licence*");

    CurrentDirGuard cwd(demo.work);
    Ostrel dialog(1, {});
    dialog.show();
    ModalAnswerer answerer;
    BoxRecorder recorder;
    if (query == "archers")
        QVERIFY(reachShootPage(dialog, demo.resultarc, 1));
    else
        child<QLineEdit>(dialog, "lineEditFFTA")->setText(demo.resultarc);
    // Long enough for the helper to start (slow under Wine), far shorter
    // than its gate's two minutes.
    const int limit = 3000;
    // Set after the shoot page has been reached, so the queries on the way there still have the
    // usual two minutes. cleanup() restores the limit, also when the test fails.
    WDRequest::setTimeLimit(limit);
    QElapsedTimer clock;
    // Started before the click, so the time measured includes the whole wait. With a limit of 3000
    // ms the box may come after 3000 * 95 / 100 = 2850 ms at the earliest; a sooner one would mean
    // that the query failed for another reason.
    clock.start();
    suite(dialog)->click();
    QTRY_VERIFY_WITH_TIMEOUT(!recorder.boxes.isEmpty(), helperTimeout);
    // A coarse timer may fire up to 5 % early.
    QVERIFY2(clock.elapsed() >= limit * 95 / 100, qPrintable(QString::number(clock.elapsed())));

    QCOMPARE(summaries(recorder.boxes), QStringList{box});
    QVERIFY(QFile::exists(helper.started));
    // The box alone does not prove that the process was ended, so its disappearance is waited for
    // as well.
    QTRY_VERIFY_WITH_TIMEOUT(helper.gone(), helperTimeout);
    QTRY_VERIFY(suite(dialog)->isEnabled());
    QVERIFY(dialog.isVisible());
    // The page from which the query was started, with Suite enabled, so the same click can be
    // tried again.
    QCOMPARE(page(dialog), stays);
    QCOMPARE(dialog.archerList(), QStringList());
    QVERIFY(answerer.fileDialogs.isEmpty());
    QCOMPARE(leftBehind(demo.work), QStringList());
    dialog.close();
}

// Four ways to end, for each of three queries: twelve rows. Exit codes are kept as text because
// they go into an environment variable as they are.
void tst_DeskFaults::helperEndTold_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QByteArray>("exitCode"); // null: the helper crashes
    QTest::addColumn<QByteArray>("errorOutput");
    QTest::addColumn<QString>("informative");

    // Two letters make the place of the cut visible: the box is to show 200 characters, all 150
    // "e" and the first 50 "f", followed by an ellipsis.
    const QString longLine = QString(150, 'e') + QString(150, 'f');
    for (const char *query : {"update", "archers", "competitions"}) {
        const QString name = QString::fromLatin1(query);
        // The last line that is not blank is the one told. The space and the empty lines after it
        // are passed over, and the first line, "connexion ouverte", does not appear.
        QTest::newRow(qPrintable(name + ", exit 3, last error line"))
            << name << QByteArray("3") << QByteArray("connexion ouverte\nTable Resultat verrouillee\n \n\n")
            << "Code de sortie : 3\nTable Resultat verrouillee";
        // The tags must come out letter for letter. This goes with the allPlain() check, as the
        // same text in a rich-text label would look different on screen while text() stayed the
        // same.
        QTest::newRow(qPrintable(name + ", crash, markup on the error output"))
            << name << QByteArray() << QByteArray("Erreur <b>fatale</b> <img src=\"x.png\">\n")
            << killedText + "\nErreur <b>fatale</b> <img src=\"x.png\">";
        // With nothing on the error output the exit code stands alone, without an empty line after
        // it.
        QTest::newRow(qPrintable(name + ", exit 255, nothing said")) << name << QByteArray("255") << QByteArray()
                                                         << "Code de sortie : 255";
        // The line ends with CR LF, and neither may be counted or shown.
        QTest::newRow(qPrintable(name + ", exit 2, a 300-character line"))
            << name << QByteArray("2") << longLine.toUtf8() + "\r\n"
            << "Code de sortie : 2\n" + QString(150, 'e') + QString(50, 'f') + QChar(0x2026);
    }
}

// After a failed helper run the box tells how the helper ended and the
// last thing it said, as plain text.
void tst_DeskFaults::helperEndTold()
{
    QFETCH(QString, query);
    QFETCH(QByteArray, exitCode);
    QFETCH(QByteArray, errorOutput);
    // For an update the text is extended below. Exit 255 becomes "Code de sortie : 255", then on a
    // new line "la relecture dans Result'arc a échoué (Code de sortie : 255)". Where the first
    // part has two lines, the copy in brackets joins them with a dash.
    QFETCH(QString, informative);
    // The same fake answers the read-back after the script, and fails it
    // the same way.
    if (query == "update")
        informative += QString::fromUtf8("\nla relecture dans Result'arc a échoué (")
            + QString(informative).replace('\n', QString::fromUtf8(" — ")) + ')';

    installFakeHelpers();
    QTemporaryDir root;
    const QString resultarc = root.path() + "/resultarc";
    makeResultarcDir(resultarc);
    // The update copies both table files before it runs the script, so they have to exist;
    // otherwise the box would be about the copy and not about the helper.
    QVERIFY(writeFile(resultarc + "/Resultat.FIC", "table"));
    QVERIFY(writeFile(resultarc + "/Resultat.ndx", "index"));
    const QString work = root.path() + "/work";
    QVERIFY(QDir().mkpath(work));
    CurrentDirGuard cwd(work);

    Ostrel dialog(query == "update" ? 2 : 1, {QStringLiteral("12;30;5;90;88;91;87")});
    dialog.show();
    child<QLineEdit>(dialog, "lineEditFFTA")->setText(resultarc);
    ModalAnswerer answerer;
    BoxRecorder recorder;
    if (query == "archers") {
        // The first query has to succeed for the archers row to reach its page, so the fake
        // answers with one competition here and is told to fail later.
        qputenv("FAKE_HELPER_OUTPUT", "2;Concours salle de Vichy;Vichy;2026-01-17\n");
        suite(dialog)->click();
        QTRY_VERIFY_WITH_TIMEOUT(page(dialog) == 2 && suite(dialog)->isEnabled(), helperTimeout);
        auto *list = child<QListWidget>(dialog, "competitionListWidget");
        QCOMPARE(list->count(), 1);
        list->setCurrentRow(0);
        // From now on the fake prints nothing, so the archers query has no rows that could be
        // taken for an answer.
        qunsetenv("FAKE_HELPER_OUTPUT");
    }
    // Null, not merely empty, marks the crash rows. These variables are set after the page has
    // been reached, or the competition query would have failed already.
    if (exitCode.isNull())
        qputenv("FAKE_HELPER_CRASH", "1");
    else
        qputenv("FAKE_HELPER_EXIT", exitCode);
    // Left unset for an empty text; init() has removed any value from an earlier row.
    if (!errorOutput.isEmpty())
        qputenv("FAKE_HELPER_STDERR", errorOutput);
    suite(dialog)->click();
    QTRY_VERIFY_WITH_TIMEOUT(!recorder.boxes.isEmpty(), helperTimeout);
    QTRY_VERIFY(suite(dialog)->isEnabled());

    // The box's own text depends on the job alone. How the helper ended is in the informative
    // text, the part that varies from row to row.
    QString title, text;
    if (query == "update") {
        title = QString::fromUtf8("Erreur mise à jour");
        text = QString::fromUtf8("Une erreur est survenue. Tous les scores n'ont pas pu être mis à jour.");
    } else if (query == "archers") {
        title = "Erreur Result'arc";
        text = QString::fromUtf8("La liste des archers n'a pas pu être lue dans Result'arc.");
    } else {
        title = QString::fromUtf8("Aucune compétition");
        text = QString::fromUtf8("Aucune compétition n'a été trouvée dans Result'arc");
    }
    QCOMPARE(summaries(recorder.boxes), QStringList{summary(QMessageBox::Critical, title, text, informative)});
    QVERIFY(allPlain(recorder.boxes));
    // An embedded update ends with its helper; a failed query leaves the page as it was.
    QCOMPARE(dialog.isVisible(), query != "update");
    if (query != "update")
        QCOMPARE(page(dialog), query == "archers" ? 2 : 1);
    // A failed helper must not leave locks or half-made files in either folder.
    QCOMPARE(leftBehind(work), QStringList());
    QCOMPARE(leftBehind(resultarc), QStringList());
    dialog.close();
}

// Suite is disabled while a helper works; it must look so, and not only
// refuse clicks: its text turns grey.
void tst_DeskFaults::disabledSuiteLooksDisabled()
{
    Ostrel dialog(1, {});
    dialog.show();
    // The button is drawn from here on, so the window must be on screen first with its final size
    // and style.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QPushButton *button = suite(dialog);
    QVERIFY(button->isEnabled());
    const QImage enabled = button->grab().toImage();
    button->setEnabled(false);
    const QImage disabled = button->grab().toImage();
    // Enabled again before the checks, which work on the two pictures taken.
    button->setEnabled(true);
    // The same size means that a difference between the pictures comes from the colours and not
    // from a changed layout.
    QCOMPARE(enabled.size(), disabled.size());
    QVERIFY(enabled != disabled);

    // Inside the black border, the darkest pixel is the text's.
    auto darkest = [](const QImage &image) {
        // Begins at white, the highest grey value. A picture of six pixels or less in width or
        // height has no inner pixels and gives 255, which fails the check on the enabled button.
        int value = 255;
        // The margin of 3 pixels leaves out the border, whose black would otherwise be the darkest
        // value in both pictures.
        for (int y = 3; y < image.height() - 3; ++y) {
            for (int x = 3; x < image.width() - 3; ++x)
                value = qMin(value, qGray(image.pixel(x, y)));
        }
        return value;
    };
    // On a scale from 0 (black) to 255 (white), the enabled text has to be nearly black.
    QVERIFY2(darkest(enabled) < 60, qPrintable(QString::number(darkest(enabled))));
    // The disabled text lies between two bounds: above 90 it is clearly paler than the enabled
    // one, and below 200 it can still be read.
    QVERIFY2(darkest(disabled) > 90 && darkest(disabled) < 200, qPrintable(QString::number(darkest(disabled))));
    dialog.close();
}

// The first row is the case that must succeed; the others each put one obstacle in the way and
// expect a box that names it.
void tst_DeskFaults::locksTellTheTruth_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::newRow("working folder is the Result'arc folder") << "same folder";
#ifdef Q_OS_UNIX
    // The row rests on a limit on file size and on the system's message "File too large".
    QTest::newRow("working folder full") << "full";
#endif
    QTest::newRow("Result'arc folder read-only") << "read-only Result'arc";
    QTest::newRow("lock left by another computer") << "another computer";
    QTest::newRow("lock of a running copy here") << "running here";
}

// One update in the Result'arc folder itself goes through; a lock that
// cannot be made says why; a lock left by another computer names it and
// the file to remove, and once removed the update goes through.
void tst_DeskFaults::locksTellTheTruth()
{
    QFETCH(QString, fixture);

    DemoInstall demo;
    QString error;
    QVERIFY2(demo.create(&error), qPrintable(error));
    const QStringList lines = resultLines(readFile(demo.results));
    QStringList before;
    READ_RESULTAT_ROWS(demo.resultarc, before);
    // The lock's name and the box texts are built from the canonical path, so the expected texts
    // here have to be as well.
    const QString dir = QFileInfo(demo.resultarc).canonicalFilePath();
    const QString lock = dir + "/ostrel-resultarc.lck";
    // Made for any row but locked in one. An object that has not locked anything leaves the file
    // alone, so it does not disturb the foreign lock.
    QLockFile held(lock);
    if (fixture == "another computer")
        QVERIFY(writeForeignLock(lock));
    else if (fixture == "running here")
        QVERIFY(held.tryLock(0));
    // A pointer, so that the folder can be made writable again in the middle of the test and not
    // just at its end.
    QScopedPointer<PermissionsGuard> readOnly;
    if (fixture == "read-only Result'arc") {
        SKIP_WITHOUT_PERMISSION_BITS();
        readOnly.reset(new PermissionsGuard(demo.resultarc, PermissionsGuard::readOnlyFolder()));
        QVERIFY(readOnly->isApplied());
    }
    // Taken after the row's lock or permissions are in place: a refused update has to leave the
    // obstacle too as it found it.
    const QMap<QString, QByteArray> resultarcBefore = folderSnapshot(demo.resultarc);

    // In the first row one folder plays both parts, so the program takes two locks in the same
    // place and must not be turned away by its own.
    CurrentDirGuard cwd(fixture == "same folder" ? demo.resultarc : demo.work);
    Ostrel dialog(2, lines);
    dialog.show();
    child<QLineEdit>(dialog, "lineEditFFTA")->setText(demo.resultarc);
    ModalAnswerer answerer;
    BoxRecorder recorder;
    // Applied right before the click and released as soon as a box has been seen, so that the
    // limit hits the program's files and not those the test itself writes.
    FileSizeCap cap;
    if (fixture == "full")
        QVERIFY(cap.apply(0));
    suite(dialog)->click();
    QTRY_VERIFY_WITH_TIMEOUT(!recorder.boxes.isEmpty(), helperTimeout);
    cap.release();

    const QString success = successSummary(QString::fromUtf8("39 scores écrits et relus dans Result'arc."));
    // One expected box for each row. The three failures of the system or of another computer carry
    // an informative text; the busy box of a copy running here has none.
    QString told;
    if (fixture == "same folder") {
        told = success;
    } else if (fixture == "full") {
        // The reason is that of a file-size limit, which is how the fixture makes writing fail.
        // The box passes on what the system said.
        told = summary(QMessageBox::Critical, "Dossier de travail",
                       QString::fromUtf8("Ostrel ne peut pas écrire dans le dossier de travail ")
                           + QFileInfo(demo.work).canonicalFilePath()
                           + QString::fromUtf8(". Lancez Ostrel depuis un dossier où vous pouvez écrire (vos "
                                               "Documents, par exemple)."),
                       QString::fromUtf8("Raison donnée par le système : File too large"));
    } else if (fixture == "read-only Result'arc") {
        // The working folder is in order here, so the update gets as far as the Result'arc folder
        // and the first copy to be made there, that of the data file.
        told = summary(QMessageBox::Critical, "Copie impossible", "Impossible de copier le fichier Resultat.FIC",
                       QString::fromUtf8("Raison donnée par le système : Permission denied"));
    } else if (fixture == "another computer") {
        // Computer and time come from the lock itself. The informative text must give the lock's
        // full path in the system's notation, since the volunteer has to find and delete that
        // file.
        told = summary(QMessageBox::Critical, "Dossier pris par un autre ordinateur",
                       "Le dossier " + dir
                           + QString::fromUtf8(" est pris par Ostrel sur l'ordinateur POSTE-GREFFE-2 depuis le "
                                               "14/03/2026 à 09:26."),
                       "Si Ostrel ne fonctionne plus sur cet ordinateur, supprimez le fichier "
                           + QDir::toNativeSeparators(lock)
                           + QString::fromUtf8(" (ou lancez « ostrel-cli unlock »), puis recommencez."));
    } else {
        // The lock belongs to a process that is alive on this computer, namely this test, so the
        // advice is to wait and not to delete a file.
        told = busySummary(dir);
    }
    QCOMPARE(summaries(recorder.boxes), QStringList{told});
    QVERIFY(allPlain(recorder.boxes));
    if (fixture == "same folder") {
        QTRY_VERIFY(!dialog.isVisible());
        QStringList after;
        READ_RESULTAT_ROWS(demo.resultarc, after);
        QCOMPARE(after, applied(before, lines));
        QCOMPARE(leftBehind(demo.resultarc), QStringList());
        return;
    }
    // Gives the folder its permissions back before it is read below and later removed. In the rows
    // without a guard the pointer is null and this does nothing.
    readOnly.reset();
    QTRY_VERIFY(suite(dialog)->isEnabled());
    QVERIFY(dialog.isVisible());
    QCOMPARE(page(dialog), 1);
    QCOMPARE(folderSnapshot(demo.resultarc), resultarcBefore);
    QVERIFY(!QFile::exists(demo.work + "/zelkor.sql"));
    // The program may not remove a lock it does not own, and may not leave one of its own: the
    // file is there just in the two rows where the test had put it.
    QCOMPARE(QFile::exists(lock), fixture == "another computer" || fixture == "running here");
    if (fixture != "another computer") {
        dialog.close();
        return;
    }

    // As unlock does it; then Suite again goes through.
    WorkLock::Holder holder;
    QString reason;
    QCOMPARE(WorkLock::removeAbandoned(dir, WorkLock::Place::Resultarc, &holder, &reason),
             WorkLock::Removal::Removed);
    // Cleared so that the list compared next holds the boxes of the second attempt alone.
    recorder.boxes.clear();
    // The same window is used again, which shows that the refusal left it able to do the whole
    // update.
    suite(dialog)->click();
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.isVisible(), helperTimeout);
    QCOMPARE(summaries(recorder.boxes), QStringList{success});
    QStringList after;
    READ_RESULTAT_ROWS(demo.resultarc, after);
    QCOMPARE(after, applied(before, lines));
}

// A competition and a target past 2^31 go through both jobs.
void tst_DeskFaults::identifiersPast32Bits()
{
    // 2^31 is 2147483648, so 3000000002 does not fit a signed 32-bit integer. An identifier cut to
    // 32 bits on the way would come out as another number or be refused.
    DemoInstall demo;
    QString error;
    QVERIFY2(demo.create(&error), qPrintable(error));
    QVERIFY2(addPast32Bits(demo.resultarc, &error), qPrintable(error));
    CurrentDirGuard cwd(demo.work);
    ModalAnswerer answerer;
    // One recorder for both jobs: the single box expected after the update also shows that the
    // export before it showed none.
    BoxRecorder recorder;

    Ostrel exporter(1, {});
    exporter.show();
    child<QLineEdit>(exporter, "lineEditFFTA")->setText(demo.resultarc);
    suite(exporter)->click();
    QTRY_VERIFY_WITH_TIMEOUT(page(exporter) == 2 && suite(exporter)->isEnabled(), helperTimeout);
    auto *list = child<QListWidget>(exporter, "competitionListWidget");
    // Name, place and date joined by spaces; the name itself ends with the place, so "Riom" stands
    // there twice.
    const QList<QListWidgetItem *> found = list->findItems("Grand Prix de Riom Riom 2026-05-02", Qt::MatchExactly);
    QCOMPARE(found.size(), 1);
    list->setCurrentItem(found.first());
    child<QSpinBox>(exporter, "shootIdSpinner")->setValue(1);
    suite(exporter)->click();
    QTRY_VERIFY_WITH_TIMEOUT(!exporter.isVisible(), helperTimeout);
    QCOMPARE(exporter.archerList().size(), 1);
    // The first field is the target's identifier, printed with all its digits. The host sends the
    // same number back in a result line, as done below.
    QVERIFY2(exporter.archerList().first().startsWith("3000000002;2;"), qPrintable(exporter.archerList().first()));
    QVERIFY(exporter.archerList().first().endsWith(";1;1A;0"));

    QStringList before;
    READ_RESULTAT_ROWS(demo.resultarc, before);
    // Four series of 90, 88, 91 and 87 make the total 356 found in the table row checked at the
    // end.
    const QStringList lines{"3000000002;10;5;90;88;91;87"};
    Ostrel updater(2, lines);
    updater.show();
    child<QLineEdit>(updater, "lineEditFFTA")->setText(demo.resultarc);
    suite(updater)->click();
    QTRY_VERIFY_WITH_TIMEOUT(!updater.isVisible(), helperTimeout);
    // One line gives the singular form of the sentence, unlike the 39 of the demo's file.
    QCOMPARE(summaries(recorder.boxes), QStringList{successSummary(QString::fromUtf8("1 score écrit et relu dans Result'arc."))});
    QStringList after;
    READ_RESULTAT_ROWS(demo.resultarc, after);
    QCOMPARE(after, applied(before, lines));
    // Written out in full so that it does not depend on applied(): identifier, total, the two
    // counts, then the four series.
    QVERIFY(after.contains("3000000002;356;10;5;90;88;91;87"));
}

// A competition whose identifier cannot be read is told, not ignored.
void tst_DeskFaults::unreadableCompetitionTold()
{
    installFakeHelpers();
    QTemporaryDir root;
    const QString resultarc = root.path() + "/resultarc";
    makeResultarcDir(resultarc);
    // A title row where a competition is expected: its first field is a word and not a number. The
    // fake gives this same answer to any query.
    qputenv("FAKE_HELPER_OUTPUT", "IDCompetition;lb_competition;Lieu_competition;date\n");
    CurrentDirGuard cwd(root.path());
    Ostrel dialog(1, {});
    dialog.show();
    ModalAnswerer answerer;
    BoxRecorder recorder;
    child<QLineEdit>(dialog, "lineEditFFTA")->setText(resultarc);
    suite(dialog)->click();
    QTRY_VERIFY_WITH_TIMEOUT(page(dialog) == 2 && suite(dialog)->isEnabled(), helperTimeout);
    auto *list = child<QListWidget>(dialog, "competitionListWidget");
    // The entry is still listed although it cannot be used; dropping it silently would leave the
    // volunteer with an empty list and no reason.
    QCOMPARE(list->count(), 1);
    list->setCurrentRow(0);
    suite(dialog)->click();
    // Waits for exactly one box: the choice is refused, and no query with an invalid identifier
    // follows with a box of its own.
    QTRY_COMPARE(recorder.boxes.size(), 1);
    QCOMPARE(summaries(recorder.boxes),
             QStringList{summary(QMessageBox::Critical, QString::fromUtf8("Sélection d'une compétition"),
                                 QString::fromUtf8("L'identifiant de cette compétition ne peut pas être lu : "
                                                   "IDCompetition;lb_competition;Lieu_competition;date"))});
    // The page with the list stays, so another competition could be chosen.
    QCOMPARE(page(dialog), 2);
    dialog.close();
}

OSTREL_TEST_MAIN(tst_DeskFaults)
#include "tst_deskfaults.moc"
