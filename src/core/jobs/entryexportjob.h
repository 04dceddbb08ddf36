#ifndef ENTRYEXPORTJOB_H
#define ENTRYEXPORTJOB_H

#include <QIODevice>
#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include "helperend.h"
#include "jobstep.h"
#include "lastexport.h"
#include "notice.h"
#include "resultarcaccess.h"
#include "worklock.h"

// The entry export's work, free of any window: the competition and archer
// queries, and the export file. Each query ends in exactly one finished(),
// always from the event loop, carrying its whole outcome with its words; the
// caller decides whether to show them and what comes next. The query's work
// file goes to the working folder, which the job holds from the query's
// start until its answer has been read.
class EntryExportJob : public QObject
{
    Q_OBJECT

public:
    enum class Query { Competitions, Archers };

    enum class Stage {
        Done,             // the helper answered: the rows are its answer (maybe none)
        HelpersMissing,   // the query helper is not in its folder: nothing was done
        WorkFolder,       // the working folder is gone or cannot be written
        FolderBusy,       // another running copy on this computer works in the working folder
        FolderElsewhere,  // another computer holds the working folder's lock
        HelperNotStarted, // the query helper could not be started
        NotRun,           // nothing was run (no database description)
        QueryFailed,      // no answer: the helper failed or its output could not be read
    };

    struct Outcome
    {
        Query query = Query::Competitions;
        Stage stage = Stage::NotRun;
        QStringList rows;   // empty unless Done, and then empty means "none"
        HelperEnd helper;   // how the helper ended, when it was started
        QString folder;     // the working folder, for WorkFolder, FolderBusy and FolderElsewhere
        WorkLock::Refusal lock; // why its lock was refused: the holder, the system's reason
        QString program;    // the helper, when it was not started
        // The archers query's competition and shoot; 0 for the competitions.
        qint64 competition = 0;
        int shoot = 0;
        // What the user is told: why there is no answer, or why it holds
        // no row. Null when rows came.
        Notice notice;
    };

    // The access is the program's own (the helper programs) unless one is
    // given; a given one is not owned.
    explicit EntryExportJob(QObject *parent = nullptr);
    explicit EntryExportJob(ResultarcAccess *access, QObject *parent = nullptr);
    ~EntryExportJob() override;

    // The competitions of the Result'arc directory (canonical, as the
    // directory check gives it).
    void competitions(const QString &directory);
    // The archers of one competition and shoot.
    void start(const QString &directory, qint64 competition, int shoot);

    // True while a query runs.
    bool isRunning() const { return running; }
    // Ends the running query; nothing follows.
    void cancel();

    // The outcome of a query answered with these rows, as finished()
    // reports it.
    static Outcome answeredWith(Query query, const QStringList &rows);

    // Why a shoot gave no archer, once the competitions are known: its
    // competition is not among them, or nobody is entered on the shoot.
    static Notice emptyShootNotice(qint64 competition, const QStringList &competitionRows);

    // Writes the rows, each stripped of surrounding blanks, one per line,
    // whole or not at all: an information once saved, else an error (the
    // file could not be opened, or writing or committing it failed, an
    // earlier file then intact). Once saved, the export made (unless null)
    // is remembered as the last one.
    static Notice saveExport(const QString &fileName, const QStringList &rows,
                             const LastExport &made = LastExport());
    // Writes the rows to an open device as the export file holds them;
    // false when writing failed.
    static bool writeExport(QIODevice *device, const QStringList &rows);

signals:
    void step(JobStep step);
    void finished(const EntryExportJob::Outcome &outcome);

private:
    void startQuery(const QString &directory, const QString &sql, Query query);
    void answered(const ResultarcAccess::Answer &answer);
    void emitFinished(const Outcome &outcome);

    QPointer<ResultarcAccess> access;
    bool running = false;
    Query current = Query::Competitions;
    qint64 currentCompetition = 0;
    int currentShoot = 0;
    // Bumped by cancel(): an end queued before it is dropped.
    int generation = 0;
    WorkLock workLock{WorkLock::Place::WorkFolder};
};

Q_DECLARE_METATYPE(EntryExportJob::Outcome)

#endif // ENTRYEXPORTJOB_H
