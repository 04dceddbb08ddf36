/*
 * Exports the archer list of one competition and shoot from a demo Result'arc folder and checks it
 * against answers fetched from the same tables by separate SQL. The folder is built once and
 * shared by the rows; each row first asks the query helper which targets to expect, then drives
 * the dialog. A standalone export runs in a child process, which has to end by itself with 0, and
 * its saved file is read back as bytes. An embedded export runs in the test process and hands its
 * rows over through archerList(). Both paths end in the same checks on the rows.
 */
#include "ostrel.h"

#include "childboxes.h"
#include "dialogsteps.h"
#include "modalanswerer.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMap>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QSettings>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QTextStream>

namespace {

// Runs the whole export on the dialog up to the archer query: the
// directory, the competitions, the label that shows `competition`, the shoot.
bool runExport(Ostrel &dialog, bool standalone, const QString &install,
               const QString &competition, int shoot)
{
    // Only the standalone dialog starts with a choice of job; the embedded one is already on page
    // 1, so the check below holds for both.
    if (standalone) {
        dialog.findChild<QRadioButton *>("radioButton0")->click();
        suite(dialog)->click();
    }
    if (page(dialog) != 1)
        return false;
    dialog.findChild<QLineEdit *>("lineEditFFTA")->setText(install);
    suite(dialog)->click();
    // The competitions are read while the event loop runs, so page 2 comes some time after the
    // click.
    if (!QTest::qWaitFor([&dialog] { return page(dialog) == 2; }, 30000))
        return false;

    // The label is matched by its start, and exactly one item has to fit: with none or several,
    // the wrong competition could be exported.
    auto *list = dialog.findChild<QListWidget *>("competitionListWidget");
    const QList<QListWidgetItem *> found = list->findItems(competition, Qt::MatchStartsWith);
    if (found.size() != 1)
        return false;
    list->setCurrentItem(found.first());
    dialog.findChild<QSpinBox *>("shootIdSpinner")->setValue(shoot);
    // This click only starts the archer query. True means that the steps were done, not that the
    // list is there: the caller has to wait for that.
    suite(dialog)->click();
    return true;
}

// Asks the stand-in query helper directly, with a statement of our own.
QStringList askResultarc(const QString &install, const QString &sql)
{
    // A failure comes back as a single row with its reason, not as an empty list. A caller that
    // expects no rows, such as the duel check on a Vichy shoot, therefore cannot take a failed
    // query for an empty answer.
    QTemporaryDir out;
    const QString output = out.path() + "/rows.csv";
    QProcess helper;
    helper.setWorkingDirectory(install);
    helper.start(QStringLiteral(OSTREL_STANDIN_DIR) + "/SQLSelect.exe",
                 {install + "/FFTA.wdd", sql, output});
    if (!helper.waitForFinished(60000) || helper.exitStatus() != QProcess::NormalExit
        || helper.exitCode() != 0)
        return {QStringLiteral("helper failed: ") + QString::fromLocal8Bit(helper.readAllStandardError())};
    QFile file(output);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {QStringLiteral("no output")};
    QStringList rows;
    QTextStream in(&file);
    QString line;
    while (in.readLineInto(&line)) {
        if (!line.trimmed().isEmpty())
            rows.append(line.trimmed());
    }
    return rows;
}

// The targets (IDCibles) of one competition and shoot, from a statement
// shaped unlike the program's.
QSet<QString> targetsOf(const QString &install, const QString &competition, int shoot,
                        bool duels = false)
{
    // Apostrophes in the name are doubled, as a single one would end the SQL text. The last
    // argument picks the kind of target: "= 0" gives the entries, "<> 0" the duels.
    const QStringList rows = askResultarc(
        install, QStringLiteral("SELECT c.IDCibles FROM Cibles AS c "
                                "JOIN Engagement AS e ON e.IDEngagement = c.IDEngagement "
                                "JOIN Competition AS k ON k.IDCompetition = e.IDCompetition "
                                "WHERE k.lb_competition = '%1' AND e.no_depart = %2 "
                                "AND c.TYPe_match %3 0")
                     .arg(QString(competition).replace("'", "''"))
                     .arg(shoot)
                     .arg(duels ? "<>" : "="));
    return QSet<QString>(rows.begin(), rows.end());
}

// The names (NOM;PRENOM) of the archers of one competition and shoot, by
// target.
QMap<QString, QString> namesOf(const QString &install, const QString &competition, int shoot)
{
    const QStringList rows = askResultarc(
        install, QStringLiteral("SELECT c.IDCibles, l.NOM, l.PRENOM FROM Cibles AS c "
                                "JOIN Engagement AS e ON e.IDEngagement = c.IDEngagement "
                                "JOIN Licence AS l ON l.IDLicence = e.IDLicence "
                                "JOIN Competition AS k ON k.IDCompetition = e.IDCompetition "
                                "WHERE k.lb_competition = '%1' AND e.no_depart = %2 AND c.TYPe_match = 0")
                     .arg(QString(competition).replace("'", "''"))
                     .arg(shoot));
    QMap<QString, QString> names;
    // The row "412;NOM;PRENOM" is stored as key "412" and value "NOM;PRENOM". The separator stays
    // in the value, so it can be looked for as it stands in the exported line.
    for (const QString &row : rows)
        names.insert(row.section(';', 0, 0), row.section(';', 1));
    return names;
}

// A text in the 8-bit encoding of the platform's text files: on a French
// Windows the ANSI code page 1252, one byte for each accented letter.
QByteArray platformBytes(const QString &text)
{
#ifdef Q_OS_WIN
    return QTextCodec::codecForName("windows-1252")->fromUnicode(text);
#else
    return text.toLocal8Bit();
#endif
}

} // namespace

// The standalone export on the demo installation, which ends the process.
OSTREL_CHILD_SCENARIO(standaloneDemoExport)
{
    // Exit codes tell the parent what happened: 90 when a step before the archer query failed, 91
    // when the event loop returned, at the latest after the 60 seconds set below. The parent
    // accepts only 0, which has to come from the dialog.
    reportChildBoxes(qEnvironmentVariable("EXPORT_JOB_REPORT"));
    Ostrel dialog(0, {});
    dialog.show();
    childAnswerer()->answerFileDialog(qEnvironmentVariable("EXPORT_JOB_ANSWER"));
    if (!runExport(dialog, true, qEnvironmentVariable("EXPORT_JOB_INSTALL"),
                   qEnvironmentVariable("EXPORT_JOB_COMPETITION"),
                   qEnvironmentVariable("EXPORT_JOB_SHOOT").toInt()))
        return 90;
    QTimer::singleShot(60000, qApp, &QCoreApplication::quit);
    QApplication::exec();
    return 91; // the dialog was to end the process itself
}

class tst_ExportJob : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void exportsOneShoot_data();
    void exportsOneShoot();

private:
    // Holds the demo installation for all rows and deletes it with the test object; install is the
    // folder inside it, set by initTestCase().
    QTemporaryDir demoRoot;
    QString install;
};

void tst_ExportJob::initTestCase()
{
    const QString tool = QStringLiteral(OSTREL_DEMO_TOOL);
    QVERIFY2(QFile::exists(tool), qPrintable("missing " + tool));
    QVERIFY(QFile::exists(QStringLiteral(OSTREL_STANDIN_DIR) + "/SQLSelect.exe"));
    // The apostrophe and the space are part of the test: this path goes through the dialog and the
    // helpers' arguments in every row.
    install = demoRoot.path() + "/Result'arc demo";
    QProcess demo;
    demo.start(tool, {install});
    QVERIFY(demo.waitForFinished(120000));
    QVERIFY2(demo.exitStatus() == QProcess::NormalExit && demo.exitCode() == 0,
             demo.readAllStandardError().constData());
    installStandInHelpers();
}

void tst_ExportJob::init()
{
    // Settings saved by one row must not fill in or change the dialog of the next.
    QSettings().clear();
}

void tst_ExportJob::cleanup()
{
    // Fails the row if a window outlives it, since it could otherwise be taken for part of the
    // next one.
    QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
}

void tst_ExportJob::exportsOneShoot_data()
{
    QTest::addColumn<bool>("standalone");
    QTest::addColumn<QString>("competition");
    QTest::addColumn<int>("shoot");
    QTest::addColumn<bool>("withDuels");

    // Montluçon's first shoot also holds duels, which are no entries.
    const QString montlucon = QString::fromUtf8("Concours salle de Montluçon");
    const QString vichy = QStringLiteral("Concours salle de Vichy");
    // Each mode gets one shoot with duels and one without.
    QTest::newRow("embedded, Montluçon shoot 1") << false << montlucon << 1 << true;
    QTest::newRow("embedded, Vichy shoot 2") << false << vichy << 2 << false;
    QTest::newRow("standalone, Vichy shoot 1") << true << vichy << 1 << false;
    QTest::newRow("standalone, Montluçon shoot 1") << true << montlucon << 1 << true;
}

// The archers of one competition and shoot, nine fields each, and nobody else.
void tst_ExportJob::exportsOneShoot()
{
    QFETCH(bool, standalone);
    QFETCH(QString, competition);
    QFETCH(int, shoot);
    QFETCH(bool, withDuels);

    // An empty set would let an empty export pass, hence the check that follows. The duel set is
    // compared with the row's flag so that the last check of the test really has duels to exclude
    // where it claims so.
    const QSet<QString> expected = targetsOf(install, competition, shoot);
    QVERIFY2(!expected.isEmpty(), "the demo holds no entries for this shoot");
    const QSet<QString> duels = targetsOf(install, competition, shoot, true);
    QCOMPARE(!duels.isEmpty(), withDuels);

    QTemporaryDir work;
    QStringList rows;
    if (standalone) {
        const QString answer = work.path() + "/export zelkor.csv";
        const QString report = work.path() + "/report.json";
        const ChildResult child = runChild(
            "standaloneDemoExport", work.path(),
            {"EXPORT_JOB_INSTALL=" + install, "EXPORT_JOB_COMPETITION=" + competition,
             "EXPORT_JOB_SHOOT=" + QString::number(shoot), "EXPORT_JOB_ANSWER=" + answer,
             "EXPORT_JOB_REPORT=" + report});
        QVERIFY2(child.finished, child.standardError.constData());
        QCOMPARE(child.exitStatus, QProcess::NormalExit);
        QVERIFY2(child.exitCode == 0,
                 qPrintable(QString("exit code %1\n").arg(child.exitCode)
                            + QString::fromLocal8Bit(child.standardError.right(4000))));
        const QByteArray bytes = readFile(answer);
        // Text mode: one line end after each row, CR LF on Windows.
        const QByteArray lines = QByteArray(bytes).replace("\r\n", "\n");
        // Only whole CR LF pairs were replaced, so a CR still present stands alone or was doubled:
        // "a\r\r\n" becomes "a\r\n" and is caught here.
        QVERIFY(lines.endsWith('\n'));
        QVERIFY(!lines.contains('\r'));
        QCOMPARE(bytes, textModeBytes(lines));
        // Accented names as the platform's text files hold them.
        const QMap<QString, QString> names = namesOf(install, competition, shoot);
        // Each expected target must have a name, or the loop below would skip some archers
        // unnoticed.
        QCOMPARE(names.size(), expected.size());
        int accented = 0;
        for (auto name = names.cbegin(); name != names.cend(); ++name) {
            // The two encodings agree only for plain ASCII: "é" is one byte in Latin-1 and two in
            // UTF-8. Names without accents prove nothing about the encoding and are passed over.
            if (name.value().toLatin1() == name.value().toUtf8())
                continue;
            ++accented;
            QVERIFY2(bytes.contains(';' + platformBytes(name.value()) + ';'), qPrintable(name.value()));
        }
        // Without a single accented name the loop would have checked nothing.
        QVERIFY(accented > 0);
        QVERIFY(!bytes.startsWith("\xEF\xBB\xBF"));
        // The success box says where the list went and how many archers it holds.
        const QList<ModalAnswerer::Box> boxes = childBoxes(readChildReport(report));
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.first().icon, QMessageBox::Information);
        QCOMPARE(boxes.first().title, QStringLiteral("Liste des archers"));
        QCOMPARE(boxes.first().text,
                 QString::fromUtf8("La liste des archers a été enregistrée dans le fichier ") + answer);
        QCOMPARE(boxes.first().informativeText,
                 QString::fromUtf8("%1 archers enregistrés.").arg(expected.size()));
        rows = QString::fromLocal8Bit(lines).split('\n');
        // The text ends with a line end, so the split leaves an empty last piece: "a\nb\n" gives
        // "a", "b" and "". It is taken off before the rows are counted.
        QCOMPARE(rows.takeLast(), QString());
    } else {
        CurrentDirGuard cwd(work.path());
        Ostrel dialog(1, {});
        dialog.show();
        ModalAnswerer answerer;
        QVERIFY(runExport(dialog, false, install, competition, shoot));
        // The dialog closes once the list has been read; archerList() is asked for only after
        // that. The embedded export must show neither a message nor a save dialog.
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.isVisible(), 30000);
        QVERIFY(answerer.boxes.isEmpty());
        QVERIFY(answerer.fileDialogs.isEmpty());
        rows = dialog.archerList();
    }

    // The count and the set comparison below are both needed: a target exported twice leaves the
    // set unchanged but raises the count, while one replaced by a duplicate keeps the count but
    // shrinks the set.
    QCOMPARE(rows.size(), expected.size());
    QSet<QString> exported;
    for (const QString &row : qAsConst(rows)) {
        const QStringList fields = row.split(';');
        QCOMPARE(fields.size(), 9);
        QCOMPARE(fields.at(6), QString::number(shoot)); // no_depart
        QVERIFY2(expected.contains(fields.at(0)), qPrintable(row));
        QVERIFY(!fields.at(3).isEmpty()); // NOM
        QCOMPARE(row, row.trimmed());
        exported.insert(fields.at(0));
    }
    QCOMPARE(exported, expected);
    QVERIFY(!exported.intersects(duels));
}

OSTREL_TEST_MAIN(tst_ExportJob)
#include "tst_exportjob.moc"
