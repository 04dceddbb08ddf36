#include "update.h"

#include "messages.h"
#include "ostrelcli.h"

Update::Update()
{
    name = QStringLiteral("update");
    synopsis = QStringLiteral("update RESULTATS");
    description = QStringList{QStringLiteral("met à jour les scores dans Result'arc, après une copie"),
                   QStringLiteral("de la table Resultat")};
    minArguments = 1;
    maxArguments = 1;
}

int Update::execute(OstrelCli &cli, const QStringList &arguments)
{
    QStringList lines;
    if (!readResults(cli, arguments.first(), &lines))
        return OstrelCli::BadInput;
    const QString dir = cli.checkDirectory();
    if (dir.isEmpty())
        return OstrelCli::BadInput;

    ScoreUpdateJob job;
    const ScoreUpdateJob::Plan plan =
        runJob(job, &ScoreUpdateJob::prepared, [&] { job.prepare(dir, lines); });
    const int status = planStatus(cli, plan);
    if (status >= 0)
        return status;
    // With nothing to write, the update stops before its backup, which
    // would otherwise replace the last one for nothing.
    if (plan.stage == ScoreUpdateJob::Stage::NothingToDo) {
        reportRefused(cli, plan.lines);
        cli.tell(QStringLiteral("Aucune ligne utilisable : rien n'a été changé dans Result'arc."));
        return OstrelCli::NothingToDo;
    }
    if (plan.stage == ScoreUpdateJob::Stage::UnknownTargets) {
        reportRefused(cli, plan.lines);
        cli.tell(unknownTargetsText());
        return OstrelCli::NothingToDo;
    }

    const ScoreUpdateJob::Outcome outcome = runJob(job, &ScoreUpdateJob::finished, [&] { job.apply(plan); });
    switch (outcome.stage) {
    case ScoreUpdateJob::Stage::WorkFolder:
        return lockRefused(cli, outcome.folder, WorkLock::Result::Unavailable, outcome.lock);
    case ScoreUpdateJob::Stage::FolderBusy:
        return lockRefused(cli, outcome.folder, WorkLock::Result::Busy, outcome.lock);
    case ScoreUpdateJob::Stage::FolderElsewhere:
        return lockRefused(cli, outcome.folder, WorkLock::Result::Elsewhere, outcome.lock);
    case ScoreUpdateJob::Stage::DataMissing:
        cli.tell(backupFailedText(QStringLiteral("Resultat.FIC")) + QStringLiteral(" : il n'est pas dans ") + dir);
        return OstrelCli::BadInput;
    case ScoreUpdateJob::Stage::DataBackup:
        // With the system's reason when no lock could be made beside the table.
        cli.tell(outcome.lock.reason.isEmpty() ? backupFailedText(QStringLiteral("Resultat.FIC"))
                                               : backupFailedText(QStringLiteral("Resultat.FIC")) + QLatin1Char('\n')
                                                   + lockUnavailableReason(outcome.lock.reason));
        return OstrelCli::WriteFailed;
    case ScoreUpdateJob::Stage::IndexBackup:
        cli.tell(backupFailedText(QStringLiteral("Resultat.ndx")));
        return OstrelCli::WriteFailed;
    case ScoreUpdateJob::Stage::ScriptOpen:
    case ScoreUpdateJob::Stage::ScriptWrite:
        cli.tell(cannotCreateText(outcome.scriptFile));
        return OstrelCli::WriteFailed;
    default:
        break;
    }

    reportRefused(cli, outcome.refused);
    switch (outcome.stage) {
    case ScoreUpdateJob::Stage::HelperNotStarted:
        cli.tell(launchFailedText(outcome.program));
        return OstrelCli::HelperFailed;
    case ScoreUpdateJob::Stage::HelperFailed:
        cli.tell(updateFailedText() + QLatin1Char('\n') + helperEndText(outcome.helper));
        return OstrelCli::HelperFailed;
    default:
        break;
    }
    cli.out() << scoresUpdatedText() << '\n' << scoreCountText(outcome.written, outcome.leftOut) << '\n';
    return OstrelCli::Done;
}
