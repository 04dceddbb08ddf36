#include "tablerestore.h"

#include "logcategories.h"

#include "messages.h"
#include "restorejournal.h"
#include "tablepair.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>


TableRestore::Outcome TableRestore::fromOldPair(const QString &directory)
{
    return restore(directory + QStringLiteral("/Resultat-old.FIC"), directory + QStringLiteral("/Resultat-old.ndx"),
                   directory, restoreSourceText(QString()));
}

TableRestore::Outcome TableRestore::fromEntry(const BackupHistory::Entry &entry, const QString &directory)
{
    return restore(entry.path + QStringLiteral("/Resultat.FIC"), entry.path + QStringLiteral("/Resultat.ndx"),
                   directory, restoreSourceText(entry.name));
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
                                            const QString &directory, const QString &sourceText)
{
    Outcome outcome;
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

    // Where the swap stands is written first: a swap cut short between two
    // renames is seen through by the next start on this folder.
    RestoreJournal journal;
    journal.directory = directory;
    journal.source = sourceText;
    journal.savedEntry = outcome.savedEntry;
    journal.started = QDateTime::currentDateTime();
    journal.dataSize = QFileInfo(pending.data()).size();
    journal.indexSize = QFileInfo(pending.index()).size();
    if (!journal.write()) {
        pending.remove();
        outcome.failure = Failure::SaveFailed;
        outcome.detail = QStringLiteral("cannot write ") + RestoreJournal::path(directory);
        return outcome;
    }

    // The swap: the pair in place moves aside, the new pair takes its names,
    // and only then does the old pair go.
    const TablePair previous = table.withSuffix(previousSuffix());
    const TablePair::Swap swap = pending.swapInto(table, previous, TablePair::InPlace::Precious);
    if (swap.failed == TablePair::File::None || swap.undone)
        RestoreJournal::remove(directory);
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
