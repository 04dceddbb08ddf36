#ifndef RESTOREJOB_H
#define RESTOREJOB_H

#include <QDateTime>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVector>

#include "backuphistory.h"
#include "entrypurpose.h"
#include "notice.h"

// Putting a saved copy of the Resultat table back, free of any window, in
// two phases like the other jobs.
//
// choices() lists what can be put back in a Result'arc directory, each
// copy checked against what was recorded when it was made. prepare() looks
// again at the copy chosen, at where it came from and at the Result'arc
// lock, before anything is touched; prepared() then carries the Plan.
// apply() puts the copy back (TableRestore); finished() carries the
// Outcome. Each phase ends in exactly one signal, from the event loop. The
// job words every plan and outcome itself.
class RestoreJob : public QObject
{
    Q_OBJECT

public:
    enum class State {
        Intact,       // its files are those recorded when it was made
        Unverifiable, // nothing was recorded to compare them with
        Damaged,      // its files are no longer those recorded, or one is missing
    };

    struct Choice
    {
        // The history entry; empty for Resultat-old.FIC and Resultat-old.ndx.
        BackupHistory::Entry entry;
        QDateTime made;        // when the copy was made, local time; invalid when unknown
        qint64 dataSize = -1;  // size of its .FIC, -1 when missing
        qint64 indexSize = -1; // size of its .ndx, -1 when missing
        State state = State::Intact;
        QString reason; // why it is unverifiable or damaged, for the user
        // What the copy was taken before, as recorded with it.
        EntryPurpose purpose;
        // Resultat-old: the history entry holding the same files, when they
        // match it, and whether that entry's own files have been damaged since.
        QString sameAsEntry;
        bool sameEntryDamaged = false;
        QString text;   // the line that shows it in a list
        // SHA-256 of its .FIC then its .ndx as they were when it was
        // offered (for a history entry: once chosen); empty when one could
        // not be read. The restore puts back the copy that was offered, or
        // nothing.
        QByteArray digest;
        bool isOldPair() const { return entry.name.isEmpty(); }
    };

    struct Plan
    {
        QString directory;
        Choice choice;
        // Why the copy cannot go back; null when it can.
        Notice refusal;
        // Asked before an unverifiable copy goes back (the answer that is
        // safe is no); empty for an intact copy, or when forced.
        QString question;
        // Said before the copy goes back when it is put back although it
        // does not come from this directory or is damaged (forced).
        Notice forced;
        bool isReady() const { return refusal.isNull(); }
    };

    struct Outcome
    {
        // The copy was put back and the table is that copy afterwards.
        bool restored = false;
        QString savedEntry; // the history entry that holds the table replaced
        Notice notice;      // what the user is told
    };

    explicit RestoreJob(QObject *parent = nullptr);

    // What can be put back in the directory (canonical, as the directory
    // check gives it), newest first: Resultat-old.FIC and Resultat-old.ndx
    // when both are there, then every history entry taken from that
    // directory, in the order they were made.
    static QVector<Choice> choices(const QString &directory);

    // The old pair of the directory, or the history entry of that name, as
    // a choice; an entry taken from another directory too. A choice whose
    // entry has no name and no files when no such entry exists.
    static Choice oldPairChoice(const QString &directory);
    static Choice entryChoice(const BackupHistory::Entry &entry);

    // When nothing at all is kept for the directory.
    static Notice nothingToRestore();

    // Why a copy of the list cannot be chosen, and what else can; null when
    // it can be. The list the copy was picked from, when given, is not made
    // again.
    static Notice unavailable(const QString &directory, const Choice &choice,
                              const QVector<Choice> *listed = nullptr);

    // The first phase: the choice is looked at again; a copy that is no
    // longer the one offered (another update replaced it since) is refused.
    // With force, a copy
    // from another directory, a damaged one or an unverifiable one is put
    // back anyway (the plan says so in forced).
    void prepare(const QString &directory, const Choice &choice, bool force = false);

    // The second phase, on a ready plan: under the Result'arc lock, the copy
    // is put back only when it is still the one the plan offered, and the
    // table is then compared with it.
    void apply(const Plan &plan);

    // No signal follows what was asked before.
    void cancel();

    // The words of an interrupted restore that a start on the directory has
    // seen through, once; null when there was none.
    static Notice finishInterrupted(const QString &directory);

signals:
    void prepared(const RestoreJob::Plan &plan);
    void finished(const RestoreJob::Outcome &outcome);

private:
    static Plan plan(const QString &directory, const Choice &choice, bool force);
    static Outcome put(const Plan &plan);

    int generation = 0;
};

Q_DECLARE_METATYPE(RestoreJob::Plan)
Q_DECLARE_METATYPE(RestoreJob::Outcome)

#endif // RESTOREJOB_H
