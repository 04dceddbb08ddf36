/*
 * Runs SQL on an in-memory SQLite connection to which table files are attached as separate
 * schemas. Statements from outside go through prepare(), which switches on a guard that
 * authorize() consults while SQLite compiles them; the guard also collects the schemas they write
 * to. The program's own SQL goes through execute() and attach() with the guard off. open() must
 * come first, then attach(), then prepare().
 */
#include "workspace.h"

#include "sqltext.h"

#include <QDir>
#include <QFile>
#include <QUrl>

#include <sqlite3.h>

namespace resultarc {

namespace {

// SQLite calls this for each action it meets while compiling a statement. A denial makes the
// compilation fail, and the reason left in guard->refusal becomes the message prepare() reports.
int authorize(void *context, int action, const char *, const char *, const char *schema, const char *)
{
    auto *guard = static_cast<Workspace::Guard *>(context);
    if (!guard->active)
        return SQLITE_OK;
    switch (action) {
    case SQLITE_SELECT:
    case SQLITE_READ:
    case SQLITE_FUNCTION:
    case SQLITE_RECURSIVE:
        return SQLITE_OK;
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE: {
        if (guard->rule != Workspace::Rule::DataChanges)
            break;
        const QString name = QString::fromUtf8(schema ? schema : "");
        // These schemas live only as long as the connection, so a change there would be lost
        // without notice.
        if (name == QLatin1String("main") || name == QLatin1String("temp")) {
            guard->refusal = QStringLiteral("écriture refusée hors des tables de la base");
            return SQLITE_DENY;
        }
        if (guard->limited && !guard->allowed.contains(name)) {
            guard->refusal = QStringLiteral("écriture refusée dans la table %1").arg(name);
            return SQLITE_DENY;
        }
        // Collected over successive prepare() calls, so SQLScript learns which tables to copy
        // before it runs anything.
        guard->written.insert(name);
        return SQLITE_OK;
    }
    default:
        break;
    }
    guard->refusal = guard->rule == Workspace::Rule::Query
        ? QStringLiteral("instruction refusée : seule une lecture (SELECT) est admise ici")
        : QStringLiteral("instruction refusée : seules INSERT, UPDATE, DELETE et SELECT sont admises ici");
    return SQLITE_DENY;
}

// On Windows C:\base\T.FIC becomes file:/C%3A/base/T.FIC?mode=rw. Encoding keeps a ? or # in a
// folder name from being read as part of the URI syntax. Neither mode creates a missing file.
QByteArray fileUri(const QString &path, bool writable)
{
    QString absolute = QDir::fromNativeSeparators(QDir(path).absolutePath());
    if (!absolute.startsWith(QLatin1Char('/')))
        absolute.prepend(QLatin1Char('/')); // drive letter
    return "file:" + QUrl::toPercentEncoding(absolute, "/") + (writable ? "?mode=rw" : "?mode=ro");
}

bool onlyBlanksAndComments(sqlite3 *db, const char *text, int size)
{
    if (size <= 0)
        return true;
    sqlite3_stmt *next = nullptr;
    const int rc = sqlite3_prepare_v2(db, text, size, &next, nullptr);
    sqlite3_finalize(next);
    // Blanks and comments compile without error but give no statement. The pointer is only
    // compared with null here, not used after finalize.
    return rc == SQLITE_OK && !next;
}

} // namespace

Workspace::Workspace() = default;

Workspace::~Workspace()
{
    if (db)
        sqlite3_close_v2(db);
}

bool Workspace::open(QString *error)
{
    // The URI flag is needed for ATTACH to understand the file: names and modes built by
    // fileUri().
    const int rc = sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI,
                                   nullptr);
    if (rc != SQLITE_OK) {
        *error = QStringLiteral("SQLite : %1").arg(QString::fromUtf8(sqlite3_errstr(rc)));
        return false;
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_busy_timeout(db, 10000);
    // SQLite keeps the address of guard, so this object must not move while the connection is
    // open.
    sqlite3_set_authorizer(db, authorize, &guard);
    // Sorting and grouping stay in memory: no file is created outside the database.
    return execute("PRAGMA temp_store = MEMORY", error);
}

bool Workspace::attach(const QString &schema, const QString &path, bool writable, QString *error)
{
    sqlite3_stmt *statement = nullptr;
    // Path and schema name are bound as values, so quotes in them need no escaping.
    int rc = sqlite3_prepare_v2(db, "ATTACH DATABASE ?1 AS ?2", -1, &statement, nullptr);
    if (rc == SQLITE_OK) {
        const QByteArray uri = fileUri(path, writable);
        const QByteArray name = schema.toUtf8();
        sqlite3_bind_text(statement, 1, uri.constData(), uri.size(), SQLITE_TRANSIENT);
        sqlite3_bind_text(statement, 2, name.constData(), name.size(), SQLITE_TRANSIENT);
        rc = sqlite3_step(statement);
    }
    sqlite3_finalize(statement);
    if (rc != SQLITE_DONE) {
        *error = QStringLiteral("ouverture impossible de %1 : %2").arg(path, lastError());
        return false;
    }
    return true;
}

bool Workspace::execute(const QByteArray &sql, QString *error)
{
    char *message = nullptr;
    if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, &message) != SQLITE_OK) {
        *error = QString::fromUtf8(message ? message : sqlite3_errmsg(db));
        sqlite3_free(message);
        return false;
    }
    return true;
}

// Accepts exactly one statement that obeys the rule. On success the caller owns it and must
// finalize it; on failure *statement stays null.
bool Workspace::prepare(const QByteArray &text, Rule rule, sqlite3_stmt **statement, QString *error)
{
    *statement = nullptr;
    const QByteArray sql = quoteSubscriptedNames(text);
    guard.active = true;
    guard.rule = rule;
    guard.refusal.clear();
    const char *tail = nullptr;
    sqlite3_stmt *prepared = nullptr;
    const int rc = sqlite3_prepare_v2(db, sql.constData(), sql.size(), &prepared, &tail);
    bool ok = true;
    if (rc != SQLITE_OK) {
        *error = ((rc & 0xff) == SQLITE_AUTH && !guard.refusal.isEmpty()) ? guard.refusal : lastError();
        ok = false;
    } else if (!prepared) {
        *error = QStringLiteral("aucune instruction");
        ok = false;
    } else if (!onlyBlanksAndComments(db, tail, int(sql.constData() + sql.size() - tail))) {
        *error = QStringLiteral("une seule instruction est admise");
        ok = false;
    } else if (rule == Rule::Query && (!sqlite3_stmt_readonly(prepared) || sqlite3_column_count(prepared) == 0)) {
        *error = QStringLiteral("instruction refusée : seule une lecture (SELECT) est admise ici");
        ok = false;
    }
    guard.active = false;
    if (!ok) {
        sqlite3_finalize(prepared);
        return false;
    }
    *statement = prepared;
    return true;
}

// Call it before prepare(): the limit is checked at compile time and does not affect statements
// already prepared.
void Workspace::limitWritesTo(const QSet<QString> &schemas)
{
    guard.limited = true;
    guard.allowed = schemas;
}

QString Workspace::lastError() const
{
    return QString::fromUtf8(sqlite3_errmsg(db));
}

} // namespace resultarc
