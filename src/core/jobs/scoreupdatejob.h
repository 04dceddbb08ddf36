#ifndef SCOREUPDATEJOB_H
#define SCOREUPDATEJOB_H

#include <QMap>
#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVector>

#include "entrypurpose.h"
#include "helperend.h"
#include "jobstep.h"
#include "notice.h"
#include "resultarcaccess.h"
#include "scoreline.h"
#include "scorereview.h"
#include "worklock.h"

// The score update, free of any window, in two phases.
//
// prepare() judges ZELKOR's result lines, takes the working folder and asks
// Result'arc which targets it knows; prepared() then carries the Plan.
// apply() takes the Result'arc folder, backs up the Resultat table files
// (and keeps a copy in the history), writes the score script and has the
// script helper apply it; finished() then carries the Outcome. Each phase
// ends in exactly one signal, always from the event loop.
//
// The locks are the job's own: they go when the update ends, is cancelled
// or the job is destroyed.
class ScoreUpdateJob : public QObject
{
    Q_OBJECT

public:
    // One result line and what became of it, as the look judged it. The
    // number counts the lines kept (non-empty once trimmed), from 1; a
    // header line is neither written nor refused.
    using Line = ReviewLine;

    enum class ReadFailure {
        None,
        Missing,    // no file under that name
        Unreadable, // the file could not be opened
        // None of its first lines (notResultsLines, or the first
        // notResultsCharacters characters) gives a score: the rest is not read.
        NotResults,
    };
    static constexpr int notResultsLines = 1000;
    static constexpr qint64 notResultsCharacters = 8 << 20;

    // The backups are replaced as a pair or not at all: on any failure the
    // earlier Resultat-old.FIC and Resultat-old.ndx stay as they were.
    enum class BackupFailure {
        None,
        DataMissing, // no Resultat.FIC in the directory
        DataCopy,    // Resultat-old.FIC could not be made or put in place
        IndexCopy,   // Resultat-old.ndx could not be made or put in place
        Linked,      // a table file or a backup is a link: nothing was touched
    };

    // The targets Result'arc knows, as its Cibles table lists them.
    struct Targets
    {
        bool checked = false; // false: nothing is known, and the lines are not compared
        // Why they were not checked: the query's status and its helper's end.
        ResultarcAccess::Answer::Status status = ResultarcAccess::Answer::Status::NotRun;
        HelperEnd helper;
        TargetMap known; // by target id: who the target is, as far as Result'arc said
    };

    // What Result'arc showed when asked, once the script helper had ended,
    // for the scores the script wrote.
    struct Verification
    {
        bool asked = false; // false: nothing was read back (no helper ran)
        bool read = false;  // the query answered; found holds the comparison
        ReadBack found;
        QString failure;    // why the query gave no answer, for the user
    };

    enum class ScriptFailure {
        None,
        Open,  // the script file could not be created
        Write, // writing or committing it failed
    };

    struct Script
    {
        ScriptFailure failure = ScriptFailure::None;
        QString fileName;
        int written = 0;        // lines whose statements went into the script
        QVector<Line> refused;  // in line order
        QString reason;         // why it failed, in the system's words
        qint64 size = 0;        // what was written: its size and SHA-256
        QByteArray sha256;
    };

    // Where an update stopped; Done once it went through (for a Plan:
    // ready to apply).
    enum class Stage {
        Done,
        HelpersMissing,   // a helper program is not in its folder: nothing was touched
        NothingToDo,      // no line gives a score: nothing was touched
        UnknownTargets,   // every usable line names a target Result'arc does not know
        TargetsUnreadable, // the target query answered in another format: nothing was touched
        WorkFolder,       // the working folder is gone or cannot be written
        FolderBusy,       // another running copy on this computer works in the folder named
        FolderElsewhere,  // another computer holds the lock of the folder named
        DataMissing,      // no Resultat.FIC in the Result'arc directory
        DataBackup,       // Resultat-old.FIC could not be made
        IndexBackup,      // Resultat-old.ndx could not be made
        ScriptOpen,       // the script file could not be created
        ScriptWrite,      // the script file could not be written whole
        HelperNotStarted, // the script helper could not be started
        HelperFailed,     // the script helper crashed or ended above 0
        ReadBackDiffers,  // the helper ended well, but Result'arc does not show what was written
        NotReadBack,      // the helper ended well, but the table could not be read back
        LinkedTable,      // a table file or a backup is a link: nothing was touched
        NoteWrite,        // the note of the running update could not be written: no helper ran
        // Every target the file writes already holds its values: nothing
        // was backed up nor written.
        NothingToWrite,
        // The query helper started but could not run (a library missing
        // beside it): nothing was touched.
        HelperIncomplete,
        TableChanged,     // another desk changed the table since the look: nothing was written
    };

    struct Plan
    {
        Stage stage = Stage::NothingToDo;
        QString directory;   // the Result'arc directory, canonical
        Targets targets;
        int usable = 0;
        int refused = 0;     // lines left out, a header line aside
        // The Resultat table as it was when the update was prepared: the
        // look's score now, and what the read-back compares the other
        // targets with.
        TableSnapshot before;
        // The look before writing: every line in order with its verdict,
        // who each target is, the remarks, the counts (a target given twice
        // is one score). The script is written from its lines.
        ScoreReview review;
        QString resultsFile; // the file the lines were read from; empty when handed over in memory
        QString folder;      // the folder a WorkFolder or FolderBusy stage names
        WorkLock::Refusal lock; // why the folder's lock was refused
        // What to tell when the plan is not ready (null when it is).
        Notice notice;
    };

    struct Outcome
    {
        Stage stage = Stage::NothingToDo;
        QString directory;
        QString folder;         // the folder a WorkFolder, FolderBusy or FolderElsewhere stage names
        // Why the folder's lock was refused: the holder, or the system's
        // reason (also for a DataBackup stage when no lock could be made in
        // the Result'arc folder).
        WorkLock::Refusal lock;
        QString scriptFile;     // the score script, once it was to be written
        QVector<Line> refused;  // the lines left out, in order
        int written = 0;        // targets whose scores went into the script, each once
        int leftOut = 0;
        HelperEnd helper;       // how the script helper ended
        Verification readBack;  // what Result'arc showed afterwards
        QString program;        // the script helper, when it could not be started
        // Why the copy of the table in the history could not be made
        // (Resultat-old.FIC and Resultat-old.ndx were); empty when it was.
        QString historyFailure;
        // The file of a LinkedTable stage; the system's reason for a
        // ScriptOpen, ScriptWrite or NoteWrite stage.
        QString linkedFile;
        QString writeFailure;
        // TableChanged: the targets whose rows are no longer those the look
        // read.
        int changedSinceLook = 0;
        // What to tell of it: the update's end, or where it stopped (null
        // from writeFiles() when the script is ready).
        Notice notice;
    };

    // The access is the program's own (the helper programs) unless one is
    // given; a given one is not owned.
    explicit ScoreUpdateJob(QObject *parent = nullptr);
    explicit ScoreUpdateJob(ResultarcAccess *access, QObject *parent = nullptr);
    ~ScoreUpdateJob() override;

    // Reads a results file: each line stripped of surrounding blanks, empty
    // ones left out.
    // A file that is no results file is refused after its first lines
    // (NotResults; *firstLine then holds its first line, as read).
    static ReadFailure readResultsFile(const QString &fileName, QStringList *lines, QString *firstLine = nullptr);

    // Judges every line, in order.
    static QVector<Line> classify(const QStringList &lines);
    static int usableCount(const QVector<Line> &lines);
    // The lines judged, without asking Result'arc: a plan ready to apply
    // when a line gives a score.
    static Plan plan(const QString &directory, const QStringList &lines);

    // Copies Resultat.FIC and Resultat.ndx of the directory to
    // Resultat-old.FIC and Resultat-old.ndx, then into the history of table
    // copies (a failure there leaves the backups standing; *historyFailure
    // then says why). The copies are made in that directory, and never
    // through a link: a table file or backup that is a link is refused
    // before anything is written (*linkedFile then names it). The history
    // entry says what it was taken before (purpose).
    static BackupFailure backUpTable(const QString &directory, QString *historyFailure = nullptr,
                                     QString *linkedFile = nullptr, const EntryPurpose &purpose = EntryPurpose());

    // The words of a plan that is not ready, and of an outcome.
    static Notice noticeOf(const Plan &plan);
    static Notice noticeOf(const Outcome &outcome);
    static Notice noticeOf(ReadFailure failure, const QString &fileName, const QString &firstLine = QString());

    // Writes the two statements of every usable line, whole or not at all,
    // each line ended the system's way.
    static Script writeScript(const QString &fileName, const QVector<Line> &lines);

    // The first phase, in the Result'arc directory (canonical, as the
    // directory check gives it). With no usable line nothing is locked nor
    // asked. The working folder stays locked for apply() when the plan is
    // ready, until the update ends or is cancelled.
    // The results file's name, when the lines come from one, is kept with
    // the copy of the table so that the list of copies can name it.
    void prepare(const QString &directory, const QStringList &lines, const QString &resultsFile = QString());

    // The second phase, on a plan that is ready. With the table read for
    // the look, the locks are taken and the table read again first: when
    // another desk has changed it since, nothing is written and the update
    // ends as TableChanged. The read-back then compares the other targets
    // with the table as it was just before the write.
    void apply(const Plan &plan);

    // The second phase in its two halves, for a caller that speaks between
    // them: writeFiles() takes the locks, makes the backups and writes the
    // script, and gives how far it went (Done: the script is ready);
    // runScript() then has the helper apply it, and finished() follows.
    Outcome writeFiles(const Plan &plan);
    void runScript();

    // Ends a running target query and releases the locks; no signal
    // follows. A running script helper is left to finish (its table would
    // be left half written): the locks go when it ends.
    void cancel();

    // True while the target query and the scores now are read (again, just
    // before writing: nothing is written yet), and while the script helper
    // runs and its table is read back.
    bool isPreparing() const
    {
        return phase == Phase::Preparing || phase == Phase::ReadingBefore || phase == Phase::ReadingAgain;
    }
    bool isApplying() const { return phase == Phase::Applying || phase == Phase::ReadingBack; }

    // The script file of the working folder.
    static QString scriptPath();

signals:
    void step(JobStep step);
    void prepared(const ScoreUpdateJob::Plan &plan);
    void finished(const ScoreUpdateJob::Outcome &outcome);

private:
    enum class Phase { Idle, Preparing, ReadingBefore, ReadingAgain, Applying, ReadingBack };

    void answered(const ResultarcAccess::Answer &answer);
    void targetsAnswered(const ResultarcAccess::Answer &answer);
    void beforeAnswered(const ResultarcAccess::Answer &answer);
    void againAnswered(const ResultarcAccess::Answer &answer);
    void writeAndRun(const Plan &plan);
    bool lockForWriting(const Plan &plan, Outcome *outcome);
    void scriptEnded(const HelperEnd &end);
    void readBackAnswered(const ResultarcAccess::Answer &answer);
    void finishApplying(Outcome outcome);
    void emitPrepared(const Plan &plan);
    void emitFinished(const Outcome &outcome);
    bool lockWorkFolder(QString *folder, Stage *stage, WorkLock::Refusal *refusal);
    void releaseLocks();
    Outcome backUpAndWrite(const Plan &plan);

    QPointer<ResultarcAccess> access;
    Phase phase = Phase::Idle;
    Plan preparing;
    Plan checking; // the plan whose table is read again before writing
    Outcome written;
    ScoreReview writing; // the look of the lines the running script writes
    TableSnapshot writingBefore; // the table as it was before that script
    // Bumped by cancel(): a signal queued before it is dropped.
    int generation = 0;
    int applying = 0; // the generation a running script belongs to
    WorkLock workLock{WorkLock::Place::WorkFolder};
    WorkLock resultarcLock{WorkLock::Place::Resultarc};
    // The script as it was written, checked on disk before the helper runs.
    qint64 scriptSize = 0;
    QByteArray scriptDigest;
};

Q_DECLARE_METATYPE(ScoreUpdateJob::Plan)
Q_DECLARE_METATYPE(ScoreUpdateJob::Outcome)

#endif // SCOREUPDATEJOB_H
