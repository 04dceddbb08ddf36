#include "ostrelcli.h"

#include "backuphistory.h"
#include "clitext.h"
#include "entryexportjob.h"
#include "entryquery.h"
#include "messages.h"
#include "resultarcdirectory.h"
#include "sqlscript.h"
#include "tablerestore.h"
#include "worklock.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QSettings>

#include <cstdio>

#ifdef Q_OS_WIN
#include <fcntl.h>
#include <io.h>
#endif

namespace {

const char description[] =
    "Les travaux d'Ostrel depuis une console, sans fenêtre.\n"
    "\n"
    "Commandes :\n"
    "  competitions            les compétitions : identifiant, tabulation, libellé\n"
    "  export --competition ID --depart N [--output FICHIER]\n"
    "                          enregistre les archers engagés sur ce départ (1 à 29)\n"
    "                          pour ZELKOR ; par défaut dans resultarc-export.csv,\n"
    "                          « --output - » : sur la sortie standard\n"
    "  check RESULTATS         vérifie un fichier de résultats de ZELKOR, et ses\n"
    "                          cibles dans Result'arc, sans rien changer : lignes\n"
    "                          refusées, puis le compte\n"
    "  update RESULTATS        met à jour les scores dans Result'arc, après une copie\n"
    "                          de la table Resultat\n"
    "  backups                 les sauvegardes de la table Resultat, la plus récente\n"
    "                          d'abord\n"
    "  restore [SAUVEGARDE]    remet en place Resultat-old.FIC et Resultat-old.ndx, ou\n"
    "                          la sauvegarde nommée ; la table remplacée est gardée\n"
    "                          comme nouvelle sauvegarde\n"
    "\n"
    "Sans --resultarc, le dossier de Result'arc est celui retenu par l'assistant.\n"
    "\n"
    "Codes de sortie :\n"
    "  0   terminé (check : toutes les lignes sont utilisables)\n"
    "  1   des lignes seraient laissées de côté (check)\n"
    "  2   rien à faire : aucune ligne utilisable, aucune cible connue de\n"
    "      Result'arc, aucun archer sur le départ\n"
    "  3   le dossier de Result'arc, un fichier lu ou une sauvegarde ne va pas\n"
    "  4   un programme d'accès à Result'arc a échoué ou n'a pas pu être lancé\n"
    "  5   un fichier n'a pas pu être écrit, ou le dossier de travail ne le permet pas\n"
    "  6   une autre fenêtre d'Ostrel utilise le dossier : rien n'a été changé\n"
    "  64  commande ou options incorrectes";

// Waits on a local event loop for the signal that ends a helper's run.
class HelperWait
{
public:
    void finish()
    {
        over = true;
        loop.quit();
    }
    // The run may already be over, or may never have started: nothing
    // would then end the loop.
    void until(bool running)
    {
        if (!over && running)
            loop.exec();
    }
    bool isOver() const { return over; }

private:
    QEventLoop loop;
    bool over = false;
};

} // namespace

OstrelCli::OstrelCli(QTextStream &out, QTextStream &err)
    : out(out)
    , err(err)
    , helpOption({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Affiche cette aide."))
    , versionOption({QStringLiteral("v"), QStringLiteral("version")}, QStringLiteral("Affiche la version."))
    , resultarcOption(QStringLiteral("resultarc"),
                      QStringLiteral("Le dossier de Result'arc (celui qui contient ffta.exe)."),
                      QStringLiteral("DOSSIER"))
    , competitionOption(QStringLiteral("competition"),
                        QStringLiteral("export : l'identifiant de la compétition (voir competitions)."),
                        QStringLiteral("ID"))
    , shootOption(QStringLiteral("depart"), QStringLiteral("export : le départ, de 1 à 29."), QStringLiteral("N"))
    , outputOption(QStringLiteral("output"),
                   QStringLiteral("export : le fichier à écrire (resultarc-export.csv) ; - pour la sortie "
                                  "standard."),
                   QStringLiteral("FICHIER"))
    , forceOption(QStringLiteral("force"),
                  QStringLiteral("restore : remet la sauvegarde même si elle vient d'un autre dossier."))
{
    parser.setApplicationDescription(QString::fromUtf8(description));
    parser.addOptions(
        {helpOption, versionOption, resultarcOption, competitionOption, shootOption, outputOption, forceOption});
    parser.addPositionalArgument(QStringLiteral("commande"),
                                 QStringLiteral("competitions, export, check, update, backups ou restore."),
                                 QStringLiteral("commande [arguments]"));
}

int OstrelCli::usageError(const QString &message)
{
    // The usage line only; --help gives the rest.
    err << message << '\n'
        << parser.helpText().section(QLatin1Char('\n'), 0, 0) << '\n'
        << QStringLiteral("Voir ") << QCoreApplication::arguments().value(0)
        << QStringLiteral(" --help pour les commandes et les options.") << '\n';
    err.flush();
    return Usage;
}

void OstrelCli::tell(const QString &message)
{
    // Standard output first, so the two read in order on one console.
    out.flush();
    err << message << '\n';
    err.flush();
}

int OstrelCli::run(const QStringList &arguments)
{
    if (!parser.parse(arguments))
        return usageError(parser.errorText());
    if (parser.isSet(helpOption)) {
        out << parser.helpText();
        return Done;
    }
    if (parser.isSet(versionOption)) {
        out << QStringLiteral("ostrel-cli ") << QCoreApplication::applicationVersion() << '\n';
        return Done;
    }

    QStringList positional = parser.positionalArguments();
    if (positional.isEmpty())
        return usageError(QStringLiteral("Aucune commande."));
    const QString command = positional.takeFirst();

    // Each command takes its own options only, and its own number of arguments.
    struct Shape
    {
        const char *name;
        int minArguments;
        int maxArguments;
        bool exportOptions;
        bool force;
    };
    static const Shape shapes[] = {
        {"competitions", 0, 0, false, false}, {"export", 0, 0, true, false}, {"check", 1, 1, false, false},
        {"update", 1, 1, false, false},       {"backups", 0, 0, false, false}, {"restore", 0, 1, false, true},
    };
    const Shape *shape = nullptr;
    for (const Shape &candidate : shapes) {
        if (command == QLatin1String(candidate.name))
            shape = &candidate;
    }
    if (!shape)
        return usageError(QStringLiteral("Commande inconnue : ") + command);
    if (positional.size() < shape->minArguments || positional.size() > shape->maxArguments)
        return usageError(QStringLiteral("Nombre d'arguments incorrect pour ") + command);
    if (!shape->exportOptions
        && (parser.isSet(competitionOption) || parser.isSet(shootOption) || parser.isSet(outputOption)))
        return usageError(QStringLiteral("--competition, --depart et --output ne vont qu'avec export."));
    if (!shape->force && parser.isSet(forceOption))
        return usageError(QStringLiteral("--force ne va qu'avec restore."));

    if (command == QLatin1String("competitions"))
        return listCompetitions();
    if (command == QLatin1String("export")) {
        bool competitionRead = false;
        bool shootRead = false;
        const qint64 competition = parser.value(competitionOption).toLongLong(&competitionRead);
        const int shoot = parser.value(shootOption).toInt(&shootRead);
        if (!competitionRead)
            return usageError(QStringLiteral("export demande --competition ID, un nombre (voir competitions)."));
        if (!shootRead || shoot < 1 || shoot > 29)
            return usageError(QStringLiteral("export demande --depart N, de 1 à 29."));
        const QString output = parser.isSet(outputOption) ? parser.value(outputOption)
                                                           : QStringLiteral("resultarc-export.csv");
        if (output.isEmpty())
            return usageError(QStringLiteral("Le nom de fichier de --output est vide."));
        return exportEntries(competition, shoot, output);
    }
    if (command == QLatin1String("check"))
        return checkResults(positional.first());
    if (command == QLatin1String("update"))
        return updateScores(positional.first());
    if (command == QLatin1String("backups"))
        return listBackups();
    return restoreTable(positional.value(0), parser.isSet(forceOption));
}

QString OstrelCli::checkDirectory()
{
    const QString typed = parser.isSet(resultarcOption)
        ? parser.value(resultarcOption)
        : QSettings().value(QStringLiteral("resultarcpath"), QStringLiteral("c:/resultarc")).toString();
    const ResultarcDirectory checked = ResultarcDirectory::check(typed);
    switch (checked.failure()) {
    case ResultarcDirectory::Failure::NoProgram:
        tell(QStringLiteral("Ce dossier ne semble pas contenir Resultarc : ffta.exe introuvable dans ")
            + typed);
        return QString();
    case ResultarcDirectory::Failure::WddCopyFailed:
        tell(QStringLiteral("Impossible de copier le fichier FFTA.wdd dans ") + checked.wddPath());
        return QString();
    case ResultarcDirectory::Failure::None:
        break;
    }
    // Remembered as the dialog remembers it, for the next run of either.
    QSettings().setValue(QStringLiteral("resultarcpath"), typed);
    return checked.directory();
}

int OstrelCli::query(const std::function<EntryExportJob::StartFailure(EntryExportJob &)> &start,
                     const QString &failedText, QStringList *rows)
{
    EntryExportJob job;
    HelperWait wait;
    EntryExportJob::Answer answer;
    QString unstarted;
    const auto answered = [&](const EntryExportJob::Answer &given) {
        answer = given;
        wait.finish();
    };
    connect(&job, &EntryExportJob::competitionsAnswered, this, answered);
    connect(&job, &EntryExportJob::archersAnswered, this, answered);
    connect(&job, &EntryExportJob::launchFailed, this, [&](const QString &program) {
        unstarted = program;
        wait.finish();
    });
    switch (start(job)) {
    case EntryExportJob::StartFailure::WorkFolderUnwritable:
        tell(workFolderUnwritableText(WorkLock::workingFolder()));
        return WriteFailed;
    case EntryExportJob::StartFailure::WorkFolderBusy:
        tell(folderBusyText(WorkLock::workingFolder()));
        return Busy;
    case EntryExportJob::StartFailure::None:
        break;
    }
    wait.until(job.isRunning());

    if (!wait.isOver() || !unstarted.isEmpty()) {
        tell(QStringLiteral("Impossible de lancer le programme ")
            + (unstarted.isEmpty() ? WDRequest::programPath() : unstarted));
        return HelperFailed;
    }
    // A failed query is no answer at all, not an empty list.
    if (answer.failed) {
        tell(answer.helperEnded
                 ? failedText + QLatin1Char('\n') + helperEndText(HelperEnd{true, answer.exitStatus == QProcess::CrashExit, answer.exitCode, answer.errorLine})
                 : failedText);
        return HelperFailed;
    }
    *rows = answer.rows;
    return Done;
}

int OstrelCli::listCompetitions()
{
    const QString dir = checkDirectory();
    if (dir.isEmpty())
        return BadInput;

    QStringList rows;
    const int status =
        query([&dir](EntryExportJob &job) { return job.requestCompetitions(dir); },
              QStringLiteral("La liste des compétitions n'a pas pu être lue dans Result'arc."), &rows);
    if (status != Done)
        return status;
    int listed = 0;
    for (const QString &row : qAsConst(rows)) {
        const QString label = competitionLabel(row);
        qint64 identifier = 0;
        if (label.isNull() || !competitionIdentifier(row, &identifier))
            continue; // no label, or a header line: it names no competition
        out << identifier << '\t' << label << '\n';
        ++listed;
    }
    if (listed == 0) {
        tell(QStringLiteral("Aucune compétition n'a été trouvée dans Result'arc"));
        return NothingToDo;
    }
    return Done;
}

int OstrelCli::exportEntries(qint64 competition, int shoot, const QString &output)
{
    const QString dir = checkDirectory();
    if (dir.isEmpty())
        return BadInput;

    QStringList rows;
    const int status = query(
        [&](EntryExportJob &job) { return job.requestArchers(dir, competition, shoot); },
        QStringLiteral("La liste des archers n'a pas pu être lue dans Result'arc."), &rows);
    if (status != Done)
        return status;
    if (rows.isEmpty()) {
        tell(QStringLiteral("Aucun archer n'est engagé sur ce départ : aucun fichier n'a été écrit."));
        return NothingToDo;
    }

    if (output == QLatin1String("-")) {
        out.flush();
        std::fflush(stdout);
#ifdef Q_OS_WIN
        // The rows carry their own line ends, as in a file written in text mode.
        _setmode(_fileno(stdout), _O_BINARY);
#endif
        QFile standardOutput;
        const bool written = standardOutput.open(stdout, QIODevice::WriteOnly | QIODevice::Text)
            && EntryExportJob::writeExport(&standardOutput, rows) && standardOutput.flush();
        if (!written) {
            tell(QStringLiteral("Erreur durant l'écriture de la sortie standard"));
            return WriteFailed;
        }
        tell(countOf(rows.size(), QStringLiteral("archer écrit"), QStringLiteral("archers écrits"))
            + QStringLiteral(" sur la sortie standard"));
        return Done;
    }

    switch (EntryExportJob::saveExport(output, rows)) {
    case EntryExportJob::SaveFailure::Open:
        tell(QStringLiteral("Erreur durant l'ouverture de ") + output);
        return WriteFailed;
    case EntryExportJob::SaveFailure::Write:
        tell(QStringLiteral("Erreur durant l'écriture de ") + output);
        return WriteFailed;
    case EntryExportJob::SaveFailure::None:
        break;
    }
    out << archersSavedText(rows.size(), output) << '\n';
    return Done;
}

bool OstrelCli::readResults(const QString &fileName, QVector<ScoreUpdateJob::Line> *lines)
{
    QStringList read;
    switch (ScoreUpdateJob::readResultsFile(fileName, &read)) {
    case ScoreUpdateJob::ReadFailure::Missing:
        tell(QStringLiteral("Fichier des résultats introuvable : ") + fileName);
        return false;
    case ScoreUpdateJob::ReadFailure::Unreadable:
        tell(QStringLiteral("Impossible de lire le fichier ") + fileName);
        return false;
    case ScoreUpdateJob::ReadFailure::None:
        break;
    }
    *lines = ScoreUpdateJob::classify(read);
    return true;
}

void OstrelCli::reportRefused(const QVector<ScoreUpdateJob::Line> &refused)
{
    for (const ScoreUpdateJob::Line &line : refused)
        out << refusedLineText(line) << '\n';
}

int OstrelCli::checkTargets(ScoreUpdateJob &job, const QString &dir, QVector<ScoreUpdateJob::Line> *lines)
{
    switch (job.lockWorkFolder()) {
    case ScoreUpdateJob::LockFailure::WorkFolderUnwritable:
        tell(workFolderUnwritableText(WorkLock::workingFolder()));
        return WriteFailed;
    case ScoreUpdateJob::LockFailure::Busy:
        tell(folderBusyText(WorkLock::workingFolder()));
        return Busy;
    case ScoreUpdateJob::LockFailure::None:
        break;
    }

    // The answer always comes from the event loop.
    HelperWait wait;
    ScoreUpdateJob::Targets targets;
    const QMetaObject::Connection answered =
        connect(&job, &ScoreUpdateJob::targetsChecked, this, [&](const ScoreUpdateJob::Targets &given) {
            targets = given;
            wait.finish();
        });
    job.checkTargets(dir);
    wait.until(true);
    disconnect(answered);

    if (!targets.checked) {
        tell(QStringLiteral("Les cibles de Result'arc n'ont pas pu être lues : les lignes ne sont pas "
                            "comparées aux cibles connues."));
        return Done;
    }
    ScoreUpdateJob::markUnknownTargets(lines, targets.known);
    if (ScoreUpdateJob::usableCount(*lines) == 0) {
        job.releaseLocks();
        return NothingToDo;
    }
    return Done;
}

int OstrelCli::checkResults(const QString &fileName)
{
    QVector<ScoreUpdateJob::Line> lines;
    if (!readResults(fileName, &lines))
        return BadInput;
    const QString dir = checkDirectory();
    if (dir.isEmpty())
        return BadInput;

    // The update's own steps up to its backup: the target query writes its
    // work file in the working folder, nothing else is touched.
    int status = Done;
    if (ScoreUpdateJob::usableCount(lines) > 0) {
        ScoreUpdateJob job;
        status = checkTargets(job, dir, &lines);
        job.releaseLocks();
        if (status != Done && status != NothingToDo)
            return status;
    }

    QVector<ScoreUpdateJob::Line> refused;
    for (const ScoreUpdateJob::Line &line : qAsConst(lines)) {
        if (line.error != ResultLineError::None)
            refused.append(line);
    }
    reportRefused(refused);
    const int usable = lines.size() - refused.size();
    out << checkSummaryText(usable, refused.size()) << '\n';
    if (status == NothingToDo)
        tell(unknownTargetsText());
    if (usable == 0)
        return NothingToDo;
    return refused.isEmpty() ? Done : LinesRefused;
}

int OstrelCli::updateScores(const QString &fileName)
{
    QVector<ScoreUpdateJob::Line> lines;
    if (!readResults(fileName, &lines))
        return BadInput;
    const QString dir = checkDirectory();
    if (dir.isEmpty())
        return BadInput;

    // With nothing to write, the update stops before its backup, which
    // would otherwise replace the last one for nothing.
    if (ScoreUpdateJob::usableCount(lines) == 0) {
        reportRefused(lines);
        tell(QStringLiteral("Aucune ligne utilisable : rien n'a été changé dans Result'arc."));
        return NothingToDo;
    }

    // The job's locks go when the script helper ends, or with the job.
    ScoreUpdateJob job;
    const int targetStatus = checkTargets(job, dir, &lines);
    if (targetStatus == NothingToDo) {
        reportRefused(lines);
        tell(unknownTargetsText());
        return NothingToDo;
    }
    if (targetStatus != Done)
        return targetStatus;
    if (!job.lockResultarc(dir)) {
        job.releaseLocks();
        tell(folderBusyText(dir));
        return Busy;
    }

    switch (ScoreUpdateJob::backUpTable(dir)) {
    case ScoreUpdateJob::BackupFailure::DataMissing:
        job.releaseLocks();
        tell(QStringLiteral("Impossible de copier le fichier Resultat.FIC : il n'est pas dans ") + dir);
        return BadInput;
    case ScoreUpdateJob::BackupFailure::DataCopy:
        job.releaseLocks();
        tell(QStringLiteral("Impossible de copier le fichier Resultat.FIC"));
        return WriteFailed;
    case ScoreUpdateJob::BackupFailure::IndexCopy:
        job.releaseLocks();
        tell(QStringLiteral("Impossible de copier le fichier Resultat.ndx"));
        return WriteFailed;
    case ScoreUpdateJob::BackupFailure::None:
        break;
    }

    const QString scriptName = WorkLock::workingFolder() + QStringLiteral("/zelkor.sql");
    const ScoreUpdateJob::Script script = ScoreUpdateJob::writeScript(scriptName, lines);
    if (script.failure != ScoreUpdateJob::ScriptFailure::None) {
        job.releaseLocks();
        tell(QStringLiteral("Impossible de créer le fichier ") + scriptName);
        return WriteFailed;
    }
    reportRefused(script.refused);

    HelperWait wait;
    int exitCode = 0;
    QProcess::ExitStatus exitStatus = QProcess::NormalExit;
    QString unstarted;
    connect(&job, &ScoreUpdateJob::scriptFinished, this, [&](int code, QProcess::ExitStatus status) {
        exitCode = code;
        exitStatus = status;
        wait.finish();
    });
    connect(&job, &ScoreUpdateJob::launchFailed, this, [&](const QString &program) {
        unstarted = program;
        wait.finish();
    });
    job.runScript(dir, scriptName);
    wait.until(job.isRunning());

    if (!wait.isOver() || !unstarted.isEmpty()) {
        tell(QStringLiteral("Impossible de lancer le programme ")
            + (unstarted.isEmpty() ? SQLScript::programPath() : unstarted));
        return HelperFailed;
    }
    if (exitCode != 0 || exitStatus == QProcess::CrashExit) {
        tell(QStringLiteral("Une erreur est survenue. Tous les scores n'ont pas pu être mis à jour.\n")
            + helperEndText(HelperEnd{true, exitStatus == QProcess::CrashExit, exitCode, job.lastErrorLine()}));
        return HelperFailed;
    }
    out << QStringLiteral("Les scores ont été mis à jour dans Result'arc.") << '\n'
        << scoreCountText(script.written, script.refused.size()) << '\n';
    return Done;
}

int OstrelCli::listBackups()
{
    const QVector<BackupHistory::Entry> entries = BackupHistory::entries();
    if (entries.isEmpty()) {
        tell(QStringLiteral("Aucune sauvegarde dans ") + QDir::toNativeSeparators(BackupHistory::folder()));
        return Done;
    }
    auto size = [](const char *name, qint64 bytes) {
        return QLatin1String(name)
            + (bytes < 0 ? QStringLiteral(" absent") : QLatin1Char(' ') + QString::number(bytes)
                   + QStringLiteral(" octets"));
    };
    for (const BackupHistory::Entry &entry : entries) {
        out << entry.name << '\t' << entry.made.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) << '\t'
            << entry.origin << '\t' << size("Resultat.FIC", entry.dataSize) << '\t'
            << size("Resultat.ndx", entry.indexSize) << '\n';
    }
    return Done;
}

int OstrelCli::restoreTable(const QString &entryName, bool force)
{
    const QString dir = checkDirectory();
    if (dir.isEmpty())
        return BadInput;

    BackupHistory::Entry entry;
    if (!entryName.isEmpty()) {
        entry = BackupHistory::entry(entryName);
        if (entry.name.isEmpty()) {
            tell(QStringLiteral("Aucune sauvegarde ne s'appelle ") + entryName
                + QStringLiteral(" (voir ostrel-cli backups)."));
            return BadInput;
        }
        if (!force && !TableRestore::cameFrom(entry, dir)) {
            tell(QStringLiteral("La sauvegarde ") + entry.name + QStringLiteral(" vient de ") + entry.origin
                + QStringLiteral(", pas de ") + dir
                + QStringLiteral(". Ajoutez --force pour la remettre quand même."));
            return BadInput;
        }
    }
    const QString source = entry.name.isEmpty() ? QStringLiteral("Resultat-old.FIC et Resultat-old.ndx")
                                                : QStringLiteral("la sauvegarde ") + entry.name;

    // Never while an update works on this table. Where no lock file can be
    // made, the swap itself says what it cannot do.
    WorkLock lock(WorkLock::Place::Resultarc);
    const WorkLock::Result locked = lock.lock(dir);
    if (locked == WorkLock::Result::Busy || locked == WorkLock::Result::Elsewhere) {
        tell(folderBusyText(dir));
        return Busy;
    }

    out << QStringLiteral("Fermez Result'arc avant de continuer : la table Resultat de ") << dir
        << QStringLiteral(" va être remplacée par ") << source << '.' << '\n';
    out.flush();

    const TableRestore::Outcome outcome =
        entry.name.isEmpty() ? TableRestore::fromOldPair(dir) : TableRestore::fromEntry(entry, dir);
    switch (outcome.failure) {
    case TableRestore::Failure::None:
        break;
    case TableRestore::Failure::SourceMissing:
        tell(QStringLiteral("Rien n'a été changé : il manque Resultat.FIC ou Resultat.ndx dans ")
            + (entry.name.isEmpty() ? dir : entry.path));
        return BadInput;
    case TableRestore::Failure::DataCopy:
    case TableRestore::Failure::IndexCopy:
        tell(QStringLiteral("Rien n'a été changé : impossible de copier ") + source
            + QStringLiteral(" dans ") + dir + QStringLiteral(" (") + outcome.detail + QLatin1Char(')'));
        return WriteFailed;
    case TableRestore::Failure::SaveFailed:
        tell(QStringLiteral("Rien n'a été changé : la table en place n'a pas pu être sauvegardée (")
            + outcome.detail + QLatin1Char(')'));
        return WriteFailed;
    case TableRestore::Failure::Swap:
        tell(QStringLiteral("Impossible de remplacer Resultat.FIC et Resultat.ndx : Result'arc est-il encore "
                              "ouvert ? La table d'avant est restée en place (")
            + outcome.detail + QLatin1Char(')'));
        return WriteFailed;
    }

    out << QStringLiteral("La table Resultat a été remise en place depuis ") << source << '.' << '\n';
    if (!outcome.savedEntry.isEmpty()) {
        out << QStringLiteral("La table remplacée est gardée dans la sauvegarde ") << outcome.savedEntry
            << QStringLiteral(" : « ostrel-cli restore ") << outcome.savedEntry
            << QStringLiteral(" » la remet en place.") << '\n';
    }
    return Done;
}
