#ifndef BACKUPHISTORY_H
#define BACKUPHISTORY_H

#include <QDateTime>
#include <QString>
#include <QVector>

#include "entrymanifest.h"

// Copies of the Resultat table kept in the user's application data folder,
// one entry per score update, so that no update ever leaves the table as it
// was before it out of reach. An entry is a folder sauvegardes/<name> that
// holds Resultat.FIC, Resultat.ndx, origine.txt (the Result'arc directory
// the pair came from, UTF-8, encoded by FieldText on its line, then the
// line of FieldText's mark) and contenu.txt (the size and
// SHA-256 of both table files, see EntryManifest). Its name is the local time
// it was made, yyyyMMdd-HHmmss, with "-2", "-3"… when that name is taken.
//
// A clock can be wrong: the order in which entries were made is kept apart,
// in sauvegardes/ordre.txt (one name per line, oldest first). Entries it
// does not list (made by an earlier version) come before those it lists, in
// the order of their names.
//
// The pair Resultat-old.FIC / Resultat-old.ndx that a score update leaves in
// the Result'arc directory is a copy of the same table as the history entry
// made with it: sauvegardes/ancienne-paire.txt says, for each directory,
// when the update made that pair and which entry holds the same files, so
// that the pair can be checked before it is put back.
//
// Removing entries never goes through a link: an entry that is a link (or
// a junction) is removed as a link, and what it points to stays.
class BackupHistory
{
public:
    // The newest entries kept whatever their day.
    static constexpr int kept = 30;
    // Besides them, the first entry of each of this many last days on which
    // an entry was made: the table as it stood before that day's work.
    static constexpr int keptDays = 30;

    struct Entry
    {
        QString name;
        QString path;      // the entry's folder
        QDateTime made;    // local time, read from the name
        QString origin;    // the Result'arc directory, as origine.txt says
        qint64 dataSize = -1;  // size of Resultat.FIC, -1 when missing
        qint64 indexSize = -1; // size of Resultat.ndx, -1 when missing
    };

    // The folder holding the entries.
    static QString folder();
    // A note the jobs keep there about one Result'arc directory while they
    // write into it: <kind>-<key>.txt, the key made from the directory.
    static QString notePath(const QString &kind, const QString &directory);

    // Copies the table files of the Result'arc directory into a new entry
    // and removes the entries beyond the kept number. Gives the new entry's
    // name, or an empty name and a developer's explanation in *error; a
    // half-made entry never stays.
    static QString record(const QString &dataPath, const QString &indexPath, const QString &resultarcDir,
                          QString *error);

    // Every entry, newest first: in the order they were made, not by their
    // names' times.
    static QVector<Entry> entries();

    // What is known of the Resultat-old pair of a Result'arc directory.
    struct OldPair
    {
        bool known = false; // false: no update of this version made it
        QDateTime made;     // when the update made it, local time
        QString entry;      // the entry made with it; empty when none could be
    };
    // Called by a score update before it replaces the pair (what is known of
    // the pair there goes), then once the entry made with the new pair is
    // recorded (empty when it could not be).
    static void forgetOldPair(const QString &directory);
    static void noteOldPair(const QString &directory, const QDateTime &made, const QString &entry);
    static OldPair oldPair(const QString &directory);

    // The entry of that name, or an entry with an empty name.
    static Entry entry(const QString &name);

    // Whether the entry's table files are still those it was made with.
    static EntryManifest::Check check(const Entry &entry);

private:
    static void prune(const QString &justMade);
};

// The entries of these names (as the history names them, given in the order
// they were made, oldest first) that the history no longer keeps, in that
// order: all but the newest BackupHistory::kept by that order, the first of
// each of the last BackupHistory::keptDays days that have one, the entry
// just made and every entry whose name is later than now (a clock that was
// set wrong: its entries are kept and counted among the newest).
QStringList expiredBackups(const QStringList &namesInOrder, const QDateTime &now, const QString &justMade);
// The same, for names made with a right clock, in any order.
QStringList expiredBackups(const QStringList &names);

#endif // BACKUPHISTORY_H
