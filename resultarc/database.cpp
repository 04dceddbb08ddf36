/*
 * Attaches an installation's table files to a workspace and words the errors of refused
 * statements. attachTables skips absent tables and stops at the first that cannot be attached; a
 * later statement may therefore name a table that was skipped, and statementFailure turns that
 * error into one naming the file that was not found.
 */
#include "database.h"

namespace resultarc {

bool attachTables(Workspace &workspace, const Installation &installation,
                  const QSet<QString> &pendingCopies, Failure *failure)
{
    for (const TableDef &table : installation.description().tables) {
        if (!installation.isPresent(table.name))
            continue;
        const bool copy = pendingCopies.contains(table.name);
        const QString path = copy ? installation.pendingDataPath(table.name) : installation.dataPath(table.name);
        QString error;
        if (!workspace.attach(table.name, path, copy, &error))
            return failure->set(TableError, QStringLiteral("table %1 : %2").arg(table.name, error));
    }
    return true;
}

Failure statementFailure(const Installation &installation, const QString &where, const QString &message)
{
    Failure failure;
    const QString marker = QStringLiteral("no such table: ");
    const int at = message.indexOf(marker);
    if (at >= 0) {
        // Keeps what follows the last dot: "main.Licence" gives "Licence", and a name without a
        // dot stays whole.
        const QString name = message.mid(at + marker.size()).section(QLatin1Char('.'), -1);
        const TableDef *table = installation.description().table(name);
        if (table && !installation.isPresent(table->name)) {
            failure.set(TableError, where + QStringLiteral("table %1 absente : fichier %2 introuvable")
                                                .arg(table->name, installation.dataPath(table->name)));
            return failure;
        }
    }
    failure.set(StatementError, where + message);
    return failure;
}

} // namespace resultarc
