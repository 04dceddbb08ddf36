#include "export.h"

#include "entryexportjob.h"
#include "entryquery.h"
#include "messages.h"
#include "ostrelcli.h"

#include <QFile>

#include <cstdio>

#ifdef Q_OS_WIN
#include <fcntl.h>
#include <io.h>
#endif

Export::Export()
{
    name = QStringLiteral("export");
    synopsis = QStringLiteral("export --competition ID --depart N [--output FICHIER]");
    description = QStringList{QStringLiteral("enregistre les archers engagés sur ce départ (1 à 29)"),
                   QStringLiteral("pour ZELKOR ; par défaut dans resultarc-export.csv,"),
                   QStringLiteral("« --output - » : sur la sortie standard")};
    options = QList<QCommandLineOption>{
        QCommandLineOption(QStringLiteral("competition"),
                           QStringLiteral("export : l'identifiant de la compétition (voir competitions)."),
                           QStringLiteral("ID")),
        QCommandLineOption(QStringLiteral("depart"), QStringLiteral("export : le départ, de 1 à 29."),
                           QStringLiteral("N")),
        QCommandLineOption(QStringLiteral("output"),
                           QStringLiteral("export : le fichier à écrire (resultarc-export.csv) ; - pour la sortie "
                                          "standard."),
                           QStringLiteral("FICHIER")),
    };
}

int Export::execute(OstrelCli &cli, const QStringList &)
{
    const QCommandLineParser &parser = cli.parser();
    bool competitionRead = false;
    bool shootRead = false;
    const qint64 competition = parser.value(QStringLiteral("competition")).toLongLong(&competitionRead);
    const int shoot = parser.value(QStringLiteral("depart")).toInt(&shootRead);
    if (!competitionRead)
        return cli.usageError(QStringLiteral("export demande --competition ID, un nombre (voir competitions)."));
    if (!shootRead || shoot < 1 || shoot > 29)
        return cli.usageError(QStringLiteral("export demande --depart N, de 1 à 29."));
    const QString output = parser.isSet(QStringLiteral("output")) ? parser.value(QStringLiteral("output"))
                                                                  : QStringLiteral("resultarc-export.csv");
    if (output.isEmpty())
        return cli.usageError(QStringLiteral("Le nom de fichier de --output est vide."));

    const QString dir = cli.checkDirectory();
    if (dir.isEmpty())
        return OstrelCli::BadInput;

    EntryExportJob job;
    const EntryExportJob::Outcome outcome =
        runJob(job, &EntryExportJob::finished, [&] { job.start(dir, competition, shoot); });
    const int status = queryStatus(cli, outcome);
    if (status != OstrelCli::Done)
        return status;
    const QStringList &rows = outcome.rows;
    if (rows.isEmpty()) {
        // No archer: an empty shoot, or a competition that is not there.
        // Only then are the competitions asked for, to say which.
        const EntryExportJob::Outcome listed =
            runJob(job, &EntryExportJob::finished, [&] { job.competitions(dir); });
        const int listedStatus = queryStatus(cli, listed);
        if (listedStatus != OstrelCli::Done)
            return listedStatus;
        return cli.report(EntryExportJob::emptyShootNotice(competition, listed.rows));
    }

    // Remembered with the competition's label as the list of competitions
    // gives it, so that a results file is told against it by name; without
    // the list, the export is remembered without a label and names nothing.
    QString label;
    const EntryExportJob::Outcome listed = runJob(job, &EntryExportJob::finished, [&] { job.competitions(dir); });
    for (const QString &row : listed.rows) {
        qint64 identifier = 0;
        if (competitionIdentifier(row, &identifier) && identifier == competition)
            label = competitionLabel(row);
    }
    const LastExport made = LastExport::madeNow(dir, competition, label, shoot);

    if (output == QLatin1String("-")) {
        cli.out().flush();
        std::fflush(stdout);
#ifdef Q_OS_WIN
        // The rows carry their own line ends, as in a file written in text mode.
        _setmode(_fileno(stdout), _O_BINARY);
#endif
        QFile standardOutput;
        const bool written = standardOutput.open(stdout, QIODevice::WriteOnly | QIODevice::Text)
            && EntryExportJob::writeExport(&standardOutput, rows) && standardOutput.flush();
        if (written)
            made.save();
        // Standard output holds the rows: whatever is told goes beside them.
        return cli.reportAside(exportStreamedNotice(written, rows.size()));
    }

    return cli.report(EntryExportJob::saveExport(output, rows, made));
}
