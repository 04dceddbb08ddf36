#ifndef TABLERESTORE_H
#define TABLERESTORE_H

#include <QString>

#include "backuphistory.h"

// Puts a saved copy of the Resultat table back in a Result'arc directory:
// the pair Resultat-old.FIC / Resultat-old.ndx that the score update leaves
// there, or an entry of the history of table copies. The pair in place is
// first recorded in the history, so a restore can itself be undone.
//
// Resultat.FIC and Resultat.ndx only make sense together: the new pair is
// first copied beside the old one under temporary names (sizes checked),
// then both are swapped in. Whatever fails, the directory ends up with the
// whole old pair or the whole new one, never one file of each. The caller
// holds the Result'arc lock of the directory.
class TableRestore
{
public:
    enum class Failure {
        None,
        SourceMissing, // the copy to put back lacks Resultat.FIC or Resultat.ndx
        DataCopy,      // Resultat.FIC could not be copied beside the table
        IndexCopy,     // Resultat.ndx could not be copied beside the table
        SaveFailed,    // the pair in place could not be recorded in the history
        Swap,          // the new pair could not be put in place; the old one is back
    };

    struct Outcome
    {
        Failure failure = Failure::None;
        // The history entry that holds the pair that was in place; empty
        // when there was no whole pair to record.
        QString savedEntry;
        // A developer's explanation of a failure.
        QString detail;
    };

    // The temporary names used beside the table while a restore runs.
    static QString pendingSuffix() { return QStringLiteral(".restauration"); }
    static QString previousSuffix() { return QStringLiteral(".precedent"); }

    // Puts Resultat-old.FIC and Resultat-old.ndx of the directory (canonical,
    // as the directory check gives it) back as its table.
    static Outcome fromOldPair(const QString &directory);

    // Puts a history entry back as the table of the directory.
    static Outcome fromEntry(const BackupHistory::Entry &entry, const QString &directory);

    // True when the entry was taken from that directory: both name the same
    // existing folder once links and relative steps are resolved.
    static bool cameFrom(const BackupHistory::Entry &entry, const QString &directory);

private:
    static Outcome restore(const QString &dataSource, const QString &indexSource, const QString &directory,
                           const QString &sourceText);
};

#endif // TABLERESTORE_H
