#include "tablerestore.h"

#include "logcategories.h"

#include "tablepair.h"
#include "worklock.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

TableRestore::Outcome TableRestore::fromOldPair(const QString &directory)
{
    return restore(directory + QStringLiteral("/Resultat-old.FIC"), directory + QStringLiteral("/Resultat-old.ndx"),
                   directory);
}

TableRestore::Outcome TableRestore::fromEntry(const BackupHistory::Entry &entry, const QString &directory)
{
    return restore(entry.path + QStringLiteral("/Resultat.FIC"), entry.path + QStringLiteral("/Resultat.ndx"),
                   directory);
}

namespace {

// When the pair beside the table was made: its files are copied and then
// renamed into place, so their birth (or, where the file system keeps no
// birth time, their last change of metadata) is the backup's time; the
// time of their content is that of the table they copy.
QDateTime madeAt(const QFileInfo &file)
{
    const QDateTime birth = file.birthTime();
    return birth.isValid() ? birth : file.metadataChangeTime();
}

} // namespace

QVector<TableRestore::Choice> TableRestore::choices(const QString &directory)
{
    QVector<Choice> found;
    const TablePair old = TablePair::in(directory, QStringLiteral("Resultat-old"));
    if (old.isWhole()) {
        Choice choice;
        const QFileInfo data(old.data());
        choice.made = madeAt(data);
        choice.dataSize = data.size();
        choice.indexSize = QFileInfo(old.index()).size();
        found.append(choice);
    }
    for (const BackupHistory::Entry &entry : BackupHistory::entries()) {
        if (!cameFrom(entry, directory))
            continue;
        Choice choice;
        choice.entry = entry;
        choice.made = entry.made;
        choice.dataSize = entry.dataSize;
        choice.indexSize = entry.indexSize;
        choice.damaged = isDamaged(entry);
        found.append(choice);
    }
    // The old pair is as new as the last update; entries made later (by a
    // restore) come before it.
    std::stable_sort(found.begin(), found.end(),
                     [](const Choice &a, const Choice &b) { return a.made > b.made; });
    return found;
}

TableRestore::Outcome TableRestore::put(const Choice &choice, const QString &directory)
{
    return choice.isOldPair() ? fromOldPair(directory) : fromEntry(choice.entry, directory);
}

bool TableRestore::isDamaged(const BackupHistory::Entry &entry)
{
    return entry.dataSize < 0 || entry.indexSize < 0
        || BackupHistory::check(entry).state == EntryManifest::State::Damaged;
}

bool TableRestore::cameFrom(const BackupHistory::Entry &entry, const QString &directory)
{
    const QString origin = QFileInfo(entry.origin).canonicalFilePath();
    const QString here = QFileInfo(directory).canonicalFilePath();
#ifdef Q_OS_WIN
    const Qt::CaseSensitivity sensitivity = Qt::CaseInsensitive;
#else
    const Qt::CaseSensitivity sensitivity = Qt::CaseSensitive;
#endif
    return !origin.isEmpty() && origin.compare(here, sensitivity) == 0;
}

TableRestore::Outcome TableRestore::restore(const QString &dataSource, const QString &indexSource,
                                            const QString &directory)
{
    Outcome outcome;
    // Never while an update works on this table. Where no lock file can be
    // made, the swap itself says what it cannot do.
    WorkLock lock(WorkLock::Place::Resultarc);
    const WorkLock::Result locked = lock.lock(directory);
    if (locked == WorkLock::Result::Busy || locked == WorkLock::Result::Elsewhere) {
        outcome.failure = Failure::Busy;
        outcome.detail = QStringLiteral("the folder is locked: ") + directory;
        return outcome;
    }
    if (!QFileInfo(dataSource).isFile() || !QFileInfo(indexSource).isFile()) {
        outcome.failure = Failure::SourceMissing;
        outcome.detail = QStringLiteral("no whole pair at ") + dataSource + QStringLiteral(", ") + indexSource;
        return outcome;
    }

    const TablePair source(dataSource, indexSource);
    const TablePair table = TablePair::in(directory);
    const TablePair pending = table.withSuffix(pendingSuffix());

    // Copies left by an interrupted run can always be made again. Files
    // left under the previous names may be the only copy of a table: they
    // are never removed here, and the swap below then refuses to run.
    switch (source.copyTo(pending)) {
    case TablePair::File::Data:
        outcome.failure = Failure::DataCopy;
        outcome.detail = QStringLiteral("cannot copy ") + dataSource + QStringLiteral(" to ") + pending.data();
        return outcome;
    case TablePair::File::Index:
        outcome.failure = Failure::IndexCopy;
        outcome.detail = QStringLiteral("cannot copy ") + indexSource + QStringLiteral(" to ") + pending.index();
        return outcome;
    case TablePair::File::None:
        break;
    }

    // The copies are made first: recording may prune the oldest history
    // entry, which may be the one being put back.
    if (table.isWhole()) {
        QString error;
        outcome.savedEntry = BackupHistory::record(table.data(), table.index(), directory, &error);
        if (outcome.savedEntry.isEmpty()) {
            pending.remove();
            outcome.failure = Failure::SaveFailed;
            outcome.detail = error;
            return outcome;
        }
    }

    // The swap: the pair in place moves aside, the new pair takes its names,
    // and only then does the old pair go.
    const TablePair previous = table.withSuffix(previousSuffix());
    const TablePair::Swap swap = pending.swapInto(table, previous, TablePair::InPlace::Precious);
    if (swap.failed == TablePair::File::None)
        return outcome;

    outcome.failure = Failure::Swap;
    outcome.detail = QStringLiteral("cannot rename ") + swap.step;
    pending.remove();
    if (!swap.undone) {
        outcome.detail += QStringLiteral("; the table in place could not be put back from ") + previous.data()
            + QStringLiteral(" and ") + previous.index();
    }
    qCDebug(lcJobs) << "Restore failed:" << outcome.detail;
    return outcome;
}
