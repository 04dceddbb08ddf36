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
// the pair came from, UTF-8, then a line feed) and contenu.txt (the size and
// SHA-256 of both table files, see EntryManifest). Its name is the local time
// it was made, yyyyMMdd-HHmmss, with "-2", "-3"… when that name is taken.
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

    // Copies the table files of the Result'arc directory into a new entry
    // and removes the entries beyond the kept number. Gives the new entry's
    // name, or an empty name and a developer's explanation in *error; a
    // half-made entry never stays.
    static QString record(const QString &dataPath, const QString &indexPath, const QString &resultarcDir,
                          QString *error);

    // Every entry, newest first.
    static QVector<Entry> entries();

    // The entry of that name, or an entry with an empty name.
    static Entry entry(const QString &name);

    // Whether the entry's table files are still those it was made with.
    static EntryManifest::Check check(const Entry &entry);

private:
    static void prune();
};

// The entries of these names (as the history names them) that the history
// no longer keeps, oldest first: all but the newest BackupHistory::kept and
// the first of each of the last BackupHistory::keptDays days that have one.
QStringList expiredBackups(const QStringList &names);

#endif // BACKUPHISTORY_H
