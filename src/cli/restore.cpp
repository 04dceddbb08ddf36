/*
 * Puts a saved copy of the Resultat table back in two steps of one RestoreJob: prepare() gives a
 * plan, apply() carries it out. Between the two, execute() reports a refusal, asks for Result'arc
 * to be closed and may wait for Enter. The same plan goes from the first step to the second, so
 * what was looked at is what gets applied.
 */
#include "restore.h"

#include "backuphistory.h"
#include "messages.h"
#include "ostrelcli.h"
#include "restorejob.h"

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
                           QStringLiteral("restore : remet la sauvegarde même si elle vient d'un autre dossier, "
                                          "si elle est abîmée ou si elle ne peut pas être contrôlée.")),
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

    // Stays the choice when no argument was given, value(0) being empty then.
    RestoreJob::Choice choice = RestoreJob::oldPairChoice(dir);
    if (!entryName.isEmpty()) {
        const BackupHistory::Entry entry = BackupHistory::entry(entryName);
        // An empty name means the history has no such entry. Stopping here keeps a mistyped name
        // from restoring the old pair instead.
        if (entry.name.isEmpty()) {
            cli.tell(QStringLiteral("Aucune sauvegarde ne s'appelle ") + entryName
                + QStringLiteral(" (voir ostrel-cli backups)."));
            return OstrelCli::BadInput;
        }
        choice = RestoreJob::entryChoice(entry);
    }

    // Everything is looked at before anyone is asked to close Result'arc:
    // the copy, where it came from, and who holds the table.
    RestoreJob job;
    const RestoreJob::Plan plan =
        runJob(job, &RestoreJob::prepared, [&] { job.prepare(dir, choice, force); });
    if (!plan.isReady())
        return cli.report(plan.refusal);
    // A ready plan can still carry a question. It is not put to anyone here: the reason is told
    // and the command ends before apply().
    if (!plan.question.isEmpty())
        return cli.report(unverifiableCopyNotice(plan.choice.reason));
    // Only printed: its status is dropped and the restore goes on.
    if (!plan.forced.isNull())
        cli.report(plan.forced);

    cli.out() << QStringLiteral("Fermez Result'arc avant de continuer : la table Resultat de ") << dir
        << QStringLiteral(" va être remplacée par ") << restoreSourceText(plan.choice.entry.name) << '.' << '\n';
    cli.out().flush();
    // Someone at a console reads this: wait until Result'arc is closed.
    // Nothing is held or changed before, so Ctrl+C leaves all as it was.
    // Fed from a file or a pipe, it goes on at once.
    QTextStream *console = cli.console();
    if (console && !cli.parser().isSet(QStringLiteral("yes"))) {
        cli.out() << QStringLiteral("Appuyez sur Entrée une fois Result'arc fermé (Ctrl+C pour abandonner).") << '\n';
        cli.out().flush();
        // Enter alone gives an empty line that is not null. Null means the input has ended, which
        // counts as giving up and ends with 2.
        if (console->readLine().isNull()) {
            cli.tell(QStringLiteral("Abandon : rien n'a été changé."));
            return OstrelCli::NothingToDo;
        }
    }

    const RestoreJob::Outcome outcome = runJob(job, &RestoreJob::finished, [&] { job.apply(plan); });
    return cli.report(outcome.notice);
}
