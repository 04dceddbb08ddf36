#ifndef ENTRYPURPOSE_H
#define ENTRYPURPOSE_H

#include <QDateTime>
#include <QString>

// What a copy of the history was taken before: the score update that
// followed it (its results file, the competition and shoot it wrote to,
// how many scores), or the putting back of another copy. Kept in the
// entry's folder as motif.txt, UTF-8, one "key=value" line per field, each
// value percent-encoded so that no name can split a line.
class EntryPurpose
{
public:
    enum class Kind {
        Unknown, // an entry made before this was recorded
        Update,
        Restore,
    };

    Kind kind = Kind::Unknown;
    // Update: what it wrote.
    QString resultsFile; // the results file's name, without its folder; empty when handed over by a host
    QString competition; // the label of the competition most lines went to; empty when not known
    int shoot = 0;       // 0 when not known
    int scores = 0;
    // Restore: when the copy put back had been made (invalid when unknown).
    QDateTime restoredCopy;

    static EntryPurpose update(const QString &resultsFile, const QString &competition, int shoot, int scores);
    static EntryPurpose restore(const QDateTime &restoredCopy);

    static QString fileName() { return QStringLiteral("motif.txt"); }

    // Writes it into the entry's folder, whole or not at all.
    bool write(const QString &entryFolder) const;
    // Reads it back; an Unknown purpose when there is none or it cannot be read.
    static EntryPurpose read(const QString &entryFolder);

    // In words, for the list of copies ("avant la mise à jour de …"); empty
    // when unknown.
    QString text() const;

    bool operator==(const EntryPurpose &other) const;
};

#endif // ENTRYPURPOSE_H
