// The command line against demo installations of the stand-in Result'arc:
// what each command prints, the status it ends with, and what it changes on
// disk. The commands run in this process, their output in buffers; a few
// rows run ostrel-cli itself, for what only a process shows (its exit
// status, standard output apart from standard error, a program without its
// helpers beside it).

#include "backuphistory.h"
#include "entryexportjob.h"
#include "ostrelcli.h"
#include "parsertranslator.h"

#include "coretestsupport.h"
#include "demoinstall.h"
#include "filesizecap.h"
#include "gatedhelper.h"
#include "interruptedupdate.h"
#include "ostrelcli.h"
#include "wdrequest.h"
#include "permissionsguard.h"
#include "scoreupdatejob.h"

#include <QBuffer>
#include <QDate>
#include <QDir>
#include <QLockFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <functional>
#include <memory>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>
#endif

namespace {

// What one command left behind. runCli and runInProcess fill the same structure, so a row can
// switch from one to the other and keep its checks.
struct CliRun
{
    // From runCli, true only when the program ended by itself within the time limit and did not
    // crash. From runInProcess it is true as soon as the call returns.
    bool finished = false;
    // Starts at -1, a value no row expects, so a result that was never filled in cannot pass for
    // status 0.
    int exitCode = -1;
    // UTF-8 text with LF line ends on every system: runCli converts it on Windows. Text is
    // compared here, and exact bytes in outBytes.
    QByteArray out;
    QByteArray err;
    QByteArray outBytes; // standard output as written, before any decoding
};

// Runs a program as a child process with the given working folder. The arguments go as a list,
// without a shell, so spaces and accents in file names need no quoting. The child inherits this
// process's environment, which is how a variable set with qputenv reaches the program and the
// helpers it starts in turn.
CliRun runCli(const QStringList &arguments, const QString &workingDirectory,
              const QString &program = QStringLiteral(OSTREL_CLI))
{
    CliRun run;
    QProcess cli;
    cli.setWorkingDirectory(workingDirectory);
    cli.start(program, arguments);
    // waitForFinished also gives false when the program could not start, so that case, a timeout
    // after 120 s and a crash all end up as "not finished". The exit code means something only
    // when this is true.
    run.finished = cli.waitForFinished(120000) && cli.exitStatus() == QProcess::NormalExit;
    if (!run.finished) {
        // A program still running is ended and waited for, so that it does not outlive the test
        // and go on writing in a demo folder about to be deleted. On a program that has already
        // ended both calls do nothing.
        cli.kill();
        cli.waitForFinished(5000);
    }
    // The code and both outputs are read even after a kill, because describe prints them in the
    // failure message. Callers look at finished before they trust the code.
    run.exitCode = cli.exitCode();
    run.out = cli.readAllStandardOutput();
    run.err = cli.readAllStandardError();
    // Copied before the Windows conversion below changes run.out. An export on standard output
    // must match the dialog's file byte for byte, which converted text could no longer show.
    run.outBytes = run.out;
#ifdef Q_OS_WIN
    // Into a pipe, as into a file, a Windows program writes text in the ANSI
    // code page with CR LF line ends (only a console gets UTF-8): compared
    // here as the in-process runs give it.
    for (QByteArray *text : {&run.out, &run.err})
        *text = QString::fromLocal8Bit(*text).replace(QLatin1String("\r\n"), QLatin1String("\n")).toUtf8();
#endif
    return run;
}

// The commands run here, in the given working folder, as ostrel-cli runs
// them; input, when given, is what someone types, on a console or not.
CliRun runInProcess(const QStringList &arguments, const QString &workingDirectory, QIODevice *input = nullptr,
                    bool console = false)
{
    // The streams below write straight into this object's byte arrays, so it has to be declared
    // before them and outlive them.
    CliRun run;
    // The current folder belongs to the whole process, so it is changed through a scoped object
    // for this call only. Relative paths in the arguments, and work files written to the current
    // folder, then land where a child process would put them.
    CurrentDirGuard cwd(workingDirectory);
    QBuffer outBuffer(&run.out);
    QBuffer errBuffer(&run.err);
    outBuffer.open(QIODevice::WriteOnly);
    errBuffer.open(QIODevice::WriteOnly);
    QTextStream out(&outBuffer);
    QTextStream err(&errBuffer);
    // Without a codec, a Qt 5 text stream uses the system's locale. The expected texts are full of
    // accents and dashes, so UTF-8 is set to have the same bytes on every machine.
    out.setCodec("UTF-8");
    err.setCodec("UTF-8");
    {
        // The inner scope ends the command object before the streams are flushed and the buffers
        // read, so nothing is printed after the result is taken.
        OstrelCli cli(out, err);
        QTextStream in(input);
        // The console flag travels with the input: when input is null, console is ignored and the
        // command keeps its own reading of where it runs. A test of the question asked on a
        // console must therefore give both.
        if (input)
            cli.setInput(&in, console);
        // run takes the program name as its first argument, as a main function receives it. The
        // tests list only what follows it.
        run.exitCode = cli.run(QStringList{QStringLiteral("ostrel-cli")} + arguments);
    }
    // A text stream keeps what it is given in a buffer of its own. Without these two calls the end
    // of the output could still be there when run.out is compared.
    out.flush();
    err.flush();
    run.outBytes = run.out;
    // No time limit holds here: a command that hangs blocks the test program, and one that crashes
    // takes it down. A row that needs either told apart has to go through runCli.
    run.finished = true;
    return run;
}

// Text for a failed check: the status and both outputs. The outputs go in together, through one
// arg call with two values, so a "%3" that happens to be in standard output is not replaced by
// standard error.
QString describe(const CliRun &run)
{
    return QStringLiteral("exit %1\n--- stdout\n%2--- stderr\n%3")
        .arg(run.exitCode)
        .arg(QString::fromUtf8(run.out), QString::fromUtf8(run.err));
}

// The pair of table files, as bytes.
QByteArray tablePair(const DemoInstall &demo)
{
    // The bar between the two files allows a whole pair to be given as one literal: the restore
    // tests expect "old table|old index" after they lay those two contents.
    return readFile(demo.file("Resultat.FIC")) + "|" + readFile(demo.file("Resultat.ndx"));
}

// What competitions prints, one line each: identifier, tab, label. The rows below rely on these
// numbers: 1 is over and its targets have scores, while the first shoot of 2 has 39 archers
// without any.
const char demoCompetitions[] = "1\tConcours salle de Montluçon Montluçon 2025-12-06\n"
                                "2\tConcours salle de Vichy Vichy 2026-01-17\n"
                                "3\tChampionnat départemental salle de l'Allier Moulins 2026-02-07\n";

// What check and update say of the demo's results before anything is written.
const QString demoLook = QStringLiteral("Écrire 39 scores dans Result'arc ?\n"
                                        "Concours salle de Vichy Vichy 2026-01-17 — départ 1 : 39 cibles\n");

// What someone types; the first read runs a look at what the command has
// done so far.
class TypedInput : public QBuffer
{
public:
    // The data is set before the buffer is opened, since QBuffer ignores setData once open. The
    // object is then ready to be handed to a command as it is.
    TypedInput(const QByteArray &typed, std::function<void()> look)
        : firstRead(std::move(look))
    {
        setData(typed);
        open(QIODevice::ReadOnly);
    }
    // Tells whether the command asked for input at all. A command that must not wait is checked by
    // this staying false.
    bool wasRead() const { return read; }

protected:
    // QBuffer's reading with a hook in front. On the first call the look runs before any byte is
    // handed over, so it sees the disk at the moment the command waits for its answer, not after
    // it has gone on.
    qint64 readData(char *data, qint64 maxSize) override
    {
        if (!read)
            firstRead();
        // A text stream may read its device several times for one line; the flag keeps the look to
        // the first call. It is also set when nothing was typed, so reaching the end of input
        // counts as having asked.
        read = true;
        return QBuffer::readData(data, maxSize);
    }

private:
    std::function<void()> firstRead;
    bool read = false;
};

} // namespace

// Declares the result in the caller's scope and checks it. QVERIFY2 leaves the function with a
// plain return, so the macro fits only functions that return void. The variable arguments let
// braced lists with commas go through the preprocessor, which would otherwise split them.
#define RUN_CLI_PROCESS(run, ...) \
    const CliRun run = runCli(__VA_ARGS__); \
    QVERIFY2(run.finished, qPrintable(describe(run)))
// No check of finished, which an in-process run always sets. Each use in one test needs a name of
// its own, as it declares a variable.
#define RUN_CLI(run, ...) const CliRun run = runInProcess(__VA_ARGS__)
// In process, or as a process when the first argument is true.
#define RUN_CLI_AS(asProcess, run, ...) \
    const CliRun run = (asProcess) ? runCli(__VA_ARGS__) : runInProcess(__VA_ARGS__); \
    QVERIFY2(run.finished, qPrintable(describe(run)))

// Each row starts from what init lays down: empty settings, an empty history and a new demo
// installation. The helpers, the environment variables and the helper time limit belong to the
// process and are not reset there, so a test that changes one of them has to put it back itself,
// even when it stops early.
class tst_Cli : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before all the tests. If a check in it fails, Qt Test runs none of them.
    void initTestCase();
    // Runs before each row, not only before each test function, so rows of one table do not see
    // each other's changes.
    void init();
    void badUsage_data();
    void badUsage();
    void competitions_data();
    void competitions();
    void exportsAsTheDialog_data();
    void exportsAsTheDialog();
    void exportRefusals_data();
    void exportRefusals();
    void checkChangesNothing_data();
    void checkChangesNothing();
    void update_data();
    void update();
    void warningsStopTheUpdate_data();
    void warningsStopTheUpdate();
    void exportOfAnotherInstallation();
    void folderUnavailable_data();
    void folderUnavailable();
    void restoreUndoesUpdateAndItself();
    void restoreRefusals_data();
    void restoreRefusals();
    void listsBackups();
    void missingHelperFolder_data();
    void missingHelperFolder();
    void helperNotLoaded_data();
    void helperNotLoaded();
    void locksTellTheTruth_data();
    void locksTellTheTruth();
    void unlockTellsEachLock_data();
    void unlockTellsEachLock();
    void restoreChecksTheEntry_data();
    void restoreChecksTheEntry();
    void restoreWaitsOnConsole_data();
    void restoreWaitsOnConsole();
    void restoreWaitsOnTerminal();
    void refusedLinesAsText_data();
    void refusedLinesAsText();
    void identifiersPast32Bits_data();
    void identifiersPast32Bits();
    void queryHelperNeverEnds();
    void interruptedUpdateTold_data();
    void interruptedUpdateTold();
    void readmeSession();
    void anotherDeskMeanwhile();
    void restorePutsBackTheCopyOffered();
    void exportRefusesWhatIsNotRows();

private:
    // The dialog's export of the archers of one competition and shoot.
    QByteArray dialogExport(int competition, int shoot);
    // Makes a history entry of the demo's current pair and gives its name, or an empty string on
    // failure.
    QString record(const QString &origin);

    // Replaced by init for each row. Paths taken from it in one row are worthless in the next.
    QScopedPointer<DemoInstall> demo;
    QString work;
    // The application keeps only a pointer to an installed translator, so it is a member that
    // lives as long as the tests run.
    ParserTranslator translator;
};

void tst_Cli::initTestCase()
{
    // The rows run as a process need the built program. Stopping here names its path once, where
    // each of those rows would fail with an unclear "not finished".
    QVERIFY2(QFile::exists(QStringLiteral(OSTREL_CLI)), OSTREL_CLI);
    // For the commands and the dialog's own export job, run in this process.
    installStandInHelpers();
    // The version row expects "ostrel-cli 1." from a run in this process, where the application
    // object is the test's and has no version unless given one.
    QCoreApplication::setApplicationVersion(QStringLiteral(OSTREL_VERSION));
    // The unknown option is tried both as a process and in this process, with the same French
    // sentence expected. A translator serves only the process it is installed in, so this one
    // needs its own.
    QCoreApplication::installTranslator(&translator);
}

void tst_Cli::init()
{
    // A run can leave settings behind, such as the folder it was given under "resultarcpath". Left
    // in place, they would give the next row a directory it did not ask for.
    QSettings().clear();
    // Writes the cleared settings to disk, where a child process reads them; the clearing alone
    // may still be only in this process's memory.
    QSettings().sync();
    // The history lives outside the demo installation, so a new demo does not empty it. Many tests
    // count its entries from zero.
    QDir(BackupHistory::folder()).removeRecursively();
    demo.reset(new DemoInstall);
    QString error;
    // A failed check here makes Qt Test skip the row, so no test works on half an installation.
    QVERIFY2(demo->create(&error), qPrintable(error));
    work = demo->work;
}

// Gets the expected bytes of an export by running the job behind the dialog. It returns a value,
// so the QVERIFY macros cannot be used in it. Failures come back as the texts "no answer" and
// "failed", which hold no line end: the caller counts line ends, finds 0 and shows the text.
QByteArray tst_Cli::dialogExport(int competition, int shoot)
{
    // The job leaves its work file in the current folder. A scratch folder keeps it out of the
    // demo's working folder, whose contents the command's own run must account for.
    QTemporaryDir scratch;
    CurrentDirGuard cwd(scratch.path());
    EntryExportJob job;
    // The spy has to exist before the job starts, since a signal sent before it is connected is
    // not recorded. wait then runs the event loop, for 60 s at most.
    QSignalSpy answered(&job, &EntryExportJob::finished);
    job.start(QFileInfo(demo->resultarc).canonicalFilePath(), competition, shoot);
    if (!answered.wait(60000))
        return "no answer";
    const auto answer = answered.first().first().value<EntryExportJob::Outcome>();
    const QString file = scratch.path() + "/export.csv";
    // The stage is tested first, so rows are saved only from an answer that is complete. Saving
    // through saveExport makes the comparison cover how the file is written too, not only which
    // rows are in it.
    if (answer.stage != EntryExportJob::Stage::Done
        || EntryExportJob::saveExport(file, answer.rows).verdict != Notice::Verdict::Done)
        return "failed";
    // The bytes are read before the scratch folder goes, as the return value is built before the
    // local objects are destroyed.
    return readFile(file);
}

// The cause of a failure goes to the test log, because only the name comes back. Callers check the
// name before they use it, as an empty one leads to no entry.
QString tst_Cli::record(const QString &origin)
{
    QString error;
    // The origin is what the entry will say of where it came from; the files copied are the demo's
    // whatever is given. That is how a test makes an entry of another directory without a second
    // installation.
    const QString name = BackupHistory::record(demo->file("Resultat.FIC"), demo->file("Resultat.ndx"), origin, &error);
    if (name.isEmpty())
        qWarning("%s", qPrintable(error));
    return name;
}

// Most rows run in this process, which is quick. A few are repeated as a process, to see that the
// status and the two outputs are the same from outside.
void tst_Cli::badUsage_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    // An empty cell here or in the next column asks nothing by itself, since every text contains
    // the empty one. badUsage checks separately that the other stream is empty.
    QTest::addColumn<QString>("stdoutHas");
    QTest::addColumn<QString>("stderrHas");
    QTest::addColumn<bool>("asProcess");

    QTest::newRow("help") << QStringList{"--help"} << 0 << "restore [SAUVEGARDE]" << "" << true;
    QTest::newRow("help, in process") << QStringList{"--help"} << 0 << "restore [SAUVEGARDE]" << "" << false;
    QTest::newRow("version") << QStringList{"--version"} << 0 << "ostrel-cli 1." << "" << false;
    QTest::newRow("no command") << QStringList{} << 64 << "" << "Aucune commande." << true;
    QTest::newRow("unknown option") << QStringList{"--nope", "competitions"} << 64 << ""
                                    << "Option inconnue : nope." << true;
    QTest::newRow("unknown option, in process") << QStringList{"--nope", "competitions"} << 64 << ""
                                                << "Option inconnue : nope." << false;
    QTest::newRow("unknown command") << QStringList{"import"} << 64 << "" << "Commande inconnue : import" << false;
    QTest::newRow("option without value") << QStringList{"competitions", "--resultarc"} << 64 << ""
                                          << "Valeur manquante après --resultarc." << false;
    QTest::newRow("export without competition")
        << QStringList{"export", "--depart", "1"} << 64 << "" << "export demande --competition ID" << false;
    // 0 and 30 are the values just outside the range of 1 to 29; both ends have to be refused with
    // the same sentence.
    QTest::newRow("shoot 0") << QStringList{"export", "--competition", "2", "--depart", "0"} << 64 << ""
                             << "export demande --depart N, de 1 à 29." << false;
    QTest::newRow("shoot 30") << QStringList{"export", "--competition", "2", "--depart", "30"} << 64 << ""
                              << "export demande --depart N, de 1 à 29." << false;
    // "1A" begins with a digit: it has to be refused as a whole, not read as shoot 1.
    QTest::newRow("shoot not a number") << QStringList{"export", "--competition", "2", "--depart", "1A"} << 64
                                        << "" << "export demande --depart N, de 1 à 29." << false;
    QTest::newRow("check without a file") << QStringList{"check"} << 64 << ""
                                          << "Nombre d'arguments incorrect pour check" << false;
    QTest::newRow("restore of two entries") << QStringList{"restore", "a", "b"} << 64 << ""
                                            << "Nombre d'arguments incorrect pour restore" << false;
    // The options that belong to one command are known to the parser everywhere, so their misuse
    // is a refusal of its own. Here and in the next two rows the line end is part of the expected
    // text: nothing may follow the sentence on its line.
    QTest::newRow("export option elsewhere") << QStringList{"competitions", "--output", "x.csv"} << 64 << ""
                                             << "--output ne va qu'avec export.\n" << false;
    QTest::newRow("export options elsewhere")
        << QStringList{"backups", "--depart", "2", "--competition", "1"} << 64 << ""
        << "--competition et --depart ne vont qu'avec export.\n" << false;
    QTest::newRow("yes elsewhere") << QStringList{"update", "r.csv", "--yes"} << 64 << ""
                                   << "--yes ne va qu'avec restore.\n" << false;
    QTest::newRow("force elsewhere") << QStringList{"check", "r.csv", "--force"} << 64 << ""
                                     << "--force ne va qu'avec update et restore." << false;
    QTest::newRow("help tells status 8")
        << QStringList{"--help"} << 0
        << "  8   des lignes sont à vérifier (lignes impossibles, scores en baisse,\n" << "" << false;
    QTest::newRow("help tells status 9")
        << QStringList{"--help"} << 0
        << "  9   une autre mise à jour a changé la table (update) ou remplacé la copie\n" << "" << false;
    QTest::newRow("help tells --force for both")
        << QStringList{"--help"} << 0
        << "--force                update : écrit même si des lignes sont à vérifier\n" << "" << false;
}

// Help and version on standard output; a wrong command line gives the usage
// on standard error, status 64, and touches nothing.
void tst_Cli::badUsage()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, stdoutHas);
    QFETCH(QString, stderrHas);
    QFETCH(bool, asProcess);

    // Taken before the run and compared after it, so that a refused command line is shown to leave
    // the installation byte for byte as it was, even though --resultarc was given with it.
    const QMap<QString, QByteArray> before = folderSnapshot(demo->resultarc);
    RUN_CLI_AS(asProcess, run, QStringList{"--resultarc", demo->resultarc} + arguments, work);
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(QString::fromUtf8(run.out).contains(stdoutHas), qPrintable(describe(run)));
    QVERIFY2(QString::fromUtf8(run.err).contains(stderrHas), qPrintable(describe(run)));
    // The status alone tells which stream must be silent: with 64 there is nothing on standard
    // output, so a script that reads it gets no usage text as data; otherwise standard error stays
    // empty.
    if (exitCode == 64) {
        QVERIFY(run.out.isEmpty());
        QVERIFY2(run.err.contains("Utilisation : "), qPrintable(describe(run)));
    } else {
        QVERIFY(run.err.isEmpty());
    }
    QCOMPARE(folderSnapshot(demo->resultarc), before);
    // The working folder of a new demo is empty. It has to stay so: no lock, script or query
    // result from a command that did not start.
    QCOMPARE(QDir(work).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
}

void tst_Cli::competitions_data()
{
    QTest::addColumn<QString>("directory"); // %1: the demo installation
    QTest::addColumn<bool>("stored");        // given through the dialog's setting
    QTest::addColumn<bool>("withoutWdd");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("relative"); // typed relative to the current folder

    QTest::newRow("--resultarc") << "%1" << false << false << 0 << false;
    QTest::newRow("the dialog's directory") << "%1" << true << false << 0 << false;
    // The program file is accepted in place of its folder, and the setting then keeps that file's
    // path, as typed.
    QTest::newRow("ffta.exe itself") << "%1/ffta.exe" << false << false << 0 << false;
    QTest::newRow("FFTA.wdd missing") << "%1" << false << true << 0 << false;
    // The folder above the installation exists but has no ffta.exe, which is what decides; an
    // existing folder is not enough.
    QTest::newRow("not Result'arc") << "%1/.." << false << false << 3 << false;
    QTest::newRow("stored directory gone") << "%1/gone" << true << false << 3 << false;
    // A later command may start in another folder.
    QTest::newRow("relative --resultarc, remembered absolute") << "%1" << false << false << 0 << true;
}

void tst_Cli::competitions()
{
    QFETCH(QString, directory);
    QFETCH(bool, stored);
    QFETCH(bool, withoutWdd);
    QFETCH(int, exitCode);
    QFETCH(bool, relative);

    const QString absolute = directory.arg(demo->resultarc);
    // The path is made relative to the working folder because the run starts there.
    const QString typed = relative ? QDir(work).relativeFilePath(absolute) : absolute;
    // relativeFilePath gives back an absolute path when the two folders are on different Windows
    // drives. The row would then pass without testing anything, so this is checked.
    QVERIFY(!relative || QDir::isRelativePath(typed));
    if (stored) {
        // The same key the dialog uses for its directory. It is written to disk before the command
        // starts.
        QSettings().setValue("resultarcpath", typed);
        QSettings().sync();
    }
    // The row takes away a file that the command is expected to put back by itself.
    if (withoutWdd)
        QVERIFY(QFile::remove(demo->file("FFTA.wdd")));

    // With a stored directory no --resultarc is given, so the setting is the command's only way to
    // find the installation.
    RUN_CLI(run, stored ? QStringList{"competitions"} : QStringList{"--resultarc", typed, "competitions"}, work);
    QCOMPARE(run.exitCode, exitCode);
    // A new settings object, synchronised before it is read, so that it holds what the command has
    // just stored.
    QSettings settings;
    settings.sync();
    if (exitCode == 0) {
        QCOMPARE(QString::fromUtf8(run.out), QString::fromUtf8(demoCompetitions));
        QVERIFY2(run.err.isEmpty(), run.err.constData());
        // The file put back is the one built into the program as a resource, compared byte for
        // byte.
        if (withoutWdd)
            QCOMPARE(readFile(demo->file("FFTA.wdd")), readFile(":/FFTA.wdd"));
        // Remembered as typed, a relative path made absolute.
        QCOMPARE(settings.value("resultarcpath").toString(), relative ? QDir::cleanPath(absolute) : typed);
    } else {
        QVERIFY(run.out.isEmpty());
        QVERIFY2(run.err.contains("ffta.exe introuvable dans " + typed.toUtf8()), qPrintable(describe(run)));
        // A directory that is refused is not remembered: with --resultarc the key must still be
        // absent. One that was stored before must still be there, as a refusal does not erase the
        // setting.
        QCOMPARE(settings.contains("resultarcpath"), stored);
    }
}

void tst_Cli::exportsAsTheDialog_data()
{
    // Kept as a list so that the row without --output adds no argument at all, where an empty
    // string would be one.
    QTest::addColumn<QStringList>("output"); // --output and its value, or nothing
    QTest::addColumn<int>("competition");
    QTest::addColumn<int>("shoot");
    QTest::addColumn<QString>("written");    // the file written, relative to the working folder

    // A name with a space, which has to reach the disk and the message unchanged.
    QTest::newRow("Vichy shoot 1, named file")
        << QStringList{"--output", "vers ZELKOR.csv"} << 2 << 1 << "vers ZELKOR.csv";
    // Montluçon's first shoot also holds duels, which are no entries.
    QTest::newRow("Montluçon shoot 1, default name") << QStringList{} << 1 << 1 << "resultarc-export.csv";
    QTest::newRow("Moulins shoot 2, standard output") << QStringList{"--output", "-"} << 3 << 2 << "";
}

// The export is the dialog's, byte for byte, wherever it goes.
void tst_Cli::exportsAsTheDialog()
{
    QFETCH(QStringList, output);
    QFETCH(int, competition);
    QFETCH(int, shoot);
    QFETCH(QString, written);

    // Made before the command runs, from the same installation. A change in the demo's data
    // therefore changes both sides and does not break the test.
    const QByteArray expected = dialogExport(competition, shoot);
    // Each archer is one line and there is no heading, so the number of line ends is the number of
    // archers the command has to announce.
    const int archers = expected.count('\n');
    // Catches the two failure texts of dialogExport, which count as 0 archers, and an export too
    // small to prove anything.
    QVERIFY2(archers > 1, expected.constData());

    // Standard output is the process's own: that row runs ostrel-cli.
    RUN_CLI_AS(written.isEmpty(), run,
               QStringList{"--resultarc", demo->resultarc, "export", "--competition",
                           QString::number(competition), "--depart", QString::number(shoot)}
                   + output,
               work);
    QCOMPARE(run.exitCode, 0);
    if (written.isEmpty()) {
        // The raw bytes, not run.out: the rows must arrive as in the dialog's file, in the same
        // encoding and with the same line ends.
        QCOMPARE(run.outBytes, expected);
        // When the rows go to standard output, the sentence about them goes to standard error, so
        // that a redirected output holds rows only.
        QCOMPARE(QString::fromUtf8(run.err), QString("%1 archers écrits sur la sortie standard\n").arg(archers));
    } else {
        QCOMPARE(readFile(work + '/' + written), expected);
        // arg fills the lowest marker left, whatever its place in the text. The number of archers
        // therefore goes to %1 and the file to %2, although %2 comes first.
        QCOMPARE(QString::fromUtf8(run.out),
                 QString("La liste des archers a été enregistrée dans le fichier %2\n%1 archers enregistrés.\n")
                     .arg(archers)
                     .arg(written));
        QVERIFY(run.err.isEmpty());
    }
}

void tst_Cli::exportRefusals_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("damaged"); // an index the query helper refuses
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message"); // %1: the Result'arc directory

    // The competition exists and 29 is the highest shoot allowed, so the request is well formed.
    // There is just nothing to write, which is status 2 and not an error of reading.
    QTest::newRow("shoot without archers") << QStringList{"--competition", "2", "--depart", "29"} << false << 2
                                           << "Aucun archer n'est engagé sur ce départ : aucun fichier n'a été écrit.\n";
    // An unknown competition is told apart from an empty shoot: status 3, with the number
    // repeated, so that a typing error shows.
    QTest::newRow("no such competition") << QStringList{"--competition", "99", "--depart", "1"} << false << 3
                                         << "La compétition 99 n'existe pas dans Result'arc.\n";
    // The path is told as typed, relative. The folder is not created for the user.
    QTest::newRow("output folder missing")
        << QStringList{"--competition", "2", "--depart", "1", "--output", "nulle part/export.csv"} << false << 5
        << "Erreur durant l'ouverture de nulle part/export.csv\n";
    // How the helper ended, and its last word.
    QTest::newRow("query helper fails")
        << QStringList{"--competition", "2", "--depart", "1"} << true << 4
        << "La liste des archers n'a pas pu être lue dans Result'arc.\nCode de sortie : 3\n"
           "SQLSelect : table Engagement incohérente : index %1/Engagement.ndx endommagé\n";
}

// No file at all rather than an empty or partial one.
void tst_Cli::exportRefusals()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, damaged);
    QFETCH(int, exitCode);
    QFETCH(QString, message);

    // The index written here describes a table of size 1, which is not the one beside it. The
    // helper refuses such a pair, and the command has to pass on what it says.
    if (damaged)
        QVERIFY(writeFile(demo->file("Engagement.ndx"), "RESULTARC-NDX 1\ntable Engagement\nsize 1\nsha256 0\n"));
    RUN_CLI(run, QStringList{"--resultarc", demo->resultarc, "export"} + arguments, work);
    QCOMPARE(run.exitCode, exitCode);
    // The helper is given the canonical directory, so its message holds that form and not the
    // demo's own path, which may go through a link.
    QCOMPARE(QString::fromUtf8(run.err), message.replace("%1", QFileInfo(demo->resultarc).canonicalFilePath()));
    QVERIFY(run.out.isEmpty());
    // At most the query helper's work file.
    QCOMPARE(QDir(work).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
             damaged ? QStringList() : QStringList{"output.csv"});
}

void tst_Cli::checkChangesNothing_data()
{
    QTest::addColumn<QByteArray>("results"); // "demo": the demo's own file
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("report");     // how standard output starts
    // The start of the report is compared as text and its length as a number of lines, so a long
    // table need not be spelt out in full, yet no line can be added or lost.
    QTest::addColumn<int>("lines");          // how many lines it holds
    QTest::addColumn<QString>("stderrHas");  // empty: nothing on standard error

    // The first shoot of this competition has 42 archers. The counts of those without a line
    // follow from it: 41 when the file has one of its targets, 40 when it has two.
    const QString montlucon = "Concours salle de Montluçon Montluçon 2025-12-06 — départ 1 : ";
    // Montluçon is over: its targets have scores, higher than these.
    const QString lambert = "\t12\tLAMBERT Françoise\tLes Archers de Moulins\t495\t356\tremplace 495 ; score en "
                            "baisse (495 → 356)\n";
    // The file's line is 13;0;0;1;1;1;1: target, tens, nines, four series. The total is 1 + 1 + 1
    // + 1 = 4, below the 462 in the table. For target 12 above, 90 + 88 + 91 + 87 = 356, below
    // 495.
    const QString muller = "\t13\tMULLER Jeanne\tLes Archers de Moulins\t462\t4\tremplace 462 ; score en baisse "
                           "(462 → 4)\n";
    // The sentence changes with the number of targets, so one and several each have their own text
    // here.
    const QString replacedOne = "1 de ces cibles a déjà un score dans Result'arc : il sera remplacé.\n";
    const QString replacedTwo = "2 de ces cibles ont déjà un score dans Result'arc : il sera remplacé.\n";
    const QString withoutTwo = "40 archers du départ 1 n'ont pas de score dans ce fichier.\n";
    // 41 lines: two of heading, then one for each of the 39 targets. None of them has a score yet,
    // hence a dash for the old one and nothing to check.
    QTest::newRow("the demo's results")
        << QByteArray("demo") << 0
        << "Écrire 39 scores dans Result'arc ?\nConcours salle de Vichy Vichy 2026-01-17 — départ 1 : 39 cibles\n"
           "1\t65\tVINCENT François\tArchers Clermontois\t—\t506\tnouveau\n"
        << 41 << "";
    // The archers of the shoot without a line are counted, then named last;
    // a lower score is a line to check, which comes before a line left out.
    QTest::newRow("one line refused")
        << QByteArray("12;30;5;90;88;91;87\n\n   \n1;2;3\n") << 8
        << "Écrire 1 score dans Result'arc ?\n" + montlucon + "1 cible\n" + replacedOne
               + "41 archers du départ 1 n'ont pas de score dans ce fichier.\n1 ligne laissée de côté.\n"
                 "1 ligne à vérifier.\n1" + lambert
               + "2\t1\t\t\t\t\tTrop peu de valeurs: 1;2;3\n"
               "Sans score dans ce fichier : 41 archers du départ 1 — VINCENT François (cible 1), "
               "ROBIN Raphaël (cible 2), PETIT Rémi (cible 3), "
        << 9 << "";
    // The byte-order mark is a separate literal because a hexadecimal escape takes every
    // hexadecimal digit after it, and would take the 12 as part of the last byte. The mark must
    // not spoil the first target number, nor make the first line pass for a heading.
    QTest::newRow("byte-order mark, CR LF, commas")
        << QByteArray("\xEF\xBB\xBF" "12;30;5;90;88;91;87\r\n13,0,0,1,1,1,1\r\n14;x;0;0;0;0;0\r\n") << 8
        << "Écrire 2 scores dans Result'arc ?\n" + montlucon + "2 cibles\n" + replacedTwo + withoutTwo
               + "1 ligne laissée de côté.\n2 lignes à vérifier.\n1" + lambert + "2" + muller
               + "3\t14\t\t\t\t\tnb10 illisible: 14;x;0;0;0;0;0\n"
        << 10 << "";
    // 8 lines: five of heading, the two targets, and the archers without a score. No line was left
    // out, so the heading has no sentence about that.
    QTest::newRow("tabs") << QByteArray("12\t30\t5\t90\t88\t91\t87\n13\t0\t0\t1\t1\t1\t1\n") << 8
                          << "Écrire 2 scores dans Result'arc ?\n" + montlucon + "2 cibles\n" + replacedTwo
                                 + withoutTwo + "2 lignes à vérifier.\n1" + lambert + "2" + muller
                          << 8 << "";
    // A spreadsheet's "Macintosh" text: lone CRs end the lines.
    QTest::newRow("CR only, one target unknown")
        << QByteArray("12;30;5;90;88;91;87\r900001;1;1;1;1;1;1\r13;0;0;1;1;1;1\r") << 8
        << "Écrire 2 scores dans Result'arc ?\n" + montlucon + "2 cibles\n" + replacedTwo + withoutTwo
               + "1 ligne laissée de côté.\n2 lignes à vérifier.\n1" + lambert
               + "2\t900001\t\t\t\t\tCible inconnue dans Result'arc: 900001;1;1;1;1;1;1\n3" + muller
        << 10 << "";
    // What an update would not write unasked: status 8.
    QTest::newRow("a rank in front, a target given twice")
        << QByteArray("1;65;12;16;128;131;120;127\n2;66;6;12;106;121;118;117\n2;66;6;12;106;121;118;117\n") << 8
        << "Écrire 2 scores dans Result'arc ?\n" + montlucon + "2 cibles\n" + replacedTwo + withoutTwo
               + "Une colonne de trop au début ? Les valeurs semblent décalées.\nColonne en plus ignorée : 1 (la "
                 "8e)\n3 lignes à vérifier.\n"
               "1\t1\tVINCENT François\tArchers Clermontois\t520\t395\tremplace 520 ; impossible : les 10 et "
               "les 9 valent plus que le total ; score en baisse (520 → 395)\n"
               "2\t2\tROBIN Raphaël\tLes Archers de Moulins\t480\t357\tremplacée par la ligne 3 ; impossible : "
               "les 10 et les 9 valent plus que le total\n"
               "3\t2\tROBIN Raphaël\tLes Archers de Moulins\t480\t357\tremplace 480 ; écrite (remplace la ligne "
               "2) ; impossible : les 10 et les 9 valent plus que le total ; score en baisse (480 → 357)\n"
        << 11 << "";
    // "fin" is the last line here, so it is counted as refused. At the top of a file, text of that
    // kind is taken as a heading instead. As no target is known at all, the command adds that the
    // file may belong to another competition.
    QTest::newRow("every target unknown")
        << QByteArray("900001;30;5;90;88;91;87\n900002;1;1;1;1;1;1\nfin\n") << 2
        << "1\t900001\t\t\t\t\tCible inconnue dans Result'arc: 900001;30;5;90;88;91;87\n"
           "2\t900002\t\t\t\t\tCible inconnue dans Result'arc: 900002;1;1;1;1;1;1\n"
           "3\t\t\t\t\t\tTrop peu de valeurs: fin\n"
           "0 score à écrire, 3 lignes laissées de côté.\n"
        << 4
        << "Aucune cible du fichier n'existe dans Result'arc : rien n'a été changé. "
           "Ce fichier vient peut-être d'une autre compétition.\n";
    // The first line is shown as ignored but does not count among the lines left out: two lines in
    // the file, one left out. With no unknown target there is no guess about another competition,
    // so standard error stays empty.
    QTest::newRow("a header and nothing usable")
        << QByteArray("IDCibles;nb10;nb9;s1;s2;s3;s4\nfin\n") << 2
        << "1\t\t\t\t\t\ten-tête, ignorée\n2\t\t\t\t\t\tTrop peu de valeurs: fin\n"
           "0 score à écrire, 1 ligne laissée de côté.\n"
        << 3 << "";
    // An empty array that is not null: the file is created with no bytes in it. The next row gives
    // a null array, for which no file is created at all.
    QTest::newRow("empty file") << QByteArray("") << 2 << "0 score à écrire, 0 ligne laissée de côté.\n" << 1 << "";
    QTest::newRow("no such file") << QByteArray() << 3 << "" << 0 << "Fichier des résultats introuvable : ";
}

// A dry run: the report, and not one byte changed in Result'arc or the history.
void tst_Cli::checkChangesNothing()
{
    QFETCH(QByteArray, results);
    QFETCH(int, exitCode);
    QFETCH(QString, report);
    QFETCH(QString, stderrHas);

    QString file = work + "/résultats ZELKOR.csv";
    // The order matters little, but null does: only a null array leaves the file uncreated, which
    // is what the last row needs. isEmpty would treat the empty file the same way and lose that
    // row.
    if (results == "demo")
        file = demo->results;
    else if (!results.isNull())
        QVERIFY(writeFile(file, results));
    QVERIFY(record(demo->resultarc).size() > 0); // a history that must stay as it is
    const QMap<QString, QByteArray> resultarcBefore = folderSnapshot(demo->resultarc);
    // Compared file by file afterwards, so that an entry added, removed or rewritten by check
    // would show.
    const QMap<QString, QByteArray> historyBefore = folderSnapshot(BackupHistory::folder());

    RUN_CLI(run, {"--resultarc", demo->resultarc, "check", file}, work);
    QCOMPARE(run.exitCode, exitCode);
    const QString out = QString::fromUtf8(run.out);
    // Comparing a cut of the same length, where startsWith would do, makes a failure print both
    // texts.
    QCOMPARE(out.left(report.size()), report);
    // QTEST compares with the named column without fetching it first. The cast gives it the exact
    // type the column was declared with.
    QTEST(int(out.count('\n')), "lines");
    if (stderrHas.isEmpty())
        QVERIFY2(run.err.isEmpty(), qPrintable(describe(run)));
    else
        QVERIFY2(QString::fromUtf8(run.err).contains(stderrHas), qPrintable(describe(run)));
    QCOMPARE(folderSnapshot(demo->resultarc), resultarcBefore);
    QCOMPARE(folderSnapshot(BackupHistory::folder()), historyBefore);
    // This is the script an update hands to the helper. check must stop before it is made.
    QVERIFY(!QFile::exists(work + "/zelkor.sql"));
}

void tst_Cli::update_data()
{
    QTest::addColumn<QByteArray>("results"); // "demo": the demo's own file
    // What the table must hold in the end, which is not always what the file says: refused lines
    // are absent from it. Empty means that the pair of files must not change by one byte.
    QTest::addColumn<QByteArray>("applies"); // the lines that reach Resultat
    // What update() breaks before the run; each name is matched there. An empty one leaves
    // everything in order.
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("stdoutIs");
    QTest::addColumn<QString>("stderrHas");

    // This shoot has 39 archers, so a file with one of its targets leaves 38 without a score.
    const QString oneLook = "Écrire 1 score dans Result'arc ?\n"
                            "Concours salle de Vichy Vichy 2026-01-17 — départ 1 : 1 cible\n"
                            "38 archers du départ 1 n'ont pas de score dans ce fichier.\n"
                            "1 ligne laissée de côté.\n";
    const QString updated = "Les scores ont été mis à jour dans Result'arc.\n";
    const QString kept = "La table d'avant est gardée (Resultat-old.FIC et l'historique).\n";
    QTest::newRow("the demo's results") << QByteArray("demo") << QByteArray("demo") << "" << 0
                                        << demoLook + updated + "39 scores écrits et relus dans Result'arc.\n" + kept
                                        << "";
    // The second line has five values where seven are needed. update writes the rest and ends with
    // 0, where check ends with 1 for a file that has a refused line.
    QTest::newRow("one line refused")
        << QByteArray("65;30;5;90;88;91;87\n65;1;1;1;1\n") << QByteArray("65;30;5;90;88;91;87") << "" << 0
        << oneLook + "ligne 2 : Trop peu de valeurs: 65;1;1;1;1\n" + updated
               + "1 score écrit et relu dans Result'arc, 1 ligne laissée de côté.\n" + kept
        << "";
    QTest::newRow("one target unknown")
        << QByteArray("65;30;5;90;88;91;87\n900001;1;1;1;1;1;1\n") << QByteArray("65;30;5;90;88;91;87") << "" << 0
        << oneLook + "ligne 2 : Cible inconnue dans Result'arc: 900001;1;1;1;1;1;1\n" + updated
               + "1 score écrit et relu dans Result'arc, 1 ligne laissée de côté.\n" + kept
        << "";
    // The helper reports success but the table did not change. Only reading the scores back can
    // tell, and that is status 7. The first target should total 128 + 131 + 120 + 127 = 506, and
    // has no row at all.
    QTest::newRow("a writer that wrote nothing")
        << QByteArray("demo") << QByteArray() << "write nothing" << 7 << demoLook
        << "Result'arc ne montre pas les scores écrits pour 39 cibles.\ncible 65 : écrit 506, lu : absente\n";
    // The helper itself fails here, after the backup was made. The read-back shows the table as it
    // was, so the command can say that nothing was changed.
    QTest::newRow("the script refused: nothing shown")
        << QByteArray("demo") << QByteArray() << "table read-only" << 4 << demoLook
        << "\nRien n'a été changé dans Result'arc.\n";
    // The script went through, but nobody saw what it did: no success.
    QTest::newRow("the read-back fails") << QByteArray("demo") << QByteArray("demo") << "refuse read-back" << 7
                                         << demoLook
                                         << "Le script a été passé à Result'arc, mais Ostrel n'a pas pu relire les "
                                            "scores (Code de sortie : 4 — ";
    // Nothing to write: not even the backup is made.
    QTest::newRow("every target unknown")
        << QByteArray("900001;1;1;1;1;1;1\n900002,2,2,2,2,2,2\n") << QByteArray() << "" << 2
        << "ligne 1 : Cible inconnue dans Result'arc: 900001;1;1;1;1;1;1\n"
           "ligne 2 : Cible inconnue dans Result'arc: 900002,2,2,2,2,2,2\n"
        << "Aucune cible du fichier n'existe dans Result'arc : rien n'a été changé.";
    // No target is unknown, the only line is just too short, so the message does not speak of
    // another competition.
    QTest::newRow("nothing usable") << QByteArray("65;1;1;1;1\n") << QByteArray() << "" << 2
                                    << "ligne 1 : Trop peu de valeurs: 65;1;1;1;1\n"
                                    << "Aucune ligne ne donne de score : rien n'a été changé dans Result'arc.";
    // The helpers refuse a table whose index does not match it: the targets
    // go unchecked, which is told, and the update goes on to its failure.
    QTest::newRow("script helper fails") << QByteArray("demo") << QByteArray() << "index damaged" << 4
                                         << "Écrire 39 scores dans Result'arc ?\n"
                                            "Les cibles n'ont pas pu être vérifiées dans Result'arc.\n"
                                         << "Une erreur est survenue. Tous les scores n'ont pas pu être mis à jour.\n"
                                            "Code de sortie : 3\nSQLScript : table Resultat incohérente";
    // The working folder is tried before the results are compared with the table, so not even the
    // look is printed.
    QTest::newRow("working folder read-only") << QByteArray("demo") << QByteArray() << "working folder read-only" << 5 << ""
                                              << "Ostrel ne peut pas écrire dans le dossier de travail ";
    // The look is complete although the table is gone: no score is found, as for this shoot in a
    // sound table. The failure comes when the backup has nothing to copy.
    QTest::newRow("no Resultat.FIC") << QByteArray("demo") << QByteArray() << "no table" << 3 << demoLook
                                     << "Impossible de copier le fichier Resultat.FIC";
}

void tst_Cli::update()
{
    QFETCH(QByteArray, results);
    QFETCH(QByteArray, applies);
    QFETCH(QString, fault);
    QFETCH(int, exitCode);
    QFETCH(QString, stdoutIs);
    QFETCH(QString, stderrHas);

    QString file = demo->results;
    if (results != "demo") {
        // Written beside the working folder, not in it, so that the command's own files are the
        // only ones there.
        file = demo->root.path() + "/résultats.csv";
        QVERIFY(writeFile(file, results));
    }
    QStringList before;
    // Read before anything is broken, since a table with a damaged index can no longer be queried.
    // These rows are the base the expected result is worked out from.
    READ_RESULTAT_ROWS(demo->resultarc, before);
    const QByteArray pairBefore = tablePair(*demo);

    // Holds the changed permissions. If a check below leaves the function early, its destructor
    // still puts them back, and the demo's folder can be deleted.
    QScopedPointer<PermissionsGuard> guard;
    if (fault == "index damaged") {
        QVERIFY(writeFile(demo->file("Resultat.ndx"), "RESULTARC-NDX 1\ntable Resultat\nsize 1\nsha256 0\n"));
    } else if (fault == "no table") {
        QVERIFY(QFile::remove(demo->file("Resultat.FIC")));
        QVERIFY(QFile::remove(demo->file("Resultat.ndx")));
    } else if (fault == "working folder read-only") {
        // Some systems and accounts ignore permission bits, root for one. A read-only folder would
        // then be written to and the row would fail for no fault of the program.
        SKIP_WITHOUT_PERMISSION_BITS();
        guard.reset(new PermissionsGuard(work, PermissionsGuard::readOnlyFolder()));
        QVERIFY(guard->isApplied());
    } else if (fault == "table read-only") {
        guard.reset(new PermissionsGuard(demo->file("Resultat.FIC"), PermissionsGuard::readOnlyFile()));
        QVERIFY(guard->isApplied());
    } else if (fault == "write nothing") {
        // Read by the helpers, not by the command: it passes from this process to ostrel-cli and
        // from there to the helper.
        qputenv("RESULTARC_STANDIN_WRITE_NOTHING", "1");
    } else if (fault == "refuse read-back") {
        // The text is what marks the queries to refuse: those that read the scores. The others
        // still get an answer, so the command gets as far as the script.
        qputenv("RESULTARC_STANDIN_REFUSE_QUERY", "FROM Resultat");
    }
    // Taken a second time, after the fault. A row that expects no change is compared with this
    // broken state, while the old pair is compared with the one from before.
    const QByteArray pairAtStart = tablePair(*demo);
    const QMap<QString, QByteArray> resultarcAtStart = folderSnapshot(demo->resultarc);

    // Called without the macro, because that one would return on a run that did not finish and
    // leave the environment variables and permissions changed for the rows that follow. They are
    // put back first, and the run is checked after.
    const CliRun run = runCli({"--resultarc", demo->resultarc, "update", file}, work);
    guard.reset();
    qunsetenv("RESULTARC_STANDIN_WRITE_NOTHING");
    qunsetenv("RESULTARC_STANDIN_REFUSE_QUERY");
    QVERIFY2(run.finished, qPrintable(describe(run)));
    QCOMPARE(run.exitCode, exitCode);
    QCOMPARE(QString::fromUtf8(run.out), stdoutIs);
    QVERIFY2(QString::fromUtf8(run.err).contains(stderrHas), qPrintable(describe(run)));

    // One copy in the history for each backup made, whatever came after.
    const bool backedUp = exitCode == 0 || exitCode == 7 || exitCode == 4;
    // Status 4 counts as backed up, since in these rows it comes from the script helper, which
    // runs after the copy. With 2, 3 and 5 the command stopped before or during the copy and must
    // leave no entry.
    QCOMPARE(BackupHistory::entries().size(), backedUp ? 1 : 0);
    // The table is as it was unless the script went through.
    if (applies.isEmpty()) {
        QCOMPARE(tablePair(*demo), pairAtStart);
        // With a backup the installation does change, by the old pair, so only the table itself is
        // compared. Without one, no file in it may differ.
        if (!backedUp)
            QCOMPARE(folderSnapshot(demo->resultarc), resultarcAtStart);
        return;
    }
    QStringList after;
    READ_RESULTAT_ROWS(demo->resultarc, after);
    // applied works out the expected rows from those before the update and the lines that were to
    // go through. Comparing all the rows also shows that no other target was touched.
    QCOMPARE(after, applied(before, resultLines(applies == "demo" ? readFile(file) : applies)));
    // The old pair must be the table from before this update, byte for byte, or restore would
    // bring back something else.
    QCOMPARE(readFile(demo->file("Resultat-old.FIC")) + "|" + readFile(demo->file("Resultat-old.ndx")),
             pairBefore);
    QVERIFY(QFile::exists(work + "/zelkor.sql"));
}

void tst_Cli::warningsStopTheUpdate_data()
{
    QTest::addColumn<QByteArray>("results");  // "ranked": the demo's with a rank in front; "demo": the demo's
    // Run before the command under test, so that it has a last export to compare the results file
    // with.
    QTest::addColumn<QStringList>("exported"); // export's arguments first; empty: none
    QTest::addColumn<QStringList>("command");  // RESULTS: the results file
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("stdoutStarts");
    QTest::addColumn<QString>("stderrIs");

    const QStringList vichy1{"export", "--competition", "2", "--depart", "1"};
    const QStringList check{"check", "RESULTS"};
    const QStringList update{"update", "RESULTS"};
    // The message gives the day of the export, and the export is made within the same row.
    const QString today = QDate::currentDate().toString("dd/MM/yyyy");
    const QString montlucon = "Concours salle de Montluçon Montluçon 2025-12-06";
    const QString vichy = "Concours salle de Vichy Vichy 2026-01-17";
    // The figures are those of the first shoot of Montluçon: 39 lines for 42 archers leave 3
    // without a score. Both competitions are named because the export was for one and the numbers
    // in the file lead to the other.
    const QString rankedHeading = "Écrire 39 scores dans Result'arc ?\n" + montlucon + " — départ 1 : 39 cibles\n"
        "Le dernier export pour ZELKOR était : " + vichy + ", départ 1 (" + today + "). Ce fichier écrit dans : "
        + montlucon + ", départ 1.\n"
        "39 de ces cibles ont déjà un score dans Result'arc : il sera remplacé.\n"
        "3 archers du départ 1 n'ont pas de score dans ce fichier.\n"
        "Une colonne de trop au début ? Les valeurs semblent décalées.\n"
        "Colonne en plus ignorée : 1 (la 8e)\n"
        "39 lignes à vérifier.\n";
    // With the rank in front, 1;65;12;16;128;131;120;127 is read as target 1, 65 tens, 12 nines
    // and series of 16, 128, 131 and 120, which make 395; 127 is the eighth value. The tens and
    // nines alone are worth 650 + 108 = 758, more than 395, so the line is impossible.
    const QString rankedLook = rankedHeading
        + "1\t1\tVINCENT François\tArchers Clermontois\t520\t395\tremplace 520 ; impossible : les 10 et les 9 "
          "valent plus que le total ; score en baisse (520 → 395)\n";
    const QString stopped = "des lignes sont à vérifier : rien n'a été écrit ; relancez avec --force pour écrire "
                            "quand même\n";
    QTest::newRow("a rank in front, after Vichy's export: check")
        << QByteArray("ranked") << vichy1 << check << 8 << rankedLook << "";
    // All the reasons are counted in one sentence, and each of the 39 lines is in all three
    // groups. The heading above counts lines to check, so it says 39 and not 117.
    QTest::newRow("a rank in front, after Vichy's export: update stops")
        << QByteArray("ranked") << vichy1 << update << 8 << rankedLook
        << "39 lignes impossibles, 39 scores en baisse, 39 scores d'une autre compétition remplacés.\n" + stopped;
    // Forced, the command prints the heading without the lines one by one, writes, and ends with
    // 0, with nothing on standard error.
    QTest::newRow("a rank in front: update --force writes")
        << QByteArray("ranked") << vichy1 << QStringList{"update", "RESULTS", "--force"} << 0
        << rankedHeading + "Les scores ont été mis à jour dans Result'arc.\n"
                           "39 scores écrits et relus dans Result'arc.\n"
        << "";
    // Sound values, of another competition than the export's alone.
    const QString montluconLook = "Écrire 2 scores dans Result'arc ?\n" + montlucon + " — départ 1 : 2 cibles\n"
        "Le dernier export pour ZELKOR était : " + vichy + ", départ 1 (" + today + "). Ce fichier écrit dans : "
        + montlucon + ", départ 1.\n"
        "2 de ces cibles ont déjà un score dans Result'arc : il sera remplacé.\n"
        "40 archers du départ 1 n'ont pas de score dans ce fichier.\n"
        "2 lignes à vérifier.\n"
        "1\t1\tVINCENT François\tArchers Clermontois\t520\t506\tremplace 520 ; score en baisse (520 → 506)\n"
        "2\t2\tROBIN Raphaël\tLes Archers de Moulins\t480\t462\tremplace 480 ; score en baisse (480 → 462)\n";
    // 128 + 131 + 120 + 127 = 506 against 520 in the table, and 121 + 118 + 121 + 102 = 462
    // against 480. The 12 tens and 16 nines of the first line are worth 264, well within 506, so
    // nothing is impossible here.
    QTest::newRow("another competition than the export's: check")
        << QByteArray("1;12;16;128;131;120;127\n2;4;19;121;118;121;102\n") << vichy1 << check << 8 << montluconLook
        << "";
    QTest::newRow("another competition than the export's: update stops")
        << QByteArray("1;12;16;128;131;120;127\n2;4;19;121;118;121;102\n") << vichy1 << update << 8 << montluconLook
        << "2 scores en baisse, 2 scores d'une autre compétition remplacés.\n" + stopped;
    // The right competition but not the exported shoot. No target has a score that would be lost,
    // and still the update stops, as the whole file may be the wrong one.
    QTest::newRow("another shoot than the export's")
        << QByteArray("demo") << QStringList{"export", "--competition", "2", "--depart", "2"} << update << 8
        << "Écrire 39 scores dans Result'arc ?\n" + vichy + " — départ 1 : 39 cibles\n"
               "Le dernier export pour ZELKOR était : " + vichy + ", départ 2 (" + today + "). Ce fichier écrit "
               "dans : " + vichy + ", départ 1.\n1\t65\tVINCENT François\tArchers Clermontois\t—\t506\tnouveau\n"
        << "39 scores pour un autre départ.\n" + stopped;
    // The counterpart of the rows above: when the file matches the last export, that export is not
    // mentioned and there is nothing to check.
    QTest::newRow("the export's own shoot: nothing to check")
        << QByteArray("demo") << vichy1 << check << 0
        << demoLook + "1\t65\tVINCENT François\tArchers Clermontois\t—\t506\tnouveau\n"
        << "";
    // Warnings and a refused line: the warnings' status.
    QTest::newRow("a target given twice and a line refused: check")
        << QByteArray("65;30;5;90;88;91;87\n65;1;1;1;1\n65;30;5;90;88;91;86\n") << QStringList() << check << 8
        << "Écrire 1 score dans Result'arc ?\n" + vichy + " — départ 1 : 1 cible\n"
               "38 archers du départ 1 n'ont pas de score dans ce fichier.\n"
               "1 ligne laissée de côté.\n2 lignes à vérifier.\n"
               "1\t65\tVINCENT François\tArchers Clermontois\t—\t356\tremplacée par la ligne 3\n"
               "2\t65\t\t\t\t\tTrop peu de valeurs: 65;1;1;1;1\n"
               "3\t65\tVINCENT François\tArchers Clermontois\t—\t355\tnouveau ; écrite (remplace la ligne 1)\n"
        << "";
    // The later line wins: the row in the table must hold 0 tens, 0 nines and a total of 4, not
    // the 356 of the first line.
    QTest::newRow("a target given twice: update --force writes the later line")
        << QByteArray("65;30;5;90;88;91;87\n65;0;0;1;1;1;1\n") << QStringList() << QStringList{"update", "RESULTS", "--force"}
        << 0
        << "Écrire 1 score dans Result'arc ?\n" + vichy + " — départ 1 : 1 cible\n"
               "38 archers du départ 1 n'ont pas de score dans ce fichier.\n2 lignes à vérifier.\n"
               "Les scores ont été mis à jour dans Result'arc.\n1 score écrit et relu dans Result'arc.\n"
        << "";
    // Both lines are possible in themselves and no older score is lowered. The repeated target
    // alone is enough to stop.
    QTest::newRow("a target given twice: update stops")
        << QByteArray("65;30;5;90;88;91;87\n65;30;5;90;88;91;86\n") << QStringList() << update << 8
        << "Écrire 1 score dans Result'arc ?\n" + vichy + " — départ 1 : 1 cible\n"
               "38 archers du départ 1 n'ont pas de score dans ce fichier.\n2 lignes à vérifier.\n"
        << "1 cible donnée plusieurs fois.\n" + stopped;
    // Every score already in Result'arc ("table": the first three rows of
    // Resultat as lines): nothing is written, nothing asked, even for
    // another competition than the export's. One changed score is asked.
    const QString unchanged = "Rien à écrire : les 3 scores sont déjà dans Result'arc.\n";
    QTest::newRow("every score already there, another competition: check")
        << QByteArray("table") << vichy1 << check << 0 << unchanged + montlucon + " — départ 1 : 3 cibles\n"
        << "";
    QTest::newRow("every score already there, another competition: update writes nothing")
        << QByteArray("table") << vichy1 << update << 0 << unchanged << "";
    // Nothing is left to write, but a line was refused, and check still reports that with status
    // 1.
    QTest::newRow("every score already there and a line refused: check")
        << QByteArray("table+refused") << vichy1 << check << 1 << unchanged << "";
    // The heading counts the three scores of the file, the warning only the one that differs from
    // the table: two equal scores replace nothing.
    QTest::newRow("one score changed, another competition: update stops")
        << QByteArray("table+changed") << vichy1 << update << 8
        << "Écrire 3 scores dans Result'arc ?\n" + montlucon + " — départ 1 : 3 cibles\n"
        << "1 score d'une autre compétition remplacé.\n" + stopped;
}

// What an update must not write unasked: check tells it with status 8,
// update shows it and stops with status 8 before any backup, and writes
// with --force.
void tst_Cli::warningsStopTheUpdate()
{
    QFETCH(QByteArray, results);
    QFETCH(QStringList, exported);
    QFETCH(QStringList, command);
    QFETCH(int, exitCode);
    QFETCH(QString, stdoutStarts);
    QFETCH(QString, stderrIs);

    QString file = demo->results;
    if (results == "ranked") {
        // Puts 1, 2, 3 and so on in front of the demo's lines, as a ranking pasted whole would
        // have it. The ranks are then read as target numbers, which exist in another competition.
        QByteArray ranked;
        int rank = 0;
        for (const QString &line : resultLines(readFile(demo->results)))
            ranked += QByteArray::number(++rank) + ';' + line.toUtf8() + '\n';
        results = ranked;
    }
    // The table's own scores, as result lines.
    const bool unchanged = results.startsWith("table") && results != "table+changed";
    if (results.startsWith("table")) {
        QStringList rows;
        READ_RESULTAT_ROWS(demo->resultarc, rows);
        // The loop below takes three rows, so fewer would make it read past the end of the list.
        QVERIFY(rows.size() >= 3);
        QByteArray lines;
        for (int i = 0; i < 3; ++i) {
            // A row is target, total, tens, nines and the four series, separated by semicolons.
            // Without the total it has the layout of a results file.
            QStringList fields = rows.at(i).split(';');
            fields.removeAt(1); // the total, which the file does not give
            // One point more in the last series. The total goes up by one, so the line is no lower
            // score and only the other competition is left to warn of.
            if (i == 2 && results == "table+changed")
                fields.last() = QString::number(fields.last().toInt() + 1);
            lines += fields.join(';').toUtf8() + '\n';
        }
        // A target that is not a number, in a line of the right length, after three good ones: it
        // is refused as a line and not taken for a heading.
        if (results == "table+refused")
            lines += "x;1;2;3;4;5;6\n";
        results = lines;
    }
    if (results != "demo") {
        file = demo->root.path() + "/résultats.csv";
        QVERIFY(writeFile(file, results));
    }
    // Runs in this process, like the command under test, with the same settings, so the second run
    // finds what the first remembered.
    if (!exported.isEmpty()) {
        RUN_CLI(made, QStringList{"--resultarc", demo->resultarc} + exported, work);
        QVERIFY2(made.exitCode == 0, qPrintable(describe(made)));
        // The export's file goes away again. The removal also fails, and so tells, if the export
        // did not write under its default name.
        QVERIFY(QFile::remove(work + "/resultarc-export.csv"));
    }
    QStringList before;
    READ_RESULTAT_ROWS(demo->resultarc, before);
    const QMap<QString, QByteArray> resultarcBefore = folderSnapshot(demo->resultarc);

    RUN_CLI(run, QStringList{"--resultarc", demo->resultarc} + command.replaceInStrings("RESULTS", file), work);
    QCOMPARE(run.exitCode, exitCode);
    const QString out = QString::fromUtf8(run.out);
    QVERIFY2(out.startsWith(stdoutStarts), qPrintable(describe(run)));
    QCOMPARE(QString::fromUtf8(run.err), stderrIs);

    // Stopped: not a byte changed, no backup, no script. Forced: written.
    const bool written = command.first() == "update" && exitCode == 0 && !unchanged;
    // For a stopped update, no entry is the proof that it stopped before the backup and not
    // between the backup and the script.
    QCOMPARE(BackupHistory::entries().size(), written ? 1 : 0);
    QCOMPARE(QFile::exists(work + "/zelkor.sql"), written);
    if (!written) {
        QCOMPARE(folderSnapshot(demo->resultarc), resultarcBefore);
        return;
    }
    QStringList after;
    READ_RESULTAT_ROWS(demo->resultarc, after);
    QCOMPARE(after, applied(before, resultLines(results)));
}

// An export is remembered with its Result'arc folder and its competition's
// label; a results file checked in another installation, whose competition
// of that number is another one, is never told against it.
void tst_Cli::exportOfAnotherInstallation()
{
    // A second installation with the same content, so competition 2 exists in both under the same
    // number and label. Only the folder tells them apart.
    DemoInstall other;
    QString error;
    QVERIFY2(other.create(&error), qPrintable(error));
    RUN_CLI(made, QStringList{"--resultarc", other.resultarc, "export", "--competition", "2", "--depart", "1"},
            work);
    QVERIFY2(made.exitCode == 0, qPrintable(describe(made)));
    const LastExport last = LastExport::load();
    // The folder is kept in canonical form, so that two ways of writing the same path are one
    // installation.
    QCOMPARE(last.directory, QFileInfo(other.resultarc).canonicalFilePath());
    // The identifier is a 64-bit number, which the comparison has to match in type as well as in
    // value.
    QCOMPARE(last.competition, qint64(2));
    QCOMPARE(last.label, QStringLiteral("Concours salle de Vichy Vichy 2026-01-17"));
    QCOMPARE(last.shoot, 1);

    const QString file = demo->root.path() + "/résultats.csv";
    QVERIFY(writeFile(file, "1;12;16;128;131;120;127\n2;4;19;121;118;121;102\n"));
    RUN_CLI(run, QStringList{"--resultarc", demo->resultarc, "check", file}, work);
    const QString out = QString::fromUtf8(run.out);
    QVERIFY2(out.startsWith("Écrire 2 scores dans Result'arc ?\n"), qPrintable(describe(run)));
    // The export was of competition 2 and the file writes to competition 1. In the same
    // installation that would be told; here the folder differs, so it must not be.
    QVERIFY2(!out.contains("Le dernier export"), qPrintable(out));
    QCOMPARE(QString::fromUtf8(run.err), QString());
    // Only the lower scores are to check: no "other competition" among them.
    QCOMPARE(run.exitCode, 8);
    // Asked of update as well, because its sentence lists the reasons it stops: lower scores only.
    // In the same installation the same lines also count as scores of another competition.
    RUN_CLI(update, QStringList{"--resultarc", demo->resultarc, "update", file}, work);
    QCOMPARE(QString::fromUtf8(update.err),
             QStringLiteral("2 scores en baisse.\ndes lignes sont à vérifier : rien n'a été écrit ; relancez avec "
                            "--force pour écrire quand même\n"));
}

void tst_Cli::folderUnavailable_data()
{
    QTest::addColumn<QStringList>("arguments"); // RESULTS: the demo's results
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("exitCode");

    const QStringList check{"check", "RESULTS"};
    const QStringList update{"update", "RESULTS"};
    const QStringList exportShoot{"export", "--competition", "2", "--depart", "1"};
    // Without write permission the status is 5, and for a folder held by another copy it is 6: one
    // needs another folder, the other only patience.
    QTest::newRow("competitions, working folder read-only") << QStringList{"competitions"} << "work read-only" << 5;
    QTest::newRow("export, working folder read-only") << exportShoot << "work read-only" << 5;
    QTest::newRow("check, working folder read-only") << check << "work read-only" << 5;
    QTest::newRow("update, working folder read-only") << update << "work read-only" << 5;
    QTest::newRow("competitions, working folder in use") << QStringList{"competitions"} << "work held" << 6;
    QTest::newRow("export, working folder in use") << exportShoot << "work held" << 6;
    QTest::newRow("check, working folder in use") << check << "work held" << 6;
    QTest::newRow("update, working folder in use") << update << "work held" << 6;
    // These two commands take the Result'arc folder too, because they change it.
    QTest::newRow("update, Result'arc in use") << update << "resultarc held" << 6;
    QTest::newRow("restore, Result'arc in use") << QStringList{"restore"} << "resultarc held" << 6;
}

// A folder the job cannot have: the dialog's words, and nothing changed in
// Result'arc, its backups or the history.
void tst_Cli::folderUnavailable()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, fault);
    QFETCH(int, exitCode);

    // A pair to restore, unlike the table in place.
    QVERIFY(writeFile(demo->file("Resultat-old.FIC"), "another table"));
    // The index is a copy of the one in place and does not belong to the data laid above. That
    // does no harm, since no row gets as far as restoring it.
    QVERIFY(QFile::copy(demo->file("Resultat.ndx"), demo->file("Resultat-old.ndx")));
    arguments.replaceInStrings("RESULTS", demo->results);
    const QString folder = QFileInfo(fault.startsWith("work") ? work : demo->resultarc).canonicalFilePath();
    // This process counts as another running copy.
    QLockFile held(folder + (fault.startsWith("work") ? "/ostrel-travail.lck" : "/ostrel-resultarc.lck"));
    // Holds nothing in the rows with a lock, and the reset after the run is then without effect.
    QScopedPointer<PermissionsGuard> guard;
    if (fault.endsWith("held")) {
        // A waiting time of 0: the lock is free in a new demo, so failing to get it at once is an
        // error in the set-up.
        QVERIFY(held.tryLock(0));
    } else {
        SKIP_WITHOUT_PERMISSION_BITS();
        guard.reset(new PermissionsGuard(work, PermissionsGuard::readOnlyFolder()));
        QVERIFY(guard->isApplied());
    }
    const QMap<QString, QByteArray> before = folderSnapshot(demo->resultarc);

    RUN_CLI(run, QStringList{"--resultarc", demo->resultarc} + arguments, work);
    // Permissions are put back before the first check, which may leave the function.
    guard.reset();
    QCOMPARE(run.exitCode, exitCode);
    const QString message = exitCode == 5
        ? "Ostrel ne peut pas écrire dans le dossier de travail " + folder
            + ". Lancez Ostrel depuis un dossier où vous pouvez écrire (vos Documents, par exemple).\n"
        : "Une autre fenêtre ou commande d'Ostrel utilise le dossier " + folder
            + ". Attendez qu'elle ait fini, puis recommencez.\n";
    QCOMPARE(QString::fromUtf8(run.err), message);
    // An update says what it would write before it asks for Result'arc's folder.
    QCOMPARE(QString::fromUtf8(run.out),
             arguments.first() == "update" && fault == "resultarc held" ? demoLook : QString());
    QCOMPARE(folderSnapshot(demo->resultarc), before);
    // No history entry either: the folders are asked for before the backup is made, so a refusal
    // leaves nothing half done.
    QCOMPARE(BackupHistory::entries().size(), 0);
    QVERIFY(!QFile::exists(work + "/zelkor.sql"));
}

// update, then restore: the table as it was, byte for byte; restoring the
// entry the restore made gives the updated table back.
void tst_Cli::restoreUndoesUpdateAndItself()
{
    // Kept as bytes, not rows: restore has to give back the files themselves, index included, and
    // not only equal scores.
    const QByteArray original = tablePair(*demo);
    RUN_CLI(update, {"--resultarc", demo->resultarc, "update", demo->results}, work);
    QCOMPARE(update.exitCode, 0);
    const QByteArray updated = tablePair(*demo);
    // If the update had changed nothing, every comparison below would hold without restore doing
    // anything.
    QVERIFY(updated != original);
    const int entriesAfterUpdate = BackupHistory::entries().size();

    RUN_CLI(restore, {"--resultarc", demo->resultarc, "restore"}, work);
    QVERIFY2(restore.exitCode == 0, qPrintable(describe(restore)));
    QVERIFY(restore.out.startsWith("Fermez Result'arc avant de continuer"));
    QCOMPARE(tablePair(*demo), original);
    QStringList rows;
    READ_RESULTAT_ROWS(demo->resultarc, rows);
    // The number of scores the demo is delivered with. Reading it through the query helper also
    // shows that the restored index fits its table.
    QCOMPARE(rows.size(), 64);

    const QVector<BackupHistory::Entry> entries = BackupHistory::entries();
    // restore saves the table it replaces, which is what makes it possible to undo a restore.
    QCOMPARE(entries.size(), entriesAfterUpdate + 1);
    // The list begins with the newest entry, here the one restore has just made. The command has
    // to name it in full, so that its line can be typed again.
    const QString made = entries.first().name;
    QVERIFY2(restore.out.contains("ostrel-cli restore " + made.toUtf8()), restore.out.constData());

    RUN_CLI(undo, {"--resultarc", demo->resultarc, "restore", made}, work);
    QVERIFY2(undo.exitCode == 0, qPrintable(describe(undo)));
    QCOMPARE(tablePair(*demo), updated);
    // Names containing "Resultat." are the data file and its index. The old pair is written
    // "Resultat-old." and does not match, so a third name would be a temporary copy.
    QStringList names;
    for (const QString &file : QDir(demo->resultarc).entryList(QDir::Files))
        names.append(file);
    QVERIFY2(names.filter("Resultat.").size() == 2, qPrintable(names.join(' '))); // nothing left aside
}

void tst_Cli::restoreRefusals_data()
{
    QTest::addColumn<QString>("setUp");
    QTest::addColumn<QStringList>("extra"); // after "restore"; ENTRY stands for the entry made
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("stderrHas");

    // A new demo has no old pair, and restore without a name looks for nothing else.
    QTest::newRow("no old pair") << "" << QStringList{} << 3 << "il manque Resultat.FIC ou Resultat.ndx";
    QTest::newRow("unknown entry") << "" << QStringList{"20200101-000000"} << 3
                                   << "Aucune sauvegarde ne s'appelle 20200101-000000";
    // The entry is sound but notes another folder as its origin. Putting the scores of one
    // installation into another takes an explicit --force.
    QTest::newRow("entry of another directory") << "elsewhere" << QStringList{"ENTRY"} << 3
                                                << "Ajoutez --force";
    QTest::newRow("entry of another directory, forced") << "elsewhere" << QStringList{"ENTRY", "--force"} << 0
                                                        << "";
    // The data file copies, the index does not: the pair in place stays whole.
    QTest::newRow("entry index unreadable") << "index unreadable" << QStringList{"ENTRY", "--force"} << 5
                                            << "Rien n'a été changé";
}

void tst_Cli::restoreRefusals()
{
    QFETCH(QString, setUp);
    QFETCH(QStringList, extra);
    QFETCH(int, exitCode);
    QFETCH(QString, stderrHas);

    QString entry;
    QScopedPointer<PermissionsGuard> guard;
    if (!setUp.isEmpty()) {
        // The root of the demo stands for another directory: it exists but is not the one the
        // command is given.
        entry = record(setUp == "elsewhere" ? demo->root.path() : demo->resultarc);
        QVERIFY(!entry.isEmpty());
        const QString path = BackupHistory::entry(entry).path;
        // A table other than the one in place, so that a restore shows.
        QVERIFY(writeFile(path + "/Resultat.FIC", "another table"));
        if (setUp == "index unreadable") {
            SKIP_WITHOUT_PERMISSION_BITS();
            // The file is there, but reading it is forbidden. The row gives --force because the
            // entry's data has been altered, so the command goes past its checks and fails in the
            // copy itself.
            guard.reset(new PermissionsGuard(path + "/Resultat.ndx", PermissionsGuard::none()));
            QVERIFY(guard->isApplied());
        }
    }
    // Without an entry there is no ENTRY in the arguments, and the empty name replaces nothing.
    extra.replaceInStrings("ENTRY", entry);
    const QByteArray pairBefore = tablePair(*demo);
    const QMap<QString, QByteArray> before = folderSnapshot(demo->resultarc);
    const int entriesBefore = BackupHistory::entries().size();

    RUN_CLI(run, QStringList{"--resultarc", demo->resultarc, "restore"} + extra, work);
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(QString::fromUtf8(run.err).contains(stderrHas), qPrintable(describe(run)));
    // The one row that succeeds has to show the entry's data in place and the former table added
    // to the history. All the others must leave the folder and the history as they were.
    if (exitCode == 0) {
        QCOMPARE(readFile(demo->file("Resultat.FIC")), QByteArray("another table"));
        QCOMPARE(BackupHistory::entries().size(), entriesBefore + 1);
    } else {
        QCOMPARE(tablePair(*demo), pairBefore);
        QCOMPARE(folderSnapshot(demo->resultarc), before);
        QCOMPARE(BackupHistory::entries().size(), entriesBefore);
    }
}

void tst_Cli::listsBackups()
{
    // An empty history is not an error: status 0, nothing on standard output, and the sentence on
    // standard error, so that a script reads an empty list. The command needs no Result'arc
    // directory.
    RUN_CLI(none, {"backups"}, work);
    QCOMPARE(none.exitCode, 0);
    QVERIFY(none.out.isEmpty());
    QVERIFY2(none.err.startsWith("Aucune sauvegarde dans "), none.err.constData());

    const QString older = record(demo->resultarc);
    QVERIFY(QFile::remove(demo->file("Resultat.ndx")));
    QVERIFY(writeFile(demo->file("Resultat.ndx"), "short"));
    // The origin is only text kept with the entry, so the folder need not exist. Its space, accent
    // and apostrophe have to come through to the listing.
    const QString newer = record(QString::fromUtf8("D:/Tir à l'arc"));
    QVERIFY(!older.isEmpty() && !newer.isEmpty());

    RUN_CLI(run, {"backups"}, work);
    QCOMPARE(run.exitCode, 0);
    const QStringList lines = QString::fromUtf8(run.out).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    const QStringList first = lines.at(0).split('\t');
    // Name, date, origin and the size of each of the two files, separated by tabs; the origin may
    // hold spaces.
    QCOMPARE(first.size(), 5);
    QCOMPARE(first.at(0), newer);
    QCOMPARE(first.at(1), BackupHistory::entry(newer).made.toString("dd/MM/yyyy HH:mm:ss"));
    QCOMPARE(first.at(2), QString::fromUtf8("D:/Tir à l'arc"));
    QCOMPARE(first.at(3), QString("Resultat.FIC %1 octets").arg(QFileInfo(demo->file("Resultat.FIC")).size()));
    // The five bytes of "short", written above: the sizes are those of the entry's own files. The
    // older entry keeps the full index it was made with.
    QCOMPARE(first.at(4), QString("Resultat.ndx 5 octets"));
    QCOMPARE(lines.at(1).section('\t', 0, 0), older);
    QCOMPARE(lines.at(1).section('\t', 2, 2), demo->resultarc);

    // An entry whose files changed since it was made is marked.
    QVERIFY(writeFile(BackupHistory::entry(older).path + "/Resultat.ndx", "changed"));
    RUN_CLI(damaged, {"backups"}, work);
    const QStringList marked = QString::fromUtf8(damaged.out).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(marked.size(), 2);
    // The entry that was not touched is listed exactly as before. Only the other gets a sixth
    // field.
    QCOMPARE(marked.at(0), lines.at(0));
    QCOMPARE(marked.at(1).split('\t').size(), 6);
    QCOMPARE(marked.at(1).section('\t', 5), QString::fromUtf8("abîmée"));
}

void tst_Cli::missingHelperFolder_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("helper");

    QTest::newRow("competitions") << QStringList{"competitions"} << 4 << "SQLSelect.exe est introuvable";
    QTest::newRow("export") << QStringList{"export", "--competition", "2", "--depart", "1"} << 4
                            << "SQLSelect.exe est introuvable";
    // A command that only reads names one helper. Those that work on results ask for both at the
    // start, check included, so that a dry run already tells what the update would lack.
    QTest::newRow("update") << QStringList{"update", "RESULTS"} << 4
                            << "SQLSelect.exe et SQLScript.exe sont introuvables";
    QTest::newRow("check") << QStringList{"check", "RESULTS"} << 4
                           << "SQLSelect.exe et SQLScript.exe sont introuvables";
}

// A copy of the program without SQLSelect/ beside it says which helpers
// are missing and where they go, before it writes anything: no backup, no
// history entry, no lock, no work file; the table is unchanged.
void tst_Cli::missingHelperFolder()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, helper);

    // A folder with nothing but the program in it. The program has to look for its helpers beside
    // itself and not in the working folder.
    QTemporaryDir lone;
    const QString program = lone.path() + "/ostrel-cli";
    QVERIFY(QFile::copy(QStringLiteral(OSTREL_CLI), program));
    arguments.replaceInStrings("RESULTS", demo->results);
    const QByteArray pairBefore = tablePair(*demo);

    const QMap<QString, QByteArray> installation = folderSnapshot(demo->resultarc);
    const int entriesBefore = BackupHistory::entries().size();
    // Hidden files are listed too, so that a lock or work file of any name would be seen.
    const QStringList workBefore = QDir(work).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);

    RUN_CLI_PROCESS(run, QStringList{"--resultarc", demo->resultarc} + arguments, work, program);
    QCOMPARE(run.exitCode, exitCode);
    // The sentence names the full folder in the system's own way of writing paths, so that it can
    // be copied into a file manager.
    const QString told = helper + " dans " + QDir::toNativeSeparators(lone.path() + "/SQLSelect")
        + ". Copiez-y les programmes SQLSelect.exe et SQLScript.exe fournis avec Result'arc, avec les fichiers qui sont à côté d'eux (voir LISEZMOI.txt "
          "dans ce dossier), puis recommencez.";
    QVERIFY2(run.err.contains(told.toUtf8()), qPrintable(describe(run)));
    QVERIFY(run.out.isEmpty());
    QCOMPARE(tablePair(*demo), pairBefore);
    QCOMPARE(folderSnapshot(demo->resultarc), installation);
    QCOMPARE(BackupHistory::entries().size(), entriesBefore);
    QCOMPARE(QDir(work).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), workBefore);
}

void tst_Cli::helperNotLoaded_data()
{
    QTest::addColumn<QString>("helper"); // the one that cannot start
    QTest::addColumn<QStringList>("arguments");
    // The query helper comes first and stops the command before any copy. The script helper is
    // started only after the backup, so in that row the history has one entry and the old pair
    // exists.
    QTest::addColumn<bool>("tableCopied"); // the update had backed up the table

    QTest::newRow("competitions") << "SQLSelect.exe" << QStringList{"competitions"} << false;
    QTest::newRow("export") << "SQLSelect.exe" << QStringList{"export", "--competition", "2", "--depart", "1"}
                            << false;
    QTest::newRow("check") << "SQLSelect.exe" << QStringList{"check", "RESULTS"} << false;
    QTest::newRow("update, query helper") << "SQLSelect.exe" << QStringList{"update", "RESULTS"} << false;
    QTest::newRow("update, script helper") << "SQLScript.exe" << QStringList{"update", "RESULTS"} << true;
}

// A helper copied without the files it needs starts and is ended at once by
// its system: the console says so in the dialog's words, status 4, never
// "Aucune compétition", and the table is as it was.
void tst_Cli::helperNotLoaded()
{
    QFETCH(QString, helper);
    QFETCH(QStringList, arguments);
    QFETCH(bool, tableCopied);

    // Set before anything is changed, so that the helpers are put back even when the row is
    // skipped or a check fails. Otherwise every test after this one would run with a broken
    // helper.
    const auto restore = qScopeGuard([] { installStandInHelpers(); });
    if (!installUnloadableHelper(helper))
        QSKIP("No helper that crashes before running can be made here");
    arguments.replaceInStrings("RESULTS", demo->results);
    QStringList before;
    READ_RESULTAT_ROWS(demo->resultarc, before);

    RUN_CLI(run, QStringList{"--resultarc", demo->resultarc} + arguments, work);
    QCOMPARE(run.exitCode, 4);
    const QString told = helper
        + " n'a pas pu démarrer : il lui manque sans doute des fichiers fournis avec Result'arc. Copiez tout le "
          "dossier des programmes de Result'arc dans "
        + QDir::toNativeSeparators(helperFolder()) + ", puis recommencez.\n";
    // Compared from the first character: the cause comes before any other sentence, since what
    // follows depends on it.
    QVERIFY2(QString::fromUtf8(run.err).startsWith(told), qPrintable(describe(run)));
    QVERIFY2(!run.err.contains("Aucune compétition"), qPrintable(describe(run)));
    // After the script helper, the table read back is told as it is.
    if (tableCopied)
        QCOMPARE(QString::fromUtf8(run.err), told + "Rien n'a été changé dans Result'arc.\n");
    installStandInHelpers();
    QStringList after;
    READ_RESULTAT_ROWS(demo->resultarc, after);
    QCOMPARE(after, before);
    // The backup of the failed update stays in the history, though the table was not changed: it
    // is not taken back.
    QCOMPARE(BackupHistory::entries().size(), tableCopied ? 1 : 0);
}

// The locks of a job: the working folder may be the Result'arc folder; a lock
// that cannot be made says why; a lock left by another computer says whose
// it is and what to do, and unlock removes it; a running copy's lock stays.
void tst_Cli::locksTellTheTruth_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<int>("updateExit");
    QTest::addColumn<int>("unlockExit"); // -1: unlock is not run

    QTest::newRow("working folder is the Result'arc folder") << "same folder" << 0 << -1;
#ifdef Q_OS_UNIX
    QTest::newRow("working folder full") << "full" << 5 << -1;
#endif
    // Such a lock cannot be checked from here, as the process is on another machine. The command
    // leaves it, and unlock is the explicit way to remove it.
    QTest::newRow("lock left by another computer") << "another computer" << 6 << 0;
    // The owner can be seen to be running, so unlock refuses with the same status as the update.
    QTest::newRow("lock of a running copy here") << "running here" << 6 << 6;
}

void tst_Cli::locksTellTheTruth()
{
    QFETCH(QString, fixture);
    QFETCH(int, updateExit);
    QFETCH(int, unlockExit);

    // The canonical form, because the locks are made there and the messages repeat it.
    const QString dir = QFileInfo(demo->resultarc).canonicalFilePath();
    const QString lock = dir + "/ostrel-resultarc.lck";
    const QString from = fixture == "same folder" ? dir : work;
    const QStringList update{"--resultarc", demo->resultarc, "update", demo->results};
    // Only an object until tryLock is called, so the rows without a running copy are not affected
    // by it.
    QLockFile held(lock);
    if (fixture == "another computer")
        QVERIFY(writeForeignLock(lock));
    else if (fixture == "running here")
        QVERIFY(held.tryLock(0));
    const QByteArray pairBefore = tablePair(*demo);

    FileSizeCap cap;
    // With a limit of 0 bytes a file can be created but nothing can be written in it, as on a full
    // disk. It holds for the whole process, so it covers only the run and is released before any
    // check.
    if (fixture == "full")
        QVERIFY(cap.apply(0));
    RUN_CLI(run, update, from);
    cap.release();
    QCOMPARE(run.exitCode, updateExit);

    QString told;
    // The reason at the end is the system's text for a file over the limit. It is passed on
    // because the folder itself looks in order, and the advice alone would mislead.
    if (fixture == "full") {
        told = "Ostrel ne peut pas écrire dans le dossier de travail " + QFileInfo(work).canonicalFilePath()
            + ". Lancez Ostrel depuis un dossier où vous pouvez écrire (vos Documents, par exemple).\n"
              "Raison donnée par le système : File too large\n";
    } else if (fixture == "another computer") {
        // The name and the time come from the lock file, not from this machine.
        told = "Le dossier " + dir + " est pris par Ostrel sur l'ordinateur POSTE-GREFFE-2 depuis le "
               "14/03/2026 à 09:26.\nSi Ostrel ne fonctionne plus sur cet ordinateur, supprimez le fichier "
            + QDir::toNativeSeparators(lock) + " (ou lancez « ostrel-cli unlock »), puis recommencez.\n";
    } else if (fixture == "running here") {
        told = "Une autre fenêtre ou commande d'Ostrel utilise le dossier " + dir + ". Attendez qu'elle ait fini, puis recommencez.\n";
    }
    QCOMPARE(QString::fromUtf8(run.err), told);
    if (updateExit == 0) {
        QCOMPARE(QString::fromUtf8(run.out),
                 demoLook + "Les scores ont été mis à jour dans Result'arc.\n39 scores écrits et relus dans Result'arc.\n"
                            "La table d'avant est gardée (Resultat-old.FIC et l'historique).\n");
        QVERIFY(tablePair(*demo) != pairBefore);
        // Working in the Result'arc folder takes two locks side by side in it. They have different
        // names, so the command does not block itself, and both are gone at the end.
        QVERIFY(!QFile::exists(lock));
        QVERIFY(!QFile::exists(dir + "/ostrel-travail.lck"));
        return;
    }
    // On a full folder the work lock fails before the results are read. With the other locks the
    // look is made first, as only writing needs the Result'arc folder.
    QCOMPARE(QString::fromUtf8(run.out), fixture == "full" ? QString() : demoLook);
    QCOMPARE(tablePair(*demo), pairBefore);
    QVERIFY(!QFile::exists(demo->file("Resultat-old.FIC")));
    QVERIFY(!QFile::exists(work + "/zelkor.sql"));
    QCOMPARE(BackupHistory::entries().size(), 0);
    // A lock that is refused stays where it was. On the full folder none existed, and none may be
    // left by the attempt.
    QCOMPARE(QFile::exists(lock), fixture != "full");
    if (unlockExit < 0)
        return;

    RUN_CLI(unlock, {"--resultarc", demo->resultarc, "unlock"}, work);
    QCOMPARE(unlock.exitCode, unlockExit);
    if (unlockExit == 0) {
        QCOMPARE(QString::fromUtf8(unlock.out),
                 "Verrou retiré : " + QDir::toNativeSeparators(lock)
                     + " (Ostrel sur l'ordinateur POSTE-GREFFE-2, depuis le 14/03/2026 à 09:26).\n");
        QVERIFY(unlock.err.isEmpty());
        QVERIFY(!QFile::exists(lock));
        // The same update that was refused now goes through, which shows that the lock was the
        // only obstacle and that nothing else was left behind.
        RUN_CLI(again, update, work);
        QCOMPARE(again.exitCode, 0);
        QVERIFY(tablePair(*demo) != pairBefore);
    } else {
        QVERIFY(unlock.out.isEmpty());
        QCOMPARE(QString::fromUtf8(unlock.err), told);
        QVERIFY(QFile::exists(lock));
        // The file could be there while the lock is lost, so the lock object is asked as well.
        QVERIFY(held.isLocked());
    }
}

// restore puts back an entry only when its files are those it was made
// with, or when told to; entries older than the check, and the old pair,
// go back as they are, and say so.
void tst_Cli::unlockTellsEachLock_data()
{
    QTest::addColumn<bool>("leftElsewhere"); // another computer's lock in the Result'arc folder, kept there
    QTest::addColumn<bool>("heldHere");      // this process holds the working folder
    QTest::addColumn<int>("exitCode");
    // %1: the Result'arc folder, %2: the working folder, %3: the Result'arc
    // folder's lock file. A line of what is told that ends with " : " is
    // followed by the system's reason.
    QTest::addColumn<QString>("printed");
    QTest::addColumn<QStringList>("told");

    QTest::newRow("no lock anywhere") << false << false << 0
                                      << QString::fromUtf8("Aucun verrou à retirer dans %1 ni dans %2.\n")
                                      << QStringList();
#ifdef Q_OS_UNIX
    // Only for Unix, where removing a file needs write permission on its folder. The row makes the
    // folder read-only around the lock.
    QTest::newRow("lock that cannot be removed")
        << true << false << 5 << QString() << QStringList{"Impossible de retirer le verrou %3 : "};
    // A running copy's lock says more than one that cannot be removed.
    QTest::newRow("held here, and one that cannot be removed")
        << true << true << 6 << QString()
        << QStringList{"Impossible de retirer le verrou %3 : ",
                       QString::fromUtf8("Une autre fenêtre ou commande d'Ostrel utilise le dossier %2. "
                                         "Attendez qu'elle ait fini, puis recommencez.")};
#endif
}

// unlock tells each lock it met, and ends with the status of the one that
// says most; a lock it cannot remove stays where it was.
void tst_Cli::unlockTellsEachLock()
{
    QFETCH(bool, leftElsewhere);
    QFETCH(bool, heldHere);
    QFETCH(int, exitCode);
    QFETCH(QString, printed);
    QFETCH(QStringList, told);

    const QString dir = QFileInfo(demo->resultarc).canonicalFilePath();
    const QString lock = dir + "/ostrel-resultarc.lck";
    const QString workFolder = QFileInfo(work).canonicalFilePath();
    // The text is taken by value because replace changes it in place. The same function fills in
    // what is printed and what is told.
    const auto filled = [&](QString text) {
        return text.replace("%1", dir).replace("%2", workFolder).replace("%3", QDir::toNativeSeparators(lock));
    };
    // Named as the command names its work lock, in the folder where it runs, so that it meets this
    // one.
    QLockFile held(work + "/ostrel-travail.lck");
    if (heldHere)
        QVERIFY(held.tryLock(0));
    std::unique_ptr<PermissionsGuard> readOnly;
    if (leftElsewhere) {
        QVERIFY(writeForeignLock(lock));
        // Applied after the lock is written, since nothing can be created in the folder from then
        // on.
        readOnly.reset(new PermissionsGuard(demo->resultarc, PermissionsGuard::readOnlyFolder()));
        QVERIFY(readOnly->isApplied());
    }

    RUN_CLI(run, {"--resultarc", demo->resultarc, "unlock"}, work);
    // Before the checks, so that the demo can be removed if one of them fails.
    readOnly.reset();
    QCOMPARE(run.exitCode, exitCode);
    QCOMPARE(QString::fromUtf8(run.out), filled(printed));
    const QStringList lines = QString::fromUtf8(run.err).split('\n', Qt::SkipEmptyParts);
    // One line for each lock met and no more. The number is checked before the loop, which uses
    // the same index for both lists.
    QCOMPARE(lines.size(), told.size());
    for (int i = 0; i < told.size(); ++i) {
        const QString expected = filled(told.at(i));
        // The system's reason differs between systems, so only its presence is asked: the line has
        // to be longer than the fixed part.
        if (expected.endsWith(" : "))
            QVERIFY2(lines.at(i).startsWith(expected) && lines.at(i).size() > expected.size(), qPrintable(lines.at(i)));
        else
            QCOMPARE(lines.at(i), expected);
    }
    QCOMPARE(QFile::exists(lock), leftElsewhere);
    // unlock must not have taken the lock from this process while dealing with the other one.
    QCOMPARE(held.isLocked(), heldHere);
}

void tst_Cli::restoreChecksTheEntry_data()
{
    QTest::addColumn<QString>("setUp");
    QTest::addColumn<bool>("force");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("told"); // standard error; ENTRY: the entry's name

    // The status is that of a refusal, and the sentence names the file concerned. With --force the
    // same finding becomes a warning and the restore goes on.
    QTest::newRow("data changed since")
        << "changed" << false << 3
        << "La sauvegarde ENTRY est abîmée : Resultat.FIC a changé depuis qu'elle a été faite. "
           "Rien n'a été changé. Ajoutez --force pour la remettre quand même.\n";
    QTest::newRow("data changed since, forced")
        << "changed" << true << 0
        << "La sauvegarde ENTRY est abîmée (Resultat.FIC a changé depuis qu'elle a été faite) : elle est remise "
           "quand même, telle quelle.\n";
    // Not being able to check is told apart from having found damage. Both stop without --force,
    // with different words.
    QTest::newRow("entry made before manifests")
        << "no manifest" << false << 3
        << "Cette copie ne peut pas être contrôlée (elle n'a pas d'empreinte (contenu.txt)) : rien n'a été changé. "
           "Ajoutez --force pour la remettre quand même.\n";
    QTest::newRow("entry made before manifests, forced")
        << "no manifest" << true << 0
        << "La sauvegarde ENTRY ne peut pas être contrôlée (elle n'a pas d'empreinte (contenu.txt)) : elle est "
           "remise telle quelle, sans contrôle.\n";
    // The old pair is checked through the history entry made with it. When they agree, nothing is
    // said.
    QTest::newRow("Resultat-old pair, noted") << "noted old pair" << false << 0 << "";
    QTest::newRow("Resultat-old pair changed since")
        << "changed old pair" << false << 3
        << "La copie Resultat-old.FIC et Resultat-old.ndx est abîmée : Resultat-old.FIC ne correspond plus à la "
           "sauvegarde ENTRY faite en même temps. Rien n'a été changé. Ajoutez --force pour la remettre quand même.\n";
    QTest::newRow("Resultat-old pair of an earlier version")
        << "old pair" << false << 3
        << "Cette copie ne peut pas être contrôlée (aucune sauvegarde de l'historique n'a été faite avec elle) : "
           "rien n'a été changé. Ajoutez --force pour la remettre quand même.\n";
    QTest::newRow("Resultat-old pair of an earlier version, forced")
        << "old pair" << true << 0
        << "La copie Resultat-old.FIC et Resultat-old.ndx ne peut pas être contrôlée (aucune sauvegarde de "
           "l'historique n'a été faite avec elle) : elle est remise telle quelle, sans contrôle.\n";
}

void tst_Cli::restoreChecksTheEntry()
{
    QFETCH(QString, setUp);
    QFETCH(bool, force);
    QFETCH(int, exitCode);
    QFETCH(QString, told);

    // One byte replaced by another: the size stays the same, so the change can be found only by
    // reading the content. The file also differs from the table in place, which makes a restore
    // visible.
    const QByteArray changedData = readFile(demo->file("Resultat.FIC")).replace(0, 1, "#");
    QStringList arguments{"--resultarc", demo->resultarc, "restore"};
    QString entry;
    if (setUp == "old pair") {
        QVERIFY(writeFile(demo->file("Resultat-old.FIC"), changedData));
        QVERIFY(QFile::copy(demo->file("Resultat.ndx"), demo->file("Resultat-old.ndx")));
    } else if (setUp == "noted old pair") {
        // The pair is noted with the changed data, so it agrees with its entry although it differs
        // from the table.
        QVERIFY(!layNotedOldPair(demo->resultarc, changedData, readFile(demo->file("Resultat.ndx"))).isEmpty());
    } else if (setUp == "changed old pair") {
        // Noted with the table's own data and altered only afterwards, so that the pair no longer
        // agrees with its entry. The entry's name is kept, as the message gives it.
        entry = layNotedOldPair(demo->resultarc, readFile(demo->file("Resultat.FIC")),
                                readFile(demo->file("Resultat.ndx")));
        QVERIFY(!entry.isEmpty());
        QVERIFY(writeFile(demo->file("Resultat-old.FIC"), changedData));
    } else {
        entry = record(demo->resultarc);
        QVERIFY(!entry.isEmpty());
        const QString path = BackupHistory::entry(entry).path;
        QVERIFY(writeFile(path + "/Resultat.FIC", changedData));
        // The data is altered here too, but without the manifest nothing can notice: the message
        // must say that there was no check, not that the entry is damaged.
        if (setUp == "no manifest")
            QVERIFY(QFile::remove(path + "/contenu.txt"));
        arguments << entry;
    }
    if (force)
        arguments << "--force";
    const QMap<QString, QByteArray> before = folderSnapshot(demo->resultarc);
    const int entriesBefore = BackupHistory::entries().size();

    RUN_CLI(run, arguments, work);
    QCOMPARE(run.exitCode, exitCode);
    // Where no entry is named in the text, the replacement has nothing to do.
    QCOMPARE(QString::fromUtf8(run.err), told.replace("ENTRY", entry));
    if (exitCode != 0) {
        QVERIFY(run.out.isEmpty());
        QCOMPARE(folderSnapshot(demo->resultarc), before);
        QCOMPARE(BackupHistory::entries().size(), entriesBefore);
        return;
    }
    // Forced, the altered data goes back exactly as it is. The command does not repair or skip it.
    QCOMPARE(readFile(demo->file("Resultat.FIC")), changedData);
    QCOMPARE(BackupHistory::entries().size(), entriesBefore + 1);
    // Three set-ups end in "old pair", and for them the source is the pair of files. For the
    // others it is the entry given by name.
    const QString source = setUp.endsWith("old pair") ? QString("Resultat-old.FIC et Resultat-old.ndx")
                                                      : "la sauvegarde " + entry;
    const QString restored = "La table Resultat a été remise en place depuis " + source + ".\n";
    QVERIFY2(QString::fromUtf8(run.out).contains(restored), qPrintable(describe(run)));
}

// Refused lines reach the console as text: no control character of the file
// gets through, each line is cut as a box cuts it, and a file of many bad
// lines prints twenty of them and the count of the others.
void tst_Cli::refusedLinesAsText_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QByteArray>("results");
    QTest::addColumn<int>("exitCode");
    // A null array and an empty one differ: null means that the exact text is not compared and the
    // general rules at the end of the test are.
    QTest::addColumn<QByteArray>("printed"); // standard output, byte for byte; null: no control at all

    // Above the score there (495): nothing to check on it.
    const QByteArray good("12;30;5;140;140;140;140\n");
    const QByteArray montluconLook = "Écrire 1 score dans Result'arc ?\n"
                                     "Concours salle de Montluçon Montluçon 2025-12-06 — départ 1 : ";
    // 140 + 140 + 140 + 140 = 560, above the 495 in the table, so this line replaces a score
    // without a warning and the status depends on the refused lines alone.
    const QByteArray lambert = "1\t12\tLAMBERT Françoise\tLes Archers de Moulins\t495\t560\tremplace 495\n";
    const QByteArray without = "1 de ces cibles a déjà un score dans Result'arc : il sera remplacé.\n"
                               "41 archers du départ 1 n'ont pas de score dans ce fichier.\n";
    // The escape and bell bytes are printed as the visible texts \x1B and \x07. Sent as they are,
    // they would clear or colour the screen of whoever runs check.
    QTest::newRow("escape sequences")
        << "check" << good + "13;1;1;\x1b[2J\x1b[1;31mOK\x07;1;1;1\n" << 1
        << QByteArray(montluconLook + "1 cible\n" + without + "1 ligne laissée de côté.\n" + lambert
                      + "2\t13\t\t\t\t\tscore1 illisible: 13;1;1;\\x1B[2J\\x1B[1;31mOK\\x07;1;1;1\n");
    // The length is given because the data holds zero bytes, where a plain literal would be cut.
    // There is no line end in it, so the whole file is one first line and passes for a heading.
    QTest::newRow("binary file")
        << "check" << QByteArray("PK\x03\x04\x14\x00\x06\x00\x08\x00!\x00\x7f\x1b", 14) << 2
        << QByteArray("1\t\t\t\t\t\ten-tête, ignorée\n0 score à écrire, 0 ligne laissée de côté.\n");
    QByteArray everyByte;
    // 37 is odd, so it has no factor in common with 256, and each run of 256 steps gives every
    // byte value once, in a scattered order. The 4096 steps give each value 16 times.
    for (int i = 0; i < 4096; ++i)
        everyByte.append(char((i * 37) % 256));
    QTest::newRow("every byte value") << "check" << everyByte << 2 << QByteArray();
    // 17 characters before the 300 sevens. The message keeps the first 200 characters of the line
    // and adds an ellipsis, so a file without line ends cannot flood the console.
    const QByteArray longLine = "12;30;5;90;88;91;" + QByteArray(300, '7');
    QTest::newRow("300-character line")
        << "check" << longLine + "\n" << 2
        << "1\t12\t\t\t\t\tscore4 illisible: " + longLine.left(200) + "\xe2\x80\xa6\n"
           "0 score à écrire, 1 ligne laissée de côté.\n";
    QByteArray many = good;
    QByteArray reported; // as update reports them
    QByteArray looked;   // as check shows them
    for (int i = 2; i <= 26; ++i) {
        const QByteArray n = QByteArray::number(i);
        many += "fin " + n + "\n";
        if (i <= 21) {
            reported += "ligne " + n + " : Trop peu de valeurs: fin " + n + "\n";
            looked += n + "\t\t\t\t\t\tTrop peu de valeurs: fin " + n + "\n";
        }
    }
    const QByteArray more = "\xe2\x80\xa6 et 5 autres lignes refusées.\n";
    const QByteArray manyLook = montluconLook + "1 cible\n" + without + "25 lignes laissées de côté.\n";
    QTest::newRow("25 refused lines, check") << "check" << many << 1 << manyLook + lambert + looked + more;
    // The same file gives status 0 with update, as its one good line is written. The refused lines
    // are told before the writing, in sentences and not in columns.
    QTest::newRow("25 refused lines, update")
        << "update" << many << 0
        << manyLook + reported + more
            + "Les scores ont été mis à jour dans Result'arc.\n1 score écrit et relu dans Result'arc, "
              "25 lignes laissées de côté.\nLa table d'avant est gardée (Resultat-old.FIC et l'historique).\n";
}

void tst_Cli::refusedLinesAsText()
{
    QFETCH(QString, command);
    QFETCH(QByteArray, results);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, printed);

    const QString file = work + "/résultats.csv";
    QVERIFY(writeFile(file, results));
    RUN_CLI(run, {"--resultarc", demo->resultarc, command, file}, work);
    QCOMPARE(run.exitCode, exitCode);
    // Refused lines are part of the report, so they go to standard output. Standard error stays
    // free for failures of the command.
    QVERIFY2(run.err.isEmpty(), qPrintable(describe(run)));
    if (!printed.isNull()) {
        // The archers without a score come from Result'arc, not the file:
        // their line is left to the look's own tests.
        QByteArray out;
        // split gives an empty last piece after the final line end. Each piece gets its line end
        // back, so there is one too many, which chop takes away.
        for (const QByteArray &line : run.out.split('\n')) {
            if (!line.startsWith("Sans score dans ce fichier : "))
                out += line + '\n';
        }
        out.chop(1);
        QCOMPARE(out, printed);
        return;
    }
    // Only line ends and tabs below the blank, no DEL, no C1 control in UTF-8.
    for (int i = 0; i < run.out.size(); ++i) {
        const uchar c = uchar(run.out.at(i));
        // Bytes from 0x80 on pass here, as they belong to UTF-8 sequences. The next test deals
        // with the controls hidden among them.
        QVERIFY2(c == '\n' || c == '\t' || (c >= 0x20 && c != 0x7f), qPrintable(QString::number(i)));
        // In UTF-8 the codes U+0080 to U+009F are written C2 80 to C2 9F. Some terminals obey them
        // as they do the escape character. From C2 A0 on they are printable.
        if (c == 0xc2 && i + 1 < run.out.size())
            QVERIFY2(uchar(run.out.at(i + 1)) >= 0xa0, qPrintable(QString::number(i)));
    }
    for (const QByteArray &line : run.out.split('\n'))
        QVERIFY2(QString::fromUtf8(line).size() <= 240, line.constData()); // a number, a reason, then 200 and "…"
    QVERIFY(run.out.endsWith(" lignes laissées de côté.\n"));
}

// Identifiers past 2^31 in Result'arc: listed, exported and updated as
// any other.
void tst_Cli::identifiersPast32Bits_data()
{
    QTest::addColumn<QStringList>("arguments"); // RESULTS: a results file of the line below
    QTest::addColumn<QByteArray>("resultLine");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("printed"); // standard output; ROW: the archer's export row

    const QString riomLook = "Écrire 1 score dans Result'arc ?\nGrand Prix de Riom Riom 2026-05-02 — départ 1 : 1 cible\n";

    // 3000000000 is above 2147483647, the highest signed 32-bit number. Read into an int it would
    // become negative or fail.
    QTest::newRow("competitions") << QStringList{"competitions"} << QByteArray() << 0
                                  << QString::fromUtf8(demoCompetitions) + "3000000000\tGrand Prix de Riom Riom 2026-05-02\n";
    // ROW is replaced by the row the test builds from the installation, as the archer's details
    // are not repeated here.
    QTest::newRow("export") << QStringList{"export", "--competition", "3000000000", "--depart", "1", "--output", "-"}
                            << QByteArray() << 0 << "ROW\n";
    // 90 + 88 + 91 + 87 = 356. The target has no score yet, so the status is 0.
    QTest::newRow("check") << QStringList{"check", "RESULTS"} << QByteArray("3000000002;10;5;90;88;91;87") << 0
                           << riomLook + "1\t3000000002\tVINCENT François\tArchers Clermontois\t—\t356\tnouveau\n";
    QTest::newRow("update") << QStringList{"update", "RESULTS"} << QByteArray("3000000002;10;5;90;88;91;87") << 0
                            << riomLook + "Les scores ont été mis à jour dans Result'arc.\n"
                                          "1 score écrit et relu dans Result'arc.\n"
                                          "La table d'avant est gardée (Resultat-old.FIC et l'historique).\n";
    // Also within 64 bits, but not in the installation: it has to be reported as unknown with all
    // its digits.
    QTest::newRow("update, target unknown")
        << QStringList{"update", "RESULTS"} << QByteArray("4000000000;10;5;90;88;91;87") << 2
        << "ligne 1 : Cible inconnue dans Result'arc: 4000000000;10;5;90;88;91;87\n";
}

void tst_Cli::identifiersPast32Bits()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, resultLine);
    QFETCH(int, exitCode);
    QFETCH(QString, printed);

    QString error;
    QVERIFY2(addPast32Bits(demo->resultarc, &error), qPrintable(error));
    QStringList archer;
    // Asks the installation for the archer's category, names and club, so the expected export row
    // follows the demo's data. Licence 2 is set by the condition, because the demo's identifiers
    // stay small and only the added ones are large.
    QUERY_STANDIN(demo->resultarc,
                  "SELECT abv_categorie_classement, NOM, PRENOM, CIE FROM Licence, Engagement, categorie_Classement "
                  "WHERE Licence.IDLicence = 2 AND Engagement.IDEngagement = 3000000001 AND "
                  "Engagement.IDCategorie_classement = categorie_Classement.IDCategorie_classement",
                  archer);
    QCOMPARE(archer.size(), 1);
    const QString file = work + "/résultats.csv";
    QVERIFY(writeFile(file, resultLine + "\n"));
    arguments.replaceInStrings("RESULTS", file);
    QStringList before;
    READ_RESULTAT_ROWS(demo->resultarc, before);

    // Standard output is the process's own: the export runs ostrel-cli.
    RUN_CLI_AS(arguments.contains("-"), run, QStringList{"--resultarc", demo->resultarc} + arguments, work);
    QCOMPARE(run.exitCode, exitCode);
    // The target identifier comes first, with all its digits, then the licence number, then the
    // four fields just read.
    const QString row = "3000000002;2;" + archer.first() + ";1;1A;0";
    QCOMPARE(QString::fromUtf8(run.out), printed.replace("ROW", row));
    QStringList after;
    READ_RESULTAT_ROWS(demo->resultarc, after);
    // Only the update with a known target may change the table. Every other row has to find it as
    // it was.
    if (arguments.first() == "update" && exitCode == 0)
        QCOMPARE(after, applied(before, {QString::fromLatin1(resultLine)}));
    else
        QCOMPARE(after, before);
}

// A query helper that never answers is ended at the time limit, and the
// command says so (run in this process, with a short limit).
void tst_Cli::queryHelperNeverEnds()
{
    // The limit is 120000 ms, which is the "2 minutes" of the message below. If one is changed,
    // this check tells that the other has to follow.
    QCOMPARE(WDRequest::timeLimit(), 120000);
    GatedHelper helper; // its gate never opens
    // The pattern picks the query that is held back, the one that lists the competitions.
    helper.install("SQLSelect.exe", demo->root.path(), "*Competition*");
    QString printed;
    QString told;
    QTextStream out(&printed);
    QTextStream err(&told);
    int status = -1;
    {
        CurrentDirGuard cwd(work);
        // Long enough for the helper to start and say who it is (Wine
        // starts a program in seconds), far below the real limit.
#ifdef Q_OS_WIN
        WDRequest::setTimeLimit(10000);
#else
        WDRequest::setTimeLimit(300);
#endif
        OstrelCli cli(out, err);
        status = cli.run({"ostrel-cli", "--resultarc", demo->resultarc, "competitions"});
        // Put back before any check can leave the function. The limit is shared by the process,
        // and a short one would make slow helpers fail in later tests.
        WDRequest::setTimeLimit(120000);
    }
    installStandInHelpers();
    out.flush();
    err.flush();
    QCOMPARE(status, 4);
    QVERIFY(printed.isEmpty());
    // The text speaks of the normal limit even though a shorter one was set here.
    QCOMPARE(told, QString("Aucune compétition n'a été trouvée dans Result'arc\n"
                           "Result'arc n'a pas répondu en 2 minutes.\n"));
    // The helper must be ended and not just left behind. It may take a moment to disappear, hence
    // the repeated look, for 30 s at most.
    QTRY_VERIFY_WITH_TIMEOUT(helper.gone(), 30000);
}

void tst_Cli::restoreWaitsOnConsole_data()
{
    QTest::addColumn<bool>("console");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QByteArray>("typed");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("restored");

    QTest::newRow("console, Enter") << true << false << QByteArray("\n") << 0 << true;
    // The end of input is no answer: the command gives up with status 2, where an empty line is a
    // yes.
    QTest::newRow("console, end of input") << true << false << QByteArray() << 2 << false;
    QTest::newRow("console, --yes") << true << true << QByteArray() << 0 << true;
    // Nothing to type and no --yes: off a console there is nobody to ask, so the command goes on
    // and does not read at all.
    QTest::newRow("not a console") << false << false << QByteArray() << 0 << true;
}

// On a console, restore asks for Enter after "Fermez Result'arc…" and has
// touched nothing when it reads; given up, the table and the history stay
// as they were. Fed from a file or a pipe, or with --yes, it goes on at once.
void tst_Cli::restoreWaitsOnConsole()
{
    QFETCH(bool, console);
    QFETCH(bool, yes);
    QFETCH(QByteArray, typed);
    QFETCH(int, exitCode);
    QFETCH(bool, restored);

    QVERIFY(!layNotedOldPair(demo->resultarc, "old table", "old index").isEmpty());
    const QByteArray before = tablePair(*demo);
    const int entriesBefore = BackupHistory::entries().size();
    bool untouchedWhenRead = false;
    // Runs inside the command, at the moment it reads. Everything is captured by reference, which
    // holds because these variables outlive the run. The lock is part of the look: it may not be
    // taken while a person is being waited for, or other copies would be kept out.
    TypedInput input(typed, [&] {
        untouchedWhenRead = tablePair(*demo) == before && BackupHistory::entries().size() == entriesBefore
            && !QFile::exists(demo->file("ostrel-resultarc.lck"));
    });

    QStringList arguments{"--resultarc", demo->resultarc, "restore"};
    if (yes)
        arguments << "--yes";
    // The input is given in every row, even where it should not be read, so that a read would be
    // noticed.
    RUN_CLI(run, arguments, work, &input, console);
    QVERIFY2(run.exitCode == exitCode, qPrintable(describe(run)));
    QVERIFY(run.out.startsWith("Fermez Result'arc avant de continuer"));
    const bool asks = console && !yes;
    QCOMPARE(run.out.contains("Appuyez sur Entrée une fois Result'arc fermé (Ctrl+C pour abandonner).\n"), asks);
    // In the rows that do not ask, the look never ran, so its flag is still false and the three
    // comparisons all follow from the same value.
    QCOMPARE(input.wasRead(), asks);
    QCOMPARE(untouchedWhenRead, asks);
    if (restored) {
        QCOMPARE(tablePair(*demo), QByteArray("old table|old index"));
        // The entry for the laid pair is already counted in entriesBefore; the one more is the
        // table that restore replaced.
        QCOMPARE(BackupHistory::entries().size(), entriesBefore + 1);
        QVERIFY(run.err.isEmpty());
    } else {
        QCOMPARE(QString::fromUtf8(run.err), QString("Abandon : rien n'a été changé.\n"));
        QCOMPARE(tablePair(*demo), before);
        QCOMPARE(BackupHistory::entries().size(), entriesBefore);
    }
}

// ostrel-cli itself, its input a terminal: it sees a console and waits.
void tst_Cli::restoreWaitsOnTerminal()
{
#ifndef Q_OS_UNIX
    QSKIP("a pseudo-terminal is a Unix fixture; the console check of Windows runs in restoreWaitsOnConsole");
#else
    QVERIFY(!layNotedOldPair(demo->resultarc, "old table", "old index").isEmpty());
    const QByteArray before = tablePair(*demo);

    // O_NOCTTY keeps this terminal from becoming the test program's own controlling terminal.
    const int terminal = posix_openpt(O_RDWR | O_NOCTTY);
    QVERIFY(terminal >= 0);
    // Both calls have to succeed before the other side of the pair can be opened by name.
    QVERIFY(grantpt(terminal) == 0 && unlockpt(terminal) == 0);
    QProcess cli;
    cli.setWorkingDirectory(work);
    // The program reads the terminal side while the test keeps the other end. To the program this
    // input is a terminal, as in a console window, though its output still goes to a pipe.
    cli.setStandardInputFile(QString::fromLocal8Bit(ptsname(terminal)));
    cli.start(QStringLiteral(OSTREL_CLI), {"--resultarc", demo->resultarc, "restore"});
    QVERIFY(cli.waitForStarted());

    const QByteArray question = QString("Appuyez sur Entrée").toUtf8();
    QByteArray out;
    // Output comes in pieces, so it is collected until the question is complete. The loop also
    // ends after 30 s of silence or when the program ends, and the check after it then shows what
    // was printed.
    while (!out.contains(question) && cli.waitForReadyRead(30000))
        out += cli.readAllStandardOutput();
    QVERIFY2(out.contains(question), out.constData());
    // The program is waiting now: the table must still be the one from before.
    QCOMPARE(tablePair(*demo), before);
    // What is written at this end arrives at the other as if typed: one Enter.
    QCOMPARE(::write(terminal, "\n", 1), ssize_t(1));
    // The result is kept and checked later, so that the terminal is closed whatever it is.
    const bool finished = cli.waitForFinished(60000);
    ::close(terminal);
    QVERIFY(finished);
    QVERIFY2(cli.exitCode() == 0, cli.readAllStandardError().constData());
    QCOMPARE(tablePair(*demo), QByteArray("old table|old index"));
    // One entry was made with the laid pair, the other by restore for the table it replaced.
    QCOMPARE(BackupHistory::entries().size(), 2);
#endif
}

// The session the README shows, command by command, on a fresh demo laid
// out as run.sh lays it out: what each command prints is what the README
// says it prints. Backup names and the project's folder differ from one run
// to the next; blank lines are the console's echo of Entrée.
void tst_Cli::readmeSession()
{
    QFile readme(QStringLiteral(OSTREL_README));
    QVERIFY2(readme.open(QIODevice::ReadOnly), OSTREL_README);
    const QString text = QString::fromUtf8(readme.readAll());
    // The marker is 11 characters long: three backquotes, "console" and the line end. The text
    // between it and the next three backquotes is the session; only the first such block is used.
    const int start = text.indexOf(QLatin1String("```console\n"));
    QVERIFY(start >= 0);
    const int end = text.indexOf(QLatin1String("```"), start + 11);
    QVERIFY(end > start);
    const QStringList session = text.mid(start + 11, end - start - 11).split('\n');

    QTemporaryDir project;
    // The program prints canonical paths, and a temporary folder may be reached through a link.
    // Without this the replacement below would not find it.
    const QString root = QDir(project.path()).canonicalPath();
    QProcess demoTool;
    demoTool.start(QStringLiteral(OSTREL_DEMO_TOOL), {root + "/build/demo/resultarc"});
    QVERIFY(demoTool.waitForFinished(60000) && demoTool.exitCode() == 0);

    // Eight digits, a dash, six digits, and a number after a second dash when there is one, such
    // as 20200101-000000 or 20200101-000000-2.
    const QRegularExpression backupName(QStringLiteral("\\d{8}-\\d{6}(-\\d+)?"));
    // Applied to both sides, the printed and the expected. Folders become PROJET and backup names
    // SAUVEGARDE, and empty lines are dropped, so what is left can be compared as it is.
    auto normalised = [&](const QStringList &lines) {
        QStringList kept;
        for (QString line : lines) {
            line.replace(QLatin1String("/home/benevole/ostrel"), QLatin1String("PROJET"));
            line.replace(root, QLatin1String("PROJET"));
            line.replace(QDir::toNativeSeparators(root), QLatin1String("PROJET"));
            line.replace(backupName, QStringLiteral("SAUVEGARDE"));
            if (!line.isEmpty())
                kept.append(line);
        }
        return kept;
    };

    int commands = 0;
    for (int i = 0; i < session.size(); ++i) {
        // Lines of output and other commands are passed over; the output of a command is gathered
        // when its own line is met.
        if (!session.at(i).startsWith(QLatin1String("$ build/ostrel-cli ")))
            continue;
        // 19 characters for "$ build/ostrel-cli ": what follows are the arguments.
        QString command = session.at(i).mid(19);
        int head = -1;
        // A session may cut a long output with head. There is no shell here, so the number after
        // the 9 characters of " | head -" is read and applied by the test: " | head -3" keeps
        // three lines.
        const int pipe = command.indexOf(QLatin1String(" | head -"));
        if (pipe >= 0) {
            head = command.mid(pipe + 9).toInt();
            command.truncate(pipe);
        }
        QStringList expected;
        for (int j = i + 1; j < session.size() && !session.at(j).startsWith(QLatin1String("$ ")); ++j)
            expected.append(session.at(j));

        // A new input for each command, since a used one would be at its end. It holds one Enter,
        // enough for restore, and the commands that ask nothing leave it unread.
        QBuffer enter;
        enter.setData("\n");
        enter.open(QIODevice::ReadOnly);
        // Split at spaces only, so quotation marks in the session's commands are not understood.
        // Each command finds the state left by the one before, as in a real session.
        const CliRun run = runInProcess(command.split(' ', Qt::SkipEmptyParts), root, &enter, true);
        QStringList printed = QString::fromUtf8(run.out + run.err).split('\n');
        // A pipe carries standard output only, so with head the errors are left out and the lines
        // are counted without them.
        if (head >= 0)
            printed = QString::fromUtf8(run.out).split('\n').mid(0, head);
        QCOMPARE(normalised(printed), normalised(expected));
        ++commands;
    }
    // If the session changed its layout, no line might be recognised and the loop would pass
    // without comparing anything.
    QVERIFY(commands >= 5);
}

// Another desk writes the table after update has read it for its look:
// here the query helper lets it write just before the table is read again
// under the lock. Nothing is written (no backup, no script), status 9;
// the same command again writes and reads back.
void tst_Cli::anotherDeskMeanwhile()
{
#ifdef Q_OS_WIN
    QSKIP("The other desk is a shell script in front of the query helper");
#else
    const QString otherDesk = demo->root.path() + "/autre-poste.sql";
    // The other desk gives target 65 a score of its own: four series of 1, total 4.
    QVERIFY(writeFile(otherDesk, "DELETE FROM Resultat WHERE Resultat.IDCibles = 65\n"
                                 "INSERT INTO Resultat ( IDCibles, score_total, nb10, nb9, Result_serie[1], "
                                 "Result_serie[2], Result_serie[3], Result_serie[4]) VALUES (65, 4, 0, 0, 1, 1, 1, 1)\n"));
    // The script is started anew for each query, so it counts the reads in a file.
    const QString reads = demo->root.path() + "/lectures";
    const QString wrapper = helperFolder() + "/SQLSelect.exe";
    QVERIFY(QFile::remove(wrapper));
    // A script under the helper's name. It counts the queries that end in "FROM Resultat"; on the
    // second one it first runs the other desk's script through the real script helper, then passes
    // the query on. So the first read sees the old table and the second the new one. exec keeps
    // the helper's exit status as the answer.
    QVERIFY(writeFile(wrapper, QString("#!/bin/sh\n"
                                       "case \"$2\" in\n"
                                       "*'FROM Resultat')\n"
                                       "    n=$(($(cat '%1' 2>/dev/null || echo 0) + 1))\n"
                                       "    echo $n > '%1'\n"
                                       "    if [ $n -eq 2 ]; then '%2/SQLScript.exe' \"$1\" '%3' || exit 9; fi\n"
                                       "    ;;\n"
                                       "esac\n"
                                       "exec '%2/SQLSelect.exe' \"$@\"\n")
                                   .arg(reads, QStringLiteral(OSTREL_STANDIN_DIR), otherDesk)
                                   .toUtf8()));
    // A file just written is not executable, and the command could not start it.
    QVERIFY(QFile::setPermissions(wrapper, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    // In place before the command runs: a failed check must not leave the script in front of the
    // helper for the other tests.
    const auto restoreHelpers = qScopeGuard([] { installStandInHelpers(); });

    QString printed;
    QString told;
    int status = -1;
    {
        QTextStream out(&printed);
        QTextStream err(&told);
        CurrentDirGuard cwd(work);
        OstrelCli cli(out, err);
        status = cli.run({"ostrel-cli", "--resultarc", demo->resultarc, "update", demo->results});
    }
    // Two reads, no more: one for the look and one under the lock. Had the table been read only
    // once, the other desk would not have written and the test would prove nothing.
    QCOMPARE(readFile(reads).trimmed(), QByteArray("2"));
    QCOMPARE(status, 9);
    QCOMPARE(printed, demoLook);
    // The count is of targets that differ between the two reads, here only 65.
    QCOMPARE(told, QString("Result'arc a changé depuis la vue : 1 cible modifiée par une autre mise à jour\n"
                           "Rien n'a été écrit dans Result'arc : revoyez les scores face à la table telle qu'elle "
                           "est maintenant, puis recommencez.\n"));
    QVERIFY(!QFile::exists(demo->file("Resultat-old.FIC")));
    QVERIFY(BackupHistory::entries().isEmpty());
    QVERIFY(!QFile::exists(work + "/zelkor.sql"));
    QStringList changed;
    READ_RESULTAT_ROWS(demo->resultarc, changed);
    // The other desk's score is still there. It was neither overwritten nor undone.
    QVERIFY(changed.contains("65;4;0;0;1;1;1;1"));

    installStandInHelpers();
    // The new look is made on the changed table, so the same file can now be written.
    RUN_CLI(again, {"--resultarc", demo->resultarc, "update", demo->results}, work);
    QCOMPARE(again.exitCode, 0);
    QVERIFY2(again.out.contains("39 scores écrits et relus dans Result'arc."), again.out.constData());
    QStringList after;
    READ_RESULTAT_ROWS(demo->resultarc, after);
    // Worked out from the table with the other desk's score, not from the one before it: that is
    // the table this second update found.
    QCOMPARE(after, applied(changed, resultLines(readFile(demo->results))));
#endif
}

// Another update replaces Resultat-old while restore waits for Entrée:
// the copy offered is gone, nothing is put back, status 9.
void tst_Cli::restorePutsBackTheCopyOffered()
{
    const QString dir = QFileInfo(demo->resultarc).canonicalFilePath();
    const QString entry = layNotedOldPair(dir, "old table", "old index");
    QVERIFY(!entry.isEmpty());
    // The pair is noted as made a minute ago, so the time of the copy that replaces it differs,
    // and the message can only be giving the new one.
    BackupHistory::noteOldPair(dir, QDateTime::currentDateTime().addSecs(-60), entry);
    QDateTime replaced;
    QByteArray tableThen;
    int entriesThen = -1;
    // Runs when the command reads the Enter, so the pair is replaced after it was offered and
    // before it is used. The backup is the one an update makes, with its note and its history
    // entry.
    TypedInput input("\n", [&] {
        if (ScoreUpdateJob::backUpTable(dir) == ScoreUpdateJob::BackupFailure::None)
            replaced = BackupHistory::oldPair(dir).made;
        // Taken after the replacement, because that backup adds an entry of its own. restore is
        // compared with this state and must add nothing to it.
        tableThen = tablePair(*demo);
        entriesThen = BackupHistory::entries().size();
    });
    RUN_CLI(run, {"--resultarc", demo->resultarc, "restore"}, work, &input, true);
    // Stays invalid if the backup failed or the command never read, and the checks below would
    // then mean nothing.
    QVERIFY(replaced.isValid());
    QVERIFY2(run.exitCode == 9, qPrintable(describe(run)));
    QCOMPARE(QString::fromUtf8(run.err), "La copie proposée a changé depuis : une autre mise à jour l'a remplacée à "
                                             + replaced.toString("HH:mm:ss") + ". Rien n'a été changé.\n");
    QCOMPARE(tablePair(*demo), tableThen);
    QVERIFY(readFile(demo->file("Resultat-old.FIC")) != "old table");
    QCOMPARE(BackupHistory::entries().size(), entriesThen);
}

// A query helper that answers a page of HTML: export writes no file, and
// the one there before is left as it was.
void tst_Cli::exportRefusesWhatIsNotRows()
{
    // The file exists with other content, because the danger is in opening it for writing before
    // the answer has been examined.
    const QString file = work + "/export.csv";
    QVERIFY(writeFile(file, "earlier export\n"));
    installFakeHelpers();
    // The helper ends normally with a text that is no row. Its exit status says nothing is wrong,
    // so only the content can show it.
    putEnvironment("FAKE_HELPER_OUTPUT", "<!DOCTYPE html>\n<html><body>Erreur 500</body></html>\n");
    RUN_CLI(run, {"--resultarc", demo->resultarc, "export", "--competition", "2", "--depart", "1", "--output", file},
            work);
    // Cleared before the checks, with the helpers put back after it, so that a failure does not
    // carry over to another test.
    qunsetenv("FAKE_HELPER_OUTPUT");
    installStandInHelpers();
    QVERIFY2(run.exitCode == 4, qPrintable(describe(run)));
    QCOMPARE(QString::fromUtf8(run.err),
             QString("La liste des archers n'a pas pu être lue dans Result'arc.\nréponse illisible\n"));
    QVERIFY(run.out.isEmpty());
    // The earlier export has to be whole: neither emptied nor replaced by the page.
    QCOMPARE(readFile(file), QByteArray("earlier export\n"));
}


OSTREL_CORE_TEST_MAIN(tst_Cli)
void tst_Cli::interruptedUpdateTold_data()
{
    QTest::addColumn<bool>("applied");
    QTest::addColumn<QString>("told");
    // With every score in the table the news is good and goes to standard output. Otherwise the
    // user has something to do and it goes to standard error.
    QTest::newRow("every score there: on standard output")
        << true << "Result'arc montre 39 des 39 scores écrits.";
    QTest::newRow("the script never ran: on standard error")
        << false << "Vérifiez les scores dans Result'arc : la table d'avant est gardée dans Resultat-old.FIC et "
                    "l'historique.";
}

// A command on a folder where an update's end was never seen tells what
// Result'arc shows of it, once, then does its own work.
void tst_Cli::interruptedUpdateTold()
{
    QFETCH(bool, applied);
    QFETCH(QString, told);

    // A finished update leaves the scores in the table. Without it the table is the demo's own,
    // where these targets have none.
    if (applied) {
        RUN_CLI(update, {"--resultarc", demo->resultarc, "update", demo->results}, work);
        QVERIFY2(update.exitCode == 0, qPrintable(describe(update)));
    }
    const QString directory = QFileInfo(demo->resultarc).canonicalFilePath();
    // Leaves the note of an update in progress, with the lines it was to write, as if the program
    // had been closed before it could remove it.
    QVERIFY(InterruptedUpdate::writeNote(directory, resultLines(readFile(demo->results))));

    RUN_CLI(check, {"--resultarc", demo->resultarc, "check", demo->results}, work);
    const QString out = QString::fromUtf8(check.out);
    const QString err = QString::fromUtf8(check.err);
    // The row decides which stream is searched, so the sentence on the wrong one fails the test.
    QVERIFY2((applied ? out : err).contains(told), qPrintable(describe(check)));
    QVERIFY2((applied ? out : err).contains(" n'a pas été vue jusqu'à son terme : Ostrel a été fermé pendant "
                                            "l'écriture."),
             qPrintable(describe(check)));
    // Told before the command's own output: once the scores are there, the
    // look says nothing is left to write.
    const QString lookStart = applied ? QString("Rien à écrire : les 39 scores sont déjà dans Result'arc.")
                                      : demoLook.section('\n', 0, 0);
    if (applied)
        QVERIFY2(out.indexOf(told) < out.indexOf(lookStart), qPrintable(describe(check)));
    QVERIFY2(out.contains(lookStart), qPrintable(describe(check)));
    // The reminder does not change the status, which is that of the check itself.
    QCOMPARE(check.exitCode, 0);
    // Told once means that the note is gone after the first command, even though that was only a
    // check.
    QVERIFY(!QFile::exists(InterruptedUpdate::notePath(directory)));

    // The same command again, with both streams searched: neither may speak of the interrupted
    // update any more.
    RUN_CLI(again, {"--resultarc", demo->resultarc, "check", demo->results}, work);
    QVERIFY2(!QString::fromUtf8(again.out + again.err).contains("jusqu'à son terme"), qPrintable(describe(again)));
}

#include "tst_cli.moc"
