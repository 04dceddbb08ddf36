#ifndef ENTRYMANIFEST_H
#define ENTRYMANIFEST_H

#include <QHash>
#include <QString>
#include <QStringList>

// What an entry of the history of table copies holds, written when the entry
// is made, so that a copy changed or cut short since is never put back as if
// it were whole. The manifest is contenu.txt in the entry's folder, UTF-8,
// one line per file: its name, its size in bytes and its SHA-256 in
// lower-case hexadecimal, separated by one space.
class EntryManifest
{
public:
    static QString fileName() { return QStringLiteral("contenu.txt"); }

    // Writes the manifest of the named files of the folder, whole or not at
    // all. False, with a developer's explanation in *error, on failure.
    static bool write(const QString &folder, const QStringList &files, QString *error);

    enum class State {
        Matches,
        Damaged,    // a file is missing, or its size or content differ
        NoManifest, // an entry made before manifests were written
    };

    struct Check
    {
        State state = State::NoManifest;
        QString file;   // Damaged: the first file that does not match
        QString detail; // Damaged: a developer's explanation
    };

    // Compares the named files of the folder with its manifest, which must
    // list each of them. Files given in compared (by name) are compared in
    // place of the folder's own: a copy made from the same files at once.
    static Check check(const QString &folder, const QStringList &files,
                       const QHash<QString, QString> &compared = {});

    // The SHA-256 of a file in lower-case hexadecimal, or an empty text when
    // it cannot be read whole.
    static QString sha256(const QString &path);
};

#endif // ENTRYMANIFEST_H
