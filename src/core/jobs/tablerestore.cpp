#include "tablerestore.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>

namespace {

bool copyWhole(const QString &source, const QString &target)
{
    return QFile::copy(source, target) && QFileInfo(target).size() == QFileInfo(source).size();
}

} // namespace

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
    if (!QFileInfo(dataSource).isFile() || !QFileInfo(indexSource).isFile()) {
        outcome.failure = Failure::SourceMissing;
        outcome.detail = QStringLiteral("no whole pair at ") + dataSource + QStringLiteral(", ") + indexSource;
        return outcome;
    }

    const QString data = directory + QStringLiteral("/Resultat.FIC");
    const QString index = directory + QStringLiteral("/Resultat.ndx");
    const QString pendingData = data + pendingSuffix();
    const QString pendingIndex = index + pendingSuffix();
    const QString previousData = data + previousSuffix();
    const QString previousIndex = index + previousSuffix();

    // Copies left by an interrupted run can always be made again. Files
    // left under the previous names may be the only copy of a table: they
    // are never removed here, and the swap below then refuses to run.
    QFile::remove(pendingData);
    QFile::remove(pendingIndex);
    auto dropPending = [&] {
        QFile::remove(pendingData);
        QFile::remove(pendingIndex);
    };

    if (!copyWhole(dataSource, pendingData)) {
        dropPending();
        outcome.failure = Failure::DataCopy;
        outcome.detail = QStringLiteral("cannot copy ") + dataSource + QStringLiteral(" to ") + pendingData;
        return outcome;
    }
    if (!copyWhole(indexSource, pendingIndex)) {
        dropPending();
        outcome.failure = Failure::IndexCopy;
        outcome.detail = QStringLiteral("cannot copy ") + indexSource + QStringLiteral(" to ") + pendingIndex;
        return outcome;
    }

    // The copies are made first: recording may prune the oldest history
    // entry, which may be the one being put back.
    if (QFileInfo(data).isFile() && QFileInfo(index).isFile()) {
        QString error;
        outcome.savedEntry = BackupHistory::record(data, index, directory, &error);
        if (outcome.savedEntry.isEmpty()) {
            dropPending();
            outcome.failure = Failure::SaveFailed;
            outcome.detail = error;
            return outcome;
        }
    }

    // The swap: the pair in place moves aside, the new pair takes its names,
    // and only then does the old pair go. Each step that fails undoes the
    // ones before it.
    const bool hadData = QFileInfo::exists(data);
    const bool hadIndex = QFileInfo::exists(index);
    QString failedStep;
    bool dataAside = false;
    bool indexAside = false;
    bool dataPlaced = false;
    if (hadData && !(dataAside = QFile::rename(data, previousData)))
        failedStep = data + QStringLiteral(" -> ") + previousData;
    else if (hadIndex && !(indexAside = QFile::rename(index, previousIndex)))
        failedStep = index + QStringLiteral(" -> ") + previousIndex;
    else if (!(dataPlaced = QFile::rename(pendingData, data)))
        failedStep = pendingData + QStringLiteral(" -> ") + data;
    else if (!QFile::rename(pendingIndex, index))
        failedStep = pendingIndex + QStringLiteral(" -> ") + index;

    if (failedStep.isEmpty()) {
        for (const QString &previous : {previousData, previousIndex}) {
            if (QFileInfo::exists(previous) && !QFile::remove(previous))
                qDebug() << "Cannot remove the replaced table file" << previous;
        }
        return outcome;
    }

    outcome.failure = Failure::Swap;
    outcome.detail = QStringLiteral("cannot rename ") + failedStep;
    bool undone = true;
    if (dataPlaced)
        undone = QFile::remove(data) && undone;
    if (dataAside)
        undone = QFile::rename(previousData, data) && undone;
    if (indexAside)
        undone = QFile::rename(previousIndex, index) && undone;
    dropPending();
    if (!undone) {
        outcome.detail += QStringLiteral("; the table in place could not be put back from ") + previousData
            + QStringLiteral(" and ") + previousIndex;
    }
    qDebug() << "Restore failed:" << outcome.detail;
    return outcome;
}
