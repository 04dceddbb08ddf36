#ifndef ENTRYEXPORTJOB_H
#define ENTRYEXPORTJOB_H

#include <QIODevice>
#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include "wdrequest.h"
#include "worklock.h"

// The entry export's work, free of any window: the competition and archer
// queries through the query helper, and the export file. Each query answers
// through a signal once its helper has ended; the caller decides what to
// show.
class EntryExportJob : public QObject
{
    Q_OBJECT

public:
    // One query's answer.
    struct Answer
    {
        QStringList rows;
        // No answer at all: the helper could not be prepared, ended above 0
        // or crashed, or its output could not be read. The rows are then
        // empty, and that does not mean "none".
        bool failed = false;
        // How the helper ended, when it ran to its end (a helper ended at the
        // time limit counts as crashed).
        bool helperEnded = false;
        int exitCode = 0;
        QProcess::ExitStatus exitStatus = QProcess::NormalExit;
        QString errorLine; // the last line of its error output
    };

    // Why a query did not start. The query's work file goes to the working
    // folder, which must be there, writable and free.
    enum class StartFailure {
        None,
        WorkFolderUnwritable,
        WorkFolderBusy, // another running copy works in it
    };

    enum class SaveFailure {
        None,
        Open,  // the file could not be opened for writing
        Write, // writing or committing it failed; an earlier file is intact
    };

    explicit EntryExportJob(QObject *parent = nullptr);

    // Start a query in the Result'arc directory (canonical, as the directory
    // check gives it). A query whose helper never starts does not answer:
    // isRunning() is then false at once, or launchFailed() follows.
    StartFailure requestCompetitions(const QString &directory);
    StartFailure requestArchers(const QString &directory, qint64 competitionId, int shoot);

    // The latest query's runner, or null once it is gone.
    WDRequest *runner() const { return current.data(); }
    // True while the latest query's helper runs.
    bool isRunning() const;
    // Ends the running query's helper; no answer follows.
    void stop();

    // Writes the rows, each stripped of surrounding blanks, one per line,
    // whole or not at all.
    static SaveFailure saveExport(const QString &fileName, const QStringList &rows);
    // Writes the rows to an open device as the export file holds them;
    // false when writing failed.
    static bool writeExport(QIODevice *device, const QStringList &rows);

signals:
    void competitionsAnswered(const EntryExportJob::Answer &answer);
    void archersAnswered(const EntryExportJob::Answer &answer);
    // The helper program could not be started.
    void launchFailed(const QString &program);

private:
    enum class Query { Competitions, Archers };
    StartFailure startQuery(const QString &directory, const QString &sql, Query query);

    QPointer<WDRequest> current;
    WorkLock workLock{WorkLock::Place::WorkFolder};
};

Q_DECLARE_METATYPE(EntryExportJob::Answer)

#endif // ENTRYEXPORTJOB_H
