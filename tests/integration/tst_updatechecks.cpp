// The checks the score update makes before it touches Result'arc, on the
// stand-in installation: what the user is told, and what changes (the
// Resultat table, its backups, the history of table copies, the script).

#include "ostrel.h"

#include "backuphistory.h"
#include "boxdescription.h"
#include "childboxes.h"
#include "demoinstall.h"
#include "dialogsteps.h"
#include "entrypurpose.h"
#include "modalanswerer.h"
#include "testsupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QStackedWidget>
#include <QTemporaryDir>

namespace {

// The exit status of a child whose dialog stayed open after telling the
// user that nothing was changed.
const int stayedOpen = 94;

const QByteArray earlierData("an earlier backup of Resultat.FIC\n");
const QByteArray earlierIndex("an earlier backup of Resultat.ndx\n");

enum TargetQuery { StandInQuery, QueryEndsAbove0, QueryMissing };

// What a host that read the file hands over: its lines, decoded by the
// byte-order mark, stripped, empty ones left out.
QStringList hostLines(const QByteArray &content)
{
    QString text;
    if (content.startsWith("\xff\xfe")) {
        for (int i = 2; i + 1 < content.size(); i += 2)
            text.append(QChar(ushort(uchar(content.at(i)) | (uchar(content.at(i + 1)) << 8))));
    } else {
        text = QString::fromUtf8(content.startsWith("\xef\xbb\xbf") ? content.mid(3) : content);
    }
    QStringList lines;
    for (const QString &line : text.split('\n')) {
        if (!line.trimmed().isEmpty())
            lines.append(line.trimmed());
    }
    return lines;
}

QString box(const char *icon, const QString &title, const QString &text, const QString &informative = {})
{
    return QStringList{QString::fromLatin1(icon), title, text, informative}.join('|');
}

const QString noScoreTitle = QString::fromUtf8("Aucun score");
const QString noScoreText =
    QString::fromUtf8("Aucune ligne ne donne de score : rien n'a été changé dans Result'arc.");
const QString unknownTitle = QString::fromUtf8("Cibles inconnues");
const QString unknownText = QString::fromUtf8(
    "Aucune cible du fichier n'existe dans Result'arc : rien n'a été changé. "
    "Ce fichier vient peut-être d'une autre compétition.");
const QString successTitle = QString::fromUtf8("Mise à jour des scores");
const QString successText = QString::fromUtf8("Les scores ont été mis à jour dans Result'arc.");

QString successBox(const QString &informative)
{
    return box("information", successTitle, successText,
               informative + QString::fromUtf8("\nLa table d'avant est gardée (Resultat-old.FIC et l'historique)."));
}

// Puts a recognisable earlier pair of backups in place.
bool placeEarlierBackups(const DemoInstall &demo)
{
    return writeFile(demo.file("Resultat-old.FIC"), earlierData)
           && writeFile(demo.file("Resultat-old.ndx"), earlierIndex);
}

// Runs an embedded update of the lines; true once the dialog has closed.
bool runEmbedded(const DemoInstall &demo, const QStringList &lines, ModalAnswerer *answerer)
{
    Ostrel dialog(2, lines);
    dialog.show();
    setResultarcDir(dialog, demo.resultarc);
    suite(dialog)->click();
    return QTest::qWaitFor([&dialog] { return !dialog.isVisible(); }, 60000) && answerer->boxes.size() > 0;
}

} // namespace

Q_DECLARE_METATYPE(TargetQuery)

// The standalone score update with the results file picked in the open
// dialog. A file that changes nothing leaves the dialog open: the child then
// reports where it stayed and ends itself.
OSTREL_CHILD_SCENARIO(standaloneUpdate)
{
    reportChildBoxes(qEnvironmentVariable("UPDATE_CHECKS_REPORT"));
    childAnswerer()->answerFileDialog(qEnvironmentVariable("UPDATE_CHECKS_RESULTS"));

    Ostrel dialog(0, {});
    dialog.show();
    qobject_cast<QRadioButton *>(widget(dialog, "radioButton1"))->click();
    suite(dialog)->click();
    qobject_cast<QLineEdit *>(widget(dialog, "lineEditFFTA"))
        ->setText(qEnvironmentVariable("UPDATE_CHECKS_RESULTARC"));
    suite(dialog)->click();
    QTimer::singleShot(60000, qApp, &QCoreApplication::quit);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&dialog] {
        for (const ModalAnswerer::Box &box : qAsConst(childAnswerer()->boxes)) {
            if (box.title == noScoreTitle || box.title == unknownTitle
                || box.title == QString::fromUtf8("Rien à écrire")) {
                reportChildFact("page", page(dialog));
                reportChildFact("suiteEnabled", suite(dialog)->isEnabled());
                reportChildFact("visible", dialog.isVisible());
                QCoreApplication::exit(stayedOpen);
            }
        }
    });
    poll.start(20);
    return QApplication::exec() == stayedOpen ? stayedOpen : 93; // 93: the dialog was to end the process
}

class tst_UpdateChecks : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void resultsFile_data();
    void resultsFile();
    void historyOfTables();
    void historyKeepsNewest();

private:
    QStringList demoLines; // the demo's results, every target known
};

void tst_UpdateChecks::initTestCase()
{
    if (!QFileInfo::exists(QStringLiteral(OSTREL_STANDIN_DIR "/SQLScript.exe"))
        || !QFileInfo::exists(QStringLiteral(OSTREL_DEMO_TOOL)))
        QSKIP("The stand-in Result'arc is not built");
    DemoInstall demo;
    QString error;
    QVERIFY2(demo.create(&error), qPrintable(error));
    demoLines = resultLines(readFile(demo.results));
    QCOMPARE(demoLines.size(), 39);

    // The history of table copies goes to the test's own data folder.
    const QString dataHome = QDir(qEnvironmentVariable("XDG_DATA_HOME")).canonicalPath();
    QVERIFY(!dataHome.isEmpty());
    QVERIFY2(historyIsTheTestsOwn(dataHome), qPrintable(BackupHistory::folder()));
}

void tst_UpdateChecks::init()
{
    QSettings().clear();
    qunsetenv("FAKE_HELPER_EXIT");
    qunsetenv("FAKE_HELPER_OUTPUT");
    installStandInHelpers();
}

void tst_UpdateChecks::cleanup()
{
    QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
    qunsetenv("FAKE_HELPER_EXIT");
}

void tst_UpdateChecks::cleanupTestCase()
{
    removeHelpers();
}

void tst_UpdateChecks::resultsFile_data()
{
    QTest::addColumn<bool>("standalone");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<TargetQuery>("targetQuery");
    QTest::addColumn<QStringList>("appliedLines"); // empty: nothing may change
    QTest::addColumn<QStringList>("boxes");

    const QStringList demo = demoLines;
    const auto file = [](const QStringList &lines) { return (lines.join('\n') + '\n').toUtf8(); };

    const QStringList garbage{"abc;30;5;90;88;91;87", "pas un score", "12;x;5;90;88;91;87"};
    // The first line, a word in front of numbers, is no header: it is the
    // first refused line named.
    const QString noScore = box("critical", noScoreTitle, noScoreText, "Ligne 1 : Id illisible: abc;30;5;90;88;91;87");
    const QStringList unknown{scoreLine(900001), "900002,8,12,140,139,141,150", scoreLine(900003)};
    const QString header = "IDCibles;nb10;nb9;serie1;serie2;serie3;serie4";

    // A spreadsheet's "Unicode text": UTF-16 with its mark, CR LF, tabs.
    QStringList tabbed{QString(header).replace(';', '\t')};
    for (const QString &line : demo)
        tabbed.append(QString(line).replace(';', '\t'));
    const QByteArray unicodeText = utf16le(tabbed.join("\r\n") + "\r\n", true);
    // The header is ignored without a word; the bad lines are told in the
    // look before writing, not in boxes after it.
    const QStringList tabbedBoxes{
        successBox(QString::fromUtf8("%1 scores écrits et relus dans Result'arc.").arg(demo.size()))};

    for (const bool standalone : {false, true}) {
        const QString mode = standalone ? "standalone: " : "embedded: ";
        const auto row = [&mode](const char *name) -> QTestData & {
            return QTest::newRow(qPrintable(mode + name));
        };

        row("every line refused") << standalone << file(garbage) << StandInQuery << QStringList()
                                  << QStringList{noScore};
        row("every target unknown") << standalone << file(unknown) << StandInQuery << QStringList()
                                    << QStringList{box("critical", unknownTitle, unknownText)};
        row("Unicode text with a header line")
            << standalone << unicodeText << StandInQuery << demo << tabbedBoxes;
        // As a spreadsheet saves text columns: every value between quotes,
        // the header's too, and a name column with a separator inside.
        QStringList quoted{"\"IDCibles\";\"nb10\";\"nb9\";\"s1\";\"s2\";\"s3\";\"s4\";\"Archer\""};
        for (const QString &line : demo)
            quoted.append("\"" + QString(line).replace(';', "\";\"") + "\";\"NOM; \"\"Prénom\"\"\"");
        row("every value between quotes")
            << standalone << file(quoted) << StandInQuery << demo
            << QStringList{successBox(QString::fromUtf8("%1 scores écrits et relus dans Result'arc.").arg(demo.size()))};
        // Every score already in Result'arc: nothing backed up nor written,
        // and said so.
        row("every score already there")
            << standalone << QByteArray("TABLE") << StandInQuery << QStringList()
            << QStringList{box("information", QString::fromUtf8("Rien à écrire"),
                               QString::fromUtf8("Rien à écrire : les 3 scores sont déjà dans Result'arc."))};
        if (standalone)
            continue;

        // Each line kept whole in one quoted cell: refused, and the cause said
        // first.
        QStringList cells;
        for (const QString &line : demo.mid(0, 3))
            cells.append("\"" + line + "\"");
        row("whole lines between quotes")
            << standalone << file(cells) << StandInQuery << QStringList()
            << QStringList{box("critical", noScoreTitle, noScoreText,
                               QString::fromUtf8("Les valeurs sont entre guillemets et ne se lisent pas comme des "
                                                 "nombres : enregistrez le fichier depuis le tableur en CSV sans "
                                                 "guillemets, ou exportez-le à nouveau depuis ZELKOR.\nLigne 1 : "
                                                 "Trop peu de valeurs: ")
                                   + cells.first())};

        row("empty file") << standalone << QByteArray("\n \r\n") << StandInQuery << QStringList()
                          << QStringList{box("critical", noScoreTitle, noScoreText)};
        // Refused lines and unknown targets together leave nothing: only the
        // targets are named, once.
        row("header line and unknown targets")
            << standalone << file(QStringList{header} + unknown) << StandInQuery << QStringList()
            << QStringList{box("critical", unknownTitle, unknownText)};

        // Unknown targets among known ones: each refused in line order with
        // the other refused lines, the rest applied.
        QStringList mixed = demo;
        mixed.insert(1, "x;1;2;3;4;5;6");
        mixed.insert(3, scoreLine(900001));
        mixed.append(unknown.at(1));
        row("some targets unknown")
            << standalone << file(mixed) << StandInQuery << demo
            << QStringList{successBox(QString::fromUtf8("%1 scores écrits et relus dans Result'arc, "
                                                        "3 lignes laissées de côté.")
                                          .arg(demo.size()))};
        row("one known target, one unknown")
            << standalone << file({demo.first(), scoreLine(900001)}) << StandInQuery
            << QStringList{demo.first()}
            << QStringList{successBox(
                   QString::fromUtf8("1 score écrit et relu dans Result'arc, 1 ligne laissée de côté."))};
        row("one known target alone")
            << standalone << file({demo.first()}) << StandInQuery << QStringList{demo.first()}
            << QStringList{successBox(QString::fromUtf8("1 score écrit et relu dans Result'arc."))};

        // Without an answer about the targets the update goes on; the same
        // query helper cannot read the scores back either: no success.
        row("target query ends above 0")
            << standalone << file(demo) << QueryEndsAbove0 << demo
            << QStringList{box("warning", QString::fromUtf8("Scores à vérifier"),
                               QString::fromUtf8("Le script a été passé à Result'arc, mais Ostrel n'a pas pu relire "
                                                 "les scores (Code de sortie : 3) : vérifiez-les dans Result'arc."),
                               QString::fromUtf8("%1 scores écrits.\nLa table d'avant est gardée "
                                                 "(Resultat-old.FIC et l'historique).")
                                   .arg(demo.size()))};
        // A helper missing from its folder stops the update before anything
        // is written.
        row("query helper missing")
            << standalone << file(demo) << QueryMissing << QStringList{}
            << QStringList{box("critical", "Programme introuvable",
                               "SQLSelect.exe est introuvable dans " + QDir::toNativeSeparators(helperFolder())
                                   + ". Copiez-y les programmes SQLSelect.exe et SQLScript.exe fournis avec "
                                     "Result'arc, avec les fichiers qui sont à côté d'eux (voir LISEZMOI.txt dans ce dossier), puis recommencez.")};
    }
}

// What the user is told and what changes, for each kind of results file:
// a file that gives no score of a known target changes nothing at all (no
// backup, no history entry, no script) and leaves the dialog on page 1 with
// Suite on; any other file applies exactly its usable lines.
void tst_UpdateChecks::resultsFile()
{
    QFETCH(bool, standalone);
    QFETCH(QByteArray, content);
    QFETCH(TargetQuery, targetQuery);
    QFETCH(QStringList, appliedLines);
    QFETCH(QStringList, boxes);

    const QString select = helperFolder() + "/SQLSelect.exe";
    if (targetQuery != StandInQuery)
        QVERIFY(QFile::remove(select));
    if (targetQuery == QueryEndsAbove0) {
        QVERIFY(QFile::copy(QStringLiteral(OSTREL_FAKEHELPER), select));
        qputenv("FAKE_HELPER_EXIT", "3");
    }

    DemoInstall demo;
    QString error;
    QVERIFY2(demo.create(&error), qPrintable(error));
    QVERIFY(placeEarlierBackups(demo));
    QStringList before;
    READ_RESULTAT_ROWS(demo.resultarc, before);
    const QByteArray dataBefore = readFile(demo.file("Resultat.FIC"));
    const QByteArray indexBefore = readFile(demo.file("Resultat.ndx"));
    const QMap<QString, QByteArray> installation = folderSnapshot(demo.resultarc);
    const int historyBefore = BackupHistory::entries().size();
    const bool changes = !appliedLines.isEmpty();
    // "TABLE": the first three rows of Resultat as they are, as result lines.
    if (content == "TABLE") {
        content.clear();
        for (const QString &row : before.mid(0, 3)) {
            QStringList fields = row.split(';');
            fields.removeAt(1); // the total
            content += fields.join(';').toUtf8() + '\n';
        }
    }

    QStringList seen;
    if (standalone) {
        const QString results = demo.root.path() + QString::fromUtf8("/résultats.txt");
        const QString report = demo.root.path() + "/report.json";
        QVERIFY(writeFile(results, content));
        const ChildResult child = runChild("standaloneUpdate", demo.work,
                                           {"UPDATE_CHECKS_RESULTARC=" + demo.resultarc,
                                            "UPDATE_CHECKS_RESULTS=" + results,
                                            "UPDATE_CHECKS_REPORT=" + report});
        QVERIFY2(child.finished, child.standardError.right(3000).constData());
        QCOMPARE(child.exitStatus, QProcess::NormalExit);
        // Scores written but not read back end with 1, as any write not seen through.
        const int ended = targetQuery == QueryEndsAbove0 ? 1 : 0;
        QVERIFY2(child.exitCode == (changes ? ended : stayedOpen),
                 qPrintable(QString("exit code %1\n").arg(child.exitCode)
                            + QString::fromLocal8Bit(child.standardError.right(3000))));
        const QJsonObject facts = readChildReport(report);
        seen = describe(childBoxes(facts));
        if (!changes) {
            QCOMPARE(facts.value("page").toInt(-1), 1);
            QCOMPARE(facts.value("suiteEnabled").toBool(false), true);
            QCOMPARE(facts.value("visible").toBool(false), true);
        }
    } else {
        CurrentDirGuard currentDir(demo.work);
        ModalAnswerer answerer;
        Ostrel dialog(2, hostLines(content));
        dialog.show();
        qobject_cast<QLineEdit *>(widget(dialog, "lineEditFFTA"))->setText(demo.resultarc);
        suite(dialog)->click();
        if (changes) {
            QTRY_VERIFY_WITH_TIMEOUT(!dialog.isVisible(), 60000);
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(answerer.boxes.size() >= boxes.size(), 60000);
            QVERIFY(dialog.isVisible());
            QCOMPARE(page(dialog), 1);
            QTRY_VERIFY(suite(dialog)->isEnabled());
            QVERIFY(!QApplication::overrideCursor());
        }
        seen = describe(answerer.boxes);
        dialog.close();
    }
    QCOMPARE(seen, boxes);

    QStringList after;
    READ_RESULTAT_ROWS(demo.resultarc, after);
    if (changes) {
        QCOMPARE(after, applied(before, appliedLines));
        QCOMPARE(readFile(demo.file("Resultat-old.FIC")), dataBefore);
        QCOMPARE(readFile(demo.file("Resultat-old.ndx")), indexBefore);
        QVERIFY(QFileInfo(demo.work + "/zelkor.sql").size() > 0);
        QCOMPARE(BackupHistory::entries().size(), historyBefore + 1);
    } else {
        QCOMPARE(after, before);
        // Not a byte of the installation changed, backups included.
        const QMap<QString, QByteArray> now = folderSnapshot(demo.resultarc);
        QCOMPARE(now.keys(), installation.keys());
        QVERIFY(now == installation);
        QCOMPARE(readFile(demo.file("Resultat-old.FIC")), earlierData);
        QVERIFY(!QFile::exists(demo.work + "/zelkor.sql"));
        QCOMPARE(BackupHistory::entries().size(), historyBefore);
    }
}

// Each update keeps the table as it was before it, with the directory it
// came from, newest first.
void tst_UpdateChecks::historyOfTables()
{
    QVERIFY(QDir(BackupHistory::folder()).removeRecursively());
    DemoInstall demo;
    QString error;
    QVERIFY2(demo.create(&error), qPrintable(error));
    CurrentDirGuard currentDir(demo.work);
    const QString canonical = QFileInfo(demo.resultarc).canonicalFilePath();
    QVERIFY(canonical.contains(QString::fromUtf8("à")));

    QList<QByteArray> tables; // data and index before each update
    const QList<QStringList> updates{demoLines.mid(0, 20), demoLines.mid(20)};
    for (const QStringList &lines : updates) {
        tables << readFile(demo.file("Resultat.FIC")) << readFile(demo.file("Resultat.ndx"));
        ModalAnswerer answerer;
        QVERIFY(runEmbedded(demo, lines, &answerer));
        QCOMPARE(answerer.boxes.last().title, successTitle);
    }
    QVERIFY(tables.at(0) != tables.at(2)); // the first update changed the table

    const QVector<BackupHistory::Entry> entries = BackupHistory::entries();
    QCOMPARE(entries.size(), 2);
    for (int i = 0; i < 2; ++i) {
        const QString path = BackupHistory::folder() + '/' + entries.at(i).name;
        const int update = 1 - i; // newest first
        QCOMPARE(QDir(path).entryList(QDir::Files | QDir::Hidden, QDir::Name),
                 (QStringList{"Resultat.FIC", "Resultat.ndx", "contenu.txt", "motif.txt", "origine.txt"}));
        // What it was taken before: lines handed over by the host, no file.
        const EntryPurpose purpose = EntryPurpose::read(path);
        QCOMPARE(int(purpose.kind), int(EntryPurpose::Kind::Update));
        QCOMPARE(purpose.resultsFile, QString());
        QCOMPARE(purpose.scores, updates.at(update).size());
        QCOMPARE(readFile(path + "/Resultat.FIC"), tables.at(2 * update));
        QCOMPARE(readFile(path + "/Resultat.ndx"), tables.at(2 * update + 1));
        QCOMPARE(entries.at(i).origin, canonical);
        QCOMPARE(int(BackupHistory::check(entries.at(i)).state), int(EntryManifest::State::Matches));
        QVERIFY(QDateTime::fromString(entries.at(i).name.left(15), "yyyyMMdd-HHmmss").isValid());
    }
}

// With 31 entries already there, made over two days, the next update's
// entry takes the place of the oldest one but the first of its day: that
// one stays with the others as they were.
void tst_UpdateChecks::historyKeepsNewest()
{
    QVERIFY(QDir(BackupHistory::folder()).removeRecursively());
    const QDateTime first(QDate(2023, 3, 4), QTime(9, 15, 0));
    QStringList oldNames;
    for (int i = 0; i < 31; ++i) {
        const QString name = first.addSecs(3600 * i).toString("yyyyMMdd-HHmmss");
        const QString path = BackupHistory::folder() + '/' + name;
        QVERIFY(QDir().mkpath(path));
        QVERIFY(writeFile(path + "/Resultat.FIC", "table " + name.toUtf8()));
        QVERIFY(writeFile(path + "/Resultat.ndx", "index " + name.toUtf8()));
        QVERIFY(writeFile(path + "/origine.txt", "C:/Resultarc\n"));
        oldNames.append(name);
    }

    DemoInstall demo;
    QString error;
    QVERIFY2(demo.create(&error), qPrintable(error));
    CurrentDirGuard currentDir(demo.work);
    const QByteArray table = readFile(demo.file("Resultat.FIC"));
    ModalAnswerer answerer;
    QVERIFY(runEmbedded(demo, demoLines, &answerer));
    QCOMPARE(answerer.boxes.last().title, successTitle);

    QStringList names = QDir(BackupHistory::folder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    QCOMPARE(names.size(), 31);
    const QString newest = names.takeLast();
    QCOMPARE(names, QStringList{oldNames.first()} + oldNames.mid(2));
    QVERIFY(newest > oldNames.last());
    QCOMPARE(readFile(BackupHistory::folder() + '/' + newest + "/Resultat.FIC"), table);
    QCOMPARE(readFile(BackupHistory::folder() + '/' + names.first() + "/Resultat.FIC"),
             "table " + names.first().toUtf8());
}

OSTREL_TEST_MAIN(tst_UpdateChecks)
#include "tst_updatechecks.moc"
