/*
 * Turns the line-based text of a database description into table and column definitions, and turns
 * those into SQL. load reads the file and hands its bytes to parse, which checks each line and
 * fills a local result that reaches the caller only when the whole text is valid. Names and
 * declarations are matched against strict patterns there, because createStatement later builds SQL
 * text from them. Lookups ignore case, so parse also refuses names that differ only in case.
 */
#include "description.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

namespace resultarc {

namespace {

const char header[] = "RESULTARC-WDD 1";

bool validTableName(const QString &name)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    // "main" and "temp" are the names SQLite keeps for its own schemas; each
    // table is attached under its own name.
    const QString lower = name.toLower();
    return pattern.match(name).hasMatch() && lower != QLatin1String("main")
        && lower != QLatin1String("temp") && !lower.startsWith(QLatin1String("sqlite_"));
}

bool validColumnName(const QString &name)
{
    // One numeric subscript is allowed at the end: "Result_serie[1]" passes, "Result_serie[]" and
    // "Result_serie[1][2]" do not.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*(\\[[0-9]+\\])?$"));
    return pattern.match(name).hasMatch();
}

bool validDeclaration(const QString &declaration)
{
    // Matching is case-sensitive and the type is mandatory, so "integer" and an empty declaration
    // are both refused. createStatement copies the declaration unquoted, which makes this pattern
    // the limit on what reaches the SQL.
    static const QRegularExpression pattern(
        QStringLiteral("^(INTEGER|TEXT|REAL)( PRIMARY KEY| NOT NULL)*$"));
    return pattern.match(declaration).hasMatch();
}

} // namespace

int TableDef::columnIndex(const QString &column) const
{
    for (int i = 0; i < columns.size(); ++i) {
        if (columns.at(i).name.compare(column, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QByteArray TableDef::createStatement() const
{
    // A table T with the columns Id INTEGER and Nom TEXT gives CREATE TABLE "T" ("Id" INTEGER,
    // "Nom" TEXT).
    QByteArray sql = "CREATE TABLE " + quotedName(name) + " (";
    for (int i = 0; i < columns.size(); ++i) {
        if (i > 0)
            sql += ", ";
        sql += quotedName(columns.at(i).name) + ' ' + columns.at(i).declaration.toUtf8();
    }
    return sql + ')';
}

// The result points into the tables vector, so it must not be kept once that vector is changed or
// destroyed; nullptr means no such table.
const TableDef *Description::table(const QString &name) const
{
    for (const TableDef &t : tables) {
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    }
    return nullptr;
}

bool Description::parse(const QByteArray &text, Description *description, QString *error)
{
    // Filled locally so that a failure halfway leaves the caller's description as it was.
    Description parsed;
    QSet<QString> tableNames;
    QSet<QString> columnNames;
    bool headerSeen = false;
    const QList<QByteArray> lines = text.split('\n');
    for (int n = 0; n < lines.size(); ++n) {
        // simplified() also drops a trailing carriage return and turns tabs and runs of spaces
        // into single blanks, which the split below and the declaration pattern rely on.
        const QString line = QString::fromUtf8(lines.at(n)).simplified();
        const QString where = QStringLiteral("ligne %1 : ").arg(n + 1);
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (!headerSeen) {
            if (line != QLatin1String(header)) {
                *error = where + QStringLiteral("en-tête « %1 » attendu").arg(QLatin1String(header));
                return false;
            }
            headerSeen = true;
            continue;
        }
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            const QString name = line.mid(1, line.size() - 2).trimmed();
            if (!validTableName(name)) {
                *error = where + QStringLiteral("nom de table invalide « %1 »").arg(name);
                return false;
            }
            // Compared in lower case because table() ignores case: "Club" and "CLUB" would be the
            // same table to it.
            if (tableNames.contains(name.toLower())) {
                *error = where + QStringLiteral("table « %1 » décrite deux fois").arg(name);
                return false;
            }
            tableNames.insert(name.toLower());
            // Column names need to be unique within one table only.
            columnNames.clear();
            parsed.tables.append(TableDef{name, {}});
            continue;
        }
        if (parsed.tables.isEmpty()) {
            *error = where + QStringLiteral("colonne hors de toute table");
            return false;
        }
        // "Id INTEGER NOT NULL" splits at the first blank into "Id" and "INTEGER NOT NULL"; a lone
        // name gets an empty declaration, refused below.
        const int blank = line.indexOf(QLatin1Char(' '));
        const QString column = blank < 0 ? line : line.left(blank);
        const QString declaration = blank < 0 ? QString() : line.mid(blank + 1);
        if (!validColumnName(column)) {
            *error = where + QStringLiteral("nom de colonne invalide « %1 »").arg(column);
            return false;
        }
        if (!validDeclaration(declaration)) {
            *error = where + QStringLiteral("type invalide « %1 » pour la colonne %2").arg(declaration, column);
            return false;
        }
        if (columnNames.contains(column.toLower())) {
            *error = where + QStringLiteral("colonne « %1 » décrite deux fois").arg(column);
            return false;
        }
        columnNames.insert(column.toLower());
        parsed.tables.last().columns.append(ColumnDef{column, declaration});
    }
    if (!headerSeen) {
        *error = QStringLiteral("en-tête « %1 » absent").arg(QLatin1String(header));
        return false;
    }
    if (parsed.tables.isEmpty()) {
        *error = QStringLiteral("aucune table décrite");
        return false;
    }
    // Checked only at the end, since a table's columns follow its bracketed line.
    for (const TableDef &t : parsed.tables) {
        if (t.columns.isEmpty()) {
            *error = QStringLiteral("la table %1 n'a aucune colonne").arg(t.name);
            return false;
        }
    }
    *description = parsed;
    return true;
}

bool Description::load(const QString &path, Description *description, Failure *failure)
{
    QFile file(path);
    if (!QFileInfo(path).isFile())
        return failure->set(DescriptionError, QStringLiteral("description de base introuvable : %1").arg(path));
    if (!file.open(QIODevice::ReadOnly))
        return failure->set(DescriptionError, QStringLiteral("lecture impossible de %1 : %2")
                                                  .arg(path, file.errorString()));
    QString error;
    if (!parse(file.readAll(), description, &error))
        return failure->set(DescriptionError, QStringLiteral("description de base %1 illisible, %2")
                                                  .arg(path, error));
    return true;
}

QByteArray quotedName(const QString &name)
{
    QByteArray utf8 = name.toUtf8();
    // Doubling an inner quote keeps it part of the identifier: a"b becomes "a""b".
    utf8.replace('"', "\"\"");
    return '"' + utf8 + '"';
}

} // namespace resultarc
