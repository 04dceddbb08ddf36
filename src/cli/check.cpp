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
                   QStringLiteral("archer, club, total, remarque)")};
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
    if (look.scores > 0) {
        for (const QString &heading : reviewHeading(look))
            cli.out() << heading << '\n';
    }
    // Every line, the refused ones up to refusedLinesShown: a binary file
    // picked by mistake does not flood the console.
    int refused = 0;
    for (const ReviewLine &line : look.lines) {
        if (line.verdict == ReviewLine::Verdict::Refused && ++refused > refusedLinesShown)
            continue;
        cli.out() << reviewLineText(look, line) << '\n';
    }
    if (refused > refusedLinesShown)
        cli.out() << moreRefusedText(refused - refusedLinesShown) << '\n';
    if (look.scores == 0)
        cli.out() << checkSummaryText(0, look.leftOut) << '\n';
    if (plan.stage == ScoreUpdateJob::Stage::UnknownTargets)
        cli.tell(plan.notice.text);
    if (look.scores == 0)
        return OstrelCli::NothingToDo;
    return look.leftOut == 0 ? OstrelCli::Done : OstrelCli::LinesRefused;
}
