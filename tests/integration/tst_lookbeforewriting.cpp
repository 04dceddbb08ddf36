// The look a score update shows before it writes, and the read-back after
// it, on the stand-in Result'arc: what the volunteer sees, what Retour and
// Fermer leave (nothing), what Écrire gives, and what is said when
// Result'arc does not show what was written.

#include "ostrel.h"

#include "backuphistory.h"
#include "boxdescription.h"
#include "childboxes.h"
#include "demoinstall.h"
#include "dialogsteps.h"
#include "modalanswerer.h"
#include "testsupport.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSettings>
#include <QStackedWidget>
#include <QTableView>

#include <memory>

namespace {

const QString vichy1 = QString::fromUtf8("Concours salle de Vichy Vichy 2026-01-17 — départ 1 : ");
const QString montlucon1 = QString::fromUtf8("Concours salle de Montluçon Montluçon 2025-12-06 — départ 1 : ");
const QString successTitle = QString::fromUtf8("Mise à jour des scores");
const QString successText = QString::fromUtf8("Les scores ont été mis à jour dans Result'arc.");

// One column of the look's table, in the order it shows.
QStringList column(const QWidget &dialog, int index)
{
    const QAbstractItemModel *model = child<QTableView>(dialog, "reviewTableView")->model();
    QStringList cells;
    for (int row = 0; row < model->rowCount(); ++row)
        cells.append(model->index(row, index).data().toString());
    return cells;
}

enum { LineColumn = 0, ArcherColumn = 2, CurrentColumn = 5, RemarkColumn = 13 };

// The demo's first three targets, as a spreadsheet wrote them with its rank
// in front.
const QStringList rankedLines{QStringLiteral("1;65;12;16;128;131;120;127"), QStringLiteral("2;66;6;12;106;121;118;117"),
                              QStringLiteral("3;67;14;22;131;125;132;130")};

} // namespace

// A standalone update of the results file that the environment names, in
// the Result'arc folder it names; the look is answered with Écrire.
OSTREL_CHILD_SCENARIO(standaloneWrite)
{
    reportChildBoxes(qEnvironmentVariable("LOOK_REPORT"));
    childAnswerer()->answerFileDialog(qEnvironmentVariable("LOOK_RESULTS"));
    Ostrel dialog(0, {});
    dialog.show();
    child<QRadioButton>(dialog, "radioButton1")->click();
    child<QPushButton>(dialog, "okButton")->click();
    child<QLineEdit>(dialog, "lineEditFFTA")->setText(qEnvironmentVariable("LOOK_RESULTARC"));
    child<QPushButton>(dialog, "okButton")->click();
    QTimer::singleShot(60000, qApp, &QCoreApplication::quit);
    return QApplication::exec() == 0 ? 93 : 92; // the dialog was to end the process itself
}

class tst_LookBeforeWriting : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void lookThenWrite_data();
    void lookThenWrite();
    void askedBeforeWriting();
    void scoreNowAndArchersWithout();
    void leavingChangesNothing_data();
    void leavingChangesNothing();
    void readBack_data();
    void readBack();
    void retourOpensTheFolder();
    void lookFits();
    void anotherDeskMeanwhile();

private:
    // An embedded update of the lines, stopped on the look.
    void showLook(Ostrel &dialog, ModalAnswerer &answerer);

    std::unique_ptr<DemoInstall> demo;
    std::unique_ptr<CurrentDirGuard> currentDir;
    QStringList demoLines;
};

void tst_LookBeforeWriting::initTestCase()
{
    installStandInHelpers();
}

void tst_LookBeforeWriting::cleanupTestCase()
{
    removeHelpers();
}

void tst_LookBeforeWriting::init()
{
    demo.reset(new DemoInstall);
    QString error;
    QVERIFY2(demo->create(&error), qPrintable(error));
    currentDir.reset(new CurrentDirGuard(demo->work));
    demoLines = resultLines(readFile(demo->results));
    QCOMPARE(demoLines.size(), 39);
    QDir(BackupHistory::folder()).removeRecursively();
}

void tst_LookBeforeWriting::cleanup()
{
    qunsetenv("RESULTARC_STANDIN_REFUSE_QUERY");
    qunsetenv("RESULTARC_STANDIN_WRITE_NOTHING");
    currentDir.reset();
    demo.reset();
}

void tst_LookBeforeWriting::showLook(Ostrel &dialog, ModalAnswerer &answerer)
{
    answerer.setWritesAfterLook(false);
    dialog.show();
    child<QLineEdit>(dialog, "lineEditFFTA")->setText(demo->resultarc);
    child<QPushButton>(dialog, "okButton")->click();
    QTRY_COMPARE_WITH_TIMEOUT(page(dialog), 3, 60000);
    QTRY_VERIFY(child<QPushButton>(dialog, "okButton")->isEnabled());
}

void tst_LookBeforeWriting::lookThenWrite_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("refuseQuery"); // the stand-in refuses queries holding this
    QTest::addColumn<QStringList>("heading");
    QTest::addColumn<QStringList>("archers");
    QTest::addColumn<QStringList>("remarks");
    QTest::addColumn<QString>("asked");       // what Écrire asks first, answered Oui; empty: nothing
    QTest::addColumn<QStringList>("applied"); // the lines whose values Resultat then holds
    QTest::addColumn<QString>("informative");

    const QString impossible = QString::fromUtf8("impossible : les 10 et les 9 valent plus que le total");
    const auto without = [](int archers, int shoot) {
        return QString::fromUtf8("%1 archers du départ %2 n'ont pas de score dans ce fichier.").arg(archers).arg(shoot);
    };
    QTest::newRow("a spreadsheet's rank in front: another competition, every line impossible")
        << rankedLines << QString()
        << QStringList{QString::fromUtf8("Écrire 3 scores dans Result'arc ?"), montlucon1 + "3 cibles",
                       QString::fromUtf8("3 de ces cibles ont déjà un score dans Result'arc : il sera remplacé."),
                       without(39, 1),
                       QString::fromUtf8("Une colonne de trop au début ? Les valeurs semblent décalées."),
                       QString::fromUtf8("Colonne en plus ignorée : 1 (la 8e)"),
                       QString::fromUtf8("3 lignes à vérifier.")}
        << QStringList{QString::fromUtf8("VINCENT François"), QString::fromUtf8("ROBIN Raphaël"),
                       QString::fromUtf8("PETIT Rémi")}
        << QStringList{"remplace 520 ; " + impossible + QString::fromUtf8(" ; score en baisse (520 → 395)"),
                       "remplace 480 ; " + impossible + QString::fromUtf8(" ; score en baisse (480 → 357)"),
                       "remplace 525 ; " + impossible + QString::fromUtf8(" ; score en baisse (525 → 410)")}
        << QString::fromUtf8("Écrire quand même ? 3 lignes impossibles, 3 scores en baisse.") << rankedLines
        << QString::fromUtf8("3 scores écrits et relus dans Result'arc.");
    QTest::newRow("two shoots")
        << QStringList{scoreLine(65), scoreLine(104), scoreLine(66)} << QString()
        << QStringList{QString::fromUtf8("Écrire 3 scores dans Result'arc ?"), vichy1 + "2 cibles",
                       QString::fromUtf8("Concours salle de Vichy Vichy 2026-01-17 — départ 2 : 1 cible"),
                       without(37, 1), without(30, 2)}
        << QStringList{QString::fromUtf8("VINCENT François"), QString::fromUtf8("MARTINEZ Loïc"),
                       QString::fromUtf8("DUBOIS Benoît")}
        << QStringList{"nouveau", "nouveau", "nouveau"} << QString()
        << QStringList{scoreLine(65), scoreLine(104), scoreLine(66)}
        << QString::fromUtf8("3 scores écrits et relus dans Result'arc.");
    QTest::newRow("a target given twice: the later line wins")
        << QStringList{scoreLine(65), scoreLine(66), scoreLine(65, ";0;0;1;1;1;1")} << QString()
        << QStringList{QString::fromUtf8("Écrire 2 scores dans Result'arc ?"), vichy1 + "2 cibles", without(37, 1),
                       QString::fromUtf8("2 lignes à vérifier.")}
        << QStringList{QString::fromUtf8("VINCENT François"), QString::fromUtf8("DUBOIS Benoît"),
                       QString::fromUtf8("VINCENT François")}
        << QStringList{QString::fromUtf8("remplacée par la ligne 3"), QString::fromUtf8("nouveau"),
                       QString::fromUtf8("nouveau ; écrite (remplace la ligne 1)")}
        << QString::fromUtf8("Écrire quand même ? 1 cible donnée plusieurs fois.")
        << QStringList{scoreLine(66), scoreLine(65, ";0;0;1;1;1;1")}
        << QString::fromUtf8("2 scores écrits et relus dans Result'arc.");
    QTest::newRow("impossible, negative and improbable values are written as given")
        << QStringList{scoreLine(65, ";30;-5;90;88;91;87"), scoreLine(66, ";30;5;90;99999;91;87")} << QString()
        << QStringList{QString::fromUtf8("Écrire 2 scores dans Result'arc ?"), vichy1 + "2 cibles", without(37, 1),
                       QString::fromUtf8("2 lignes à vérifier.")}
        << QStringList{QString::fromUtf8("VINCENT François"), QString::fromUtf8("DUBOIS Benoît")}
        << QStringList{"nouveau ; " + impossible + QString::fromUtf8(" ; valeur négative"),
                       QString::fromUtf8("nouveau ; valeur improbable")}
        << QString::fromUtf8("Écrire quand même ? 1 ligne impossible.")
        << QStringList{scoreLine(65, ";30;-5;90;88;91;87"), scoreLine(66, ";30;5;90;99999;91;87")}
        << QString::fromUtf8("2 scores écrits et relus dans Result'arc.");
    QTest::newRow("a header line, and refused lines with no box after Écrire")
        << QStringList{QStringLiteral("Cible;nb10;nb9;s1;s2;s3;s4"), scoreLine(65), QStringLiteral("66;1;2"),
                       scoreLine(900001)}
        << QString()
        << QStringList{QString::fromUtf8("Écrire 1 score dans Result'arc ?"), vichy1 + "1 cible", without(38, 1),
                       QString::fromUtf8("2 lignes laissées de côté.")}
        << QStringList{QString(), QString::fromUtf8("VINCENT François"), QString(), QString()}
        << QStringList{QString::fromUtf8("en-tête, ignorée"), QString::fromUtf8("nouveau"),
                       QString::fromUtf8("Trop peu de valeurs: 66;1;2"),
                       QString::fromUtf8("Cible inconnue dans Result'arc: 900001;30;5;90;88;91;87")}
        << QString() << QStringList{scoreLine(65)}
        << QString::fromUtf8("1 score écrit et relu dans Result'arc, 2 lignes laissées de côté.");
    QTest::newRow("the target query fails")
        << QStringList{scoreLine(65), scoreLine(66)} << QStringLiteral("FROM Cibles")
        << QStringList{QString::fromUtf8("Écrire 2 scores dans Result'arc ?"),
                       QString::fromUtf8("Les cibles n'ont pas pu être vérifiées dans Result'arc.")}
        << QStringList{QString(), QString()} << QStringList{"nouveau", "nouveau"} << QString()
        << QStringList{scoreLine(65), scoreLine(66)}
        << QString::fromUtf8("2 scores écrits et relus dans Result'arc.");
}

void tst_LookBeforeWriting::lookThenWrite()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, refuseQuery);
    QFETCH(QString, asked);
    QFETCH(QStringList, applied);

    if (!refuseQuery.isEmpty())
        qputenv("RESULTARC_STANDIN_REFUSE_QUERY", refuseQuery.toUtf8());
    QStringList before;
    READ_RESULTAT_ROWS(demo->resultarc, before);
    const QByteArray table = readFile(demo->file("Resultat.FIC")) + readFile(demo->file("Resultat.ndx"));

    ModalAnswerer answerer;
    Ostrel dialog(2, lines);
    showLook(dialog, answerer);
    QCOMPARE(answerer.boxes.size(), 0);
    QTEST(child<QLabel>(dialog, "reviewHeadingLabel")->text().split('\n'), "heading");
    QTEST(column(dialog, ArcherColumn), "archers");
    QTEST(column(dialog, RemarkColumn), "remarks");
    QCOMPARE(child<QPushButton>(dialog, "okButton")->text(), QString::fromUtf8("Écrire"));
    QVERIFY(child<QPushButton>(dialog, "backButton")->isVisible());

    // Sorted by a column, the lines move and the heading stays.
    const QString heading = child<QLabel>(dialog, "reviewHeadingLabel")->text();
    child<QTableView>(dialog, "reviewTableView")->sortByColumn(LineColumn, Qt::DescendingOrder);
    QCOMPARE(column(dialog, LineColumn).first(), QString::number(lines.size()));
    QCOMPARE(child<QLabel>(dialog, "reviewHeadingLabel")->text(), heading);

    if (!asked.isEmpty())
        answerer.answerBox(QMessageBox::Yes);
    child<QPushButton>(dialog, "okButton")->click();
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.isVisible(), 60000);
    QFETCH(QString, informative);
    QStringList boxes{"information|" + successTitle + '|' + successText + '|' + informative
                      + QString::fromUtf8("\nLa table d'avant est gardée (Resultat-old.FIC et l'historique).")};
    if (!asked.isEmpty())
        boxes.prepend(QString::fromUtf8("question|Lignes à vérifier|") + asked + '|');
    QCOMPARE(describe(answerer.boxes), boxes);
    QStringList after;
    READ_RESULTAT_ROWS(demo->resultarc, after);
    QCOMPARE(after, ::applied(before, applied));
    QCOMPARE(readFile(demo->file("Resultat-old.FIC")) + readFile(demo->file("Resultat-old.ndx")), table);
}

// Lines no one should write unasked: Écrire asks once, Non is the default
// and stays on the look with nothing touched; Oui writes.
void tst_LookBeforeWriting::askedBeforeWriting()
{
    QStringList before;
    READ_RESULTAT_ROWS(demo->resultarc, before);
    ModalAnswerer answerer;
    Ostrel dialog(2, rankedLines);
    showLook(dialog, answerer);
    const auto resultarc = folderSnapshot(demo->resultarc);
    const auto history = folderSnapshot(BackupHistory::folder());

    // No answer queued: the box's default button is pressed.
    child<QPushButton>(dialog, "okButton")->click();
    QTRY_COMPARE(answerer.boxes.size(), 1);
    QCOMPARE(describe(answerer.boxes),
             QStringList{QString::fromUtf8(
                 "question|Lignes à vérifier|Écrire quand même ? 3 lignes impossibles, 3 scores en baisse.|")});
    QCoreApplication::processEvents();
    QCOMPARE(page(dialog), 3);
    QVERIFY(child<QPushButton>(dialog, "okButton")->isEnabled());
    QCOMPARE(folderSnapshot(demo->resultarc), resultarc);
    QCOMPARE(folderSnapshot(BackupHistory::folder()), history);
    QVERIFY(!QFile::exists(demo->work + "/zelkor.sql"));

    // Oui: written, and asked no more.
    answerer.answerBox(QMessageBox::Yes);
    child<QPushButton>(dialog, "okButton")->click();
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.isVisible(), 60000);
    QCOMPARE(answerer.boxes.size(), 3);
    QCOMPARE(answerer.boxes.at(1).title, QString::fromUtf8("Lignes à vérifier"));
    QCOMPARE(answerer.boxes.at(2).title, successTitle);
    QStringList after;
    READ_RESULTAT_ROWS(demo->resultarc, after);
    QCOMPARE(after, applied(before, rankedLines));
}

// The look's own columns, the score there now beside the new total, and the
// archers of the shoot that the file leaves without a score, named under
// the table; a file that gives every archer names nobody.
void tst_LookBeforeWriting::scoreNowAndArchersWithout()
{
    ModalAnswerer answerer;
    Ostrel dialog(2, {scoreLine(65)});
    showLook(dialog, answerer);
    const QAbstractItemModel *model = child<QTableView>(dialog, "reviewTableView")->model();
    QStringList titles;
    for (int i = 0; i < model->columnCount(); ++i)
        titles.append(model->headerData(i, Qt::Horizontal).toString());
    QCOMPARE(titles.mid(0, 7), (QStringList{"Ligne", "Cible", "Archer", "Club", QString::fromUtf8("Départ"), "Actuel",
                                            "Total"}));
    QCOMPARE(titles.at(CurrentColumn), QStringLiteral("Actuel"));
    QCOMPARE(titles.at(RemarkColumn), QStringLiteral("Remarque"));
    auto *missing = child<QLabel>(dialog, "reviewMissingLabel");
    QVERIFY(missing->isVisible());
    QVERIFY2(missing->text().startsWith(QString::fromUtf8("Sans score dans ce fichier : 38 archers du départ 1 — "
                                                          "DUBOIS Benoît (cible 66), ")),
             qPrintable(missing->text()));
    QCOMPARE(missing->text().count(QStringLiteral("(cible ")), 38);
    child<QPushButton>(dialog, "abortButton")->click(); // lets the working folder go

    Ostrel whole(2, demoLines);
    ModalAnswerer other;
    showLook(whole, other);
    QVERIFY(!child<QLabel>(whole, "reviewMissingLabel")->isVisible());
}

void tst_LookBeforeWriting::leavingChangesNothing_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Retour") << "Retour";
    QTest::newRow("Fermer") << "Fermer";
    QTest::newRow("the window's close") << "close";
}

// Whatever way the volunteer leaves the look, Result'arc, the history and
// the working folder are as they were; Retour leads to page 1, from which
// Suite shows the look again.
void tst_LookBeforeWriting::leavingChangesNothing()
{
    QFETCH(QString, how);
    ModalAnswerer answerer;
    Ostrel dialog(2, rankedLines);
    showLook(dialog, answerer);
    const QString suiteText = QString::fromUtf8("      Suite >      ");
    const auto resultarc = folderSnapshot(demo->resultarc);
    const auto history = folderSnapshot(BackupHistory::folder());
    // The lock on the working folder is held while the look shows, and let go after.
    auto work = folderSnapshot(demo->work);
    QVERIFY(work.remove(QStringLiteral("ostrel-travail.lck")) == 1);

    if (how == "Retour") {
        child<QPushButton>(dialog, "backButton")->click();
        QCOMPARE(page(dialog), 1);
        QCOMPARE(child<QPushButton>(dialog, "okButton")->text(), suiteText);
        QVERIFY(!child<QPushButton>(dialog, "backButton")->isVisible());
    } else if (how == "Fermer") {
        child<QPushButton>(dialog, "abortButton")->click();
        QVERIFY(!dialog.isVisible());
    } else {
        dialog.reject();
        QVERIFY(!dialog.isVisible());
    }
    QCOMPARE(answerer.boxes.size(), 0);
    QCOMPARE(folderSnapshot(demo->resultarc), resultarc);
    QCOMPARE(folderSnapshot(BackupHistory::folder()), history);
    QCOMPARE(folderSnapshot(demo->work), work);

    // The working folder was let go: the same update can be started again.
    if (how == "Retour") {
        child<QPushButton>(dialog, "okButton")->click();
        QTRY_COMPARE_WITH_TIMEOUT(page(dialog), 3, 60000);
        QCOMPARE(answerer.boxes.size(), 0);
    }
}

void tst_LookBeforeWriting::readBack_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("box"); // icon|title|text
    QTest::addColumn<QString>("informative");

    QTest::newRow("a writer that wrote nothing")
        << "write nothing" << 1
        << QString::fromUtf8("critical|Vérification|Result'arc ne montre pas les scores écrits pour 39 cibles.")
        << QString::fromUtf8("cible 65 : écrit 506, lu : absente\n");
    QTest::newRow("the script refused")
        << "table read-only" << 5
        << QString::fromUtf8(
               "critical|Erreur mise à jour|Une erreur est survenue. Tous les scores n'ont pas pu être mis à jour.")
        << QString::fromUtf8("Rien n'a été changé dans Result'arc.");
    // The script went through, but nobody saw what it did: no success.
    QTest::newRow("the read-back fails")
        << "refuse read-back" << 1
        << QString::fromUtf8("warning|Scores à vérifier") << QString::fromUtf8("39 scores écrits.");
}

// Standalone: the box after the write, the status the program ends with,
// and the backups as the update made them.
void tst_LookBeforeWriting::readBack()
{
    QFETCH(QString, fault);
    QFETCH(int, status);
    QFETCH(QString, box);
    QFETCH(QString, informative);

    const QByteArray table = readFile(demo->file("Resultat.FIC")) + readFile(demo->file("Resultat.ndx"));
    QStringList environment{"LOOK_RESULTS=" + demo->results, "LOOK_RESULTARC=" + demo->resultarc,
                            "LOOK_REPORT=" + demo->work + "/report.json"};
    if (fault == "write nothing")
        environment.append("RESULTARC_STANDIN_WRITE_NOTHING=1");
    else if (fault == "refuse read-back")
        environment.append("RESULTARC_STANDIN_REFUSE_QUERY=FROM Resultat");
    else if (fault == "table read-only")
        QVERIFY(QFile::setPermissions(demo->file("Resultat.FIC"), QFile::ReadOwner | QFile::ReadUser));

    const ChildResult child = runChild("standaloneWrite", demo->work, environment, 120000);
    QFile::setPermissions(demo->file("Resultat.FIC"), QFile::ReadOwner | QFile::WriteOwner);
    QVERIFY2(child.finished, child.standardError.constData());
    QCOMPARE(child.exitCode, status);
    const QList<ModalAnswerer::Box> boxes = childBoxes(readChildReport(demo->work + "/report.json"));
    QCOMPARE(boxes.size(), 1);
    const QString shown = describe(boxes.first());
    QVERIFY2(shown.startsWith(box + '|'), qPrintable(shown));
    QVERIFY2(boxes.first().informativeText.contains(informative), qPrintable(boxes.first().informativeText));
    if (fault == "write nothing") {
        QCOMPARE(boxes.first().informativeText.count('\n'), 10);
        QVERIFY(boxes.first().informativeText.endsWith(QString::fromUtf8(
            "La table d'avant la mise à jour est dans Resultat-old.FIC et Resultat-old.ndx, "
            "et dans l'historique des sauvegardes.")));
    }
    QCOMPARE(readFile(demo->file("Resultat-old.FIC")) + readFile(demo->file("Resultat-old.ndx")), table);
}

// Standalone, the results file comes from a file dialog: after Retour from
// its look, the next Suite opens the folder of that file, with nothing
// chosen in it, so that Enter does not bring the same file back.
void tst_LookBeforeWriting::retourOpensTheFolder()
{
    QSettings().remove(QStringLiteral("loadFilename"));
    ModalAnswerer answerer;
    answerer.setWritesAfterLook(false);
    answerer.answerFileDialog(demo->results);
    Ostrel dialog(0, {});
    dialog.show();
    child<QRadioButton>(dialog, "radioButton1")->click();
    suite(dialog)->click();
    child<QLineEdit>(dialog, "lineEditFFTA")->setText(demo->resultarc);
    suite(dialog)->click();
    QTRY_COMPARE_WITH_TIMEOUT(page(dialog), 3, 60000);
    QTRY_VERIFY(suite(dialog)->isEnabled());
    QCOMPARE(answerer.fileDialogs.size(), 1);

    button(dialog, "backButton")->click();
    QCOMPARE(page(dialog), 1);
    suite(dialog)->click(); // the file dialog, cancelled
    QTRY_COMPARE(answerer.fileDialogs.size(), 2);
    const ModalAnswerer::FileDialogSeen &seen = answerer.fileDialogs.at(1);
    QCOMPARE(QFileInfo(seen.directory).canonicalFilePath(), QFileInfo(demo->results).canonicalPath());
    for (const QString &selected : seen.selectedFiles)
        QVERIFY2(QFileInfo(selected).fileName() != QFileInfo(demo->results).fileName(), qPrintable(selected));
    QCOMPARE(page(dialog), 1);
    QCOMPARE(answerer.boxes.size(), 0);
    dialog.close();
}

// The columns that say what will be written are in view without scrolling,
// the current line's remark is shown whole under the table, and the lines
// to check can be shown alone.
void tst_LookBeforeWriting::lookFits()
{
    ModalAnswerer answerer;
    // Two of the demo's lines, then one with a rank in front: a remark.
    Ostrel dialog(2, QStringList{demoLines.at(0), demoLines.at(1), rankedLines.at(2)});
    showLook(dialog, answerer);
    QTableView *view = child<QTableView>(dialog, "reviewTableView");
    const QAbstractItemModel *model = view->model();
    QCOMPARE(model->rowCount(), 3);
    // Whole, unless the window already spans the screen: then the remarks
    // give up width, their text whole under the table.
    const bool screenWide = dialog.frameGeometry().width() >= dialog.screen()->availableGeometry().width();
    for (const int column : {0, 1, 2, 3, int(CurrentColumn), CurrentColumn + 1, int(RemarkColumn)}) {
        const QRect cell = view->visualRect(model->index(0, column));
        const int right = column == RemarkColumn && screenWide ? cell.left() : cell.right();
        QVERIFY2(cell.left() >= 0 && right < view->viewport()->width(),
                 qPrintable(model->headerData(column, Qt::Horizontal).toString()));
    }

    // The first line to check is the current one, its remark whole below.
    QLabel *remark = child<QLabel>(dialog, "reviewRemarkLabel");
    QCOMPARE(view->currentIndex().row(), 2);
    QVERIFY(!model->index(2, RemarkColumn).data().toString().isEmpty());
    QCOMPARE(remark->text(), model->index(2, RemarkColumn).data().toString());
    view->setCurrentIndex(model->index(0, 0));
    QCOMPARE(remark->text(), model->index(0, RemarkColumn).data().toString());

    QCheckBox *toCheck = child<QCheckBox>(dialog, "reviewToCheckBox");
    QCOMPARE(toCheck->text(), QString::fromUtf8("Seulement les lignes à vérifier"));
    toCheck->click();
    QCOMPARE(column(dialog, LineColumn), (QStringList{"3"}));
    toCheck->click();
    QCOMPARE(column(dialog, LineColumn), (QStringList{"1", "2", "3"}));
    dialog.close();
}

// Another desk writes the table while this one shows the look: Écrire
// writes nothing, says so over the look shown again with the table as it
// is now, and the next Écrire writes and reads back without blaming this
// update for the other desk's work.
void tst_LookBeforeWriting::anotherDeskMeanwhile()
{
    QStringList before;
    READ_RESULTAT_ROWS(demo->resultarc, before);
    ModalAnswerer answerer;
    Ostrel dialog(2, demoLines);
    showLook(dialog, answerer);
    QCOMPARE(column(dialog, CurrentColumn).first(), QString::fromUtf8("—"));
    const auto resultarc = folderSnapshot(demo->resultarc);

    // The other desk: target 65 (the first line) gets a score of 4, and
    // target 1, which this file does not give, loses its own.
    const QStringList otherDesk{
        "DELETE FROM Resultat WHERE Resultat.IDCibles = 1",
        "DELETE FROM Resultat WHERE Resultat.IDCibles = 65",
        "INSERT INTO Resultat ( IDCibles, score_total, nb10, nb9, Result_serie[1], Result_serie[2], "
        "Result_serie[3], Result_serie[4]) VALUES (65, 4, 0, 0, 1, 1, 1, 1)"};
    QVERIFY(applyStandIn(demo->resultarc, otherDesk));
    QStringList changed;
    READ_RESULTAT_ROWS(demo->resultarc, changed);
    QVERIFY(changed != before);
    const auto otherDeskTable = folderSnapshot(demo->resultarc);

    button(dialog, "okButton")->click();
    QTRY_COMPARE_WITH_TIMEOUT(answerer.boxes.size(), 1, 60000);
    QCOMPARE(describe(answerer.boxes.first()),
             QString::fromUtf8("warning|Result'arc a changé|Result'arc a changé depuis la vue : 2 cibles modifiées "
                               "par une autre mise à jour|Rien n'a été écrit dans Result'arc : revoyez les scores "
                               "face à la table telle qu'elle est maintenant, puis recommencez."));
    QCOMPARE(page(dialog), 3);
    QTRY_VERIFY(suite(dialog)->isEnabled());
    QCOMPARE(column(dialog, CurrentColumn).first(), QStringLiteral("4"));
    QCOMPARE(column(dialog, RemarkColumn).first(), QStringLiteral("remplace 4"));
    // Nothing written: no backup, no copy in the history, no script.
    QCOMPARE(folderSnapshot(demo->resultarc), otherDeskTable);
    QVERIFY(otherDeskTable != resultarc);
    QVERIFY(!QFile::exists(demo->file("Resultat-old.FIC")));
    QVERIFY(BackupHistory::entries().isEmpty());
    QVERIFY(!QFile::exists(demo->work + "/zelkor.sql"));

    button(dialog, "okButton")->click();
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.isVisible(), 60000);
    QCOMPARE(answerer.boxes.size(), 2);
    QCOMPARE(describe(answerer.boxes.at(1)),
             "information|" + successTitle + '|' + successText + '|'
                 + QString::fromUtf8("39 scores écrits et relus dans Result'arc.\n"
                                     "La table d'avant est gardée (Resultat-old.FIC et l'historique)."));
    QStringList after;
    READ_RESULTAT_ROWS(demo->resultarc, after);
    QCOMPARE(after, applied(changed, demoLines));
}

OSTREL_TEST_MAIN(tst_LookBeforeWriting)
#include "tst_lookbeforewriting.moc"
