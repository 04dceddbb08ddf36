#ifndef RESULTARC_DESCRIPTION_H
#define RESULTARC_DESCRIPTION_H

#include "failure.h"

#include <QByteArray>
#include <QString>
#include <QVector>

namespace resultarc {

struct ColumnDef
{
    QString name;        // may hold a subscript, e.g. "Result_serie[1]"
    QString declaration; // "INTEGER PRIMARY KEY NOT NULL"
};

struct TableDef
{
    QString name;
    QVector<ColumnDef> columns;

    int columnIndex(const QString &column) const; // case-insensitive, -1 if absent
    QByteArray createStatement() const;
};

// The database description held by FFTA.wdd: which tables exist and their columns.
struct Description
{
    QVector<TableDef> tables;

    const TableDef *table(const QString &name) const; // case-insensitive

    static bool parse(const QByteArray &text, Description *description, QString *error);
    static bool load(const QString &path, Description *description, Failure *failure);
};

// SQL identifier in double quotes.
QByteArray quotedName(const QString &name);

} // namespace resultarc

#endif // RESULTARC_DESCRIPTION_H
