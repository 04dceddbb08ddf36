#include "check.h"

#include "clitext.h"
#include "messages.h"
#include "ostrelcli.h"

Check::Check()
{
    name = QStringLiteral("check");
    synopsis = QStringLiteral("check RESULTATS");
    description = QStringList{QStringLiteral("vérifie un fichier de résultats de ZELKOR, et ses"),
                   QStringLiteral("cibles dans Result'arc, sans rien changer : ce qui"),
                   QStringLiteral("serait écrit, puis chaque ligne (numéro, cible,"),
                   QStringLiteral("archer, club, score actuel, total, remarque) ;"),
                   QStringLiteral("code 8 pour des lignes qu'update n'écrirait pas")};
    minArguments = 1;
    maxArguments = 1;
}

// The update's own first phase: the target query writes its work file in
// the working folder, nothing else is touched.
int Check::execute(OstrelCli &cli, const QStringList &arguments)
{
    ScoreUpdateJob job;
    QString dir;
    ScoreUpdateJob::Plan plan;
    const int status = prepareUpdate(cli, arguments.first(), job, &dir, &plan);
    job.cancel();
    if (status >= 0)
        return status;

    // The look the dialog shows before writing, as text; a file that would
    // write nothing asks no question.
    const ScoreReview &look = plan.review;
    printLook(cli, look);
    if (look.scores == 0)
        cli.out() << checkSummaryText(0, look.leftOut) << '\n';
    if (plan.stage == ScoreUpdateJob::Stage::UnknownTargets)
        cli.tell(plan.notice.text);
    if (look.scores == 0)
        return OstrelCli::NothingToDo;
    // Nothing would be written: nothing to look at before it either.
    if (plan.stage == ScoreUpdateJob::Stage::NothingToWrite)
        return look.leftOut == 0 ? OstrelCli::Done : OstrelCli::LinesRefused;
    // What an update would not write unasked comes before lines left out.
    if (look.warnings.any())
        return OstrelCli::ToCheck;
    return look.leftOut == 0 ? OstrelCli::Done : OstrelCli::LinesRefused;
}
