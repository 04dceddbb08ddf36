#include "update.h"

#include "clitext.h"
#include "messages.h"
#include "ostrelcli.h"

Update::Update()
{
    name = QStringLiteral("update");
    synopsis = QStringLiteral("update RESULTATS [--force]");
    description = QStringList{QStringLiteral("met à jour les scores dans Result'arc, après une copie"),
                   QStringLiteral("de la table Resultat, puis les relit ; des lignes à"),
                   QStringLiteral("vérifier l'arrêtent avant tout (code 8) sans --force")};
    options = QList<QCommandLineOption>{
        QCommandLineOption(QStringLiteral("force"),
                           QStringLiteral("update : écrit même si des lignes sont à vérifier (sans elle : code 8, "
                                          "rien n'est écrit).")),
    };
    minArguments = 1;
    maxArguments = 1;
}

int Update::execute(OstrelCli &cli, const QStringList &arguments)
{
    ScoreUpdateJob job;
    QString dir;
    ScoreUpdateJob::Plan plan;
    const int status = prepareUpdate(cli, arguments.first(), job, &dir, &plan);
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

    // A command line is scripted: it says what it writes, and writes,
    // unless lines must be looked at first; then it shows them and stops
    // before anything is touched, unless told to write all the same.
    if (plan.review.warnings.any() && !cli.parser().isSet(QStringLiteral("force"))) {
        printLook(cli, plan.review);
        job.cancel();
        return cli.report(linesToCheckNotice(plan.review.warnings));
    }
    for (const QString &heading : reviewHeading(plan.review))
        cli.out() << heading << '\n';
    cli.out().flush();

    const ScoreUpdateJob::Outcome outcome = runJob(job, &ScoreUpdateJob::finished, [&] { job.apply(plan); });
    switch (outcome.stage) {
    case ScoreUpdateJob::Stage::HelpersMissing:
        return cli.report(outcome.notice);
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
    const ScoreUpdateJob::Verification &readBack = outcome.readBack;
    const QString unread = readBack.asked && !readBack.read ? readBackFailedText(readBack.failure) : QString();
    switch (outcome.stage) {
    case ScoreUpdateJob::Stage::HelperNotStarted:
        cli.tell(launchFailedText(outcome.program));
        return OstrelCli::HelperFailed;
    case ScoreUpdateJob::Stage::HelperFailed:
        cli.tell(updateFailedText() + QLatin1Char('\n') + helperEndText(outcome.helper) + QLatin1Char('\n')
                 + (readBack.read ? readBackShownText(readBack.found) : unread));
        return OstrelCli::HelperFailed;
    case ScoreUpdateJob::Stage::ReadBackDiffers:
        cli.tell(verificationText(readBack.found) + QLatin1Char('\n') + verificationDetails(readBack.found));
        return OstrelCli::NotReadBack;
    default:
        break;
    }
    cli.out() << scoresUpdatedText() << '\n'
              << (readBack.read ? readBackCountText(outcome.written, outcome.leftOut)
                                : scoreCountText(outcome.written, outcome.leftOut))
              << '\n';
    if (!unread.isEmpty())
        cli.tell(unread);
    return OstrelCli::Done;
}
