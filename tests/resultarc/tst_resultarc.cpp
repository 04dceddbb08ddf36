// The stand-in Result'arc installation: resultarc-demo, SQLSelect.exe and
// SQLScript.exe run as the program runs them, on a fresh demo installation.

#include "entryquery.h"
#include "scoreline.h"
#include "scorereview.h"

#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>

#include <climits>
#include <memory>
#include <vector>

namespace {

const char exampleScript[] =
    "DELETE FROM Resultat WHERE Resultat.IDCibles = 12\n"
    "INSERT INTO Resultat ( IDCibles, score_total, nb10, nb9, Result_serie[1], Result_serie[2], "
    "Result_serie[3], Result_serie[4]) VALUES (12, 356, 30, 5, 90, 88, 91, 87)\n";

const char resultOf12[] = "SELECT IDCibles, score_total, nb10, nb9, Result_serie[1], Result_serie[2], "
                          "Result_serie[3], Result_serie[4] FROM Resultat WHERE IDCibles = 12";

// Exit codes of the stand-in (resultarc/README.md).
enum { TableError = 3, StatementError = 4, FileError = 5 };

struct Run
{
    bool finished = false;
    QProcess::ExitStatus status = QProcess::CrashExit;
    int exitCode = -1;
    QByteArray standardError;
};

using Snapshot = QMap<QString, QByteArray>;

} // namespace

class tst_Resultarc : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void demoInstallation();
    void demoRefusesExistingDatabase();

    void competitionRows();
    void archerRows_data();
    void archerRows();
    void absentTableFailsOnlyQueriesThatUseIt();

    void exampleScoreScript_data();
    void exampleScoreScript();
    void faultyScriptChangesNothing_data();
    void faultyScriptChangesNothing();
    void inconsistentTableIsRefused_data();
    void inconsistentTableIsRefused();
    void queryHelperRefusesChanges_data();
    void queryHelperRefusesChanges();
    void outputNotWritable_data();
    void outputNotWritable();
    void protectedTableIsNotWritten_data();
    void protectedTableIsNotWritten();
    void restoringBackupsRestoresTable();
    void fieldSeparatorsAndLineBreaks_data();
    void fieldSeparatorsAndLineBreaks();
    void largeTotals_data();
    void largeTotals();
    void interruptedPublication_data();
    void interruptedPublication();
    void helpersTakeTurns();
    void targetRows_data();
    void targetRows();
    void readBackOfDemoResults_data();
    void readBackOfDemoResults();

private:
    QString wdd() const { return demo + QStringLiteral("/FFTA.wdd"); }
    QString output() const { return work + QStringLiteral("/output.csv"); }
    Run runTool(const QString &program, const QStringList &arguments,
                const QStringList &environment = {}) const;
    Run select(const QString &sql, const QString &out) const;
    Run script(const QByteArray &text, const QStringList &environment = {}) const;
    bool query(const QString &sql, QStringList *rows) const;
    bool apply(const QByteArray &text) const;
    Snapshot snapshot() const;

    std::unique_ptr<QTemporaryDir> temporary;
    QString demo; // the Result'arc directory
    QString work; // the program's working directory: script and output files
    QByteArray demoSummary;
};

namespace {

const QString helperDir = QStringLiteral(OSTREL_STANDIN_DIR);

// The rows as the program reads them: text mode, QTextStream's default
// settings, blanks around each line dropped, empty lines skipped.
QStringList readRows(const QString &path)
{
    QFile file(path);
    QStringList rows;
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return rows;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (!line.isEmpty())
            rows.append(line);
    }
    return rows;
}

bool copyFile(const QString &from, const QString &to)
{
    QFile::remove(to);
    return QFile::copy(from, to);
}

// True, with the test skipped, when this user may write to a protected path
// anyway (root keeping the permission override).
bool writesThroughPermissions(const QString &path)
{
    QFile probe(path);
    if (!probe.open(QIODevice::ReadWrite))
        return false;
    probe.close();
    QTest::qSkip("This user writes through file permissions", __FILE__, __LINE__);
    return true;
}

QStringList firstFields(const QStringList &rows)
{
    QStringList ids;
    for (const QString &row : rows)
        ids.append(row.section(QLatin1Char(';'), 0, 0));
    return ids;
}

} // namespace

void tst_Resultarc::init()
{
    temporary.reset(new QTemporaryDir);
    QVERIFY(temporary->isValid());
    work = temporary->path();
    demo = work + QStringLiteral("/resultarc");
    QProcess tool;
    tool.start(QStringLiteral(OSTREL_DEMO_TOOL), {demo});
    QVERIFY2(tool.waitForFinished(60000), qPrintable(tool.errorString()));
    QCOMPARE(tool.exitStatus(), QProcess::NormalExit);
    QVERIFY2(tool.exitCode() == 0, tool.readAllStandardError().constData());
    demoSummary = tool.readAllStandardOutput();
}

void tst_Resultarc::cleanup()
{
    // A test may have protected a folder or a file.
    QFile::setPermissions(work, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile::setPermissions(output(), QFile::ReadOwner | QFile::WriteOwner);
    temporary.reset();
}

Run tst_Resultarc::runTool(const QString &program, const QStringList &arguments,
                           const QStringList &environment) const
{
    Run run;
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString &entry : environment)
        env.insert(entry.section(QLatin1Char('='), 0, 0), entry.section(QLatin1Char('='), 1));
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(demo);
    process.start(helperDir + QLatin1Char('/') + program, arguments);
    run.finished = process.waitForFinished(60000);
    if (!run.finished) {
        process.kill();
        process.waitForFinished();
    }
    run.status = process.exitStatus();
    run.exitCode = process.exitCode();
    run.standardError = process.readAllStandardError();
    return run;
}

Run tst_Resultarc::select(const QString &sql, const QString &out) const
{
    return runTool(QStringLiteral("SQLSelect.exe"), {wdd(), sql, out});
}

Run tst_Resultarc::script(const QByteArray &text, const QStringList &environment) const
{
    const QString path = work + QStringLiteral("/zelkor.sql");
    if (!writeFile(path, text))
        return Run();
    return runTool(QStringLiteral("SQLScript.exe"), {wdd(), path}, environment);
}

bool tst_Resultarc::query(const QString &sql, QStringList *rows) const
{
    QFile::remove(output());
    const Run run = select(sql, output());
    if (!run.finished || run.status != QProcess::NormalExit || run.exitCode != 0) {
        qWarning("SQLSelect.exe failed (%d): %s", run.exitCode, run.standardError.constData());
        return false;
    }
    *rows = readRows(output());
    return true;
}

bool tst_Resultarc::apply(const QByteArray &text) const
{
    const Run run = script(text);
    if (!run.finished || run.status != QProcess::NormalExit || run.exitCode != 0) {
        qWarning("SQLScript.exe failed (%d): %s", run.exitCode, run.standardError.constData());
        return false;
    }
    return true;
}

// Every file of the Result'arc directory, by name.
Snapshot tst_Resultarc::snapshot() const
{
    Snapshot files;
    const QDir dir(demo);
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        files.insert(name, readFile(dir.filePath(name)));
    return files;
}

void tst_Resultarc::demoInstallation()
{
    const QStringList expected = {
        QStringLiteral("Cibles.FIC"), QStringLiteral("Cibles.ndx"),
        QStringLiteral("Competition.FIC"), QStringLiteral("Competition.ndx"),
        QStringLiteral("Engagement.FIC"), QStringLiteral("Engagement.ndx"),
        QStringLiteral("FFTA.wdd"),
        QStringLiteral("Licence.FIC"), QStringLiteral("Licence.ndx"),
        QStringLiteral("Resultat.FIC"), QStringLiteral("Resultat.ndx"),
        QStringLiteral("categorie_Classement.FIC"), QStringLiteral("categorie_Classement.ndx"),
        QStringLiteral("ffta.exe"), QStringLiteral("zelkor-results.csv")};
    QCOMPARE(snapshot().keys(), expected);

    const QString summary = QString::fromUtf8(demoSummary).simplified();
    for (const char *count : {"Competition 3 lignes", "categorie_Classement 15 lignes", "Licence 80 lignes",
                              "Engagement 174 lignes", "Cibles 188 lignes", "Resultat 64 lignes",
                              "zelkor-results.csv 39 lignes"})
        QVERIFY2(summary.contains(QLatin1String(count)), count);

    // ZELKOR's file covers exactly the targets of Vichy's first shoot, each
    // with a plausible indoor round: four series of 15 arrows.
    QStringList archers;
    QVERIFY(query(archerQuery(2, 1), &archers));
    const QStringList results = readRows(demo + QStringLiteral("/zelkor-results.csv"));
    QCOMPARE(firstFields(results), firstFields(archers));
    for (const QString &line : results) {
        const QStringList fields = line.split(QLatin1Char(';'));
        QCOMPARE(fields.size(), 7);
        int value[7];
        for (int i = 0; i < 7; ++i)
            QVERIFY2(readIntegerField(fields.at(i), &value[i]), qPrintable(line));
        int total = 0;
        for (int s = 3; s < 7; ++s) {
            QVERIFY2(value[s] >= 0 && value[s] <= 150, qPrintable(line));
            total += value[s];
        }
        QVERIFY2(value[1] >= 0 && value[2] >= 0 && value[1] + value[2] <= 60, qPrintable(line));
        QVERIFY2(total >= 10 * value[1] + 9 * value[2], qPrintable(line));
        QVERIFY2(total <= 10 * value[1] + 9 * value[2] + 8 * (60 - value[1] - value[2]), qPrintable(line));
    }
}

void tst_Resultarc::demoRefusesExistingDatabase()
{
    const Snapshot before = snapshot();
    QProcess tool;
    tool.start(QStringLiteral(OSTREL_DEMO_TOOL), {demo});
    QVERIFY(tool.waitForFinished(60000));
    QVERIFY(tool.exitCode() > 0);
    // Told in the system's 8-bit encoding, as a Windows program writes.
    QVERIFY(QString::fromLocal8Bit(tool.readAllStandardError()).contains(QString::fromUtf8("contient déjà une base")));
    QCOMPARE(snapshot(), before);
}

void tst_Resultarc::competitionRows()
{
    QStringList rows;
    QVERIFY(query(competitionQuery(), &rows));
    const QStringList expected = {
        QStringLiteral("1;Concours salle de Montluçon;Montluçon;2025-12-06"),
        QStringLiteral("2;Concours salle de Vichy;Vichy;2026-01-17"),
        QStringLiteral("3;Championnat départemental salle de l'Allier;Moulins;2026-02-07")};
    QCOMPARE(rows, expected);
    // UTF-8 with a byte-order mark, one line feed per row.
    const QByteArray bytes = readFile(output());
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF" "1;Concours salle de Montlu\xC3\xA7on;"));
    QCOMPARE(bytes.count('\n'), 3);
    QVERIFY(!bytes.contains('\r'));
}

void tst_Resultarc::archerRows_data()
{
    QTest::addColumn<int>("competition");
    QTest::addColumn<int>("shoot");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("matchTargets");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("sample");

    QTest::newRow("Montluçon, shoot 1, with duels")
        << 1 << 1 << 42 << 14 << QStringLiteral("1;2;SHCL;VINCENT;François;Archers Clermontois;1;1A;0")
        << QStringLiteral("23;6;VFCL;DAVID;Gaëlle;Archers de Thiers;1;6C;0");
    QTest::newRow("Montluçon, shoot 2")
        << 1 << 2 << 22 << 0 << QStringLiteral("43;7;SHCL;MARTINEZ;Loïc;Compagnie d'Arc de Montluçon;2;1A;0")
        << QStringLiteral("64;34;VFCL;MÉNARD;Noémie;Les Archers du Bourbonnais;2;6B;1");
    QTest::newRow("Vichy, shoot 1")
        << 2 << 1 << 39 << 0 << QStringLiteral("65;2;SHCL;VINCENT;François;Archers Clermontois;1;1A;0")
        << QStringLiteral("102;1;VFCL;RICHARD;Éloïse;Arc Club de Vichy;1;10B;1");
    QTest::newRow("Vichy, shoot 2")
        << 2 << 2 << 31 << 0 << QStringLiteral("104;7;SHCL;MARTINEZ;Loïc;Compagnie d'Arc de Montluçon;2;1A;0")
        << QStringLiteral("115;79;SFCL;LEGRAND;Chloé;Les Archers de Moulins;2;3D;0");
    QTest::newRow("Moulins, shoot 1")
        << 3 << 1 << 24 << 0 << QStringLiteral("135;2;SHCL;VINCENT;François;Archers Clermontois;1;1A;0")
        << QStringLiteral("158;1;VFCL;RICHARD;Éloïse;Arc Club de Vichy;1;6D;1");
    QTest::newRow("Moulins, shoot 2")
        << 3 << 2 << 16 << 0 << QStringLiteral("159;5;SHCL;DUBOIS;Benoît;1ère Compagnie d'Arc de Riom;2;1A;0")
        << QStringLiteral("174;34;VFCL;MÉNARD;Noémie;Les Archers du Bourbonnais;2;4D;1");
    QTest::newRow("no third shoot") << 2 << 3 << 0 << 0 << QString() << QString();
    QTest::newRow("no such competition") << 9 << 1 << 0 << 0 << QString() << QString();
}

void tst_Resultarc::archerRows()
{
    QFETCH(int, competition);
    QFETCH(int, shoot);
    QFETCH(int, count);
    QFETCH(int, matchTargets);
    QFETCH(QString, first);
    QFETCH(QString, sample);

    QStringList rows;
    QVERIFY(query(archerQuery(competition, shoot), &rows));
    QCOMPARE(rows.size(), count);
    if (count > 0) {
        QCOMPARE(rows.first(), first);
        QVERIFY2(rows.contains(sample), qPrintable(sample));
    }
    for (const QString &row : rows) {
        const QStringList fields = row.split(QLatin1Char(';'));
        QCOMPARE(fields.size(), 9);
        QCOMPARE(fields.at(6), QString::number(shoot));
    }

    // Targets of duels (TYPe_match other than 0) belong to the same entries
    // but never show in the list.
    QStringList matches;
    QVERIFY(query(QStringLiteral("SELECT Cibles.IDCibles FROM Cibles, Engagement "
                                 "WHERE Cibles.IDEngagement = Engagement.IDEngagement AND TYPe_match <> 0 "
                                 "AND IDCompetition = %1 AND no_depart = %2").arg(competition).arg(shoot),
                  &matches));
    QCOMPARE(matches.size(), matchTargets);
    const QStringList ids = firstFields(rows);
    for (const QString &match : qAsConst(matches))
        QVERIFY2(!ids.contains(match), qPrintable(match));
}

void tst_Resultarc::absentTableFailsOnlyQueriesThatUseIt()
{
    QVERIFY(QFile::remove(demo + QStringLiteral("/Cibles.FIC")));
    QVERIFY(QFile::remove(demo + QStringLiteral("/Cibles.ndx")));

    const Run archers = select(archerQuery(2, 1), output());
    QCOMPARE(archers.exitCode, int(TableError));
    QVERIFY2(archers.standardError.contains("Cibles"), archers.standardError.constData());
    QVERIFY(!QFileInfo::exists(output()));

    QStringList rows;
    QVERIFY(query(competitionQuery(), &rows));
    QCOMPARE(rows.size(), 3);
}

void tst_Resultarc::exampleScoreScript_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("LF") << QByteArray(exampleScript);
    QTest::newRow("CR LF") << QByteArray(exampleScript).replace("\n", "\r\n");
}

void tst_Resultarc::exampleScoreScript()
{
    QFETCH(QByteArray, text);
    QStringList before;
    QVERIFY(query(QStringLiteral("SELECT IDCibles FROM Resultat"), &before));
    QStringList row;
    QVERIFY(query(QLatin1String(resultOf12), &row));
    QCOMPARE(row, QStringList{QStringLiteral("12;495;9;15;122;123;132;118")});
    const Snapshot old = snapshot();

    const Run run = script(text);
    QCOMPARE(run.status, QProcess::NormalExit);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.standardError, QByteArray());

    QVERIFY(query(QLatin1String(resultOf12), &row));
    QCOMPARE(row, QStringList{QStringLiteral("12;356;30;5;90;88;91;87")});
    QStringList after;
    QVERIFY(query(QStringLiteral("SELECT IDCibles FROM Resultat"), &after));
    QCOMPARE(after.size(), before.size());

    // Only the table written to changed, with its index; no file left behind.
    const Snapshot now = snapshot();
    QCOMPARE(now.keys(), old.keys());
    for (const QString &name : now.keys()) {
        const bool changes = name.startsWith(QLatin1String("Resultat."));
        QVERIFY2((now.value(name) != old.value(name)) == changes, qPrintable(name));
    }
}

void tst_Resultarc::faultyScriptChangesNothing_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("line");

    const QByteArray example(exampleScript);
    QTest::newRow("syntax error") << example + "INSERT INTO Resultat VALUES (\n" << 3;
    QTest::newRow("unknown table") << "\n" + example + "DELETE FROM Resultats WHERE IDCibles = 1\n" << 4;
    QTest::newRow("key already there, found while running")
        << example + "INSERT INTO Resultat ( IDCibles, score_total) VALUES (13, 1)\n" << 3;
    QTest::newRow("two tables written, the second fails")
        << "UPDATE Cibles SET Trispot = 1 WHERE IDCibles = 1\r\n" + example
               + "INSERT INTO Resultat (IDCibles) VALUES ('douze')\r\n" << 4;
    QTest::newRow("schema change") << example + "DROP TABLE Cibles\n" << 3;
    QTest::newRow("transaction control") << example + "COMMIT\n" + example << 3;
    QTest::newRow("attach") << "ATTACH DATABASE 'Extra.FIC' AS Extra\n" + example << 1;
    QTest::newRow("two statements on one line")
        << "DELETE FROM Resultat WHERE IDCibles = 1; DELETE FROM Cibles\n" + example << 1;
}

void tst_Resultarc::faultyScriptChangesNothing()
{
    QFETCH(QByteArray, text);
    QFETCH(int, line);
    const Snapshot before = snapshot();

    const Run run = script(text);
    QVERIFY(run.finished);
    QVERIFY(run.exitCode > 0);
    QVERIFY2(run.standardError.contains("ligne " + QByteArray::number(line) + " :"), run.standardError.constData());
    QCOMPARE(snapshot(), before);
}

void tst_Resultarc::inconsistentTableIsRefused_data()
{
    QTest::addColumn<QString>("helper");
    QTest::addColumn<QString>("damage");

    for (const char *helper : {"SQLSelect.exe", "SQLScript.exe"}) {
        for (const char *damage : {"index missing", "index stale", "data file altered", "index of another table",
                                   "index truncated", "data file missing"}) {
            QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(helper), QLatin1String(damage))))
                << QString::fromLatin1(helper) << QString::fromLatin1(damage);
        }
    }
}

void tst_Resultarc::inconsistentTableIsRefused()
{
    QFETCH(QString, helper);
    QFETCH(QString, damage);
    const QString data = demo + QStringLiteral("/Resultat.FIC");
    const QString index = demo + QStringLiteral("/Resultat.ndx");

    if (damage == QLatin1String("index missing")) {
        QVERIFY(QFile::remove(index));
    } else if (damage == QLatin1String("index stale")) {
        const QByteArray old = readFile(index);
        QVERIFY(apply(exampleScript));
        QVERIFY(readFile(index) != old);
        QVERIFY(writeFile(index, old));
    } else if (damage == QLatin1String("data file altered")) {
        // Same size, one byte of a row changed.
        QByteArray bytes = readFile(data);
        const int at = bytes.lastIndexOf('\x01');
        QVERIFY(at > 100);
        bytes[at] = '\x02';
        QVERIFY(writeFile(data, bytes));
    } else if (damage == QLatin1String("index of another table")) {
        QVERIFY(copyFile(demo + QStringLiteral("/Licence.ndx"), index));
    } else if (damage == QLatin1String("index truncated")) {
        QVERIFY(writeFile(index, readFile(index).left(30)));
    } else {
        QVERIFY(QFile::remove(data));
    }
    const Snapshot before = snapshot();

    // The query reads another table: a damaged table blocks the whole base.
    const Run run = helper == QLatin1String("SQLSelect.exe")
        ? select(competitionQuery(), output())
        : script(exampleScript);
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, int(TableError));
    QVERIFY2(run.standardError.contains("Resultat"), run.standardError.constData());
    QCOMPARE(snapshot(), before);
    QVERIFY(!QFileInfo::exists(output()));
}

void tst_Resultarc::queryHelperRefusesChanges_data()
{
    QTest::addColumn<QString>("sql");
    QTest::newRow("DELETE") << QStringLiteral("DELETE FROM Resultat");
    QTest::newRow("UPDATE") << QStringLiteral("UPDATE Licence SET NOM = 'X'");
    QTest::newRow("INSERT") << QStringLiteral("INSERT INTO Competition (IDCompetition, lb_competition) VALUES (9, 'X')");
    QTest::newRow("INSERT RETURNING")
        << QStringLiteral("INSERT INTO Competition (IDCompetition, lb_competition) VALUES (9, 'X') RETURNING *");
    QTest::newRow("WITH then DELETE") << QStringLiteral("WITH x AS (SELECT 1) DELETE FROM Resultat");
    QTest::newRow("DROP TABLE") << QStringLiteral("DROP TABLE Cibles");
    QTest::newRow("CREATE TABLE") << QStringLiteral("CREATE TABLE Resultat.Extra (a)");
    QTest::newRow("CREATE TEMP TABLE") << QStringLiteral("CREATE TEMP TABLE t AS SELECT * FROM Licence");
    QTest::newRow("PRAGMA write") << QStringLiteral("PRAGMA Resultat.user_version = 7");
    QTest::newRow("ATTACH") << QStringLiteral("ATTACH DATABASE 'Extra.FIC' AS Extra");
    QTest::newRow("BEGIN") << QStringLiteral("BEGIN IMMEDIATE");
    QTest::newRow("SELECT then DELETE") << QStringLiteral("SELECT * FROM Competition; DELETE FROM Resultat");
    QTest::newRow("empty") << QStringLiteral("   ");
    QTest::newRow("syntax error") << QStringLiteral("SELECT FROM");
}

void tst_Resultarc::queryHelperRefusesChanges()
{
    QFETCH(QString, sql);
    QVERIFY(writeFile(output(), "stale row\n"));
    const Snapshot before = snapshot();

    const Run run = select(sql, output());
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, int(StatementError));
    QVERIFY(!run.standardError.isEmpty());
    QCOMPARE(snapshot(), before);
    // A failed run leaves the output file as it was.
    QCOMPARE(readFile(output()), QByteArray("stale row\n"));
}

void tst_Resultarc::outputNotWritable_data()
{
    QTest::addColumn<bool>("protectFolder");
    QTest::newRow("folder read-only") << true;
    QTest::newRow("file read-only") << false;
}

void tst_Resultarc::outputNotWritable()
{
    QFETCH(bool, protectFolder);
    QVERIFY(writeFile(output(), "stale row\n"));
    QVERIFY(QFile::setPermissions(output(), QFile::ReadOwner));
    if (protectFolder)
        QVERIFY(QFile::setPermissions(work, QFile::ReadOwner | QFile::ExeOwner));
    if (writesThroughPermissions(protectFolder ? work + QStringLiteral("/probe") : output()))
        return;

    const Run run = select(competitionQuery(), output());
    QCOMPARE(run.exitCode, int(FileError));
    QVERIFY2(run.standardError.contains("output.csv"), run.standardError.constData());
    QCOMPARE(readFile(output()), QByteArray("stale row\n"));
    QCOMPARE(QDir(work).entryList(QDir::Files), QStringList{QStringLiteral("output.csv")});
}

void tst_Resultarc::protectedTableIsNotWritten_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("data file") << QStringLiteral("Resultat.FIC");
    QTest::newRow("index") << QStringLiteral("Resultat.ndx");
}

void tst_Resultarc::protectedTableIsNotWritten()
{
    QFETCH(QString, file);
    const QString path = demo + QLatin1Char('/') + file;
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    if (writesThroughPermissions(path))
        return;
    const Snapshot before = snapshot();

    const Run run = script(exampleScript);
    QCOMPARE(run.exitCode, int(FileError));
    QVERIFY2(run.standardError.contains(file.toUtf8()), run.standardError.constData());
    QCOMPARE(snapshot(), before);
    // Reading is still allowed, and a table the script does not touch is still written.
    QVERIFY(apply("UPDATE Licence SET CIE = 'Arc Club de Vichy' WHERE IDLicence = 2\n"));
    QStringList rows;
    QVERIFY(query(QStringLiteral("SELECT CIE FROM Licence WHERE IDLicence = 2"), &rows));
    QCOMPARE(rows, QStringList{QStringLiteral("Arc Club de Vichy")});
    QCOMPARE(QFile::permissions(path) & (QFile::WriteOwner | QFile::WriteUser), QFile::Permissions());
}

void tst_Resultarc::restoringBackupsRestoresTable()
{
    const QString data = demo + QStringLiteral("/Resultat.FIC");
    const QString index = demo + QStringLiteral("/Resultat.ndx");
    const QString oldData = demo + QStringLiteral("/Resultat-old.FIC");
    const QString oldIndex = demo + QStringLiteral("/Resultat-old.ndx");
    const QString everything = QStringLiteral("SELECT * FROM Resultat ORDER BY IDCibles");
    QStringList before;
    QVERIFY(query(everything, &before));
    QCOMPARE(before.size(), 64);
    QVERIFY(QFile::copy(data, oldData));
    QVERIFY(QFile::copy(index, oldIndex));

    QVERIFY(apply(exampleScript));
    QStringList changed;
    QVERIFY(query(everything, &changed));
    QVERIFY(changed != before);

    QVERIFY(copyFile(oldData, data));
    QVERIFY(copyFile(oldIndex, index));
    QCOMPARE(readFile(data), readFile(oldData));
    QStringList restored;
    QVERIFY(query(everything, &restored));
    QCOMPARE(restored, before);
    // The writer takes the restored table too.
    QVERIFY(apply(exampleScript));
    QVERIFY(query(everything, &restored));
    QCOMPARE(restored, changed);
}

void tst_Resultarc::fieldSeparatorsAndLineBreaks_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("field");

    QTest::newRow("semicolon") << QStringLiteral("'Arc; Club;Vichy'") << QByteArray("Arc, Club,Vichy");
    QTest::newRow("line feed") << QStringLiteral("'Arc' || char(10) || 'Club'") << QByteArray("Arc Club");
    QTest::newRow("CR LF is one break") << QStringLiteral("'Arc' || char(13, 10) || 'Club'") << QByteArray("Arc Club");
    QTest::newRow("lone CR") << QStringLiteral("'Arc' || char(13) || 'Club'") << QByteArray("Arc Club");
    QTest::newRow("LF CR is two breaks") << QStringLiteral("'Arc' || char(10, 13) || 'Club'") << QByteArray("Arc  Club");
    QTest::newRow("both") << QStringLiteral("'A;B' || char(13, 10) || 'C;' || char(10)") << QByteArray("A,B C, ");
    QTest::newRow("NULL") << QStringLiteral("NULL") << QByteArray();
    QTest::newRow("empty text") << QStringLiteral("''") << QByteArray();
}

void tst_Resultarc::fieldSeparatorsAndLineBreaks()
{
    QFETCH(QString, value);
    QFETCH(QByteArray, field);
    QVERIFY(apply("UPDATE Licence SET CIE = " + value.toUtf8() + " WHERE IDLicence = 1\n"));

    const Run run = select(QStringLiteral("SELECT IDLicence, CIE, NOM FROM Licence WHERE IDLicence = 1"), output());
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(readFile(output()), "\xEF\xBB\xBF" "1;" + field + ";RICHARD\n");
}

void tst_Resultarc::largeTotals_data()
{
    QTest::addColumn<int>("series");
    QTest::addColumn<QString>("total");
    QTest::newRow("just past 2^31 - 1") << (1 << 29) << QStringLiteral("2147483648");
    QTest::newRow("four largest series") << INT_MAX << QStringLiteral("8589934588");
    QTest::newRow("four smallest series") << INT_MIN << QStringLiteral("-8589934592");
}

void tst_Resultarc::largeTotals()
{
    QFETCH(int, series);
    QFETCH(QString, total);
    ScoreRecord record;
    record.id = 12;
    record.nb10 = 30;
    record.nb9 = 5;
    for (int &s : record.series)
        s = series;
    QVERIFY(apply((deleteStatement(record) + QLatin1Char('\n') + insertStatement(record) + QLatin1Char('\n')).toUtf8()));

    QStringList rows;
    QVERIFY(query(QStringLiteral("SELECT score_total, typeof(score_total), Result_serie[4] FROM Resultat "
                                 "WHERE IDCibles = 12"), &rows));
    QCOMPARE(rows, QStringList{total + QStringLiteral(";integer;") + QString::number(series)});
}

void tst_Resultarc::interruptedPublication_data()
{
    QTest::addColumn<QString>("step");
    QTest::addColumn<QString>("leftover");
    QTest::addColumn<bool>("applied");
    QTest::newRow("new files written, no journal") << QStringLiteral("before-journal")
                                                   << QStringLiteral("Resultat.FIC.new") << false;
    QTest::newRow("journal written") << QStringLiteral("after-journal") << QStringLiteral("FFTA.jnl") << true;
    QTest::newRow("first table replaced") << QStringLiteral("mid-replace") << QStringLiteral("FFTA.jnl") << true;
}

void tst_Resultarc::interruptedPublication()
{
    QFETCH(QString, step);
    QFETCH(QString, leftover);
    QFETCH(bool, applied);
    const Snapshot before = snapshot();
    const QString bothTables = QStringLiteral("SELECT Trispot, score_total FROM Cibles, Resultat "
                                              "WHERE Cibles.IDCibles = 12 AND Resultat.IDCibles = 12");
    QStringList rows;
    QVERIFY(query(bothTables, &rows));
    QCOMPARE(rows, QStringList{QStringLiteral("0;495")});

    // The script changes two tables; the helper dies at one step of replacing them.
    const Run killed = script("UPDATE Cibles SET Trispot = 1 WHERE IDCibles = 12\n" + QByteArray(exampleScript),
                              {QStringLiteral("RESULTARC_STANDIN_KILL_AT=") + step});
    QVERIFY(killed.finished);
    QVERIFY(killed.status == QProcess::CrashExit || killed.exitCode != 0);
    QVERIFY2(QFileInfo::exists(demo + QLatin1Char('/') + leftover), qPrintable(leftover));

    // The next helper finishes the change or drops it, for both tables alike.
    QVERIFY(query(bothTables, &rows));
    QCOMPARE(rows, QStringList{applied ? QStringLiteral("1;356") : QStringLiteral("0;495")});
    const Snapshot after = snapshot();
    QCOMPARE(after.keys(), before.keys());
    if (!applied)
        QCOMPARE(after, before);
    QVERIFY(apply(exampleScript));
}

void tst_Resultarc::helpersTakeTurns()
{
    // Scripts started together each copy, change and replace Resultat: without
    // taking turns, one would overwrite the others' work or their copies.
    const int scripts = 6;
    const QStringList files = snapshot().keys();
    std::vector<std::unique_ptr<QProcess>> running;
    for (int i = 0; i < scripts; ++i) {
        const QString path = work + QStringLiteral("/script%1.sql").arg(i);
        QVERIFY(writeFile(path, QStringLiteral("UPDATE Resultat SET score_total = %1 WHERE IDCibles = %2\n"
                                               "UPDATE Licence SET CIE = 'Club %3' WHERE IDLicence = %2\n")
                                    .arg(1000 + i).arg(i + 1).arg(i).toUtf8()));
        running.emplace_back(new QProcess);
        running.back()->setWorkingDirectory(demo);
        running.back()->start(helperDir + QStringLiteral("/SQLScript.exe"), {wdd(), path});
    }
    // A reader among them sees the base whole.
    QStringList rows;
    QVERIFY(query(QStringLiteral("SELECT count(*) FROM Resultat, Licence WHERE IDCibles = IDLicence"), &rows));
    QCOMPARE(rows, QStringList{QStringLiteral("64")});
    for (const auto &process : running) {
        QVERIFY(process->waitForFinished(120000));
        QCOMPARE(process->exitStatus(), QProcess::NormalExit);
        QVERIFY2(process->exitCode() == 0, process->readAllStandardError().constData());
    }

    QVERIFY(query(QStringLiteral("SELECT IDCibles, score_total, CIE FROM Resultat, Licence "
                                 "WHERE IDCibles = IDLicence AND IDCibles <= %1").arg(scripts), &rows));
    QStringList expected;
    for (int i = 0; i < scripts; ++i)
        expected.append(QStringLiteral("%1;%2;Club %3").arg(i + 1).arg(1000 + i).arg(i));
    QCOMPARE(rows, expected);
    QCOMPARE(snapshot().keys(), files);
}

void tst_Resultarc::targetRows_data()
{
    QTest::addColumn<qint64>("target");
    QTest::addColumn<QString>("row");

    QTest::newRow("Vichy, shoot 1")
        << qint64(65)
        << QStringLiteral("65;VINCENT;François;Archers Clermontois;1;2;Concours salle de Vichy;Vichy;2026-01-17;0");
    QTest::newRow("Vichy, shoot 2")
        << qint64(115)
        << QStringLiteral("115;LEGRAND;Chloé;Les Archers de Moulins;2;2;Concours salle de Vichy;Vichy;2026-01-17;0");
    QTest::newRow("Montluçon, shoot 1")
        << qint64(1)
        << QStringLiteral("1;VINCENT;François;Archers Clermontois;1;1;Concours salle de Montluçon;Montluçon;"
                          "2025-12-06;0");
    QTest::newRow("Moulins, shoot 2")
        << qint64(174)
        << QStringLiteral("174;MÉNARD;Noémie;Les Archers du Bourbonnais;2;3;"
                          "Championnat départemental salle de l'Allier;Moulins;2026-02-07;0");
}

// Who every target is: the four-table join answers one row per target,
// duels included (and told apart), and names the competition as its list
// does.
void tst_Resultarc::targetRows()
{
    QFETCH(qint64, target);
    QFETCH(QString, row);

    QStringList rows;
    QVERIFY(query(targetQuery(), &rows));
    QCOMPARE(rows.size(), 188);
    const QStringList matching = rows.filter(QRegularExpression(QStringLiteral("^%1;").arg(target)));
    QCOMPARE(matching, QStringList{row});

    bool readable = false;
    const TargetMap targets = readTargetRows(rows, &readable);
    QVERIFY(readable);
    QCOMPARE(targets.size(), 188);
    int vichyFirstShoot = 0;
    int duels = 0;
    for (const TargetInfo &info : targets) {
        vichyFirstShoot += info.competition == 2 && info.shoot == 1;
        duels += info.match != 0;
    }
    QCOMPARE(vichyFirstShoot, 39);
    QCOMPARE(duels, 14); // quarter-finals, semi-finals and final of Montluçon's first shoot
}

void tst_Resultarc::readBackOfDemoResults_data()
{
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<int>("shown");

    QTest::newRow("written") << QStringList() << 39;
    QTest::newRow("a writer that wrote nothing") << QStringList{QStringLiteral("RESULTARC_STANDIN_WRITE_NOTHING=1")}
                                                 << 0;
}

// The demo's results written as the program writes them, then read back
// with the program's query.
void tst_Resultarc::readBackOfDemoResults()
{
    QFETCH(QStringList, environment);
    QFETCH(int, shown);

    const ScoreReview review = reviewScoreLines(readRows(demo + QStringLiteral("/zelkor-results.csv")), nullptr);
    QCOMPARE(review.scores, 39);
    QByteArray text;
    for (const ReviewLine *line : review.usableLines())
        text += (deleteStatement(line->record) + QLatin1Char('\n') + insertStatement(line->record) + QLatin1Char('\n')).toUtf8();
    const Snapshot before = snapshot();
    QStringList rowsBefore;
    QVERIFY(query(readBackQuery(), &rowsBefore));
    const TableSnapshot table = readTableSnapshot(rowsBefore);
    QVERIFY(table.read);
    QCOMPARE(table.rows.size(), 64);

    const Run run = script(text, environment);
    QCOMPARE(run.status, QProcess::NormalExit);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(snapshot() == before, shown == 0);

    QStringList rows;
    QVERIFY(query(readBackQuery(), &rows));
    QCOMPARE(rows.size(), 64 + shown);
    const ReadBack readBack = compareReadBack(review, &table, rows);
    QVERIFY(readBack.readable);
    QCOMPARE(readBack.written, 39);
    QCOMPARE(readBack.shown, shown);
    // Montluçon's scores are as they were.
    QVERIFY(readBack.others.isEmpty());
    QCOMPARE(readBack.sameAsBefore, shown == 0);
}

OSTREL_TEST_MAIN(tst_Resultarc)
#include "tst_resultarc.moc"
