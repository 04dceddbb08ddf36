/*
 * Manages the table files that lie beside a description file: their paths, the lock shared by the
 * tools, the check of each data file against its index, and the replacement of several tables as
 * one change. open comes first because the paths depend on it, then lock, which also finishes or
 * drops whatever an interrupted run left behind. To change tables, new data is written under the
 * pending names and publish is called; it records the tables in a journal before any live file is
 * replaced. Once that journal is in place the change is only ever completed, by publish itself or
 * by the next lock.
 */
#include "installation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

#include <cstdlib>

#ifndef Q_OS_WIN
#include <csignal>
#include <unistd.h>
#endif

namespace resultarc {

namespace {

const char journalHeader[] = "RESULTARC-JNL 1";
const int lockWaitMs = 60000;

// Lets the tests stop the process dead at one step of a publication, as a
// power cut or a kill would, to check that the next tool finishes or drops it.
void stopHereIfAsked(const char *step)
{
    // An unset variable reads as an empty array, which matches none of the step names, so normal
    // runs carry on.
    if (qgetenv("RESULTARC_STANDIN_KILL_AT") != step)
        return;
#ifndef Q_OS_WIN
    ::kill(::getpid(), SIGKILL);
#endif
    std::_Exit(137);
}

} // namespace

Installation::Installation() = default;
Installation::~Installation() = default;

bool Installation::open(const QString &wddPath, Failure *failure)
{
    if (!Description::load(wddPath, &desc, failure))
        return false;
    const QFileInfo info(wddPath);
    dir = info.absolutePath();
    // Only the last suffix is cut: "FFTA.wdd" gives "FFTA", hence FFTA.lck and FFTA.jnl in the
    // same folder.
    baseName = info.completeBaseName();
    return true;
}

QString Installation::dataPath(const QString &table) const
{
    return dir + QLatin1Char('/') + table + QStringLiteral(".FIC");
}

QString Installation::indexPath(const QString &table) const
{
    return dir + QLatin1Char('/') + table + QStringLiteral(".ndx");
}

QString Installation::pendingDataPath(const QString &table) const
{
    return dataPath(table) + QStringLiteral(".new");
}

QString Installation::pendingIndexPath(const QString &table) const
{
    return indexPath(table) + QStringLiteral(".new");
}

QString Installation::journalPath() const
{
    return dir + QLatin1Char('/') + baseName + QStringLiteral(".jnl");
}

// Readers and writers take the same exclusive lock; access matters only when the lock file cannot
// be created. Success normally means that recovery has run too.
bool Installation::lock(Access access, Failure *failure)
{
    const QString lockPath = dir + QLatin1Char('/') + baseName + QStringLiteral(".lck");
    lockFile.reset(new QLockFile(lockPath));
    // Only a dead owner makes a lock stale: a slow helper keeps its lock.
    lockFile->setStaleLockTime(0);
    if (lockFile->tryLock(lockWaitMs))
        return recover(failure);
    // Read before the reset, which destroys the object holding it.
    const QLockFile::LockError error = lockFile->error();
    lockFile.reset();
    if (error == QLockFile::LockFailedError)
        return failure->set(Busy, QStringLiteral("base occupée par un autre programme (verrou %1)").arg(lockPath));
    if (access == Access::Write)
        return failure->set(FileError, QStringLiteral("écriture impossible dans le dossier %1").arg(dir));
    // A folder nobody can write to has no writer to wait for; only an
    // interrupted change would need the lock.
    if (QFileInfo::exists(journalPath()))
        return failure->set(TableError, QStringLiteral("une modification interrompue de la base reste à terminer, "
                                                       "mais le dossier %1 est protégé en écriture").arg(dir));
    // Reached by readers only, with no lock held and recovery skipped, as recovery would have to
    // rename and delete files here.
    return true;
}

bool Installation::recover(Failure *failure)
{
    // When finishing fails, the pending files must survive for the next attempt, so this returns
    // before the removals below.
    if (QFileInfo::exists(journalPath()) && !finishJournal(failure))
        return false;
    // With no journal left, any remaining pending file belongs to a change that never took effect.
    // Most often there is none and the removals do nothing.
    for (const TableDef &table : desc.tables) {
        QFile::remove(pendingDataPath(table.name));
        QFile::remove(pendingIndexPath(table.name));
    }
    QFile::remove(journalPath() + QStringLiteral(".new"));
    return true;
}

// Can be run again after stopping at any point: each rename uses up its pending file, and the
// journal goes last.
bool Installation::finishJournal(Failure *failure)
{
    QFile journal(journalPath());
    if (!journal.open(QIODevice::ReadOnly))
        return failure->set(TableError, QStringLiteral("journal %1 illisible : %2").arg(journalPath(), journal.errorString()));
    const QList<QByteArray> lines = journal.readAll().split('\n');
    journal.close();
    QStringList tables;
    // The text must end with a newline, so a cut-off last name is refused. "RESULTARC-JNL
    // 1\nClub\n" splits into the header, "Club" and an empty part, and the loop visits only
    // "Club".
    bool valid = !lines.isEmpty() && lines.first() == journalHeader && lines.last().isEmpty();
    for (int i = 1; valid && i + 1 < lines.size(); ++i) {
        const TableDef *table = desc.table(QString::fromUtf8(lines.at(i)));
        // desc.table() ignores case, but file names are built from this name, so the exact
        // spelling is required.
        valid = table && table->name == QString::fromUtf8(lines.at(i));
        if (valid)
            tables.append(table->name);
    }
    if (!valid)
        return failure->set(TableError, QStringLiteral("journal %1 illisible").arg(journalPath()));

    QString error;
    bool first = true;
    for (const QString &table : tables) {
        // A missing pending file means that an earlier run already moved it, so it is skipped.
        if (QFileInfo::exists(pendingDataPath(table)) && !replaceFile(pendingDataPath(table), dataPath(table), &error))
            return failure->set(FileError, error);
        if (first)
            stopHereIfAsked("mid-replace");
        first = false;
        if (QFileInfo::exists(pendingIndexPath(table)) && !replaceFile(pendingIndexPath(table), indexPath(table), &error))
            return failure->set(FileError, error);
    }
    // The renames are synced before the journal is removed; the other way round, a power cut could
    // lose a rename with nothing left to redo it.
    syncDirectory(dir);
    if (!QFile::remove(journalPath()))
        return failure->set(FileError, QStringLiteral("impossible de supprimer le journal %1").arg(journalPath()));
    syncDirectory(dir);
    return true;
}

bool Installation::checkTables(Failure *failure)
{
    records.clear();
    for (const TableDef &table : desc.tables) {
        const QString data = dataPath(table.name);
        const QString index = indexPath(table.name);
        const bool hasData = QFileInfo::exists(data);
        const bool hasIndex = QFileInfo::exists(index);
        // Having neither file is accepted: the table simply gets no entry in records. Having just
        // one of the two is an error.
        if (!hasData && !hasIndex)
            continue;
        const QString prefix = QStringLiteral("table %1 incohérente : ").arg(table.name);
        if (!hasIndex)
            return failure->set(TableError, prefix + QStringLiteral("index %1 introuvable").arg(index));
        if (!hasData)
            return failure->set(TableError, prefix + QStringLiteral("fichier %1 introuvable alors que son index existe").arg(data));
        QFile indexFile(index);
        if (!indexFile.open(QIODevice::ReadOnly))
            return failure->set(TableError, prefix + QStringLiteral("index %1 illisible : %2").arg(index, indexFile.errorString()));
        IndexRecord expected;
        if (!IndexRecord::fromBytes(indexFile.readAll(), &expected))
            return failure->set(TableError, prefix + QStringLiteral("index %1 endommagé").arg(index));
        if (expected.table != table.name)
            return failure->set(TableError, prefix + QStringLiteral("l'index %1 est celui de la table %2").arg(index, expected.table));
        IndexRecord actual;
        QString error;
        if (!IndexRecord::ofFile(table.name, data, &actual, &error))
            return failure->set(TableError, prefix + error);
        // The record is computed afresh from the data file and compared with the stored one, which
        // catches a data file changed without its index.
        if (!actual.sameContent(expected))
            return failure->set(TableError, prefix + QStringLiteral("le fichier %1 ne correspond pas à son index %2").arg(data, index));
        records.insert(table.name, actual);
    }
    return true;
}

// Expects the pending data file of each listed table to be written already. Until the journal is
// renamed into place, a failure drops the pending files and leaves the live ones untouched.
bool Installation::publish(const QStringList &tables, Failure *failure)
{
    QString error;
    QByteArray journal = QByteArray(journalHeader) + '\n';
    for (const QString &table : tables) {
        IndexRecord record;
        bool written = IndexRecord::ofFile(table, pendingDataPath(table), &record, &error)
            && writeDurably(pendingIndexPath(table), record.toBytes(), &error);
        // The rename puts a new file in place of the old index, so the old permissions are copied
        // over beforehand.
        if (written && !QFile::setPermissions(pendingIndexPath(table), QFile::permissions(indexPath(table)))) {
            error = QStringLiteral("droits impossibles à reporter sur %1").arg(pendingIndexPath(table));
            written = false;
        }
        if (!written) {
            discardPending(tables);
            return failure->set(FileError, error);
        }
        journal += table.toUtf8() + '\n';
    }
    stopHereIfAsked("before-journal");

    // Renaming the journal into place is the moment the change happens.
    const QString pendingJournal = journalPath() + QStringLiteral(".new");
    if (!writeDurably(pendingJournal, journal, &error) || !replaceFile(pendingJournal, journalPath(), &error)) {
        QFile::remove(pendingJournal);
        discardPending(tables);
        return failure->set(FileError, error);
    }
    // Makes the journal's rename durable before the first live file is replaced.
    syncDirectory(dir);
    stopHereIfAsked("after-journal");

    // The pending files are deliberately kept on failure here: the journal now names them, and the
    // next lock needs them to complete the change.
    if (!finishJournal(failure)) {
        failure->message += QStringLiteral(" (la modification est enregistrée et sera terminée au prochain accès à la base)");
        return false;
    }
    for (const QString &table : tables) {
        IndexRecord record;
        if (IndexRecord::ofFile(table, dataPath(table), &record, &error))
            records.insert(table, record);
    }
    return true;
}

// Only for use before the journal is in place; afterwards finishJournal would take the missing
// files as already moved.
void Installation::discardPending(const QStringList &tables)
{
    for (const QString &table : tables) {
        QFile::remove(pendingDataPath(table));
        QFile::remove(pendingIndexPath(table));
    }
}

} // namespace resultarc
