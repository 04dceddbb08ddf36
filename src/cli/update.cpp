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
    // With nothing to write (no score, or none that changes), the update
    // stops before its backup, which would otherwise replace the last one
    // for nothing.
    if (plan.stage != ScoreUpdateJob::Stage::Done)
        return cli.report(plan.notice);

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
    return cli.report(outcome.notice);
}
