#ifndef RESTOREJOURNAL_H
#define RESTOREJOURNAL_H

#include <QDateTime>
#include <QString>

// Where a restore stands while it swaps the table files of a Result'arc
// directory, so that a restore cut short (the computer switched off
// between two renames) is seen through by the next start on that folder.
//
// The journal is written once the new pair is whole beside the table
// (Resultat.FIC.restauration, Resultat.ndx.restauration, sizes checked) and
// the pair in place is recorded in the history; it goes once the swap has
// ended, well or undone. It lives beside the history of table copies, one
// file per Result'arc directory: remise-<key>.txt, UTF-8, one field a line,
// the directory and the source encoded by FieldText, then FieldText's mark.
class RestoreJournal
{
public:
    QString directory;  // the Result'arc directory
    QString source;     // what was put back, as the user was told it
    QString savedEntry; // the history entry holding the table that was in place
    QDateTime started;  // local time
    qint64 dataSize = -1;
    qint64 indexSize = -1;

    bool isNull() const { return directory.isEmpty(); }

    // The journal's file for a directory.
    static QString path(const QString &directory);

    // Writes it, whole or not at all; false when it could not be.
    bool write() const;
    // The journal left for the directory; null when there is none.
    static RestoreJournal read(const QString &directory);
    static bool remove(const QString &directory);

    // What the next start did with an interrupted swap.
    enum class Recovery {
        Nothing,  // no journal for the directory
        Finished, // the new pair is in place, the files aside are gone
        Blocked,  // the files are not as any step of the swap leaves them: left as they are
    };
    // Puts the new pair in place where the swap stopped, then removes the
    // files moved aside and the journal. *journal gets what it said.
    static Recovery finish(const QString &directory, RestoreJournal *journal, QString *detail);
};

#endif // RESTOREJOURNAL_H
