#include "ostrel.h"

#include "dialogsteps.h"
#include "filesizecap.h"
#include "interruptedupdate.h"
#include "modalanswerer.h"
#include "permissionsguard.h"
#include "testsupport.h"

#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextCodec>

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <memory>

namespace {

// Generous: a helper is slow to start on a busy machine.
const int helperTimeout = 30000;

#ifdef Q_OS_WIN
const QByteArray eol = QByteArrayLiteral("\r\n");
#else
const QByteArray eol = QByteArrayLiteral("\n");
#endif

const QByteArray ficBytes("FIC\0\r\n\x01\xfe data", 14);
const QByteArray ndxBytes("NDX\0\n\r\xff index", 15);
const QByteArray oldFicBytes("old backup of the data");
const QByteArray oldNdxBytes("old backup of the index");

// The fake helpers answer no query: a script that went through cannot be
// read back, which is told in a warning, never as a success.
const QString writtenBox = QString::fromUtf8(
    "Scores à vérifier|Le script a été passé à Result'arc, mais Ostrel n'a pas pu relire les scores (réponse "
    "illisible) : vérifiez-les dans Result'arc.");
const QString failureBox = QString::fromUtf8(
    "Erreur mise à jour|Une erreur est survenue. Tous les scores n'ont pas pu être mis à jour.");
const QString closeQuestion = QString::fromUtf8(
    "Mise à jour en cours|Result'arc écrit encore les scores. Fermer Ostrel sans attendre la fin ?");
const QString fftaBox =
    QStringLiteral("Fichier ffta.exe introuvable|Ce dossier ne semble pas contenir Resultarc.");
const QString ficBox = QStringLiteral("Copie impossible|Impossible de copier le fichier Resultat.FIC");
const QString ndxBox = QStringLiteral("Copie impossible|Impossible de copier le fichier Resultat.ndx");

const QString line12 = QStringLiteral("12;30;5;90;88;91;87");
const QString line13 = QStringLiteral("13,1,0,3,4,5,6");

// The two statements of one result, as the script holds them.
QByteArray statements(int id, const char *values)
{
    return "DELETE FROM Resultat WHERE Resultat.IDCibles = " + QByteArray::number(id) + eol
        + "INSERT INTO Resultat ( IDCibles, score_total, nb10, nb9, Result_serie[1], "
          "Result_serie[2], Result_serie[3], Result_serie[4]) VALUES ("
        + values + ")" + eol;
}

const QByteArray script12 = statements(12, "12, 356, 30, 5, 90, 88, 91, 87");
const QByteArray script13 = statements(13, "13, 18, 1, 0, 3, 4, 5, 6");

QString lineBox(int n, const QString &reason, const QString &line)
{
    return QStringLiteral("Erreur ligne ") + QString::number(n) + QLatin1Char('|') + reason + line;
}

QString makeDir(const QString &path)
{
    QDir().mkpath(path);
    return path;
}

// A Result'arc installation with its Resultat table files, backups of an
// earlier run, a current directory for the script and the file in which the
// fake helper writes what it saw.
struct Fixture
{
    QTemporaryDir root;
    QString resultarc = makeDir(root.path() + QString::fromUtf8("/Tir à l'arc/Resultarc"));
    QString work = makeDir(root.path() + QStringLiteral("/work"));
    QString record = root.path() + QStringLiteral("/helper-saw.txt");
    QString scriptRecord = root.path() + QStringLiteral("/script-helper-saw.txt");
    CurrentDirGuard currentDir{work};

    Fixture()
    {
        makeResultarcDir(resultarc);
        writeFile(resultarc + "/Resultat.FIC", ficBytes);
        writeFile(resultarc + "/Resultat.ndx", ndxBytes);
        writeFile(resultarc + "/Resultat-old.FIC", oldFicBytes);
        writeFile(resultarc + "/Resultat-old.ndx", oldNdxBytes);
        qputenv("FAKE_HELPER_RECORD", QFile::encodeName(record));
        qputenv("FAKE_HELPER_SCRIPT_RECORD", QFile::encodeName(scriptRecord));
    }

    QString script() const { return work + QStringLiteral("/zelkor.sql"); }
    QString file(const char *name) const { return resultarc + QLatin1Char('/') + name; }
    // What the script helper saw: working directory, then its arguments.
    QStringList helperSaw() const
    {
        QStringList seen = QString::fromLocal8Bit(readFile(scriptRecord)).split('\n');
        if (seen.last().isEmpty())
            seen.removeLast();
        return seen;
    }
};

// Standalone dialog on page 1 of the score update.
void toScorePage(const Ostrel &dialog, const QString &dir)
{
    qobject_cast<QRadioButton *>(widget(dialog, "radioButton1"))->setChecked(true);
    button(dialog, "okButton")->click();
    setResultarcDir(dialog, dir);
}

bool busyCursorShown()
{
    return QApplication::overrideCursor()
        && QApplication::overrideCursor()->shape() == Qt::BusyCursor;
}

// Each box is an error box but the one after a script that went through,
// which warns, and the question before writing lines to check.
void verifyIcons(const ModalAnswerer &answerer)
{
    for (const ModalAnswerer::Box &box : answerer.boxes) {
        const bool written = box.title + QLatin1Char('|') + box.text == writtenBox;
        const bool question = box.title == QString::fromUtf8("Lignes à vérifier");
        QCOMPARE(box.icon, written ? QMessageBox::Warning
                               : question ? QMessageBox::Question
                                          : QMessageBox::Critical);
    }
}

// The helper was never started, and the dialog waits on page 1 for another try.
// The script helper never ran. The query helper may have: Result'arc is asked
// which targets it knows before anything is written.
#define VERIFY_STOPPED_ON_PAGE_1(dialog, fixture) \
    do { \
        /* Page 1 with nothing running: the target query keeps page 1 until */ \
        /* it answers, and the look then comes before the stop. */ \
        QTRY_VERIFY_WITH_TIMEOUT(page(dialog) == 1 && button((dialog), "okButton")->isEnabled() \
                                     && !busyCursorShown(), \
                                 helperTimeout); \
        QVERIFY((dialog).isVisible()); \
        QCOMPARE(page(dialog), 1); \
        QVERIFY2(!readFile((fixture).record).contains("zelkor.sql"), "the script helper was started"); \
    } while (false)

// Runs an action the moment a file dialog is accepted, before the program
// looks at the file it was given: what the user picked and what the program
// then finds need not be the same.
class OnFileDialogAccepted : public QObject
{
public:
    explicit OnFileDialogAccepted(std::function<void()> action)
        : action(std::move(action))
    {
        qApp->installEventFilter(this);
    }
    ~OnFileDialogAccepted() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            if (auto *dialog = qobject_cast<QFileDialog *>(watched))
                connect(dialog, &QDialog::accepted, this, [this] { action(); });
        }
        return false;
    }

private:
    std::function<void()> action;
};

} // namespace

// Standalone runs end the process: they run here, in a child process, which
// leaves the boxes it saw in the file OSTREL_TEST_BOXES on its way out.
OSTREL_CHILD_SCENARIO(standaloneUpdate)
{
    childAnswerer()->answerFileDialog(qEnvironmentVariable("OSTREL_TEST_RESULTS"));

    Ostrel dialog(0, {});
    dialog.show();
    QTimer::singleShot(0, &dialog, [&dialog] {
        toScorePage(dialog, qEnvironmentVariable("OSTREL_TEST_RESULTARC"));
        button(dialog, "okButton")->click();
    });
    QApplication::exec();
    return 99; // the dialog was to end the process itself
}

// A crash reported with exit code 0 (the process object gives no code
// for a crash on every platform) is still a failure.
OSTREL_CHILD_SCENARIO(crashWithCodeZero)
{
    childAnswerer();
    Ostrel dialog(0, {});
    dialog.show();
    QTimer::singleShot(0, &dialog, [&dialog] { dialog.sqlScriptFinished(0, QProcess::CrashExit); });
    QApplication::exec();
    return 99;
}

class tst_ScoreUpdate : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void cleanupTestCase();
    void resultsFileDialog_data();
    void resultsFileDialog();
    void resultsFileRemembered();
    void resultsFileReading_data();
    void resultsFileReading();
    void resultsFileUnreadable_data();
    void resultsFileUnreadable();
    void resultsFileGone();
    void scriptContent_data();
    void scriptContent();
    void orderOfChecks_data();
    void orderOfChecks();
    void backups_data();
    void backups();
    void scriptCannotBeCreated_data();
    void scriptCannotBeCreated();
    void scriptCannotBeWrittenWhole();
    void helperCommandLine_data();
    void helperCommandLine();
    void helperEnd_data();
    void helperEnd();
    void crashWithCodeZero();
    void helperCannotStart_data();
    void helperCannotStart();
    void closedWhileHelperRuns();
    void standaloneEnd_data();
    void standaloneEnd();
    void standaloneCrashWithCodeZero();
};

void tst_ScoreUpdate::init()
{
    QSettings().clear();
    installFakeHelpers();
    for (const char *name : {"FAKE_HELPER_RECORD", "FAKE_HELPER_OUTPUT", "FAKE_HELPER_EXIT",
                             "FAKE_HELPER_CRASH", "FAKE_HELPER_SLEEP_MS"})
        qunsetenv(name);
}

void tst_ScoreUpdate::cleanup()
{
    QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
    QVERIFY(!QApplication::overrideCursor());
}

void tst_ScoreUpdate::cleanupTestCase()
{
    removeHelpers();
}

void tst_ScoreUpdate::resultsFileDialog_data()
{
    QTest::addColumn<bool>("unseenEnd"); // an earlier update's end was never seen
    QTest::addColumn<QStringList>("told");

    QTest::newRow("nothing left unfinished") << false << QStringList();
    // Told as soon as the folder is given, before the results file is asked
    // for: the volunteer learns of it even when no file follows.
    QTest::newRow("an update whose end was never seen")
        << true << QStringList{QString::fromUtf8("Mise à jour interrompue")};
}

// Page 1's Suite asks for the results file first; a cancelled dialog stops
// the step without a word of its own and without touching anything.
void tst_ScoreUpdate::resultsFileDialog()
{
    QFETCH(bool, unseenEnd);
    QFETCH(QStringList, told);

    Fixture f;
    const QString directory = QFileInfo(f.resultarc).canonicalFilePath();
    if (unseenEnd)
        QVERIFY(InterruptedUpdate::writeNote(directory, {line12, line13}));
    Ostrel dialog(0, {});
    dialog.show();
    ModalAnswerer answerer;
    toScorePage(dialog, f.resultarc);
    answerer.cancelFileDialog();
    button(dialog, "okButton")->click();

    QTRY_COMPARE_WITH_TIMEOUT(answerer.fileDialogs.size(), 1, helperTimeout);
    const ModalAnswerer::FileDialogSeen seen = answerer.fileDialogs.first();
    QVERIFY(!seen.answered);
    QCOMPARE(seen.caption, QString::fromUtf8("Liste des résultats de ZELKOR"));
    QCOMPARE(seen.nameFilters, (QStringList{QString::fromUtf8("Résultats (*.csv *.txt)"), "Tout fichier (*.*)"}));
    QCOMPARE(seen.fileMode, QFileDialog::ExistingFile);
    QCOMPARE(seen.acceptMode, QFileDialog::AcceptOpen);
    // Nothing remembered yet: the working folder, or on Windows the user's
    // Documents (the working folder is often the program's).
#ifdef Q_OS_WIN
    const QString start = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
#else
    const QString start = f.work;
#endif
    QCOMPARE(seen.directory, start);
    QCOMPARE(seen.selectedFiles, QStringList{start + "/zelkor-results.csv"});

    QStringList titles;
    for (const ModalAnswerer::Box &box : qAsConst(answerer.boxes))
        titles << box.title;
    QCOMPARE(titles, told);
    QVERIFY(!InterruptedUpdate::isPending(directory));
    QVERIFY(!QSettings().contains("loadFilename"));
    QVERIFY(!QFile::exists(f.script()));
    QCOMPARE(readFile(f.file("Resultat-old.FIC")), oldFicBytes);
    QCOMPARE(readFile(f.file("Resultat-old.ndx")), oldNdxBytes);
    VERIFY_STOPPED_ON_PAGE_1(dialog, f);

    // Suite starts the whole step again, file dialog included; what was
    // left unfinished has been told once.
    button(dialog, "okButton")->click();
    QCOMPARE(answerer.fileDialogs.size(), 2);
    QCOMPARE(answerer.boxes.size(), told.size());
}

// The file opened last is proposed next time; it is stored once it is known
// to exist, even when it then cannot be read.
void tst_ScoreUpdate::resultsFileRemembered()
{
    Fixture f;
    const QString elsewhere = makeDir(f.root.path() + QString::fromUtf8("/résultats"));
    const QString results = elsewhere + "/concours.csv";
    QVERIFY(writeFile(results, line12.toUtf8()));

    Ostrel dialog(0, {});
    setResultarcDir(dialog, f.resultarc);
    ModalAnswerer answerer;
    answerer.answerFileDialog(results);
    QVERIFY(dialog.loadResultsFile());
    QCOMPARE(QSettings().value("loadFilename").toString(), results);

    answerer.cancelFileDialog();
    QVERIFY(!dialog.loadResultsFile());
    QCOMPARE(answerer.fileDialogs.size(), 2);
    QCOMPARE(answerer.fileDialogs.at(1).directory, elsewhere);
    QCOMPARE(answerer.fileDialogs.at(1).selectedFiles, QStringList{results});
    QCOMPARE(QSettings().value("loadFilename").toString(), results); // cancel keeps it

    // A second file replaces the lines of the first.
    const QString second = elsewhere + "/second.csv";
    QVERIFY(writeFile(second, line13.toUtf8()));
    answerer.answerFileDialog(second);
    QVERIFY(dialog.loadResultsFile());
    QVERIFY(dialog.writeScoreScript());
    QCOMPARE(readFile(f.script()), script13);

    // A file that cannot be read is still remembered (Windows has no
    // unreadable file).
    SKIP_WITHOUT_PERMISSION_BITS();
    const QString unreadable = elsewhere + "/locked.csv";
    QVERIFY(writeFile(unreadable, line12.toUtf8()));
    PermissionsGuard locked(unreadable, PermissionsGuard::none());
    QVERIFY(locked.isApplied());
    answerer.answerFileDialog(unreadable);
    QVERIFY(!dialog.loadResultsFile());
    QCOMPARE(QSettings().value("loadFilename").toString(), unreadable);
    QCOMPARE(answerer.boxes.size(), 1);
}

void tst_ScoreUpdate::resultsFileReading_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QStringList>("boxes");

    QTest::newRow("one line") << line12.toUtf8() + "\n" << script12 << QStringList();
    QTest::newRow("no line end at the end")
        << (line12 + "\n" + line13).toUtf8() << script12 + script13 << QStringList();
    QTest::newRow("byte-order mark and CR LF")
        << "\xef\xbb\xbf" + (line12 + "\r\n" + line13 + "\r\n").toUtf8()
        << script12 + script13 << QStringList();
    // The codec writes the byte-order mark itself.
    QTest::newRow("UTF-16 with byte-order mark")
        << QTextCodec::codecForName("UTF-16LE")->fromUnicode(line12 + "\r\n")
        << script12 << QStringList();
    QTest::newRow("lines trimmed")
        << (" \t" + line12 + "  \r\n\t" + line13 + "\t \n").toUtf8() << script12 + script13
        << QStringList();
    // Blank and blank-only lines are skipped and not counted.
    QTest::newRow("blank lines not counted")
        << ("\n\n" + line12 + "\n   \n\t\r\n  bad; 1  \n\n" + line13 + "\n \n  x  \n").toUtf8()
        << script12 + script13
        << QStringList{lineBox(2, "Trop peu de valeurs: ", "bad; 1"),
                       lineBox(4, "Trop peu de valeurs: ", "x")};
    QTest::newRow("empty file") << QByteArray() << QByteArray() << QStringList();
    QTest::newRow("blank lines only") << QByteArray("\r\n \n\t\n") << QByteArray() << QStringList();
}

void tst_ScoreUpdate::resultsFileReading()
{
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, script);
    QFETCH(QStringList, boxes);

    Fixture f;
    const QString results = f.root.path() + "/zelkor-results.csv";
    QVERIFY(writeFile(results, content));

    Ostrel dialog(0, {});
    setResultarcDir(dialog, f.resultarc);
    ModalAnswerer answerer;
    answerer.answerFileDialog(results);
    QVERIFY(dialog.loadResultsFile());
    QVERIFY(answerer.boxes.isEmpty());
    QVERIFY(dialog.writeScoreScript());
    QCOMPARE(readFile(f.script()), script);
    QTRY_COMPARE(answerer.boxSummaries(), boxes);
    verifyIcons(answerer);
}

void tst_ScoreUpdate::resultsFileUnreadable_data()
{
    QTest::addColumn<bool>("directory");
    QTest::newRow("no permission") << false;
    QTest::newRow("a directory") << true;
}

void tst_ScoreUpdate::resultsFileUnreadable()
{
    QFETCH(bool, directory);

    Fixture f;
    const QString results = f.root.path() + "/x.csv";
    QVERIFY(writeFile(results, line12.toUtf8()));
    std::unique_ptr<PermissionsGuard> locked;
    if (!directory) {
        SKIP_WITHOUT_PERMISSION_BITS();
        locked.reset(new PermissionsGuard(results, PermissionsGuard::none()));
        QVERIFY(locked->isApplied());
    }
    // A file dialog does not give a directory; one can take the file's place.
    OnFileDialogAccepted swap([&] {
        if (directory && QFile::remove(results))
            makeDir(results + "/inside");
    });

    Ostrel dialog(0, {});
    dialog.show();
    ModalAnswerer answerer;
    toScorePage(dialog, f.resultarc);
    answerer.answerFileDialog(results);
    button(dialog, "okButton")->click();

    QCOMPARE(QFileInfo(results).isDir(), directory);
    QTRY_COMPARE(answerer.boxSummaries(),
             QStringList{"Erreur lecture fichier|Impossible de lire le fichier " + results});
    verifyIcons(answerer);
    QCOMPARE(QSettings().value("loadFilename").toString(), results);
    // Stopped before the Result'arc directory was touched.
    QVERIFY(!QFile::exists(f.script()));
    QCOMPARE(readFile(f.file("Resultat-old.FIC")), oldFicBytes);
    VERIFY_STOPPED_ON_PAGE_1(dialog, f);
}

// A file gone between the dialog and the reading is like a cancelled dialog.
void tst_ScoreUpdate::resultsFileGone()
{
    Fixture f;
    const QString results = f.root.path() + "/gone.csv";
    QVERIFY(writeFile(results, line12.toUtf8()));
    QSettings().setValue("loadFilename", "earlier.csv");
    OnFileDialogAccepted remove([&] { QFile::remove(results); });

    Ostrel dialog(0, {});
    dialog.show();
    ModalAnswerer answerer;
    toScorePage(dialog, f.resultarc);
    answerer.answerFileDialog(results);
    button(dialog, "okButton")->click();

    QCOMPARE(answerer.fileDialogs.size(), 1);
    QVERIFY(answerer.fileDialogs.first().answered);
    QVERIFY(!QFile::exists(results));
    QVERIFY(answerer.boxes.isEmpty());
    QCOMPARE(QSettings().value("loadFilename").toString(), QString("earlier.csv"));
    QVERIFY(!QFile::exists(f.script()));
    VERIFY_STOPPED_ON_PAGE_1(dialog, f);
}

void tst_ScoreUpdate::scriptContent_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QString>("leftOut"); // what the look says of the bad lines; no box follows
    QTest::addColumn<QStringList>("asked"); // the question Écrire asks first, answered Oui

    QTest::newRow("semicolons and commas")
        << QStringList{line12, line13} << script12 + script13 << QString() << QStringList();
    QTest::newRow("same target twice")
        << QStringList{line12, line12} << script12 + script12 << QString()
        << QStringList{QString::fromUtf8("Lignes à vérifier|Écrire quand même ? 1 cible donnée plusieurs fois.")};
    // The bad lines are counted in the look, the good lines go on.
    QTest::newRow("bad lines left out")
        << QStringList{"12;30,5;90;88;91;87", line12, "13;1;2;3;;5;6", "", line13,
                       "14;a;b;c;d;e;f"}
        << script12 + script13 << QString::fromUtf8("4 lignes laissées de côté.") << QStringList();
    // A host's lines are taken as they are, blanks included.
    QTest::newRow("host lines not trimmed")
        << QStringList{" 12 ; 30 ;5;90;88;91;87 ", "  "} << script12
        << QString::fromUtf8("1 ligne laissée de côté.") << QStringList();
}

// Embedded: the host's lines become the script, the backups are made and the
// helper applies the script.
void tst_ScoreUpdate::scriptContent()
{
    QFETCH(QStringList, lines);
    QFETCH(QByteArray, script);
    QFETCH(QString, leftOut);
    QFETCH(QStringList, asked);

    Fixture f;
    QVERIFY(writeFile(f.script(), QByteArray(4096, 'x') + "\nstale script\n"));
    Ostrel dialog(2, lines);
    dialog.show();
    setResultarcDir(dialog, f.resultarc);
    ModalAnswerer answerer;
    button(dialog, "okButton")->click();

    QTRY_VERIFY_WITH_TIMEOUT(!dialog.isVisible(), helperTimeout);
    QTRY_COMPARE(answerer.boxSummaries(), asked + QStringList{writtenBox});
    QCOMPARE(answerer.looks.size(), 1);
    QCOMPARE(answerer.looks.first().contains(QString::fromUtf8("laissée")), !leftOut.isEmpty());
    if (!leftOut.isEmpty())
        QVERIFY2(answerer.looks.first().endsWith(leftOut), qPrintable(answerer.looks.first()));
    verifyIcons(answerer);
    QVERIFY(answerer.fileDialogs.isEmpty());
    QCOMPARE(readFile(f.script()), script);
    QCOMPARE(readFile(f.file("Resultat-old.FIC")), ficBytes);
    QCOMPARE(readFile(f.file("Resultat-old.ndx")), ndxBytes);
    QVERIFY(QFile::exists(f.record));
    // Nothing but the script is left in the current directory.
    QCOMPARE(QDir(f.work).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"zelkor.sql"});
}

void tst_ScoreUpdate::orderOfChecks_data()
{
    QTest::addColumn<bool>("noFfta");
    QTest::addColumn<bool>("noFic");
    QTest::addColumn<bool>("noNdx");
    QTest::addColumn<bool>("scriptBlocked");
    QTest::addColumn<QStringList>("boxes");

    const QString scriptBox =
        QString::fromUtf8("Erreur ouverture fichier|Impossible de créer le fichier ");
    QTest::newRow("directory first") << true << true << true << true << QStringList{fftaBox};
    QTest::newRow("then Resultat.FIC") << false << true << true << true << QStringList{ficBox};
    QTest::newRow("then Resultat.ndx") << false << false << true << true << QStringList{ndxBox};
    QTest::newRow("then the script file")
        << false << false << false << true << QStringList{scriptBox};
    // The bad line is told in the look, before anything is touched.
    QTest::newRow("then the lines") << false << false << false << false << QStringList{writtenBox};
}

// Each step stops the update at its first failure, with that failure's box
// only.
void tst_ScoreUpdate::orderOfChecks()
{
    QFETCH(bool, noFfta);
    QFETCH(bool, noFic);
    QFETCH(bool, noNdx);
    QFETCH(bool, scriptBlocked);
    QFETCH(QStringList, boxes);

    Fixture f;
    if (noFfta)
        QVERIFY(QFile::remove(f.file("ffta.exe")));
    if (noFic)
        QVERIFY(QFile::remove(f.file("Resultat.FIC")));
    if (noNdx)
        QVERIFY(QFile::remove(f.file("Resultat.ndx")));
    if (scriptBlocked)
        QVERIFY(QDir().mkpath(f.script() + "/full"));
    if (boxes.last().startsWith("Erreur ouverture fichier"))
        boxes.last() += f.script();

    Ostrel dialog(2, {line12, "bad"});
    dialog.show();
    setResultarcDir(dialog, f.resultarc);
    ModalAnswerer answerer;
    button(dialog, "okButton")->click();
    if (boxes.last() == writtenBox) {
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.isVisible(), helperTimeout);
        QCOMPARE(readFile(f.script()), script12);
    } else {
        VERIFY_STOPPED_ON_PAGE_1(dialog, f);
        QVERIFY(QFileInfo(f.script()).isFile() == false);
    }
    QTRY_COMPARE(answerer.boxSummaries(), boxes);
    verifyIcons(answerer);
}

void tst_ScoreUpdate::backups_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QByteArray>("oldFic"); // null: no such file afterwards
    QTest::addColumn<QByteArray>("oldNdx");

    QTest::newRow("earlier backups replaced") << "" << "" << ficBytes << ndxBytes;
    QTest::newRow("no earlier backups") << "no earlier backups" << "" << ficBytes << ndxBytes;
    // Checked before anything is deleted.
    QTest::newRow("Resultat.FIC missing")
        << "Resultat.FIC missing" << ficBox << oldFicBytes << oldNdxBytes;
    // The earlier backups are gone before the copy fails.
    QTest::newRow("Resultat.FIC unreadable")
        << "Resultat.FIC unreadable" << ficBox << oldFicBytes << oldNdxBytes;
    // The earlier pair stays as it was whenever the new one cannot be made whole.
    QTest::newRow("Resultat.ndx missing")
        << "Resultat.ndx missing" << ndxBox << oldFicBytes << oldNdxBytes;
    QTest::newRow("Resultat-old.FIC cannot be deleted")
        << "Resultat-old.FIC is a folder" << ficBox << QByteArray() << oldNdxBytes;
    QTest::newRow("Resultat-old.ndx cannot be deleted")
        << "Resultat-old.ndx is a folder" << ndxBox << oldFicBytes << QByteArray();
    QTest::newRow("read-only folder")
        << "read-only folder" << ficBox << oldFicBytes << oldNdxBytes;
}

// The backups are fresh byte copies, or the update stops with its box and
// no script; a failure that stays blocks every later try.
void tst_ScoreUpdate::backups()
{
    QFETCH(QString, situation);
    QFETCH(QString, box);
    QFETCH(QByteArray, oldFic);
    QFETCH(QByteArray, oldNdx);

    Fixture f;
    std::unique_ptr<PermissionsGuard> guard;
    if (situation == "no earlier backups") {
        QVERIFY(QFile::remove(f.file("Resultat-old.FIC")));
        QVERIFY(QFile::remove(f.file("Resultat-old.ndx")));
    } else if (situation == "Resultat.FIC missing") {
        QVERIFY(QFile::remove(f.file("Resultat.FIC")));
    } else if (situation == "Resultat.FIC unreadable") {
        SKIP_WITHOUT_PERMISSION_BITS();
        guard.reset(new PermissionsGuard(f.file("Resultat.FIC"), PermissionsGuard::none()));
    } else if (situation == "Resultat.ndx missing") {
        QVERIFY(QFile::remove(f.file("Resultat.ndx")));
    } else if (situation == "Resultat-old.FIC is a folder") {
        QVERIFY(QFile::remove(f.file("Resultat-old.FIC")));
        QVERIFY(QDir().mkpath(f.file("Resultat-old.FIC")));
        QVERIFY(writeFile(f.file("Resultat-old.FIC") + QString("/keep"), "kept"));
    } else if (situation == "Resultat-old.ndx is a folder") {
        QVERIFY(QFile::remove(f.file("Resultat-old.ndx")));
        QVERIFY(QDir().mkpath(f.file("Resultat-old.ndx")));
        QVERIFY(writeFile(f.file("Resultat-old.ndx") + QString("/keep"), "kept"));
    } else if (situation == "read-only folder") {
        SKIP_WITHOUT_PERMISSION_BITS();
        guard.reset(new PermissionsGuard(f.resultarc, PermissionsGuard::readOnlyFolder()));
    }
    if (guard)
        QVERIFY(guard->isApplied());

    Ostrel dialog(2, {line12});
    dialog.show();
    setResultarcDir(dialog, f.resultarc);
    ModalAnswerer answerer;
    button(dialog, "okButton")->click();

    if (box.isEmpty()) {
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.isVisible(), helperTimeout);
        QTRY_COMPARE(answerer.boxSummaries(), QStringList{writtenBox});
        QCOMPARE(readFile(f.script()), script12);
    } else {
        // After the target query: a helper's time.
        QTRY_COMPARE_WITH_TIMEOUT(answerer.boxSummaries(), QStringList{box}, helperTimeout);
        VERIFY_STOPPED_ON_PAGE_1(dialog, f);
        QVERIFY(!QFile::exists(f.script()));
        // Suite again: the same failure, as long as its cause is there.
        button(dialog, "okButton")->click();
        QTRY_COMPARE_WITH_TIMEOUT(answerer.boxSummaries(), (QStringList{box, box}), helperTimeout);
        VERIFY_STOPPED_ON_PAGE_1(dialog, f);
        QVERIFY(!QFile::exists(f.script()));
    }
    verifyIcons(answerer);
    QCOMPARE(QFileInfo(f.file("Resultat-old.FIC")).isFile(), !oldFic.isNull());
    QCOMPARE(QFileInfo(f.file("Resultat-old.ndx")).isFile(), !oldNdx.isNull());
    if (!oldFic.isNull())
        QCOMPARE(readFile(f.file("Resultat-old.FIC")), oldFic);
    if (!oldNdx.isNull())
        QCOMPARE(readFile(f.file("Resultat-old.ndx")), oldNdx);
    // The table itself is never touched.
    if (QFileInfo(f.file("Resultat.FIC")).isReadable())
        QCOMPARE(readFile(f.file("Resultat.FIC")), ficBytes);
    if (QFile::exists(f.file("Resultat.ndx")))
        QCOMPARE(readFile(f.file("Resultat.ndx")), ndxBytes);
}

void tst_ScoreUpdate::scriptCannotBeCreated_data()
{
    QTest::addColumn<QString>("situation");
    QTest::newRow("read-only current directory") << "read-only current directory";
    QTest::newRow("read-only zelkor.sql") << "read-only zelkor.sql";
    QTest::newRow("zelkor.sql is a folder") << "zelkor.sql is a folder";
}

// The script is written whole or not at all; without it the helper is not
// started. The backups were made before.
void tst_ScoreUpdate::scriptCannotBeCreated()
{
    QFETCH(QString, situation);

    Fixture f;
    const QByteArray earlier = script13;
    std::unique_ptr<PermissionsGuard> guard;
    if (situation == "read-only current directory") {
        SKIP_WITHOUT_PERMISSION_BITS();
        guard.reset(new PermissionsGuard(f.work, PermissionsGuard::readOnlyFolder()));
    } else if (situation == "read-only zelkor.sql") {
        QVERIFY(writeFile(f.script(), earlier));
        guard.reset(new PermissionsGuard(f.script(), PermissionsGuard::readOnlyFile()));
    } else {
        QVERIFY(QDir().mkpath(f.script() + "/inside"));
    }
    if (guard)
        QVERIFY(guard->isApplied());
    const QStringList before = QDir(f.work).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

    Ostrel dialog(2, {line12, "bad line"});
    dialog.show();
    setResultarcDir(dialog, f.resultarc);
    ModalAnswerer answerer;
    button(dialog, "okButton")->click();

    // A working folder that cannot be written is found before anything is
    // touched; a script that cannot be made, once the backups are.
    const bool folderReadOnly = situation == "read-only current directory";
    QTRY_COMPARE(answerer.boxSummaries(),
                 QStringList{folderReadOnly
                                 ? QString::fromUtf8("Dossier de travail|Ostrel ne peut pas écrire dans le "
                                                     "dossier de travail ")
                                     + f.work
                                     + QString::fromUtf8(". Lancez Ostrel depuis un dossier où vous pouvez "
                                                         "écrire (vos Documents, par exemple).")
                                 : QString::fromUtf8("Erreur ouverture fichier|Impossible de créer le fichier ")
                                     + f.work + "/zelkor.sql"});
    verifyIcons(answerer);
    VERIFY_STOPPED_ON_PAGE_1(dialog, f);
    QCOMPARE(QDir(f.work).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
    if (situation == "read-only zelkor.sql")
        QCOMPARE(readFile(f.script()), earlier);
    QCOMPARE(readFile(f.file("Resultat-old.FIC")), folderReadOnly ? oldFicBytes : ficBytes);
    QCOMPARE(readFile(f.file("Resultat-old.ndx")), folderReadOnly ? oldNdxBytes : ndxBytes);
}

// A script cut short could delete a target's row without inserting it again:
// when the writing fails half-way, the earlier script stays as it was and
// the helper is not started.
void tst_ScoreUpdate::scriptCannotBeWrittenWhole()
{
    Fixture f;
    QVERIFY(writeFile(f.script(), script13));
    QStringList lines;
    for (int i = 0; i < 400; ++i)
        lines.append(line12);

    Ostrel dialog(2, lines);
    dialog.show();
    setResultarcDir(dialog, f.resultarc);
    ModalAnswerer answerer;
    {
        // No file of this process may grow past 4 KiB for a while.
        FileSizeCap cap;
        if (!cap.apply(4096))
            QSKIP("No cap on file sizes here");
        button(dialog, "okButton")->click();
        // The same target 400 times is asked about first.
        QTRY_COMPARE(answerer.boxSummaries(),
                     (QStringList{QString::fromUtf8("Lignes à vérifier|Écrire quand même ? 1 cible donnée plusieurs "
                                                    "fois."),
                                  QString::fromUtf8("Erreur ouverture fichier|Impossible de créer le fichier ")
                                      + f.script()}));
    }
    // The box says why: the system's words for a file that cannot grow.
    QCOMPARE(answerer.boxes.last().informativeText,
             QString::fromUtf8("Raison donnée par le système : ") + qt_error_string(EFBIG));

    verifyIcons(answerer);
    VERIFY_STOPPED_ON_PAGE_1(dialog, f);
    QCOMPARE(readFile(f.script()), script13);
    QCOMPARE(QDir(f.work).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"zelkor.sql"});

    // With room enough the same lines go through.
    button(dialog, "okButton")->click();
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.isVisible(), helperTimeout);
    QCOMPARE(readFile(f.script()).size(), script12.size() * lines.size());
}

void tst_ScoreUpdate::helperCommandLine_data()
{
    QTest::addColumn<QString>("typed"); // relative to the fixture's root

    QTest::newRow("the folder") << QString::fromUtf8("Tir à l'arc/Resultarc");
    QTest::newRow("ffta.exe in it") << QString::fromUtf8("Tir à l'arc/Resultarc/ffta.exe");
    QTest::newRow("dot steps") << QString::fromUtf8("Tir à l'arc/./Resultarc/../Resultarc");
    QTest::newRow("through a link") << "link";
}

// The helper runs in the canonical Result'arc folder with the canonical WDD
// path and the full path of the script in the current directory; the backups
// land in that same folder.
void tst_ScoreUpdate::helperCommandLine()
{
    QFETCH(QString, typed);
#ifdef Q_OS_WIN
    // A link made there is a shortcut (.lnk), which no path goes through.
    if (typed == "link")
        QSKIP("Windows has no link that a path goes through");
#endif

    Fixture f;
    QVERIFY(QFile::link(f.resultarc, f.root.path() + "/link"));
    const QString canonical = QFileInfo(f.resultarc).canonicalFilePath();
    QVERIFY(QFile::remove(f.file("Resultat-old.FIC")));
    QVERIFY(QFile::remove(f.file("Resultat-old.ndx")));

    Ostrel dialog(2, {line12});
    dialog.show();
    setResultarcDir(dialog, f.root.path() + '/' + typed);
    ModalAnswerer answerer;
    button(dialog, "okButton")->click();
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.isVisible(), helperTimeout);

    QTRY_COMPARE(answerer.boxSummaries(), QStringList{writtenBox});
    QCOMPARE(f.helperSaw(), (QStringList{canonical, canonical + "/FFTA.wdd", f.work + "/zelkor.sql"}));
    QCOMPARE(readFile(canonical + "/Resultat-old.FIC"), ficBytes);
    QCOMPARE(readFile(canonical + "/Resultat-old.ndx"), ndxBytes);
}

void tst_ScoreUpdate::helperEnd_data()
{
    QTest::addColumn<QByteArray>("exitCode");
    QTest::addColumn<bool>("crash");
    QTest::addColumn<QString>("box");

    QTest::newRow("exit code 0") << QByteArray("0") << false << writtenBox;
    QTest::newRow("exit code 1") << QByteArray("1") << false << failureBox;
    QTest::newRow("exit code 3") << QByteArray("3") << false << failureBox;
    QTest::newRow("exit code 255") << QByteArray("255") << false << failureBox;
    QTest::newRow("crash") << QByteArray() << true << failureBox;
}

// While the helper runs Suite is off and the cursor busy; its end shows the
// outcome and an embedded dialog closes, whatever the outcome.
void tst_ScoreUpdate::helperEnd()
{
    QFETCH(QByteArray, exitCode);
    QFETCH(bool, crash);
    QFETCH(QString, box);

    Fixture f;
    if (crash)
        qputenv("FAKE_HELPER_CRASH", "1");
    else
        qputenv("FAKE_HELPER_EXIT", exitCode);

    Ostrel dialog(2, {line12});
    dialog.show();
    setResultarcDir(dialog, f.resultarc);
    ModalAnswerer answerer;
    QPushButton *ok = button(dialog, "okButton");
    ok->click();
    // The helper's end is not heard before the event loop runs again.
    QVERIFY(!ok->isEnabled());
    QVERIFY(busyCursorShown());
    QVERIFY(dialog.isVisible());

    QTRY_VERIFY_WITH_TIMEOUT(!dialog.isVisible(), helperTimeout);
    QTRY_COMPARE(answerer.boxSummaries(), QStringList{box});
    verifyIcons(answerer);
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QVERIFY(!busyCursorShown());
    QVERIFY(!QApplication::overrideCursor());
}

void tst_ScoreUpdate::crashWithCodeZero()
{
    Ostrel dialog(2, {});
    dialog.show();
    ModalAnswerer answerer;
    dialog.sqlScriptFinished(0, QProcess::CrashExit);
    QTRY_COMPARE(answerer.boxSummaries(), QStringList{failureBox});
    verifyIcons(answerer);
    QVERIFY(!dialog.isVisible());
}

void tst_ScoreUpdate::helperCannotStart_data()
{
    QTest::addColumn<bool>("present");
    QTest::addColumn<QString>("box"); // "@": the helpers' folder, with the system's separators
    QTest::newRow("no helper") << false
                               << "Programmes introuvables|SQLSelect.exe et SQLScript.exe sont introuvables dans "
                                  "@. Copiez-y les programmes SQLSelect.exe et SQLScript.exe fournis avec "
                                  "Result'arc, avec les fichiers qui sont à côté d'eux (voir LISEZMOI.txt dans ce dossier), puis recommencez.";
    QTest::newRow("helper not executable")
        << true << "Erreur de lancement|Impossible de lancer le programme " + helperFolder() + "/SQLScript.exe";
}

// A helper missing from its folder is told before anything is written; one
// that is there but cannot be started is told once the script is ready. The
// dialog waits on page 1; once the helper is there, Suite tries again.
void tst_ScoreUpdate::helperCannotStart()
{
    QFETCH(bool, present);
    QFETCH(QString, box);

    Fixture f;
    const QString program = QCoreApplication::applicationDirPath() + "/SQLSelect/SQLScript.exe";
    if (present) {
        SKIP_WITHOUT_PERMISSION_BITS();
        QVERIFY(QFile::setPermissions(program, PermissionsGuard::readOnlyFile()));
    } else {
        removeHelpers();
    }

    Ostrel dialog(2, {line12});
    dialog.show();
    setResultarcDir(dialog, f.resultarc);
    ModalAnswerer answerer;
    button(dialog, "okButton")->click();

    const QString launchBox = box.replace("@", QDir::toNativeSeparators(helperFolder()));
    QTRY_COMPARE_WITH_TIMEOUT(answerer.boxSummaries(), QStringList{launchBox}, helperTimeout);
    verifyIcons(answerer);
    VERIFY_STOPPED_ON_PAGE_1(dialog, f);
    if (present)
        QCOMPARE(readFile(f.script()), script12);
    else
        QVERIFY(!QFile::exists(f.script()));

    installFakeHelpers();
    button(dialog, "okButton")->click();
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.isVisible(), helperTimeout);
    QTRY_COMPARE(answerer.boxSummaries(), (QStringList{launchBox, writtenBox}));
}

// Fermer while the helper runs hides an embedded dialog; the helper's end
// still reaches it and shows the outcome.
void tst_ScoreUpdate::closedWhileHelperRuns()
{
    Fixture f;
    qputenv("FAKE_HELPER_EXIT", "2");
    Ostrel dialog(2, {line12});
    dialog.show();
    setResultarcDir(dialog, f.resultarc);
    qputenv("FAKE_HELPER_SLEEP_MS", "2000");
    ModalAnswerer answerer;
    answerer.answerBox(QMessageBox::Yes);
    button(dialog, "okButton")->click();
    // Fermer once the script helper runs: the user is asked, says yes, and
    // the embedded dialog closes while the helper goes on.
    QTRY_VERIFY_WITH_TIMEOUT(readFile(f.record).contains("zelkor.sql"), helperTimeout);
    button(dialog, "abortButton")->click();
    qunsetenv("FAKE_HELPER_SLEEP_MS");
    QVERIFY(!dialog.isVisible());
    QCOMPARE(answerer.boxSummaries(), QStringList{closeQuestion});
    QCOMPARE(answerer.boxes.first().icon, QMessageBox::Question);

    QTRY_COMPARE_WITH_TIMEOUT(answerer.boxSummaries(), (QStringList{closeQuestion, failureBox}), helperTimeout);
    QVERIFY(!dialog.isVisible());
}

void tst_ScoreUpdate::standaloneEnd_data()
{
    QTest::addColumn<QString>("helperSetting");
    QTest::addColumn<int>("status"); // -1: anything but 0
    QTest::addColumn<QString>("box");

    // The scores could not be read back: not a success.
    QTest::newRow("exit code 0") << "FAKE_HELPER_EXIT=0" << 1 << writtenBox;
    QTest::newRow("exit code 3") << "FAKE_HELPER_EXIT=3" << 3 << failureBox;
    QTest::newRow("exit code 200") << "FAKE_HELPER_EXIT=200" << 200 << failureBox;
    // A crash is a failure, whatever code the process object reports.
    QTest::newRow("crash") << "FAKE_HELPER_CRASH=1" << -1 << failureBox;
}

// Standalone, the whole road: job choice, directory, results file, script,
// helper, box, and the process ends with the helper's exit code.
void tst_ScoreUpdate::standaloneEnd()
{
    QFETCH(QString, helperSetting);
    QFETCH(int, status);
    QFETCH(QString, box);

    Fixture f;
    const QString results = f.root.path() + "/zelkor-results.csv";
    QVERIFY(writeFile(results, "\xef\xbb\xbf" + (line12 + "\r\n\r\n" + line13 + "\r\n").toUtf8()));
    const QString boxes = f.root.path() + "/boxes.txt";

    const ChildResult child =
        runChild("standaloneUpdate", f.work,
                 {helperSetting, "OSTREL_TEST_RESULTARC=" + f.resultarc,
                  "OSTREL_TEST_RESULTS=" + results, "OSTREL_TEST_BOXES=" + boxes});
    QVERIFY2(child.finished, child.standardError.constData());
    if (status >= 0) {
        QCOMPARE(child.exitStatus, QProcess::NormalExit);
        QCOMPARE(child.exitCode, status);
    } else {
#ifndef Q_OS_WIN
        // On Windows the process ends with the crashed helper's own code,
        // which a process object there reads as a crash.
        QCOMPARE(child.exitStatus, QProcess::NormalExit);
#endif
        QVERIFY(child.exitCode != 0);
    }
    QCOMPARE(QString::fromUtf8(readFile(boxes)), box);

    QCOMPARE(readFile(f.script()), script12 + script13);
    QCOMPARE(f.helperSaw(), (QStringList{f.resultarc, f.resultarc + "/FFTA.wdd", f.work + "/zelkor.sql"}));
    QCOMPARE(readFile(f.file("Resultat-old.FIC")), ficBytes);
    QSettings settings;
    settings.sync();
    QCOMPARE(settings.value("loadFilename").toString(), results);
    QCOMPARE(settings.value("resultarcpath").toString(), f.resultarc);
}

void tst_ScoreUpdate::standaloneCrashWithCodeZero()
{
    QTemporaryDir work;
    const QString boxes = work.path() + "/boxes.txt";
    const ChildResult child =
        runChild("crashWithCodeZero", work.path(), {"OSTREL_TEST_BOXES=" + boxes});
    QVERIFY2(child.finished, child.standardError.constData());
    QCOMPARE(child.exitStatus, QProcess::NormalExit);
    QVERIFY(child.exitCode != 0);
    QVERIFY(child.exitCode != 99);
    QCOMPARE(QString::fromUtf8(readFile(boxes)), failureBox);
}

OSTREL_TEST_MAIN(tst_ScoreUpdate)
#include "tst_scoreupdate.moc"
