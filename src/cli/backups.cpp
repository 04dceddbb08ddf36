/*
 * Prints the history of copies, one line each with tabs between the fields. Name, time, origin and
 * the two file sizes are on every line; the purpose and the damage mark follow only when they
 * apply.
 */
#include "backups.h"

#include "backuphistory.h"
#include "entrypurpose.h"
#include "messages.h"
#include "ostrelcli.h"


Backups::Backups()
{
    name = QStringLiteral("backups");
    synopsis = name;
    description = QStringList{QStringLiteral("les sauvegardes de la table Resultat, la plus récente"),
                              QStringLiteral("d'abord ; « abîmée » au bout de celle dont les fichiers"),
                              QStringLiteral("ont changé depuis")};
}

int Backups::execute(OstrelCli &cli, const QStringList &)
{
    const QVector<BackupHistory::Entry> entries = BackupHistory::entries();
    if (entries.isEmpty())
        return cli.report(noBackupNotice(BackupHistory::folder()));
    // A negative size stands for a file that is not there: -1 gives "Resultat.ndx absent", while 0
    // gives "Resultat.ndx 0 octets".
    auto size = [](const char *name, qint64 bytes) {
        return QLatin1String(name)
            + (bytes < 0 ? QStringLiteral(" absent") : QLatin1Char(' ') + QString::number(bytes)
                   + QStringLiteral(" octets"));
    };
    for (const BackupHistory::Entry &entry : entries) {
        cli.out() << entry.name << '\t' << entry.made.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) << '\t'
            << entry.origin << '\t' << size("Resultat.FIC", entry.dataSize) << '\t'
            << size("Resultat.ndx", entry.indexSize);
        // Optional, so the sixth field is not fixed: without a purpose, the damage mark takes its
        // place.
        const QString purpose = EntryPurpose::read(entry.path).text();
        if (!purpose.isEmpty())
            cli.out() << '\t' << purpose;
        if (BackupHistory::check(entry).state == EntryManifest::State::Damaged)
            cli.out() << '\t' << damagedEntryMark();
        cli.out() << '\n';
    }
    // A damaged copy is marked on its line but does not change the exit status.
    return OstrelCli::Done;
}
