#include "update.h"

#include "clitext.h"
#include "messages.h"
#include "ostrelcli.h"

Update::Update()
{
    name = QStringLiteral("update");
    synopsis = QStringLiteral("update RESULTATS");
    description = QStringList{QStringLiteral("met à jour les scores dans Result'arc, après une copie"),
                   QStringLiteral("de la table Resultat, puis les relit")};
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
    if (plan.stage != ScoreUpdateJob::Stage::Done)
        return cli.report(plan.notice);

    // A command line is scripted: it says what it writes, and writes.
    for (const QString &heading : reviewHeading(plan.review))
        cli.out() << heading << '\n';
    cli.out().flush();

    const ScoreUpdateJob::Outcome outcome = runJob(job, &ScoreUpdateJob::finished, [&] { job.apply(plan); });
    return cli.report(outcome.notice);
}
