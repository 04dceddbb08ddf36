#ifndef RESULTARC_TABLEFILES_H
#define RESULTARC_TABLEFILES_H

#include <QByteArray>
#include <QString>

namespace resultarc {

// What a table's .ndx holds: the table's name and the size and SHA-256 digest
// of the .FIC it goes with. A .FIC whose bytes differ from its .ndx is refused.
struct IndexRecord
{
    QString table;
    qint64 size = -1;
    QByteArray sha256; // lower-case hex

    QByteArray toBytes() const;
    static bool fromBytes(const QByteArray &bytes, IndexRecord *record);
    // Size and digest of the file at path.
    static bool ofFile(const QString &table, const QString &path, IndexRecord *record, QString *error);
    bool sameContent(const IndexRecord &other) const { return size == other.size && sha256 == other.sha256; }
};

// File operations that survive the process being killed at any point: each
// write goes to disk before the call returns, and a replacement is one rename.
bool writeDurably(const QString &path, const QByteArray &bytes, QString *error);
bool copyDurably(const QString &from, const QString &to, QString *error);
bool replaceFile(const QString &from, const QString &to, QString *error);
void syncDirectory(const QString &dir);

} // namespace resultarc

#endif // RESULTARC_TABLEFILES_H
