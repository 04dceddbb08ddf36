#include "command.h"

#include "backups.h"
#include "check.h"
#include "clitext.h"
#include "competitions.h"
#include "export.h"
#include "messages.h"
#include "ostrelcli.h"
#include "restore.h"
#include "unlock.h"
#include "update.h"

Command::~Command() = default;

std::vector<std::unique_ptr<Command>> Command::all()
{
    std::vector<std::unique_ptr<Command>> commands;
    commands.push_back(std::make_unique<Competitions>());
    commands.push_back(std::make_unique<Export>());
    commands.push_back(std::make_unique<Check>());
    commands.push_back(std::make_unique<Update>());
    commands.push_back(std::make_unique<Backups>());
    commands.push_back(std::make_unique<Restore>());
    commands.push_back(std::make_unique<Unlock>());
    return commands;
}

int Command::queryStatus(OstrelCli &cli, const EntryExportJob::Outcome &outcome)
{
    if (outcome.stage == EntryExportJob::Stage::Done)
        return OstrelCli::Done;
    return cli.report(outcome.notice);
}

bool Command::readResults(OstrelCli &cli, const QString &fileName, QStringList *lines)
{
    switch (ScoreUpdateJob::readResultsFile(fileName, lines)) {
    case ScoreUpdateJob::ReadFailure::Missing:
        cli.tell(QStringLiteral("Fichier des résultats introuvable : ") + fileName);
        return false;
    case ScoreUpdateJob::ReadFailure::Unreadable:
        cli.tell(unreadableFileText(fileName));
        return false;
    case ScoreUpdateJob::ReadFailure::None:
        break;
    }
    return true;
}

int Command::prepareUpdate(OstrelCli &cli, const QString &resultsFile, ScoreUpdateJob &job, QString *dir,
                           ScoreUpdateJob::Plan *plan)
{
    QStringList lines;
    if (!readResults(cli, resultsFile, &lines))
        return OstrelCli::BadInput;
    *dir = cli.checkDirectory();
    if (dir->isEmpty())
        return OstrelCli::BadInput;

    const QString folder = *dir;
    *plan = runJob(job, &ScoreUpdateJob::prepared, [&] { job.prepare(folder, lines); });
    return planStatus(cli, *plan);
}

void Command::printLook(OstrelCli &cli, const ScoreReview &review)
{
    if (review.scores > 0) {
        for (const QString &heading : reviewHeading(review))
            cli.out() << heading << '\n';
    }
    // A binary file picked by mistake does not flood the console.
    int refused = 0;
    for (const ReviewLine &line : review.lines) {
        if (line.verdict == ReviewLine::Verdict::Refused && ++refused > refusedLinesShown)
            continue;
        cli.out() << reviewLineText(review, line) << '\n';
    }
    if (refused > refusedLinesShown)
        cli.out() << moreRefusedText(refused - refusedLinesShown) << '\n';
    for (const QString &missing : withoutScoreLines(review, true))
        cli.out() << missing << '\n';
}

void Command::reportRefused(OstrelCli &cli, const QVector<ScoreUpdateJob::Line> &lines)
{
    for (const QString &report : refusedLinesReport(lines))
        cli.out() << report << '\n';
}

int Command::lockRefused(OstrelCli &cli, const QString &folder, WorkLock::Result result,
                         const WorkLock::Refusal &refusal)
{
    const Notice notice = lockRefusedNotice(folder, result, refusal);
    return notice.isNull() ? OstrelCli::Done : cli.report(notice);
}

int Command::planStatus(OstrelCli &cli, const ScoreUpdateJob::Plan &plan)
{
    switch (plan.stage) {
    case ScoreUpdateJob::Stage::HelpersMissing:
        return cli.report(plan.notice);
    case ScoreUpdateJob::Stage::WorkFolder:
        return lockRefused(cli, plan.folder, WorkLock::Result::Unavailable, plan.lock);
    case ScoreUpdateJob::Stage::FolderBusy:
        return lockRefused(cli, plan.folder, WorkLock::Result::Busy, plan.lock);
    case ScoreUpdateJob::Stage::FolderElsewhere:
        return lockRefused(cli, plan.folder, WorkLock::Result::Elsewhere, plan.lock);
    case ScoreUpdateJob::Stage::Done:
        if (!plan.targets.checked) {
            cli.tell(QStringLiteral("Les cibles de Result'arc n'ont pas pu être lues : les lignes ne sont pas "
                                    "comparées aux cibles connues."));
        }
        return -1;
    default:
        return -1;
    }
}
