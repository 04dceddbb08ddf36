#ifndef RESULTARC_WORKSPACE_H
#define RESULTARC_WORKSPACE_H

#include <QByteArray>
#include <QSet>
#include <QString>

struct sqlite3;
struct sqlite3_stmt;

namespace resultarc {

// One SQLite connection on an empty in-memory database, with each table file
// attached as a schema of the table's own name, so that unqualified table
// names resolve as in Result'arc. The caller's statements go through a guard
// that admits only what the tool allows.
class Workspace
{
public:
    enum class Rule {
        Query,      // reads only (SELECT)
        DataChanges // INSERT, UPDATE, DELETE and reads; no schema, pragma, attach or transaction
    };

    Workspace();
    ~Workspace();
    Workspace(const Workspace &) = delete;
    Workspace &operator=(const Workspace &) = delete;

    bool open(QString *error);
    bool attach(const QString &schema, const QString &path, bool writable, QString *error);
    // The tool's own statements, not guarded.
    bool execute(const QByteArray &sql, QString *error);

    // Prepares exactly one statement of the caller's (after quoting subscripted
    // names). *statement stays null and the call fails when the text holds no
    // statement, more than one, or one the rule does not allow.
    bool prepare(const QByteArray &text, Rule rule, sqlite3_stmt **statement, QString *error);

    // DataChanges: writes to schemas outside this set are refused.
    void limitWritesTo(const QSet<QString> &schemas);
    // Schemas the prepared statements write to.
    QSet<QString> writtenSchemas() const { return guard.written; }

    QString lastError() const;
    sqlite3 *handle() const { return db; }

    struct Guard
    {
        bool active = false;
        Rule rule = Rule::Query;
        bool limited = false;
        QSet<QString> allowed;
        QSet<QString> written;
        QString refusal;
    };

private:
    sqlite3 *db = nullptr;
    Guard guard;
};

} // namespace resultarc

#endif // RESULTARC_WORKSPACE_H
