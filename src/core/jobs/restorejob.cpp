#include "restorejob.h"

#include "logcategories.h"
#include "messages.h"
#include "queuedend.h"
#include "restorejournal.h"
#include "tablepair.h"
#include "tablerestore.h"
#include "worklock.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QPair>

#include <algorithm>

namespace {

QString stateMark(const RestoreJob::Choice &choice)
{
    switch (choice.state) {
    case RestoreJob::State::Intact:
        break;
    case RestoreJob::State::Unverifiable:
        return unverifiableChoiceMark(choice.reason);
    case RestoreJob::State::Damaged:
        return damagedChoiceMark(choice.reason);
    }
    return QString();
}

// A copy whose purpose is known shows its sizes only when asked; one
// without shows them always, they are all that tells it apart.
void describe(RestoreJob::Choice *choice, bool withSizes = true)
{
    if (choice->isOldPair() && !choice->sameAsEntry.isEmpty()) {
        choice->text = oldPairChoiceText(choice->made, choice->sameAsEntry, choice->sameEntryDamaged,
                                         stateMark(*choice));
        return;
    }
    if (choice->isOldPair()) {
        choice->text = restoreChoiceText(choice->made, QString(), choice->dataSize, choice->indexSize,
                                         stateMark(*choice));
        return;
    }
    choice->text = restoreChoiceText(choice->made, choice->entry.name, choice->purpose.text(), withSizes,
                                     choice->dataSize, choice->indexSize, stateMark(*choice));
}

QString sourceOf(const RestoreJob::Choice &choice)
{
    return restoreSourceText(choice.entry.name);
}

// SHA-256 of both files, one after the other; empty when one cannot be read.
QByteArray pairDigest(const TablePair &pair)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QString &path : {pair.data(), pair.index()}) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file) || file.error() != QFileDevice::NoError)
            return QByteArray();
        // Where one file ends is part of what is compared.
        hash.addData(QByteArray::number(file.size()) + '\n');
    }
    return hash.result();
}

// The files a choice puts back.
TablePair filesOf(const RestoreJob::Choice &choice, const QString &directory)
{
    return choice.isOldPair() ? TablePair::in(directory, QStringLiteral("Resultat-old"))
                              : TablePair::in(choice.entry.path);
}

// When the copy offered was replaced: as the list would now date the old
// pair, else when its files were last written.
QDateTime replacedAt(const RestoreJob::Choice &offered, const QString &directory)
{
    if (offered.isOldPair()) {
        const QDateTime noted = BackupHistory::oldPair(directory).made;
        if (noted.isValid() && noted != offered.made)
            return noted;
    }
    return QFileInfo(filesOf(offered, directory).data()).lastModified();
}

} // namespace

RestoreJob::RestoreJob(QObject *parent)
    : QObject(parent)
{
    qRegisterMetaType<RestoreJob::Plan>();
    qRegisterMetaType<RestoreJob::Outcome>();
}

RestoreJob::Choice RestoreJob::entryChoice(const BackupHistory::Entry &entry)
{
    Choice choice;
    choice.entry = entry;
    choice.made = entry.made;
    choice.dataSize = entry.dataSize;
    choice.indexSize = entry.indexSize;
    choice.purpose = EntryPurpose::read(entry.path);
    if (entry.dataSize < 0 || entry.indexSize < 0) {
        choice.state = State::Damaged;
        choice.reason = missingFileReason(entry.dataSize < 0 ? QStringLiteral("Resultat.FIC")
                                                             : QStringLiteral("Resultat.ndx"));
    } else {
        const EntryManifest::Check check = BackupHistory::check(entry);
        if (check.state == EntryManifest::State::Damaged) {
            choice.state = State::Damaged;
            choice.reason = changedSinceMadeReason(check.file);
        } else if (check.state == EntryManifest::State::NoManifest) {
            choice.state = State::Unverifiable;
            choice.reason = noManifestReason();
        }
    }
    describe(&choice);
    return choice;
}

// The pair is the copy of the table that the update's history entry holds:
// both were made from the same files at once.
RestoreJob::Choice RestoreJob::oldPairChoice(const QString &directory)
{
    Choice choice;
    const TablePair pair = TablePair::in(directory, QStringLiteral("Resultat-old"));
    const QFileInfo data(pair.data());
    const QFileInfo index(pair.index());
    choice.dataSize = data.isFile() ? data.size() : -1;
    choice.indexSize = index.isFile() ? index.size() : -1;

    const BackupHistory::OldPair noted = BackupHistory::oldPair(directory);
    choice.made = noted.made; // when it is not known, the date is not guessed
    const BackupHistory::Entry entry = noted.entry.isEmpty() ? BackupHistory::Entry()
                                                             : BackupHistory::entry(noted.entry);
    if (!noted.known || noted.entry.isEmpty()) {
        choice.state = State::Unverifiable;
        choice.reason = oldPairNotRecordedReason();
    } else if (entry.name.isEmpty()) {
        choice.state = State::Unverifiable;
        choice.reason = oldPairEntryGoneReason(noted.entry);
    } else {
        // The pair is compared with what was recorded of the entry's files
        // when both were made: the entry's own files may have been damaged
        // since, the pair still be whole.
        const QHash<QString, QString> pairFiles{{QStringLiteral("Resultat.FIC"), pair.data()},
                                                {QStringLiteral("Resultat.ndx"), pair.index()}};
        const EntryManifest::Check same =
            EntryManifest::check(entry.path, pairFiles.keys(), pairFiles);
        if (same.state == EntryManifest::State::NoManifest) {
            choice.state = State::Unverifiable;
            choice.reason = oldPairEntryUnrecordedReason(entry.name);
        } else if (same.state != EntryManifest::State::Matches) {
            choice.state = State::Damaged;
            choice.reason = oldPairChangedReason(QFileInfo(pairFiles.value(same.file, same.file)).fileName(),
                                                 entry.name);
        } else {
            choice.sameAsEntry = entry.name;
            choice.sameEntryDamaged = BackupHistory::check(entry).state != EntryManifest::State::Matches
                || entry.dataSize < 0 || entry.indexSize < 0;
        }
    }
    if (choice.dataSize >= 0 && choice.indexSize >= 0)
        choice.digest = pairDigest(pair);
    describe(&choice);
    return choice;
}

QVector<RestoreJob::Choice> RestoreJob::choices(const QString &directory)
{
    QVector<Choice> found;
    const QVector<BackupHistory::Entry> entries = BackupHistory::entries(); // newest first, as made
    for (const BackupHistory::Entry &entry : entries) {
        if (TableRestore::cameFrom(entry, directory))
            found.append(entryChoice(entry));
    }
    if (TablePair::in(directory, QStringLiteral("Resultat-old")).isWhole()) {
        // As new as the entry made with it, before it: an entry made later
        // (by a restore) comes first. Not known: the last update made it.
        const Choice old = oldPairChoice(directory);
        const QString with = BackupHistory::oldPair(directory).entry;
        auto at = std::find_if(found.begin(), found.end(),
                               [&](const Choice &choice) { return choice.entry.name == with; });
        found.insert(with.isEmpty() || at == found.end() ? found.begin() : at, old);
    }
    // Sizes are shown where they tell a copy apart: on the history's copies
    // whose sizes are not those most of them have.
    QMap<QPair<qint64, qint64>, int> sizes;
    for (const Choice &choice : qAsConst(found)) {
        if (!choice.isOldPair())
            ++sizes[qMakePair(choice.dataSize, choice.indexSize)];
    }
    int most = 0;
    QPair<qint64, qint64> usual;
    for (auto it = sizes.cbegin(); it != sizes.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            usual = it.key();
        }
    }
    for (Choice &choice : found)
        describe(&choice, sizes.size() > 1 && qMakePair(choice.dataSize, choice.indexSize) != usual);
    return found;
}

Notice RestoreJob::unavailable(const QString &directory, const Choice &choice, const QVector<Choice> *listed)
{
    const bool elsewhere = !choice.isOldPair() && !TableRestore::cameFrom(choice.entry, directory);
    if (choice.state != State::Damaged && !elsewhere)
        return Notice();
    if (elsewhere)
        return otherDirectoryNotice(sourceOf(choice), choice.entry.origin, directory);
    int others = 0;
    for (const Choice &other : listed ? *listed : choices(directory))
        others += other.state != State::Damaged && other.entry.name != choice.entry.name ? 1 : 0;
    return damagedCopyNotice(sourceOf(choice), choice.reason, others);
}

Notice RestoreJob::nothingToRestore()
{
    return nothingToRestoreNotice();
}

RestoreJob::Plan RestoreJob::plan(const QString &directory, const Choice &chosen, bool force)
{
    Plan plan;
    plan.directory = directory;
    // Looked at again: the files may have changed since the list was made.
    plan.choice = chosen.isOldPair() ? oldPairChoice(directory)
                                     : entryChoice(BackupHistory::entry(chosen.entry.name).name.isEmpty()
                                                       ? chosen.entry
                                                       : BackupHistory::entry(chosen.entry.name));
    // A history entry keeps its files under its own name: its digest is
    // taken for the entry chosen only, for the comparison after the swap.
    if (!plan.choice.isOldPair() && plan.choice.dataSize >= 0 && plan.choice.indexSize >= 0)
        plan.choice.digest = pairDigest(filesOf(plan.choice, directory));
    const Choice &choice = plan.choice;
    const QString source = sourceOf(choice);

    if (choice.isOldPair() && (choice.dataSize < 0 || choice.indexSize < 0)) {
        TableRestore::Outcome missing;
        missing.failure = TableRestore::Failure::SourceMissing;
        plan.refusal = restoreFailedNotice(missing, source, directory, directory);
        return plan;
    }
    if (!force) {
        plan.refusal = unavailable(directory, choice);
        if (!plan.refusal.isNull())
            return plan;
    }
    // The copy offered, or none: a pair another update made since is
    // another table, whatever its name.
    if (!chosen.digest.isEmpty() && choice.digest != chosen.digest) {
        plan.refusal = copyReplacedNotice(replacedAt(chosen, directory));
        return plan;
    }
    if (choice.state == State::Unverifiable && !force)
        plan.question = unverifiableCopyQuestion(choice.reason);
    if (force && choice.state != State::Intact)
        plan.forced = forcedCopyNotice(source, choice.state == State::Damaged, choice.reason);

    // A table another window, command or computer works on is told now,
    // before anyone is asked to close Result'arc; the lock is taken again
    // for the swap.
    WorkLock probe(WorkLock::Place::Resultarc);
    const WorkLock::Result locked = probe.lock(directory);
    if (locked == WorkLock::Result::Busy || locked == WorkLock::Result::Elsewhere)
        plan.refusal = lockRefusedNotice(directory, locked, probe.refusal());
    return plan;
}

RestoreJob::Outcome RestoreJob::put(const Plan &plan)
{
    Outcome outcome;
    const Choice &choice = plan.choice;
    const QString source = sourceOf(choice);
    WorkLock lock(WorkLock::Place::Resultarc);
    const WorkLock::Result locked = lock.lock(plan.directory);
    if (locked == WorkLock::Result::Busy || locked == WorkLock::Result::Elsewhere) {
        outcome.notice = lockRefusedNotice(plan.directory, locked, lock.refusal());
        return outcome;
    }
    // Under the lock no other update replaces the copy: the one the plan
    // offered goes back, or nothing.
    if (!choice.digest.isEmpty() && pairDigest(filesOf(choice, plan.directory)) != choice.digest) {
        qCDebug(lcJobs) << "The copy offered was replaced since the plan";
        outcome.notice = copyReplacedNotice(replacedAt(choice, plan.directory));
        return outcome;
    }
    const TableRestore::Outcome done = choice.isOldPair() ? TableRestore::fromOldPair(plan.directory)
                                                          : TableRestore::fromEntry(choice.entry, plan.directory);
    if (done.failure != TableRestore::Failure::None) {
        outcome.notice = restoreFailedNotice(done, source, choice.isOldPair() ? plan.directory : choice.entry.path,
                                             plan.directory);
        qCDebug(lcJobs) << "Restore failed:" << done.detail;
        return outcome;
    }
    // The table replaced says what it was kept before.
    if (!done.savedEntry.isEmpty())
        EntryPurpose::restore(choice.made).write(BackupHistory::entry(done.savedEntry).path);
    outcome.savedEntry = done.savedEntry;
    // The table in place is compared with the copy, file for file: anything
    // that wrote it meanwhile is told, not a restore that went right.
    if (!choice.digest.isEmpty() && pairDigest(TablePair::in(plan.directory)) != choice.digest) {
        qCDebug(lcJobs) << "The table is not the copy put back";
        outcome.notice = restoredTableChangedNotice(source, done.savedEntry);
        return outcome;
    }
    outcome.restored = true;
    outcome.savedEntry = done.savedEntry;
    outcome.notice = restoredNotice(source, done.savedEntry);
    return outcome;
}

void RestoreJob::prepare(const QString &directory, const Choice &choice, bool force)
{
    const Plan made = plan(directory, choice, force);
    emitQueued(this, generation, [this, made] { emit prepared(made); });
}

void RestoreJob::apply(const Plan &plan)
{
    const Outcome outcome = plan.isReady() ? put(plan) : Outcome{false, QString(), plan.refusal};
    emitQueued(this, generation, [this, outcome] { emit finished(outcome); });
}

void RestoreJob::cancel()
{
    ++generation;
}

Notice RestoreJob::finishInterrupted(const QString &directory)
{
    if (RestoreJournal::read(directory).isNull())
        return Notice();
    // Never while another copy works on the table: its swap is not
    // interrupted.
    WorkLock lock(WorkLock::Place::Resultarc);
    const WorkLock::Result locked = lock.lock(directory);
    if (locked == WorkLock::Result::Busy || locked == WorkLock::Result::Elsewhere)
        return Notice();
    RestoreJournal journal;
    QString detail;
    switch (RestoreJournal::finish(directory, &journal, &detail)) {
    case RestoreJournal::Recovery::Nothing:
        break;
    case RestoreJournal::Recovery::Finished:
        return interruptedRestoreFinishedNotice(directory, journal.source, journal.started, journal.savedEntry);
    case RestoreJournal::Recovery::Blocked:
        qCDebug(lcJobs) << "Interrupted restore left as it is:" << detail;
        return interruptedRestoreBlockedNotice(directory, journal.source, journal.started, journal.savedEntry);
    }
    return Notice();
}
