// Putting a copy of the Resultat table back from the dialog: what the
// restore page offers for a Result'arc folder, and what Remettre does.

#include "ostrel.h"

#include "backuphistory.h"
#include "childboxes.h"
#include "dialogsteps.h"
#include "entrymanifest.h"
#include "modalanswerer.h"
#include "scoreupdatejob.h"
#include "testsupport.h"

#include <QColor>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSettings>
#include <QStackedWidget>
#include <QTemporaryDir>

#include <memory>

namespace {

const QByteArray tableNow = "table now";
const QByteArray indexNow = "index now";

QStringList listed(const Ostrel &dialog)
{
    QStringList texts;
    const auto *list = dialog.findChild<QListWidget *>("backupListWidget");
    for (int i = 0; i < list->count(); ++i)
        texts.append(list->item(i)->text());
    return texts;
}

// A history entry made from a folder, its files holding its name, with its
// manifest; damaged, its table file changes afterwards (same size).
void makeEntry(const QString &name, const QString &origin, bool damaged = false)
{
    const QString path = BackupHistory::folder() + '/' + name;
    QVERIFY(QDir().mkpath(path));
    QVERIFY(writeFile(path + "/Resultat.FIC", "table " + name.toLatin1()));
    QVERIFY(writeFile(path + "/Resultat.ndx", "index " + name.toLatin1()));
    QVERIFY(writeFile(path + "/origine.txt", origin.toUtf8() + '\n'));
    QString error;
    QVERIFY2(EntryManifest::write(path, {"Resultat.FIC", "Resultat.ndx"}, &error), qPrintable(error));
    if (damaged)
        QVERIFY(writeFile(path + "/Resultat.FIC", "TABLE " + name.toLatin1()));
}

// Every file of the Result'arc folder and the history, with its content.
QMap<QString, QByteArray> snapshot(const QString &resultarc)
{
    QMap<QString, QByteArray> files;
    for (const QString &root : {resultarc, BackupHistory::folder()}) {
        QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            files.insert(path, readFile(path));
        }
    }
    return files;
}

// Page 0 to the restore page with the keyboard alone: the third choice,
// Enter, the folder typed, Enter.
bool reachRestorePage(Ostrel &dialog, const QString &resultarc)
{
    if (!QTest::qWaitForWindowActive(&dialog))
        return false;
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    auto *field = dialog.findChild<QLineEdit *>("lineEditFFTA");
    if (QApplication::focusWidget() != field)
        return false;
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, resultarc);
    QTest::keyClick(field, Qt::Key_Return);
    return page(dialog) == 4;
}

} // namespace

// The restore is a job that ends the standalone process: Remettre runs in a
// child, on the folder and the row the parent gives, with the keyboard.
OSTREL_CHILD_SCENARIO(restoreRow)
{
    reportChildBoxes(qEnvironmentVariable("OSTREL_TEST_REPORT"));
    childAnswerer()->answerBox(QMessageBox::Yes);
    Ostrel dialog(0, {});
    dialog.show();
    if (!reachRestorePage(dialog, qEnvironmentVariable("OSTREL_TEST_RESULTARC")))
        return 90;
    reportChildFact("offered", QJsonArray::fromStringList(listed(dialog)));
    for (int i = qEnvironmentVariableIntValue("OSTREL_TEST_ROW"); i > 0; --i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    auto *suite = dialog.findChild<QPushButton *>("okButton");
    reportChildFact("suite", suite->text());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // The job answers from the event loop; the dialog then ends the process.
    const bool ended = QTest::qWaitFor([] { return false; }, 60000);
    return ended ? 92 : 91; // the dialog was to end the process
}

class tst_Restore : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void offered_data();
    void offered();
    void remettre_data();
    void remettre();
    void unverifiableAsksFirst();
    void damagedIsRefused();
    void fitsTheScreen();
    void noChangesNothing();
    void replacedCopyIsRefused();

private:
    std::unique_ptr<QTemporaryDir> root;
    QString resultarc;
    QString other;
};

void tst_Restore::init()
{
    QSettings().clear();
    QDir(BackupHistory::folder()).removeRecursively();
    root = std::make_unique<QTemporaryDir>();
    resultarc = QFileInfo(root->path()).canonicalFilePath() + "/resultarc";
    other = QFileInfo(root->path()).canonicalFilePath() + "/autre";
    makeResultarcDir(resultarc);
    makeResultarcDir(other);
    QVERIFY(writeFile(resultarc + "/Resultat.FIC", tableNow));
    QVERIFY(writeFile(resultarc + "/Resultat.ndx", indexNow));
}

void tst_Restore::cleanup()
{
    QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
}

void tst_Restore::offered_data()
{
    QTest::addColumn<QString>("oldPair");     // "none", "noted" (as an update makes it) or "unnoted"
    QTest::addColumn<QStringList>("entries"); // name, then "here", "other" or "broken"
    QTest::addColumn<QStringList>("shown");   // "OLD" for the noted old pair's line
    QTest::addColumn<int>("current");

    const QString entry10 = "10/01/2026 10:00:00 (sauvegarde 20260110-100000) : "
                            "Resultat.FIC 21 octets, Resultat.ndx 21 octets";
    const QString entry12 = "12/01/2026 10:00:00 (sauvegarde 20260112-100000) : "
                            "Resultat.FIC 21 octets, Resultat.ndx 21 octets";
    const QString unnoted = QString::fromUtf8(
        "Resultat-old.FIC et Resultat-old.ndx : la copie faite par la dernière mise à jour, date inconnue — "
        "non vérifiable : aucune sauvegarde de l'historique n'a été faite avec elle");
    const QString damaged12 = entry12 + QString::fromUtf8(" — abîmée : Resultat.FIC a changé depuis qu'elle a été faite");
    QTest::newRow("old pair of an earlier version") << "unnoted" << QStringList() << QStringList{unnoted} << 0;
    // The noted pair stands just before the entry made with it.
    QTest::newRow("this folder's entries, not another's")
        << "noted" << QStringList{"20260110-100000", "here", "20260111-100000", "other", "20260112-100000", "here"}
        << QStringList{entry12.left(0) + "OLD", "20260113", entry12, entry10} << 0;
    QTest::newRow("entries without an old pair")
        << "none" << QStringList{"20260110-100000", "here"} << QStringList{entry10} << 0;
    QTest::newRow("a damaged entry")
        << "unnoted" << QStringList{"20260112-100000", "broken"} << QStringList{unnoted, damaged12} << 0;
    QTest::newRow("a damaged entry first")
        << "none" << QStringList{"20260110-100000", "here", "20260112-100000", "broken"}
        << QStringList{damaged12, entry10} << 1;
    QTest::newRow("nothing kept") << "none" << QStringList{"20260111-100000", "other"} << QStringList() << -1;
}

// The page lists, newest first, the pair beside the table and this folder's
// entries; a damaged copy is greyed and cannot be chosen; with nothing to
// offer, a box says so and page 1 stays.
void tst_Restore::offered()
{
    QFETCH(QString, oldPair);
    QFETCH(QStringList, entries);
    QFETCH(QStringList, shown);
    QFETCH(int, current);

    for (int i = 0; i + 1 < entries.size(); i += 2)
        makeEntry(entries.at(i), entries.at(i + 1) == "other" ? other : resultarc, entries.at(i + 1) == "broken");
    QString noted;
    if (oldPair == "noted") {
        noted = layNotedOldPair(resultarc, "old table", "old index");
        QVERIFY(!noted.isEmpty());
    } else if (oldPair == "unnoted") {
        QVERIFY(writeFile(resultarc + "/Resultat-old.FIC", "old table"));
        QVERIFY(writeFile(resultarc + "/Resultat-old.ndx", "old index"));
    }

    Ostrel dialog(0, {});
    dialog.show();
    ModalAnswerer answerer;
    const QDateTime before = QDateTime::currentDateTime().addSecs(-120);
    const bool reached = reachRestorePage(dialog, resultarc);
    if (shown.isEmpty()) {
        QVERIFY(!reached);
        QTRY_COMPARE(answerer.boxSummaries(),
                     QStringList{QString::fromUtf8("Rien à remettre|Aucune copie de la table Resultat n'est gardée "
                                                   "pour ce dossier de Result'arc.")});
        QCOMPARE(page(dialog), 1);
        return;
    }
    QVERIFY(reached);
    QVERIFY(answerer.boxes.isEmpty());
    const QStringList texts = listed(dialog);
    QCOMPARE(texts.size(), shown.size());
    auto *list = dialog.findChild<QListWidget *>("backupListWidget");
    for (int i = 0; i < shown.size(); ++i) {
        const bool damaged = texts.at(i).contains(QString::fromUtf8(" — abîmée"));
        // Greyed, yet it can be picked: picking it says why it cannot go back.
        QVERIFY(list->item(i)->flags() & Qt::ItemIsSelectable);
        QCOMPARE(list->item(i)->foreground().color() == QColor(Qt::gray), damaged);
        if (shown.at(i) == "20260113") {
            // The entry made with the noted pair.
            QVERIFY2(texts.at(i).contains("(sauvegarde " + noted + ") : Resultat.FIC 9 octets, Resultat.ndx 9 octets"),
                     qPrintable(texts.at(i)));
            continue;
        }
        if (shown.at(i) != "OLD") {
            QCOMPARE(texts.at(i), shown.at(i));
            continue;
        }
        const QString prefix = QString::fromUtf8(
            "Resultat-old.FIC et Resultat-old.ndx : la copie faite par la dernière mise à jour, le ");
        QVERIFY2(texts.at(i).startsWith(prefix), qPrintable(texts.at(i)));
        const QDateTime made = QDateTime::fromString(texts.at(i).mid(prefix.size(), 19), "dd/MM/yyyy HH:mm:ss");
        QVERIFY(made >= before && made <= QDateTime::currentDateTime().addSecs(1));
        // The same files as the entry made with it: that entry is named.
        QCOMPARE(texts.at(i).mid(prefix.size() + 19), ", la même que la sauvegarde " + noted);
    }
    QCOMPARE(list->currentRow(), current);
    QCOMPARE(QApplication::focusWidget(), list);
    QCOMPARE(dialog.findChild<QPushButton *>("okButton")->text(), QStringLiteral("Remettre"));
}

void tst_Restore::remettre_data()
{
    QTest::addColumn<bool>("noted");
    QTest::addColumn<int>("row");
    QTest::addColumn<QByteArray>("table");
    QTest::addColumn<QByteArray>("index");
    QTest::addColumn<QString>("source");

    QTest::newRow("the old pair") << true << 0 << QByteArray("old table") << QByteArray("old index")
                                  << "Resultat-old.FIC et Resultat-old.ndx";
    QTest::newRow("an entry") << true << 2 << QByteArray("table 20260112-100000")
                              << QByteArray("index 20260112-100000") << "la sauvegarde 20260112-100000";
    // Nothing vouches for it: it goes back once asked a second time.
    QTest::newRow("an unverifiable old pair") << false << 0 << QByteArray("old table") << QByteArray("old index")
                                              << "Resultat-old.FIC et Resultat-old.ndx";
}

// Remettre asks first, then puts the chosen copy back byte for byte; the
// table it replaced is a new entry, which the outcome names.
void tst_Restore::remettre()
{
    QFETCH(bool, noted);
    QFETCH(int, row);
    QFETCH(QByteArray, table);
    QFETCH(QByteArray, index);
    QFETCH(QString, source);

    makeEntry("20260112-100000", resultarc);
    if (noted) {
        QVERIFY(!layNotedOldPair(resultarc, "old table", "old index").isEmpty());
    } else {
        QVERIFY(writeFile(resultarc + "/Resultat-old.FIC", "old table"));
        QVERIFY(writeFile(resultarc + "/Resultat-old.ndx", "old index"));
    }
    const int entriesBefore = BackupHistory::entries().size();
    const QString report = root->path() + "/report.json";
    const ChildResult child =
        runChild("restoreRow", root->path(),
                 {"OSTREL_TEST_REPORT=" + report, "OSTREL_TEST_RESULTARC=" + resultarc,
                  "OSTREL_TEST_ROW=" + QString::number(row)});
    QVERIFY2(child.finished, child.standardError.constData());
    QCOMPARE(child.exitCode, 0);
    const QJsonObject facts = readChildReport(report);
    QCOMPARE(facts.value("suite").toString(), QStringLiteral("Remettre"));
    QCOMPARE(facts.value("offered").toArray().size(), entriesBefore + 1);

    QCOMPARE(readFile(resultarc + "/Resultat.FIC"), table);
    QCOMPARE(readFile(resultarc + "/Resultat.ndx"), index);
    const QVector<BackupHistory::Entry> entries = BackupHistory::entries();
    QCOMPARE(entries.size(), entriesBefore + 1);
    const BackupHistory::Entry kept = entries.first();
    QVERIFY(kept.name != "20260112-100000");
    QCOMPARE(readFile(kept.path + "/Resultat.FIC"), tableNow);
    QCOMPARE(readFile(kept.path + "/Resultat.ndx"), indexNow);

    QList<ModalAnswerer::Box> boxes = childBoxes(facts);
    QCOMPARE(boxes.size(), noted ? 2 : 3);
    if (!noted) {
        QCOMPARE(boxes.first().icon, QMessageBox::Question);
        QCOMPARE(boxes.first().text,
                 QString::fromUtf8("Cette copie ne peut pas être contrôlée (aucune sauvegarde de l'historique n'a "
                                   "été faite avec elle). La remettre quand même ?"));
        boxes.removeFirst();
    }
    QCOMPARE(boxes.at(0).icon, QMessageBox::Question);
    QCOMPARE(boxes.at(0).text, QString::fromUtf8("Fermez Result'arc avant de remettre la table. Continuer ?"));
    QCOMPARE(boxes.at(1).icon, QMessageBox::Information);
    QCOMPARE(boxes.at(1).text, QString::fromUtf8("La table Resultat a été remise en place depuis ") + source + '.');
    QVERIFY2(boxes.at(1).informativeText.startsWith(
                 QString::fromUtf8("La table remplacée est gardée dans la sauvegarde ") + kept.name + " : "),
             qPrintable(boxes.at(1).informativeText));
}

// An unverifiable copy: the safe answer is the default, and No leaves
// everything as it was.
void tst_Restore::unverifiableAsksFirst()
{
    QVERIFY(writeFile(resultarc + "/Resultat-old.FIC", "old table"));
    QVERIFY(writeFile(resultarc + "/Resultat-old.ndx", "old index"));
    const QMap<QString, QByteArray> before = snapshot(resultarc);

    Ostrel dialog(0, {});
    dialog.show();
    ModalAnswerer answerer;
    QVERIFY(reachRestorePage(dialog, resultarc));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTRY_COMPARE(answerer.boxes.size(), 1);
    QCOMPARE(answerer.boxes.first().icon, QMessageBox::Question);
    QVERIFY(answerer.boxes.first().text.startsWith(QString::fromUtf8("Cette copie ne peut pas être contrôlée (")));
    QCOMPARE(page(dialog), 4);
    QCOMPARE(snapshot(resultarc), before);
}

// A copy damaged after the list was shown is refused when chosen, with why,
// and the list then shows it greyed.
void tst_Restore::damagedIsRefused()
{
    QVERIFY(!layNotedOldPair(resultarc, "old table", "old index").isEmpty());
    Ostrel dialog(0, {});
    dialog.show();
    ModalAnswerer answerer;
    QVERIFY(reachRestorePage(dialog, resultarc));
    QVERIFY(writeFile(resultarc + "/Resultat-old.FIC", "OLD TABLE"));
    const QMap<QString, QByteArray> before = snapshot(resultarc);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTRY_COMPARE(answerer.boxes.size(), 1);
    QCOMPARE(answerer.boxes.first().icon, QMessageBox::Critical);
    QCOMPARE(answerer.boxes.first().title, QString::fromUtf8("Copie abîmée"));
    QVERIFY2(answerer.boxes.first().text.startsWith(
                 QString::fromUtf8("Cette copie ne peut pas être remise : Resultat-old.FIC ne correspond plus")),
             qPrintable(answerer.boxes.first().text));
    QCOMPARE(answerer.boxes.first().informativeText, QString::fromUtf8("Choisissez une autre copie dans la liste."));
    QCOMPARE(page(dialog), 4);
    QCOMPARE(snapshot(resultarc), before);
    auto *list = dialog.findChild<QListWidget *>("backupListWidget");
    QVERIFY(listed(dialog).first().contains(QString::fromUtf8(" — abîmée : ")));
    QCOMPARE(list->item(0)->foreground().color(), QColor(Qt::gray));
    QCOMPARE(list->currentRow(), 1);

    // Picked, it says why at once; it stays picked, and Remettre puts back
    // nothing else.
    answerer.clear();
    list->setCurrentRow(0);
    QTRY_COMPARE(answerer.boxes.size(), 1);
    QCOMPARE(answerer.boxes.first().title, QString::fromUtf8("Copie abîmée"));
    QCOMPARE(answerer.boxes.first().informativeText, QString::fromUtf8("Choisissez une autre copie dans la liste."));
    QCOMPARE(list->currentRow(), 0);
    QTest::keyClick(list, Qt::Key_Return);
    QTRY_COMPARE(answerer.boxes.size(), 2);
    QCOMPARE(answerer.boxes.at(1).title, QString::fromUtf8("Copie abîmée"));
    QCOMPARE(snapshot(resultarc), before);
    QCOMPARE(page(dialog), 4);
}

// The page grows for its long lines, but never past the screen: every
// button stays in view.
void tst_Restore::fitsTheScreen()
{
    for (int i = 0; i < 3; ++i)
        makeEntry(QString("2026011%1-100000").arg(i), resultarc);
    Ostrel dialog(0, {});
    dialog.show();
    ModalAnswerer answerer;
    QVERIFY(reachRestorePage(dialog, resultarc));
    const QRect screen = dialog.screen()->availableGeometry();
    QVERIFY2(screen.contains(dialog.frameGeometry()), qPrintable(QString("%1,%2 %3x%4").arg(dialog.frameGeometry().x())
             .arg(dialog.frameGeometry().y()).arg(dialog.frameGeometry().width()).arg(dialog.frameGeometry().height())));
    for (const char *name : {"okButton", "backButton", "abortButton"}) {
        auto *button = dialog.findChild<QPushButton *>(name);
        QVERIFY(button->isVisible());
        const QRect shown(button->mapToGlobal(QPoint(0, 0)), button->size());
        QVERIFY2(screen.contains(shown), name);
    }
}

// No to the question: nothing changes anywhere and the page stays, ready
// for another try; Retour then leads to page 1.
void tst_Restore::noChangesNothing()
{
    QVERIFY(writeFile(resultarc + "/Resultat-old.FIC", "old table"));
    QVERIFY(writeFile(resultarc + "/Resultat-old.ndx", "old index"));
    makeEntry("20260112-100000", resultarc);
    const QMap<QString, QByteArray> before = snapshot(resultarc);

    Ostrel dialog(0, {});
    dialog.show();
    ModalAnswerer answerer;
    answerer.answerBox(QMessageBox::No);
    QVERIFY(reachRestorePage(dialog, resultarc));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTRY_COMPARE(answerer.boxes.size(), 1);
    QCOMPARE(answerer.boxes.first().icon, QMessageBox::Question);
    QCOMPARE(page(dialog), 4);
    QCOMPARE(snapshot(resultarc), before);

    dialog.findChild<QPushButton *>("backButton")->click();
    QCOMPARE(page(dialog), 1);
    QCOMPARE(dialog.findChild<QPushButton *>("okButton")->text(), QStringLiteral("      Suite >      "));
    QCOMPARE(snapshot(resultarc), before);
}

// Another update makes a new Resultat-old while the list shows the one
// before: Remettre puts back neither, says when it was replaced, and the
// list then offers the new one.
void tst_Restore::replacedCopyIsRefused()
{
    const QString entry = layNotedOldPair(resultarc, "old table", "old index");
    QVERIFY(!entry.isEmpty());
    BackupHistory::noteOldPair(resultarc, QDateTime::currentDateTime().addSecs(-60), entry);
    Ostrel dialog(0, {});
    dialog.show();
    ModalAnswerer answerer;
    QVERIFY(reachRestorePage(dialog, resultarc));
    const QString offered = listed(dialog).first();

    QCOMPARE(ScoreUpdateJob::backUpTable(resultarc), ScoreUpdateJob::BackupFailure::None);
    const QDateTime replaced = BackupHistory::oldPair(resultarc).made;
    const QMap<QString, QByteArray> before = snapshot(resultarc);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTRY_COMPARE(answerer.boxes.size(), 1);
    QCOMPARE(answerer.boxes.first().icon, QMessageBox::Critical);
    QCOMPARE(answerer.boxes.first().title, QString::fromUtf8("Copie remplacée"));
    QCOMPARE(answerer.boxes.first().text,
             QString::fromUtf8("La copie proposée a changé depuis : une autre mise à jour l'a remplacée à ")
                 + replaced.toString("HH:mm:ss") + QString::fromUtf8(". Rien n'a été changé."));
    QCOMPARE(page(dialog), 4);
    QCOMPARE(snapshot(resultarc), before);
    QVERIFY(listed(dialog).first() != offered);
    QVERIFY2(listed(dialog).first().contains(", le " + replaced.toString("dd/MM/yyyy HH:mm:ss")),
             qPrintable(listed(dialog).first()));
    dialog.close();
}

OSTREL_TEST_MAIN(tst_Restore)
#include "tst_restore.moc"
