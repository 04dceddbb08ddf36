#ifndef ENTRYEXPORTJOB_H
#define ENTRYEXPORTJOB_H

#include <QIODevice>
#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include "wdrequest.h"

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
    };

    enum class SaveFailure {
        None,
        Open,  // the file could not be opened for writing
        Write, // writing or committing it failed; an earlier file is intact
    };

    explicit EntryExportJob(QObject *parent = nullptr);

    // Start a query in the Result'arc directory (canonical, as the directory
    // check gives it) and return its runner, or null once it is gone. A query whose helper never
    // starts does not answer: isRunning() is then false at once, or
    // launchFailed() follows.
    WDRequest *requestCompetitions(const QString &directory);
    WDRequest *requestArchers(const QString &directory, int competitionId, int shoot);

    // True while the latest query's helper runs.
    bool isRunning() const;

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
    WDRequest *startQuery(const QString &directory, const QString &sql, Query query);

    QPointer<WDRequest> current;
};

Q_DECLARE_METATYPE(EntryExportJob::Answer)

#endif // ENTRYEXPORTJOB_H
