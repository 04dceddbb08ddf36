#include "ostrel.h"

#include "dialogsteps.h"
#include "modalanswerer.h"
#include "testsupport.h"

#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTemporaryDir>

namespace {

void click(const Ostrel &dialog, const char *button)
{
    dialog.findChild<QPushButton *>(button)->click();
}

} // namespace

// Standalone Fermer, after pressing Suite the given number of times.
static int abortAfterSuite(int suiteClicks)
{
    Ostrel dialog(0, {});
    dialog.show();
    QTimer::singleShot(0, &dialog, [&dialog, suiteClicks] {
        for (int i = 0; i < suiteClicks; ++i)
            click(dialog, "okButton");
        click(dialog, "abortButton");
    });
    QApplication::exec();
    return 99; // the dialog was to end the process itself
}

OSTREL_CHILD_SCENARIO(abortOnPage0)
{
    return abortAfterSuite(0);
}

OSTREL_CHILD_SCENARIO(abortOnPage1)
{
    return abortAfterSuite(1);
}

class tst_Controller : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void standaloneStart();
    void jobChoice_data();
    void jobChoice();
    void embeddedStart_data();
    void embeddedStart();
    void embeddedAbortCloses();
    void standaloneAbortEndsProcess_data();
    void standaloneAbortEndsProcess();
    void settingsShown_data();
    void settingsShown();
    void metaObject();
    void enterPressesSuite_data();
    void enterPressesSuite();
    void backOnePage_data();
    void backOnePage();
};

void tst_Controller::init()
{
    QSettings().clear();
}

void tst_Controller::cleanup()
{
    QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
}

void tst_Controller::standaloneStart()
{
    Ostrel dialog(0, {});
    dialog.show();
    QCOMPARE(page(dialog), 0);
    QVERIFY(dialog.findChild<QRadioButton *>("radioButton0")->isChecked());
    QVERIFY(dialog.archerList().isEmpty());
}

void tst_Controller::jobChoice_data()
{
    QTest::addColumn<QString>("choice");
    QTest::addColumn<bool>("extract");

    QTest::newRow("extract entries") << "radioButton0" << true;
    QTest::newRow("update scores") << "radioButton1" << false;
}

// Page 0 only turns the choice into a job and shows page 1; the job shows
// itself on page 1's Suite: the entry export checks the directory at once,
// the score update first asks for the results file.
void tst_Controller::jobChoice()
{
    QFETCH(QString, choice);
    QFETCH(bool, extract);

    QTemporaryDir empty;
    Ostrel dialog(0, {});
    dialog.show();
    ModalAnswerer answerer;
    dialog.findChild<QRadioButton *>(choice)->setChecked(true);
    click(dialog, "okButton");
    QCOMPARE(page(dialog), 1);
    QVERIFY(answerer.boxes.isEmpty());
    QVERIFY(answerer.fileDialogs.isEmpty());

    dialog.findChild<QLineEdit *>("lineEditFFTA")->setText(empty.path());
    click(dialog, "okButton");
    if (extract) {
        QCOMPARE(answerer.boxSummaries(),
                 QStringList{"Fichier ffta.exe introuvable|Ce dossier ne semble pas contenir Resultarc."});
        QCOMPARE(answerer.boxes.first().icon, QMessageBox::Critical);
        QVERIFY(answerer.fileDialogs.isEmpty());
    } else {
        QCOMPARE(answerer.fileDialogs.size(), 1);
        QCOMPARE(answerer.fileDialogs.first().caption,
                 QString::fromUtf8("Liste des résultats de ZELKOR"));
        QVERIFY(answerer.boxes.isEmpty()); // a cancelled dialog says nothing
    }
    QCOMPARE(page(dialog), 1);
}

void tst_Controller::embeddedStart_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("extract entries") << 1;
    QTest::newRow("update scores") << 2;
}

void tst_Controller::embeddedStart()
{
    QFETCH(int, mode);
    Ostrel dialog(mode, {QStringLiteral("12;30;5;90;88;91;87")});
    dialog.show();
    QCOMPARE(page(dialog), 1);
}

void tst_Controller::embeddedAbortCloses()
{
    Ostrel dialog(2, {});
    dialog.show();
    QVERIFY(dialog.isVisible());
    click(dialog, "abortButton");
    QVERIFY(!dialog.isVisible());
    // Still here: the process was not ended.
}

void tst_Controller::standaloneAbortEndsProcess_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::newRow("page 0") << "abortOnPage0";
    QTest::newRow("page 1") << "abortOnPage1";
}

void tst_Controller::standaloneAbortEndsProcess()
{
    QFETCH(QString, scenario);
    QTemporaryDir workDir;
    const ChildResult child = runChild(scenario, workDir.path());
    QVERIFY2(child.finished, child.standardError.constData());
    QCOMPARE(child.exitStatus, QProcess::NormalExit);
    QCOMPARE(child.exitCode, 0);
}

void tst_Controller::settingsShown_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("shown");

    QTest::newRow("first run") << QVariant() << "c:/resultarc";
    QTest::newRow("stored as typed")
        << QVariant(QString::fromUtf8("D:/Tir à l'arc/./Resultarc/ffta.exe"))
        << QString::fromUtf8("D:/Tir à l'arc/./Resultarc/ffta.exe");
}

void tst_Controller::settingsShown()
{
    QFETCH(QVariant, stored);
    QFETCH(QString, shown);

    if (stored.isValid())
        QSettings().setValue("resultarcpath", stored);
    Ostrel dialog(0, {});
    QCOMPARE(dialog.findChild<QLineEdit *>("lineEditFFTA")->text(), shown);
}

// Hosts and tools address the slots by their index; the order is a contract.
void tst_Controller::metaObject()
{
    const QMetaObject &meta = Ostrel::staticMetaObject;
    const QStringList expected{
        "processSQLCompetitionResult(QStringList)", "processSQLArcherResult(QStringList)",
        "processOKButton()", "processAbortButton()", "processChooseDir()",
        "sqlScriptFinished(int,QProcess::ExitStatus)"};
    QStringList found;
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i)
        found.append(QString::fromLatin1(meta.method(i).methodSignature()));
    QCOMPARE(found.mid(0, expected.size()), expected);
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i)
        QVERIFY(meta.method(i).methodType() != QMetaMethod::Signal);
}

namespace {

// What a press of Suite on each page shows first, with an empty folder typed
// and no competition chosen: nothing but page 1 after page 0; the
// ffta.exe box on page 1 (and no folder chooser); the selection box on
// page 2.
const QString noFfta = "Fichier ffta.exe introuvable|Ce dossier ne semble pas contenir Resultarc.";
const QString noSelection = QString::fromUtf8(
    "Sélection d'une compétition|Aucune compétition sélectionnée. Veuillez sélectionner une compétition.");
const QStringList competitions{"12;Championnat;Paris;2024-03-01", "7;Coupe;Lyon;2024-05-02"};

// Shows the page with its own steps (a Suite press for page 1, the
// competition answer for page 2), without a box.
void reachPage(Ostrel &dialog, int target, const QString &folder)
{
    dialog.findChild<QLineEdit *>("lineEditFFTA")->setText(folder);
    if (target >= 1 && page(dialog) == 0)
        click(dialog, "okButton");
    if (target >= 2)
        dialog.processSQLCompetitionResult(competitions);
}

} // namespace

void tst_Controller::enterPressesSuite_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("pageAfter");
    QTest::addColumn<QStringList>("boxes");

    QTest::newRow("page 0, first choice") << 0 << "radioButton0" << 1 << QStringList();
    QTest::newRow("page 0, Suite") << 0 << "okButton" << 1 << QStringList();
    QTest::newRow("page 1, directory field") << 1 << "lineEditFFTA" << 1 << QStringList{noFfta};
    QTest::newRow("page 1, browse button") << 1 << "chooseDirButton" << 1 << QStringList{noFfta};
    QTest::newRow("page 2, list") << 2 << "competitionListWidget" << 2 << QStringList{noSelection};
    QTest::newRow("page 2, shoot") << 2 << "shootIdSpinner" << 2 << QStringList{noSelection};
}

// Enter is Suite on every page, wherever the keyboard is; the browse button
// never takes it, so Enter never opens the folder chooser.
void tst_Controller::enterPressesSuite()
{
    QFETCH(int, page);
    QFETCH(QString, focus);
    QFETCH(int, pageAfter);
    QFETCH(QStringList, boxes);

    QTemporaryDir empty;
    Ostrel dialog(0, {});
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    reachPage(dialog, page, empty.path());
    QCOMPARE(::page(dialog), page);

    ModalAnswerer answerer;
    QWidget *widget = dialog.findChild<QWidget *>(focus);
    widget->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), widget);
    QTest::keyClick(widget, Qt::Key_Return);
    QTRY_COMPARE(answerer.boxSummaries(), boxes);
    QCOMPARE(::page(dialog), pageAfter);
    QVERIFY(answerer.fileDialogs.isEmpty());
}

void tst_Controller::backOnePage_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("page");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<int>("pageAfter");

    QTest::newRow("standalone, page 0") << 0 << 0 << false << 0;
    QTest::newRow("standalone, page 1") << 0 << 1 << true << 0;
    QTest::newRow("standalone, page 2") << 0 << 2 << true << 1;
    QTest::newRow("embedded, page 1") << 1 << 1 << false << 1;
    QTest::newRow("embedded, page 2") << 1 << 2 << true << 1;
}

// Retour shows the page before and changes nothing: the choice, the folder
// typed, the list and the shoot stay; no box, no file, no setting. Suite
// then goes on as if Retour had not been pressed.
void tst_Controller::backOnePage()
{
    QFETCH(int, mode);
    QFETCH(int, page);
    QFETCH(bool, shown);
    QFETCH(int, pageAfter);

    QTemporaryDir work;
    CurrentDirGuard inWork(work.path());
    Ostrel dialog(mode, {});
    dialog.show();
    dialog.findChild<QRadioButton *>("radioButton1")->setChecked(true);
    reachPage(dialog, page, work.path());
    dialog.findChild<QSpinBox *>("shootIdSpinner")->setValue(3);
    QCOMPARE(::page(dialog), page);
    const QStringList settings = QSettings().allKeys();

    auto *back = dialog.findChild<QPushButton *>("backButton");
    QCOMPARE(back->text(), QStringLiteral("Retour"));
    QCOMPARE(back->isVisible(), shown);
    ModalAnswerer answerer;
    back->click();
    QCOMPARE(::page(dialog), pageAfter);
    QCOMPARE(back->isVisible(), pageAfter > (mode == 0 ? 0 : 1));

    QVERIFY(dialog.findChild<QRadioButton *>("radioButton1")->isChecked());
    QCOMPARE(dialog.findChild<QLineEdit *>("lineEditFFTA")->text(), work.path());
    QCOMPARE(dialog.findChild<QSpinBox *>("shootIdSpinner")->value(), 3);
    QCOMPARE(dialog.findChild<QListWidget *>("competitionListWidget")->count(), page == 2 ? 2 : 0);
    QCOMPARE(QSettings().allKeys(), settings);
    QCOMPARE(QDir(work.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    QVERIFY(answerer.boxes.isEmpty());
    QVERIFY(answerer.fileDialogs.isEmpty());

    // Back on page 2 by the same road, the list holds the answer once.
    if (page == 2) {
        dialog.processSQLCompetitionResult(competitions);
        QCOMPARE(::page(dialog), 2);
        QCOMPARE(dialog.findChild<QListWidget *>("competitionListWidget")->count(), 2);
    }
}

OSTREL_TEST_MAIN(tst_Controller)
#include "tst_controller.moc"
