// SQLScript.exe WDD SCRIPT
// Applies every non-empty line of SCRIPT as one statement, all of them or
// none, to the Result'arc tables described by WDD (see README.md).

#include "database.h"
#include "failure.h"
#include "installation.h"
#include "tablefiles.h"
#include "workspace.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QVector>

#include <sqlite3.h>

using namespace resultarc;

namespace {

struct ScriptLine
{
    int number;
    QByteArray text;
};

bool readScript(const QString &path, QVector<ScriptLine> *lines, Failure *failure)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return failure->set(FileError, QStringLiteral("lecture impossible du script %1 : %2").arg(path, file.errorString()));
    QByteArray bytes = file.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    const QList<QByteArray> all = bytes.split('\n');
    for (int i = 0; i < all.size(); ++i) {
        QByteArray line = all.at(i);
        if (line.endsWith('\r'))
            line.chop(1);
        if (!line.trimmed().isEmpty())
            lines->append(ScriptLine{i + 1, line});
    }
    return true;
}

QString where(const ScriptLine &line)
{
    return QStringLiteral("ligne %1 : ").arg(line.number);
}

Failure lineFailure(const Installation &installation, const ScriptLine &line, const QString &message)
{
    Failure failure = statementFailure(installation, where(line), message);
    failure.message += QStringLiteral("\n    %1").arg(QString::fromUtf8(line.text));
    return failure;
}

// Prepares every line; on failure nothing stays prepared.
bool prepareAll(Workspace &workspace, const Installation &installation, const QVector<ScriptLine> &lines,
                QVector<sqlite3_stmt *> *statements, Failure *failure)
{
    for (const ScriptLine &line : lines) {
        sqlite3_stmt *statement = nullptr;
        QString error;
        if (!workspace.prepare(line.text, Workspace::Rule::DataChanges, &statement, &error)) {
            for (sqlite3_stmt *done : qAsConst(*statements))
                sqlite3_finalize(done);
            statements->clear();
            *failure = lineFailure(installation, line, error);
            return false;
        }
        statements->append(statement);
    }
    return true;
}

bool applyScript(const QString &wddPath, const QString &scriptPath, Failure *failure)
{
    Installation installation;
    QVector<ScriptLine> lines;
    if (!installation.open(wddPath, failure) || !readScript(scriptPath, &lines, failure)
        || !installation.lock(Installation::Access::Write, failure) || !installation.checkTables(failure))
        return false;
    // A writer that says it is done and wrote nothing, for the tests of a
    // caller that reads its work back.
    if (lines.isEmpty() || qgetenv("RESULTARC_STANDIN_WRITE_NOTHING") == "1")
        return true;

    // First every line is checked against the tables as they are, read-only:
    // a faulty line is found before anything is copied, and the tables the
    // script writes to are known.
    QSet<QString> written;
    {
        Workspace workspace;
        QString error;
        if (!workspace.open(&error))
            return failure->set(TableError, error);
        QVector<sqlite3_stmt *> statements;
        if (!attachTables(workspace, installation, {}, failure)
            || !prepareAll(workspace, installation, lines, &statements, failure))
            return false;
        for (sqlite3_stmt *statement : qAsConst(statements))
            sqlite3_finalize(statement);
        written = workspace.writtenSchemas();
    }
    QStringList tables; // in the description's order
    for (const TableDef &table : installation.description().tables) {
        if (written.contains(table.name))
            tables.append(table.name);
    }

    // A protected table stays as it is, as it would in Result'arc.
    for (const QString &table : qAsConst(tables)) {
        for (const QString &path : {installation.dataPath(table), installation.indexPath(table)}) {
            if (!QFileInfo(path).isWritable())
                return failure->set(FileError, QStringLiteral("table %1 protégée en écriture : %2").arg(table, path));
        }
    }

    // Then the script runs on copies of those tables; the originals are
    // replaced only once every line has gone through.
    QString error;
    for (const QString &table : qAsConst(tables)) {
        if (!copyDurably(installation.dataPath(table), installation.pendingDataPath(table), &error)) {
            installation.discardPending(tables);
            return failure->set(FileError, error);
        }
    }
    bool applied = false;
    {
        Workspace workspace;
        QVector<sqlite3_stmt *> statements;
        if (!workspace.open(&error)) {
            failure->set(TableError, error);
        } else if (attachTables(workspace, installation, written, failure)) {
            bool ready = true;
            for (const QString &table : qAsConst(tables)) {
                // The copy is thrown away on failure: no rollback journal on disk.
                if (ready && !workspace.execute("PRAGMA " + quotedName(table) + ".journal_mode = MEMORY", &error))
                    ready = failure->set(TableError, QStringLiteral("table %1 : %2").arg(table, error));
            }
            workspace.limitWritesTo(written);
            if (ready && prepareAll(workspace, installation, lines, &statements, failure)) {
                applied = workspace.execute("BEGIN", &error) || failure->set(FileError, error);
                for (int i = 0; applied && i < statements.size(); ++i) {
                    int rc;
                    while ((rc = sqlite3_step(statements.at(i))) == SQLITE_ROW) {
                    }
                    if (rc != SQLITE_DONE) {
                        *failure = lineFailure(installation, lines.at(i), workspace.lastError());
                        applied = false;
                    }
                    sqlite3_reset(statements.at(i));
                }
                for (sqlite3_stmt *statement : qAsConst(statements))
                    sqlite3_finalize(statement);
                if (applied && !workspace.execute("COMMIT", &error))
                    applied = failure->set(FileError, error);
            }
        }
    }
    if (!applied) {
        installation.discardPending(tables);
        return false;
    }

    QStringList changed;
    for (const QString &table : qAsConst(tables)) {
        IndexRecord copy;
        if (!IndexRecord::ofFile(table, installation.pendingDataPath(table), &copy, &error)) {
            installation.discardPending(tables);
            return failure->set(FileError, error);
        }
        if (copy.sameContent(installation.record(table)))
            QFile::remove(installation.pendingDataPath(table));
        else
            changed.append(table);
    }
    return changed.isEmpty() || installation.publish(changed, failure);
}

} // namespace

int main(int argc, char *argv[])
{
    return runTool(argc, argv, "SQLScript", 2,
                   QStringLiteral("usage : SQLScript.exe <FFTA.wdd> <script SQL>"),
                   [](const QStringList &args, Failure *failure) {
                       return applyScript(args.at(0), args.at(1), failure);
                   });
}
