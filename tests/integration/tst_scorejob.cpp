/*
 * Drives the Ostrel wizard through whole score updates on a demo installation made afresh for each
 * run, then reads the Resultat rows back and compares them with what the update should leave.
 * Updates with lines from a host run the dialog inside the test process. The standalone update
 * ends its own process, so it runs as a child scenario that gets its paths through environment
 * variables and is judged by exit code, recorded boxes and table. Settings and environment
 * variables are shared by the tests in the process, so init() resets them.
 */
#include "ostrel.h"

#include "demoinstall.h"
#include "dialogsteps.h"
#include "modalanswerer.h"
#include "permissionsguard.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

namespace {

// Title and text joined by '|', the form in which both ModalAnswerer::boxSummaries() and the
// child's boxes file give a box.
const QString successBox =
    QString::fromUtf8("Mise à jour des scores|Les scores ont été mis à jour dans Result'arc.");
const QString failureBox = QString::fromUtf8(
    "Erreur mise à jour|Une erreur est survenue. Tous les scores n'ont pas pu être mis à jour.");

// Puts the backups of the last run back in place of the table files.
bool restoreBackups(const DemoInstall &demo)
{
    for (const char *ext : {"FIC", "ndx"}) {
        const QString target = demo.resultarc + QStringLiteral("/Resultat.") + ext;
        // QFile::copy refuses to overwrite, so the target has to go first. A failed removal shows
        // up as a failed copy.
        QFile::remove(target);
        if (!QFile::copy(demo.resultarc + QStringLiteral("/Resultat-old.") + ext, target))
            return false;
    }
    return true;
}

} // namespace

// The standalone road, to the process's end: job choice, directory, the
// results file picked in the file dialog, and the stand-in's script helper.
OSTREL_CHILD_SCENARIO(standaloneUpdate)
{
    // The answer is set before the clicks, because the file dialog is modal and holds up the code
    // that opened it.
    childAnswerer()->answerFileDialog(qEnvironmentVariable("OSTREL_TEST_RESULTS"));

    Ostrel dialog(0, {});
    dialog.show();
    // The clicks wait until exec() is running: a call to QCoreApplication::exit() before the event
    // loop starts has no effect.
    QTimer::singleShot(0, &dialog, [&dialog] {
        qobject_cast<QRadioButton *>(widget(dialog, "radioButton1"))->setChecked(true);
        button(dialog, "okButton")->click();
        setResultarcDir(dialog, qEnvironmentVariable("OSTREL_TEST_RESULTARC"));
        button(dialog, "okButton")->click();
    });
    QApplication::exec();
    return 99; // the dialog was to end the process itself
}

class tst_ScoreJob : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void embeddedUpdate();
    void standaloneUpdate();
    void refusedScript_data();
    void refusedScript();
};

void tst_ScoreJob::initTestCase()
{
    // A skip in initTestCase() skips every test of the class.
    if (!QFileInfo::exists(QStringLiteral(OSTREL_STANDIN_DIR "/SQLScript.exe"))
        || !QFileInfo::exists(QStringLiteral(OSTREL_DEMO_TOOL)))
        QSKIP("The stand-in Result'arc is not built");
    installStandInHelpers();
}

void tst_ScoreJob::init()
{
    // Both outlive a test. A failed check in refusedScript() returns before that test unsets the
    // variable itself, which would make the next update fail too.
    QSettings().clear();
    qunsetenv("RESULTARC_STANDIN_KILL_AT");
}

void tst_ScoreJob::cleanup()
{
    QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
}

void tst_ScoreJob::cleanupTestCase()
{
    removeHelpers();
}

// A host hands over the demo's results, plus a line that replaces a row of
// another competition and one whose total passes the 32-bit range: Resultat
// then holds exactly what the lines say, and the backups give the table back.
void tst_ScoreJob::embeddedUpdate()
{
    DemoInstall demo;
    QString error;
    QVERIFY2(demo.create(&error), qPrintable(error));
    CurrentDirGuard currentDir(demo.work);

    QStringList before;
    READ_RESULTAT_ROWS(demo.resultarc, before);
    QVERIFY(!before.isEmpty());
    const QByteArray ficBefore = readFile(demo.file(QStringLiteral("Resultat.FIC")));
    const QByteArray ndxBefore = readFile(demo.file(QStringLiteral("Resultat.ndx")));

    // A row reads id;total;values, so section 0 is the id.
    const QString existingId = before.first().section(';', 0, 0);
    const QString otherId = before.at(1).section(';', 0, 0);
    QStringList lines = resultLines(readFile(demo.results));
    QVERIFY(lines.size() > 10);
    // One line uses commas and the other semicolons, so both separators are covered. The total is
    // the sum of the last four values: 3+4+5+6 = 18, and 4 × 2147483647 = 8589934588, which a
    // 32-bit integer cannot hold.
    lines << existingId + ",1,2,3,4,5,6"
          << otherId + ";60;0;2147483647;2147483647;2147483647;2147483647";
    // The two checks below pin literal rows, so that a mistake in applied() cannot pass as the
    // expected result.
    const QStringList expected = applied(before, lines);
    QVERIFY(expected.contains(otherId + ";8589934588;60;0;2147483647;2147483647;2147483647;2147483647"));
    QVERIFY(expected.contains(existingId + ";18;1;2;3;4;5;6"));

    Ostrel dialog(2, lines);
    dialog.show();
    setResultarcDir(dialog, demo.resultarc);
    // Must exist before the click, since the boxes it answers are modal.
    ModalAnswerer answerer;
    button(dialog, "okButton")->click();
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.isVisible(), 60000);
    // Asked first, and written past what it asks.
    QCOMPARE(answerer.boxSummaries(),
             (QStringList{QString::fromUtf8("Lignes à vérifier|Écrire quand même ? 1 ligne impossible, 1 score en "
                                            "baisse, 2 lignes d'une autre compétition."),
                          successBox}));

    QStringList after;
    READ_RESULTAT_ROWS(demo.resultarc, after);
    QCOMPARE(after, expected);
    QVERIFY(readFile(demo.file(QStringLiteral("Resultat.FIC"))) != ficBefore);

    QCOMPARE(readFile(demo.file(QStringLiteral("Resultat-old.FIC"))), ficBefore);
    QCOMPARE(readFile(demo.file(QStringLiteral("Resultat-old.ndx"))), ndxBefore);
    QVERIFY(restoreBackups(demo));
    QCOMPARE(readFile(demo.file(QStringLiteral("Resultat.FIC"))), ficBefore);
    QCOMPARE(readFile(demo.file(QStringLiteral("Resultat.ndx"))), ndxBefore);
    // Reading the rows again shows that the restored pair also works as a table, beyond having the
    // same bytes.
    QStringList restored;
    READ_RESULTAT_ROWS(demo.resultarc, restored);
    QCOMPARE(restored, before);
}

// The user picks the demo's results file; the process ends with the script
// helper's success and Resultat holds the file's results.
void tst_ScoreJob::standaloneUpdate()
{
    DemoInstall demo;
    QString error;
    QVERIFY2(demo.create(&error), qPrintable(error));
    QStringList before;
    READ_RESULTAT_ROWS(demo.resultarc, before);
    const QStringList expected = applied(before, resultLines(readFile(demo.results)));
    // Without a difference here, an update that wrote nothing would pass.
    QVERIFY(expected != before);
    const QString boxes = demo.root.path() + "/boxes.txt";

    const ChildResult child = runChild(
        "standaloneUpdate", demo.work,
        {"OSTREL_TEST_RESULTARC=" + demo.resultarc, "OSTREL_TEST_RESULTS=" + demo.results,
         "OSTREL_TEST_BOXES=" + boxes});
    QVERIFY2(child.finished, child.standardError.constData());
    QCOMPARE(child.exitStatus, QProcess::NormalExit);
    QVERIFY2(child.exitCode == 0, child.standardError.constData());
    // The whole content is compared, so an additional box fails the test as well.
    QCOMPARE(QString::fromUtf8(readFile(boxes)), successBox);

    QStringList after;
    READ_RESULTAT_ROWS(demo.resultarc, after);
    QCOMPARE(after, expected);
    QVERIFY(QFileInfo(demo.work + "/zelkor.sql").size() > 0);
}

void tst_ScoreJob::refusedScript_data()
{
    // refusedScript() compares these strings and treats any unknown one as the killed helper, so a
    // new row needs its own branch there.
    QTest::addColumn<QString>("situation");
    QTest::newRow("stale Resultat.ndx") << "stale Resultat.ndx";
    QTest::newRow("write-protected Resultat.FIC") << "write-protected Resultat.FIC";
    QTest::newRow("helper killed before publishing") << "helper killed before publishing";
}

// A script the helper does not apply changes nothing in the installation
// but the wizard's backups, and the wizard says the scores were not all
// updated.
void tst_ScoreJob::refusedScript()
{
    QFETCH(QString, situation);

    DemoInstall demo;
    QString error;
    QVERIFY2(demo.create(&error), qPrintable(error));
    CurrentDirGuard currentDir(demo.work);
    QStringList before;
    READ_RESULTAT_ROWS(demo.resultarc, before);
    const QString index = demo.file(QStringLiteral("Resultat.ndx"));
    const QByteArray indexBefore = readFile(index);
    // Taken before the situation is set up, so whatever the situation changes must be undone
    // before the final comparison.
    const QMap<QString, QByteArray> installation = folderSnapshot(demo.resultarc);

    // Held by pointer so that the protection can be lifted midway, and is also lifted when a
    // failed check returns early.
    std::unique_ptr<PermissionsGuard> guard;
    if (situation == "stale Resultat.ndx") {
        QByteArray stale = indexBefore;
        // "sha256 " has 7 characters, so this is the index of the first digit. Turning '0' into
        // '1' and anything else into '0' changes the digest whatever it was, and keeps the file's
        // length.
        const int digest = stale.indexOf("sha256 ") + 7;
        stale[digest] = stale.at(digest) == '0' ? '1' : '0';
        QVERIFY(writeFile(index, stale));
    } else if (situation == "write-protected Resultat.FIC") {
        guard.reset(new PermissionsGuard(demo.file(QStringLiteral("Resultat.FIC")),
                                         PermissionsGuard::readOnlyFile()));
        QVERIFY(guard->isApplied());
    } else {
        qputenv("RESULTARC_STANDIN_KILL_AT", "before-journal");
    }

    Ostrel dialog(2, resultLines(readFile(demo.results)));
    dialog.show();
    setResultarcDir(dialog, demo.resultarc);
    ModalAnswerer answerer;
    button(dialog, "okButton")->click();
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.isVisible(), 60000);
    QCOMPARE(answerer.boxSummaries(), QStringList{failureBox});
    qunsetenv("RESULTARC_STANDIN_KILL_AT");

    // The protection is lifted and the index put back before the rows are read. In the two
    // situations that leave the index alone, this writes the same bytes again.
    guard.reset();
    QVERIFY(writeFile(index, indexBefore));
    QStringList after;
    READ_RESULTAT_ROWS(demo.resultarc, after); // also drops what a killed helper left
    QCOMPARE(after, before);
    QMap<QString, QByteArray> now = folderSnapshot(demo.resultarc);
    // remove() returns how many entries it took out, so 1 proves that the backup was made. The
    // earlier snapshot has neither backup, and the rest must match it in names and bytes.
    QVERIFY(now.remove(QStringLiteral("Resultat-old.FIC")) == 1);
    QVERIFY(now.remove(QStringLiteral("Resultat-old.ndx")) == 1);
    QCOMPARE(now.keys(), installation.keys());
    QVERIFY(now == installation);
}

// The class has Q_OBJECT in a .cpp file, so moc's output is included below.
OSTREL_TEST_MAIN(tst_ScoreJob)
#include "tst_scorejob.moc"
