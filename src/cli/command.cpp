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
    QString firstLine;
    const ScoreUpdateJob::ReadFailure failure = ScoreUpdateJob::readResultsFile(fileName, lines, &firstLine);
    if (failure == ScoreUpdateJob::ReadFailure::None)
        return true;
    cli.report(ScoreUpdateJob::noticeOf(failure, fileName, firstLine));
    return false;
}

int Command::prepareUpdate(OstrelCli &cli, const QString &resultsFile, ScoreUpdateJob &job, QString *dir,
                           ScoreUpdateJob::Plan *plan)
{
    // The folder first: what an earlier run left unfinished there is told
    // before the results file is read.
    *dir = cli.checkDirectory();
    if (dir->isEmpty())
        return OstrelCli::BadInput;
    QStringList lines;
    if (!readResults(cli, resultsFile, &lines))
        return OstrelCli::BadInput;

    const QString folder = *dir;
    *plan = runJob(job, &ScoreUpdateJob::prepared, [&] { job.prepare(folder, lines, resultsFile); });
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

// Where the update stopped before its look: the command's own end. A file
// that gives no score, names only unknown targets or changes nothing is the
// command's to tell.
int Command::planStatus(OstrelCli &cli, const ScoreUpdateJob::Plan &plan)
{
    if (plan.stage == ScoreUpdateJob::Stage::Done || plan.stage == ScoreUpdateJob::Stage::NothingToDo
        || plan.stage == ScoreUpdateJob::Stage::UnknownTargets || plan.stage == ScoreUpdateJob::Stage::NothingToWrite)
        return -1;
    return cli.report(plan.notice);
}
