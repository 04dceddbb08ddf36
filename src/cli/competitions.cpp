/*
 * Lists the competitions by running the export job's query on the checked folder, then printing
 * each row that has both a label and an identifier. A folder or query failure ends the command
 * before anything is listed.
 */
#include "competitions.h"

#include "entryexportjob.h"
#include "entryquery.h"
#include "messages.h"
#include "ostrelcli.h"

Competitions::Competitions()
{
    name = QStringLiteral("competitions");
    synopsis = name;
    description = QStringList{QStringLiteral("les compétitions : identifiant, tabulation, libellé")};
}

int Competitions::execute(OstrelCli &cli, const QStringList &)
{
    const QString dir = cli.checkDirectory();
    if (dir.isEmpty())
        return OstrelCli::BadInput;

    EntryExportJob job;
    const EntryExportJob::Outcome outcome =
        runJob(job, &EntryExportJob::finished, [&] { job.competitions(dir); });
    // queryStatus() has already told the failure, so the status is returned without a second
    // message.
    const int status = queryStatus(cli, outcome);
    if (status != OstrelCli::Done)
        return status;

    int listed = 0;
    for (const QString &row : outcome.rows) {
        // Tested with isNull(), not isEmpty(): a label that is empty but not null is still listed.
        const QString label = competitionLabel(row);
        qint64 identifier = 0;
        if (label.isNull() || !competitionIdentifier(row, &identifier))
            continue; // no label, or a header line: it names no competition
        cli.out() << identifier << '\t' << label << '\n';
        ++listed;
    }
    // None, or only rows that name no competition.
    return listed == 0 ? cli.report(noCompetitionNotice()) : int(OstrelCli::Done);
}
