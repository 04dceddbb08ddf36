/*
 * Keeps a note on disk of a table swap under way and, from that note, carries an unfinished swap
 * to its end. write() lays the fields down one to a line and read() takes them back by position,
 * so the two must agree on the order. finish() starts from read(), checks both table files against
 * the recorded sizes, does the renames still due and removes the note last, so that a run cut
 * short can be taken up again.
 */
#include "restorejournal.h"

#include "backuphistory.h"
#include "fieldtext.h"
#include "logcategories.h"
#include "tablepair.h"
#include "tablerestore.h"
#include "wholefile.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

QString RestoreJournal::path(const QString &directory)
{
    return BackupHistory::notePath(QStringLiteral("remise"), directory);
}

bool RestoreJournal::write() const
{
    if (!QDir().mkpath(BackupHistory::folder()))
        return false;
    // FieldText's mark comes seventh, at index 6, where read() looks for it to know that the first
    // two fields are encoded.
    const QStringList fields{FieldText::encode(directory), FieldText::encode(source), savedEntry,
                             started.toString(Qt::ISODate), QString::number(dataSize), QString::number(indexSize),
                             FieldText::mark()};
    const QByteArray bytes = (fields.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
    QString reason;
    if (WholeFile::write(path(directory), bytes, &reason))
        return true;
    qCDebug(lcJobs) << "Cannot write the restore journal:" << reason;
    return false;
}

RestoreJournal RestoreJournal::read(const QString &directory)
{
    RestoreJournal journal;
    QFile file(path(directory));
    if (!file.open(QIODevice::ReadOnly))
        return journal;
    QStringList fields = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    // A journal written before texts were encoded has them as they are.
    if (fields.size() > 6 && fields.at(6) == FieldText::mark()) {
        fields[0] = FieldText::decode(fields.at(0));
        fields[1] = FieldText::decode(fields.at(1));
    }
    // Six lines are the least that hold every value. A shorter file still gets a directory, so it
    // does not pass for a missing journal; its sizes stay at -1, which no file has, and finish()
    // answers Blocked.
    if (fields.size() < 6) {
        qCDebug(lcJobs) << "Unreadable restore journal" << file.fileName();
        journal.directory = directory;
        return journal;
    }
    journal.directory = fields.at(0);
    journal.source = fields.at(1);
    journal.savedEntry = fields.at(2);
    journal.started = QDateTime::fromString(fields.at(3), Qt::ISODate);
    journal.dataSize = fields.at(4).toLongLong();
    journal.indexSize = fields.at(5).toLongLong();
    return journal;
}

bool RestoreJournal::remove(const QString &directory)
{
    const QString file = path(directory);
    // A journal that is already gone counts as removed.
    return !QFile::exists(file) || QFile::remove(file);
}

RestoreJournal::Recovery RestoreJournal::finish(const QString &directory, RestoreJournal *journal,
                                                QString *detail)
{
    *journal = read(directory);
    if (journal->isNull())
        return Recovery::Nothing;

    const TablePair table = TablePair::in(directory);
    const TablePair pending = table.withSuffix(TableRestore::pendingSuffix());
    const TablePair previous = table.withSuffix(TableRestore::previousSuffix());
    // The four arrays run in step: index 0 is the data file, index 1 the index file.
    const QString placed[2] = {table.data(), table.index()};
    const QString waiting[2] = {pending.data(), pending.index()};
    const QString aside[2] = {previous.data(), previous.index()};
    const qint64 sizes[2] = {journal->dataSize, journal->indexSize};

    // Each file is in one of the states the swap goes through: the new one
    // waiting beside the table (the old one in place or already aside), or
    // the new one in place. Anything else is left for a person to look at.
    for (int i = 0; i < 2; ++i) {
        // Both files are checked before either is renamed, so a refusal in this loop leaves the
        // directory untouched.
        const bool isWaiting = QFileInfo::exists(waiting[i]);
        const QString newFile = isWaiting ? waiting[i] : placed[i];
        // QFileInfo gives size 0 for a missing file, so isFile() is needed to keep it from
        // matching a recorded 0.
        if (QFileInfo(newFile).size() != sizes[i] || !QFileInfo(newFile).isFile()) {
            *detail = newFile + QStringLiteral(" is not the copy being put back");
            return Recovery::Blocked;
        }
        // QFile::rename does not overwrite, so the old file could not be moved aside onto one
        // already there.
        if (isWaiting && QFileInfo::exists(placed[i]) && QFileInfo::exists(aside[i])) {
            *detail = QStringLiteral("both ") + placed[i] + QStringLiteral(" and ") + aside[i]
                + QStringLiteral(" are there");
            return Recovery::Blocked;
        }
    }
    for (int i = 0; i < 2; ++i) {
        // Nothing waiting means this file was swapped before the interruption; its size in place
        // was checked above.
        if (!QFileInfo::exists(waiting[i]))
            continue;
        // If the swap stopped with Resultat.FIC aside and its replacement still waiting, this
        // rename is skipped for it and only the next one runs; Resultat.ndx then goes through
        // both.
        if (QFileInfo::exists(placed[i]) && !QFile::rename(placed[i], aside[i])) {
            *detail = QStringLiteral("cannot rename ") + placed[i] + QStringLiteral(" -> ") + aside[i];
            return Recovery::Blocked;
        }
        if (!QFile::rename(waiting[i], placed[i])) {
            *detail = QStringLiteral("cannot rename ") + waiting[i] + QStringLiteral(" -> ") + placed[i];
            // The journal stays on this path, so a later call can resume with the old file already
            // aside.
            return Recovery::Blocked;
        }
    }
    // The table that was in place is in the history: what was moved aside
    // can go. Without an entry, nothing whole was in place; what was is left.
    for (const QString &file : aside) {
        if (journal->savedEntry.isEmpty())
            break;
        if (QFileInfo::exists(file) && !QFile::remove(file))
            qCDebug(lcJobs) << "Cannot remove the replaced table file" << file;
    }
    if (!remove(directory))
        qCDebug(lcJobs) << "Cannot remove the restore journal" << path(directory);
    qCDebug(lcJobs) << "Interrupted restore finished in" << directory;
    return Recovery::Finished;
}
