// SQLSelect.exe WDD SQL OUT
// Runs one read-only statement against the Result'arc tables described by WDD
// and writes its rows to OUT (see README.md for the format).

#include "database.h"
#include "failure.h"
#include "installation.h"
#include "sqltext.h"
#include "workspace.h"

#include <QSaveFile>
#include <QStringList>

#include <sqlite3.h>

using namespace resultarc;

namespace {

bool runQuery(const QString &wddPath, const QString &sql, const QString &outputPath, Failure *failure)
{
    Installation installation;
    if (!installation.open(wddPath, failure) || !installation.lock(Installation::Access::Read, failure)
        || !installation.checkTables(failure))
        return false;

    Workspace workspace;
    QString error;
    if (!workspace.open(&error))
        return failure->set(TableError, error);
    if (!attachTables(workspace, installation, {}, failure))
        return false;

    // A query that fails on demand, for the tests of a caller whose query
    // fails after others went through.
    const QByteArray refused = qgetenv("RESULTARC_STANDIN_REFUSE_QUERY");
    if (!refused.isEmpty() && sql.contains(QString::fromUtf8(refused)))
        return failure->set(StatementError, QStringLiteral("requête refusée pour l'essai : %1").arg(sql));

    sqlite3_stmt *statement = nullptr;
    if (!workspace.prepare(sql.toUtf8(), Workspace::Rule::Query, &statement, &error)) {
        *failure = statementFailure(installation, QString(), error);
        return false;
    }
    QByteArray rows(utf8Bom);
    const int columns = sqlite3_column_count(statement);
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        for (int c = 0; c < columns; ++c) {
            if (c > 0)
                rows += ';';
            if (sqlite3_column_type(statement, c) == SQLITE_NULL)
                continue;
            const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, c));
            rows += flattenField(QByteArray(text, sqlite3_column_bytes(statement, c)));
        }
        rows += '\n';
    }
    if (rc != SQLITE_DONE) {
        error = workspace.lastError();
        sqlite3_finalize(statement);
        return failure->set(StatementError, error);
    }
    sqlite3_finalize(statement);

    // Written whole or not at all: a failed run leaves OUT as it was.
    QSaveFile output(outputPath);
    if (!output.open(QIODevice::WriteOnly) || output.write(rows) != rows.size() || !output.commit())
        return failure->set(FileError, QStringLiteral("écriture impossible de %1 : %2").arg(outputPath, output.errorString()));
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    return runTool(argc, argv, "SQLSelect", 3,
                   QStringLiteral("usage : SQLSelect.exe <FFTA.wdd> <requête SELECT> <fichier de sortie>"),
                   [](const QStringList &args, Failure *failure) {
                       return runQuery(args.at(0), args.at(1), args.at(2), failure);
                   });
}
