#include "check.h"

#include "clitext.h"
#include "messages.h"
#include "ostrelcli.h"

Check::Check()
{
    name = QStringLiteral("check");
    synopsis = QStringLiteral("check RESULTATS");
    description = QStringList{QStringLiteral("vérifie un fichier de résultats de ZELKOR, et ses"),
                   QStringLiteral("cibles dans Result'arc, sans rien changer : lignes"),
                   QStringLiteral("refusées, puis le compte")};
    minArguments = 1;
    maxArguments = 1;
}

// The update's own first phase: the target query writes its work file in
// the working folder, nothing else is touched.
int Check::execute(OstrelCli &cli, const QStringList &arguments)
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
    job.cancel();
    const int status = planStatus(cli, plan);
    if (status >= 0)
        return status;

    reportRefused(cli, plan.lines);
    cli.out() << checkSummaryText(plan.usable, plan.refused) << '\n';
    if (plan.stage == ScoreUpdateJob::Stage::UnknownTargets)
        cli.tell(unknownTargetsText());
    if (plan.usable == 0)
        return OstrelCli::NothingToDo;
    return plan.refused == 0 ? OstrelCli::Done : OstrelCli::LinesRefused;
}
