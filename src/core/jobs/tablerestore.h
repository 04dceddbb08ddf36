#ifndef TABLERESTORE_H
#define TABLERESTORE_H

#include <QDateTime>
#include <QString>
#include <QVector>

#include "backuphistory.h"

// Puts a saved copy of the Resultat table back in a Result'arc directory:
// the pair Resultat-old.FIC / Resultat-old.ndx that the score update leaves
// there, or an entry of the history of table copies. The pair in place is
// first recorded in the history, so a restore can itself be undone.
//
// Resultat.FIC and Resultat.ndx only make sense together: the new pair is
// first copied beside the old one under temporary names (sizes checked),
// then both are swapped in. Whatever fails, the directory ends up with the
// whole old pair or the whole new one, never one file of each.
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
        Busy,          // another window or command of Ostrel works on this table
    };

    // A copy of the table that can be put back in a Result'arc directory.
    struct Choice
    {
        // The history entry; empty for Resultat-old.FIC and Resultat-old.ndx.
        BackupHistory::Entry entry;
        QDateTime made;        // when the copy was made, local time
        qint64 dataSize = -1;  // size of its .FIC, -1 when missing
        qint64 indexSize = -1; // size of its .ndx, -1 when missing
        bool damaged = false;  // its files are no longer those saved
        bool isOldPair() const { return entry.name.isEmpty(); }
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

    // What can be put back in the directory (canonical, as the directory
    // check gives it), newest first: Resultat-old.FIC and Resultat-old.ndx
    // when both are there, then every history entry taken from that
    // directory.
    static QVector<Choice> choices(const QString &directory);

    // Puts the choice back as the table of the directory.
    static Outcome put(const Choice &choice, const QString &directory);

    // Puts Resultat-old.FIC and Resultat-old.ndx of the directory (canonical,
    // as the directory check gives it) back as its table.
    static Outcome fromOldPair(const QString &directory);

    // Puts a history entry back as the table of the directory.
    static Outcome fromEntry(const BackupHistory::Entry &entry, const QString &directory);

    // True when the entry was taken from that directory: both name the same
    // existing folder once links and relative steps are resolved.
    static bool cameFrom(const BackupHistory::Entry &entry, const QString &directory);

    // True when a file of the entry is missing, or its files are no longer
    // those its manifest lists (an entry made before manifests is taken as
    // it is).
    static bool isDamaged(const BackupHistory::Entry &entry);

private:
    static Outcome restore(const QString &dataSource, const QString &indexSource, const QString &directory);
};

#endif // TABLERESTORE_H
