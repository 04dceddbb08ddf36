// resultarc-demo DIR
// Creates a demo Result'arc installation in DIR: the ffta.exe marker, FFTA.wdd,
// every table with its index, and ZELKOR's results for one shoot.

#include "demodata.h"
#include "description.h"
#include "failure.h"
#include "tablefiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <sqlite3.h>

using namespace resultarc;

namespace {

const char tool[] = "resultarc-demo";

// A folder that does not exist has no entries and gives false, so a fresh path is accepted. Name
// filters ignore case by default, so a lone "x.fic" or "x.NDX" is enough to give true.
bool holdsDatabase(const QString &path)
{
    const QDir dir(path);
    return dir.exists(QStringLiteral("ffta.exe")) || dir.exists(QStringLiteral("FFTA.wdd"))
        || !dir.entryList({QStringLiteral("*.FIC"), QStringLiteral("*.ndx")}, QDir::Files).isEmpty();
}

// Parameter positions count from 1 in SQLite. The caller learns only that binding failed and takes
// the reason from the connection.
bool bindValue(sqlite3_stmt *statement, int index, const QVariant &value)
{
    // Tested before the type, because a null QString still has the type of a string and would
    // otherwise be stored as empty text instead of NULL.
    if (value.isNull())
        return sqlite3_bind_null(statement, index) == SQLITE_OK;
    switch (value.userType()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
        return sqlite3_bind_int64(statement, index, value.toLongLong()) == SQLITE_OK;
    case QMetaType::Double:
        return sqlite3_bind_double(statement, index, value.toDouble()) == SQLITE_OK;
    // Any other type is stored as its text form, so a bool true becomes the text "true".
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because the local array is
    // gone before the statement runs.
    default: {
        const QByteArray text = value.toString().toUtf8();
        return sqlite3_bind_text(statement, index, text.constData(), text.size(), SQLITE_TRANSIENT) == SQLITE_OK;
    }
    }
}

// Makes one database file holding a single table and fills it in one transaction. Each row gets
// its own INSERT, since rows may name different columns; a column left out takes its default. On
// success the connection is fully closed, so the caller can take the digest of the finished file.
bool createTable(const QString &path, const TableDef &table, const QVector<QVariantMap> &rows, QString *error)
{
    sqlite3 *db = nullptr;
    // SQLite takes file names in UTF-8 everywhere, not in the file system's
    // 8-bit encoding (the ANSI code page on Windows).
    int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                             nullptr);
    // Captures by reference, so it sees the current rc and db. The message must be read before the
    // close, and the plain error string serves when the open gave no handle. It returns false so
    // that callers can return its result directly.
    auto fail = [&](const QString &what) {
        *error = QStringLiteral("%1 : %2 (%3)").arg(path, what, QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)));
        sqlite3_close_v2(db);
        return false;
    };
    if (rc != SQLITE_OK)
        return fail(QStringLiteral("création impossible"));
    // A half-made demo is simply made again: no journal, no waiting for the disk.
    if (sqlite3_exec(db, "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF", nullptr, nullptr, nullptr) != SQLITE_OK
        || sqlite3_exec(db, table.createStatement().constData(), nullptr, nullptr, nullptr) != SQLITE_OK
        || sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK)
        return fail(QStringLiteral("création de la table impossible"));
    for (const QVariantMap &values : rows) {
        QByteArray names;
        QByteArray parameters;
        // A row {A: 1, B: 2} gives the columns A, B and the parameters ?, ?. QMap iterates in key
        // order, so the binding loop further down meets the same columns in the same order. A row
        // needs at least one value, as SQLite does not accept an empty column list.
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            // Caught here rather than by SQLite, so the message names the table and the column. It
            // does not go through fail(), which would append an SQLite message that has nothing to
            // do with it.
            if (table.columnIndex(it.key()) < 0) {
                *error = QStringLiteral("table %1 : colonne %2 inconnue").arg(table.name, it.key());
                sqlite3_close_v2(db);
                return false;
            }
            names += (names.isEmpty() ? "" : ", ") + quotedName(it.key());
            parameters += parameters.isEmpty() ? "?" : ", ?";
        }
        const QByteArray sql = "INSERT INTO " + quotedName(table.name) + " (" + names + ") VALUES (" + parameters + ')';
        sqlite3_stmt *statement = nullptr;
        rc = sqlite3_prepare_v2(db, sql.constData(), sql.size(), &statement, nullptr);
        int index = 1;
        // If preparing failed, rc skips both the binding and the step, and the code goes straight
        // to finalize, which accepts a null statement.
        for (auto it = values.cbegin(); rc == SQLITE_OK && it != values.cend(); ++it) {
            if (!bindValue(statement, index++, it.value()))
                rc = SQLITE_ERROR;
        }
        if (rc == SQLITE_OK)
            rc = sqlite3_step(statement) == SQLITE_DONE ? SQLITE_OK : SQLITE_ERROR;
        // Finalized on success and failure alike: the strict sqlite3_close() at the end refuses a
        // connection that still has statements.
        sqlite3_finalize(statement);
        if (rc != SQLITE_OK)
            return fail(QStringLiteral("insertion impossible"));
    }
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        return fail(QStringLiteral("enregistrement impossible"));
    return sqlite3_close(db) == SQLITE_OK || fail(QStringLiteral("fermeture impossible"));
}

// Unlike writeDurably(), this does not force the bytes to disk; a demo needs no recovery after a
// crash.
bool writeWhole(const QString &path, const QByteArray &bytes, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
        *error = QStringLiteral("écriture impossible de %1 : %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

// Checks the folder and the built-in description before writing any file, then writes the
// description, the marker and the results, and last the tables. Nothing is rolled back on failure:
// files already written stay, and holdsDatabase() then refuses the folder until they are removed.
bool createDemo(const QString &path, Failure *failure)
{
    if (holdsDatabase(path))
        return failure->set(UsageError, QStringLiteral("le dossier %1 contient déjà une base Result'arc ; "
                                                       "supprimez-la ou choisissez un autre dossier").arg(path));
    QDir dir(path);
    // Creates missing parent folders too, and succeeds if the folder is already there.
    if (!dir.mkpath(QStringLiteral(".")))
        return failure->set(FileError, QStringLiteral("création impossible du dossier %1").arg(path));

    QFile embedded(QStringLiteral(":/FFTA.wdd"));
    if (!embedded.open(QIODevice::ReadOnly))
        return failure->set(DescriptionError, QStringLiteral("description de base absente du programme"));
    // The same bytes are parsed here and written out below, so the FFTA.wdd on disk is exactly the
    // description the tables are built from.
    const QByteArray wdd = embedded.readAll();
    Description description;
    QString error;
    if (!Description::parse(wdd, &description, &error))
        return failure->set(DescriptionError, QStringLiteral("description de base illisible, %1").arg(error));

    const QString base = dir.absolutePath() + QLatin1Char('/');
    const DemoData data = DemoData::build();
    // The ffta.exe written here is two bytes long: it counts by its name, which holdsDatabase()
    // looks for, and is not a program to run.
    if (!writeWhole(base + QStringLiteral("FFTA.wdd"), wdd, &error)
        || !writeWhole(base + QStringLiteral("ffta.exe"), "MZ", &error)
        || !writeWhole(base + QStringLiteral("zelkor-results.csv"), data.zelkorResults, &error))
        return failure->set(FileError, error);

    QTextStream out(stdout);
    // Set before the first output, because the messages contain accented letters.
    out.setCodec("UTF-8");
    out << QStringLiteral("Installation Result'arc de démonstration créée dans %1\n").arg(dir.absolutePath());
    // The next loop follows the description, so rows for a table missing there would be dropped
    // without a word. This check turns that into an error before any table is made.
    for (auto it = data.rows.cbegin(); it != data.rows.cend(); ++it) {
        if (!description.table(it.key()))
            return failure->set(DescriptionError, QStringLiteral("table %1 absente de la description").arg(it.key()));
    }
    for (const TableDef &table : description.tables) {
        // A table without demo rows gives an empty list here and is still created, empty and with
        // its index.
        const QVector<QVariantMap> rows = data.rows.value(table.name);
        IndexRecord record;
        // The order matters: the .FIC must be complete and closed before its size and digest are
        // taken, and the .ndx is written from those. Any later change to the .FIC would make the
        // pair disagree.
        if (!createTable(base + table.name + QStringLiteral(".FIC"), table, rows, &error)
            || !IndexRecord::ofFile(table.name, base + table.name + QStringLiteral(".FIC"), &record, &error)
            || !writeWhole(base + table.name + QStringLiteral(".ndx"), record.toBytes(), &error))
            return failure->set(FileError, error);
        // A width of -24 pads the name on the right to 24 characters, and 4 aligns the count to
        // the right, so the lines form columns.
        out << QStringLiteral("  %1 %2 lignes\n").arg(table.name, -24).arg(rows.size(), 4);
    }
    out << QStringLiteral("  %1 %2 lignes (compétition %3, départ %4)\n")
               .arg(QStringLiteral("zelkor-results.csv"), -24)
               .arg(data.zelkorResults.count('\n'), 4)
               .arg(data.zelkorCompetition)
               .arg(data.zelkorShoot);
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    // The 1 goes with the single argument read by args.at(0) and with the usage text; change the
    // three together.
    return runTool(argc, argv, tool, 1, QStringLiteral("usage : resultarc-demo <dossier>"),
                   [](const QStringList &args, Failure *failure) {
                       return createDemo(args.at(0), failure);
                   });
}
