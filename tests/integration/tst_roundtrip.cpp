// The whole road a volunteer takes on competition day: export the archers of
// a shoot for ZELKOR, score them there, and bring the scores back into
// Result'arc, both with the standalone wizard against the stand-in helpers.

#include "ostrel.h"

#include "demoinstall.h"
#include "dialogsteps.h"
#include "modalanswerer.h"
#include "testsupport.h"

#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMap>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTemporaryDir>

#include <cstdlib>

namespace {

// Boxes are compared as "title|text", the form in which the boxes file holds them.
const QString successBox =
    QString::fromUtf8("Mise à jour des scores|Les scores ont été mis à jour dans Result'arc.");

} // namespace

// Standalone export: job choice, directory, competition and shoot, save dialog.
OSTREL_CHILD_SCENARIO(exportShoot)
{
    // The answer has to be set up before the clicks below, because a modal file dialog would block
    // the scenario once it is open.
    childAnswerer()->answerFileDialog(qEnvironmentVariable("OSTREL_TEST_EXPORT"));

    Ostrel dialog(0, {});
    dialog.show();
    child<QRadioButton>(dialog, "radioButton0")->click();
    child<QPushButton>(dialog, "okButton")->click();
    // The first page change is expected as soon as the click returns. Each failing step returns
    // its own code, which the parent test prints, so 90, 91, 92 and 93 tell where the wizard
    // stopped.
    if (page(dialog) != 1)
        return 90;
    child<QLineEdit>(dialog, "lineEditFFTA")->setText(qEnvironmentVariable("OSTREL_TEST_RESULTARC"));
    child<QPushButton>(dialog, "okButton")->click();
    // This page may take a while to appear, so the event loop is kept running for up to 60 seconds
    // until it does.
    if (!QTest::qWaitFor([&dialog] { return page(dialog) == 2; }, 60000))
        return 91;

    auto *list = child<QListWidget>(dialog, "competitionListWidget");
    // The item text only has to begin with the competition name. Exactly one match is required, so
    // a missing or ambiguous competition ends with 92 instead of exporting the wrong one.
    const QList<QListWidgetItem *> found =
        list->findItems(qEnvironmentVariable("OSTREL_TEST_COMPETITION"), Qt::MatchStartsWith);
    if (found.size() != 1)
        return 92;
    list->setCurrentItem(found.first());
    child<QSpinBox>(dialog, "shootIdSpinner")->setValue(qEnvironmentVariableIntValue("OSTREL_TEST_SHOOT"));
    child<QPushButton>(dialog, "okButton")->click();
    // If the dialog never ends the process, this timer makes exec() return after a minute and the
    // scenario reports 93.
    QTimer::singleShot(60000, qApp, &QCoreApplication::quit);
    QApplication::exec();
    return 93; // the dialog was to end the process itself
}

// Standalone score update: job choice, directory, results file in the open dialog.
OSTREL_CHILD_SCENARIO(applyScores)
{
    childAnswerer()->answerFileDialog(qEnvironmentVariable("OSTREL_TEST_RESULTS"));

    Ostrel dialog(0, {});
    dialog.show();
    child<QRadioButton>(dialog, "radioButton1")->click();
    child<QPushButton>(dialog, "okButton")->click();
    if (page(dialog) != 1)
        return 90;
    child<QLineEdit>(dialog, "lineEditFFTA")->setText(qEnvironmentVariable("OSTREL_TEST_RESULTARC"));
    child<QPushButton>(dialog, "okButton")->click();
    // No page is awaited after the second OK: the rest of the update runs under exec(), with the
    // same one-minute limit as in the export.
    QTimer::singleShot(60000, qApp, &QCoreApplication::quit);
    QApplication::exec();
    return 93;
}

// Qt Test runs initTestCase() once, then init() and the round trip for each data row, and
// cleanupTestCase() last. The same object serves all rows, so rowsChecked adds up across them.
class tst_RoundTrip : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void exportScoreAndBringBack_data();
    void exportScoreAndBringBack();

private:
    int rowsChecked = 0;
};

void tst_RoundTrip::initTestCase()
{
    QVERIFY2(QFile::exists(QStringLiteral(OSTREL_DEMO_TOOL)), "resultarc-demo is not built");
    QVERIFY(QFile::exists(QStringLiteral(OSTREL_STANDIN_DIR "/SQLScript.exe")));
    installStandInHelpers();
}

void tst_RoundTrip::cleanupTestCase()
{
    removeHelpers();
    qInfo("Round-trip rows checked: %d", rowsChecked);
}

void tst_RoundTrip::init()
{
    // Runs before every data row, so settings left by one row do not carry over into the next.
    QSettings().clear();
}

void tst_RoundTrip::exportScoreAndBringBack_data()
{
    QTest::addColumn<QString>("competition");
    QTest::addColumn<int>("shoot");
    QTest::addColumn<bool>("replacesScores"); // the shoot already has results

    // Vichy is being shot: its scores are new. Montluçon is over: the round
    // trip replaces results that are already there.
    QTest::newRow("Vichy, shoot 1, new scores") << QStringLiteral("Concours salle de Vichy") << 1 << false;
    QTest::newRow("Montluçon, shoot 2, scores replaced")
        << QString::fromUtf8("Concours salle de Montluçon") << 2 << true;
}

// QVERIFY and QCOMPARE leave the function at the first failure, so each step can rely on what the
// earlier ones established.
void tst_RoundTrip::exportScoreAndBringBack()
{
    QFETCH(QString, competition);
    QFETCH(int, shoot);
    QFETCH(bool, replacesScores);

    // Each data row gets its own demo install, so scores written for one shoot cannot affect the
    // other.
    DemoInstall demo;
    QString error;
    QVERIFY2(demo.create(&error), qPrintable(error));
    QStringList before;
    READ_RESULTAT_ROWS(demo.resultarc, before);
    // The raw bytes are kept for the backup checks in step 4. They must not be empty, or comparing
    // two unreadable files there would succeed and prove nothing.
    const QByteArray ficBefore = readFile(demo.file("Resultat.FIC"));
    const QByteArray ndxBefore = readFile(demo.file("Resultat.ndx"));
    QVERIFY(!ficBefore.isEmpty());
    QVERIFY(!ndxBefore.isEmpty());

    // 1. The export, as ZELKOR receives it.
    const QString exportFile = demo.root.path() + "/archers pour ZELKOR.csv";
    const QString boxes = demo.root.path() + "/boxes.txt";
    ChildResult run = runChild("exportShoot", demo.work,
                               {"OSTREL_TEST_RESULTARC=" + demo.resultarc,
                                "OSTREL_TEST_COMPETITION=" + competition,
                                "OSTREL_TEST_SHOOT=" + QString::number(shoot),
                                "OSTREL_TEST_EXPORT=" + exportFile, "OSTREL_TEST_BOXES=" + boxes});
    // Whether the child finished is checked first, since its exit status and code mean something
    // only then.
    QVERIFY2(run.finished, run.standardError.right(3000).constData());
    QCOMPARE(run.exitStatus, QProcess::NormalExit);
    QVERIFY2(run.exitCode == 0, qPrintable(QString("exit code %1\n").arg(run.exitCode)
                                           + QString::fromLocal8Bit(run.standardError.right(3000))));
    // The whole file is compared, so an additional box, such as a warning, fails the test too.
    QCOMPARE(QString::fromUtf8(readFile(boxes)),
             "Liste des archers|La liste des archers a été enregistrée dans le fichier " + exportFile);

    const QString exported = QString::fromUtf8(readFile(exportFile));
    // The final newline shows that the last line was written to its end.
    QVERIFY(exported.endsWith('\n'));
    const QStringList archers = exported.split('\n', Qt::SkipEmptyParts);

    // The targets of that shoot, asked in a statement of our own.
    QStringList targets;
    // Quotes in the competition name are doubled to keep the SQL literal whole.
    QUERY_STANDIN(demo.resultarc,
                  QStringLiteral("SELECT c.IDCibles FROM Cibles AS c "
                                 "JOIN Engagement AS e ON e.IDEngagement = c.IDEngagement "
                                 "JOIN Competition AS k ON k.IDCompetition = e.IDCompetition "
                                 "WHERE k.lb_competition = '%1' AND e.no_depart = %2 "
                                 "AND c.TYPe_match = 0 ORDER BY c.IDCibles")
                      .arg(QString(competition).replace("'", "''"))
                      .arg(shoot),
                  targets);
    QVERIFY(targets.size() >= 8);
    QCOMPARE(archers.size(), targets.size());

    // 2. ZELKOR's results: one line per exported target, the scores ours.
    QMap<qint64, QString> expected;
    for (const QString &row : before)
        expected.insert(row.section(';', 0, 0).toLongLong(), row);
    QStringList exportedTargets;
    QByteArray results;
    int replaced = 0;
    for (int i = 0; i < archers.size(); ++i) {
        const QStringList fields = archers.at(i).split(';');
        QCOMPARE(fields.size(), 9);
        QCOMPARE(fields.at(6), QString::number(shoot));
        const QString id = fields.at(0);
        exportedTargets.append(id);
        // The figures vary with i so that swapped lines or columns show up. For i = 2 the line is
        // id;14;10;148;122;101;134 and the expected row is id;505;14;10;148;122;101;134: the
        // total, absent from the results file, comes second.
        const int nb10 = (i * 7) % 31;
        const int nb9 = (i * 5) % 17;
        const int series[4] = {150 - i, 120 + (i % 29), 99 + i, 140 - (i * 3) % 41};
        // Odd lines use commas and even ones semicolons, so one file covers both separators.
        const QString sep = i % 2 ? "," : ";";
        QStringList line{id, QString::number(nb10), QString::number(nb9)};
        for (int s : series)
            line.append(QString::number(s));
        QString text = line.join(sep);
        if (i == 1 || i == 2) // ZELKOR's rank and name after the seventh field
            text += sep + "rang " + QString::number(i) + sep + fields.at(3);
        results += text.toUtf8() + '\n';
        // This must be asked before the insert below, after which every id would be present and
        // count as replaced.
        if (expected.contains(id.toLongLong()))
            ++replaced;
        expected.insert(id.toLongLong(),
                        QStringList{id, QString::number(series[0] + series[1] + series[2] + series[3]),
                                    QString::number(nb10), QString::number(nb9),
                                    QString::number(series[0]), QString::number(series[1]),
                                    QString::number(series[2]), QString::number(series[3])}
                            .join(';'));
    }
    // Both lists are sorted as text to compare them as sets: the export may list the targets in
    // another order than the query.
    targets.sort();
    exportedTargets.sort();
    QCOMPARE(exportedTargets, targets);
    QCOMPARE(replaced > 0, replacesScores);
    // Makes sure that lines with extra trailing fields are present with both separators.
    QVERIFY(results.contains(",rang 1,"));
    QVERIFY(results.contains(";rang 2;"));
    const QString resultsFile = demo.root.path() + "/résultats ZELKOR.csv";
    QVERIFY(writeFile(resultsFile, results));

    // 3. The scores back into Result'arc.
    QFile::remove(boxes);
    // The boxes file was deleted just before, so it holds only what this second run shows.
    run = runChild("applyScores", demo.work,
                   {"OSTREL_TEST_RESULTARC=" + demo.resultarc, "OSTREL_TEST_RESULTS=" + resultsFile,
                    "OSTREL_TEST_BOXES=" + boxes});
    QVERIFY2(run.finished, run.standardError.right(3000).constData());
    QCOMPARE(run.exitStatus, QProcess::NormalExit);
    QVERIFY2(run.exitCode == 0, qPrintable(QString("exit code %1\n").arg(run.exitCode)
                                           + QString::fromLocal8Bit(run.standardError.right(3000))));
    // Montluçon's scores there are higher than the ones made up here: the
    // volunteer is asked first, says Oui, and they are written.
    const QString asked = replacesScores
        ? QString::fromUtf8("Lignes à vérifier|Écrire quand même ? 10 scores en baisse.\n")
        : QString();
    QCOMPARE(QString::fromUtf8(readFile(boxes)), asked + successBox);

    QStringList after;
    READ_RESULTAT_ROWS(demo.resultarc, after);
    // Compares the entire table, which catches lost, added or wrongly altered rows as well as
    // wrong scores.
    QCOMPARE(after, expected.values());
    for (const QString &id : qAsConst(exportedTargets))
        QVERIFY2(after.contains(expected.value(id.toLongLong())), qPrintable(id));
    rowsChecked += exportedTargets.size();

    // 4. The backups are the table before the update, and give it back.
    QCOMPARE(readFile(demo.file("Resultat-old.FIC")), ficBefore);
    QCOMPARE(readFile(demo.file("Resultat-old.ndx")), ndxBefore);
    // The live table must differ from its former state, otherwise matching backups would say
    // nothing about an update.
    QVERIFY(readFile(demo.file("Resultat.FIC")) != ficBefore);
    for (const char *ext : {"FIC", "ndx"}) {
        const QString table = demo.file(QStringLiteral("Resultat.") + ext);
        // QFile::copy() does not overwrite an existing file, so the updated table has to go first.
        // Data and index are restored together.
        QVERIFY(QFile::remove(table));
        QVERIFY(QFile::copy(demo.file(QStringLiteral("Resultat-old.") + ext), table));
    }
    QCOMPARE(readFile(demo.file("Resultat.FIC")), ficBefore);
    QCOMPARE(readFile(demo.file("Resultat.ndx")), ndxBefore);
    QStringList restored;
    // Reading the rows again shows that the restored pair works as a table, beyond having the same
    // bytes.
    READ_RESULTAT_ROWS(demo.resultarc, restored);
    QCOMPARE(restored, before);
}

OSTREL_TEST_MAIN(tst_RoundTrip)
#include "tst_roundtrip.moc"
