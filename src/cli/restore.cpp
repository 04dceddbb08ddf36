#include "restore.h"

#include "backuphistory.h"
#include "messages.h"
#include "ostrelcli.h"
#include "tablerestore.h"
#include "worklock.h"

Restore::Restore()
{
    name = QStringLiteral("restore");
    synopsis = QStringLiteral("restore [SAUVEGARDE]");
    description = QStringList{QStringLiteral("remet en place Resultat-old.FIC et Resultat-old.ndx, ou"),
                   QStringLiteral("la sauvegarde nommée si elle est intacte ; la table"),
                   QStringLiteral("remplacée est gardée comme nouvelle sauvegarde. Sur une"),
                   QStringLiteral("console, attend Entrée (Ctrl+C abandonne) sauf avec --yes")};
    options = QList<QCommandLineOption>{
        QCommandLineOption(QStringLiteral("force"),
                           QStringLiteral("restore : remet la sauvegarde même si elle vient d'un autre dossier "
                                          "ou si elle est abîmée.")),
        QCommandLineOption(QStringLiteral("yes"), QStringLiteral("restore : n'attend pas Entrée sur une console.")),
    };
    maxArguments = 1;
}

int Restore::execute(OstrelCli &cli, const QStringList &arguments)
{
    const QString entryName = arguments.value(0);
    const bool force = cli.parser().isSet(QStringLiteral("force"));
    const QString dir = cli.checkDirectory();
    if (dir.isEmpty())
        return OstrelCli::BadInput;

    BackupHistory::Entry entry;
    if (!entryName.isEmpty()) {
        entry = BackupHistory::entry(entryName);
        if (entry.name.isEmpty()) {
            cli.tell(QStringLiteral("Aucune sauvegarde ne s'appelle ") + entryName
                + QStringLiteral(" (voir ostrel-cli backups)."));
            return OstrelCli::BadInput;
        }
        if (!force && !TableRestore::cameFrom(entry, dir)) {
            cli.tell(QStringLiteral("La sauvegarde ") + entry.name + QStringLiteral(" vient de ") + entry.origin
                + QStringLiteral(", pas de ") + dir
                + QStringLiteral(". Ajoutez --force pour la remettre quand même."));
            return OstrelCli::BadInput;
        }
        // What goes back must be what was saved: a copy changed since would
        // leave Result'arc unable to open its table.
        const EntryManifest::Check check = BackupHistory::check(entry);
        if (check.state == EntryManifest::State::Damaged && !force) {
            cli.tell(QStringLiteral("La sauvegarde ") + entry.name + QStringLiteral(" est abîmée : ") + check.file
                     + QStringLiteral(" a changé depuis qu'elle a été faite. Rien n'a été changé. Ajoutez --force "
                                      "pour la remettre quand même."));
            return OstrelCli::BadInput;
        }
        if (check.state == EntryManifest::State::Damaged) {
            cli.tell(QStringLiteral("La sauvegarde ") + entry.name + QStringLiteral(" est abîmée (") + check.file
                     + QStringLiteral(") : elle est remise quand même, telle quelle."));
        } else if (check.state == EntryManifest::State::NoManifest) {
            cli.tell(QStringLiteral("La sauvegarde ") + entry.name + QStringLiteral(" n'a pas d'empreinte (")
                     + EntryManifest::fileName()
                     + QStringLiteral(") : elle est remise telle quelle, sans contrôle."));
        }
    }
    const QString source = restoreSourceText(entry.name);

    // A table another window or command works on is told before anyone is
    // asked to close Result'arc; the restore then holds the lock itself.
    {
        WorkLock probe(WorkLock::Place::Resultarc);
        const WorkLock::Result locked = probe.lock(dir);
        if (locked == WorkLock::Result::Busy || locked == WorkLock::Result::Elsewhere)
            return lockRefused(cli, dir, locked, probe.refusal());
    }

    cli.out() << QStringLiteral("Fermez Result'arc avant de continuer : la table Resultat de ") << dir
        << QStringLiteral(" va être remplacée par ") << source << '.' << '\n';
    cli.out().flush();
    // Someone at a console reads this: wait until Result'arc is closed.
    // Nothing is held or changed before, so Ctrl+C leaves all as it was.
    // Fed from a file or a pipe, it goes on at once.
    QTextStream *console = cli.console();
    if (console && !cli.parser().isSet(QStringLiteral("yes"))) {
        cli.out() << QStringLiteral("Appuyez sur Entrée une fois Result'arc fermé (Ctrl+C pour abandonner).") << '\n';
        cli.out().flush();
        if (console->readLine().isNull()) {
            cli.tell(QStringLiteral("Abandon : rien n'a été changé."));
            return OstrelCli::NothingToDo;
        }
    }

    const TableRestore::Outcome outcome =
        entry.name.isEmpty() ? TableRestore::fromOldPair(dir) : TableRestore::fromEntry(entry, dir);
    if (outcome.failure != TableRestore::Failure::None)
        cli.tell(restoreFailureText(outcome, source, entry.name.isEmpty() ? dir : entry.path, dir));
    switch (outcome.failure) {
    case TableRestore::Failure::None:
        break;
    case TableRestore::Failure::Busy:
        return OstrelCli::Busy;
    case TableRestore::Failure::SourceMissing:
        return OstrelCli::BadInput;
    case TableRestore::Failure::DataCopy:
    case TableRestore::Failure::IndexCopy:
    case TableRestore::Failure::SaveFailed:
    case TableRestore::Failure::Swap:
        return OstrelCli::WriteFailed;
    }

    // The old pair has no manifest: it goes back as it was found.
    QString done = restoreDoneText(source);
    if (entry.name.isEmpty()) {
        done.chop(1);
        done += QStringLiteral(", tels qu'ils étaient : ils n'ont pas d'empreinte à contrôler.");
    }
    cli.out() << done << '\n';
    if (!outcome.savedEntry.isEmpty()) {
        cli.out() << restoreKeptText(outcome.savedEntry) << QStringLiteral(" : « ostrel-cli restore ") << outcome.savedEntry
            << QStringLiteral(" » la remet en place.") << '\n';
    }
    return OstrelCli::Done;
}
