#include "command.h"

#include "backups.h"
#include "check.h"
#include "clitext.h"
#include "competitions.h"
#include "export.h"
#include "messages.h"
#include "ostrelcli.h"
#include "restore.h"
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
    return commands;
}

int Command::queryStatus(OstrelCli &cli, const EntryExportJob::Outcome &outcome, const QString &failedText)
{
    switch (outcome.stage) {
    case EntryExportJob::Stage::Done:
        return OstrelCli::Done;
    case EntryExportJob::Stage::WorkFolder:
        cli.tell(workFolderUnwritableText(outcome.folder));
        return OstrelCli::WriteFailed;
    case EntryExportJob::Stage::FolderBusy:
        cli.tell(folderBusyText(outcome.folder));
        return OstrelCli::Busy;
    case EntryExportJob::Stage::HelperNotStarted:
    case EntryExportJob::Stage::NotRun:
        cli.tell(launchFailedText(outcome.program));
        return OstrelCli::HelperFailed;
    case EntryExportJob::Stage::QueryFailed:
        // A failed query is no answer at all, not an empty list.
        cli.tell(outcome.helper.started ? failedText + QLatin1Char('\n') + helperEndText(outcome.helper)
                                        : failedText);
        return OstrelCli::HelperFailed;
    }
    return OstrelCli::HelperFailed;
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

void Command::reportRefused(OstrelCli &cli, const QVector<ScoreUpdateJob::Line> &lines)
{
    for (const ScoreUpdateJob::Line &line : lines) {
        if (line.error != ResultLineError::None)
            cli.out() << refusedLineText(line) << '\n';
    }
}

int Command::planStatus(OstrelCli &cli, const ScoreUpdateJob::Plan &plan)
{
    switch (plan.stage) {
    case ScoreUpdateJob::Stage::WorkFolder:
        cli.tell(workFolderUnwritableText(plan.folder));
        return OstrelCli::WriteFailed;
    case ScoreUpdateJob::Stage::FolderBusy:
        cli.tell(folderBusyText(plan.folder));
        return OstrelCli::Busy;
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
