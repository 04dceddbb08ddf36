#ifndef SCOREUPDATEJOB_H
#define SCOREUPDATEJOB_H

#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

#include "scoreline.h"
#include "worklock.h"

class SQLScript;
class WDRequest;

// The score update's work, free of any window: reading ZELKOR's results,
// judging each line, backing up the Resultat table files, writing the score
// script and having the script helper apply it. Every step reports what
// happened as data; the caller decides what to show and whether to go on.
class ScoreUpdateJob : public QObject
{
    Q_OBJECT

public:
    // One result line and what became of it. The number counts the lines
    // kept (non-empty once trimmed), from 1.
    struct Line
    {
        int number = 0;
        QString text;
        ResultLineError error = ResultLineError::None;
        ScoreRecord record;
    };

    enum class ReadFailure {
        None,
        Missing,    // no file under that name
        Unreadable, // the file could not be opened
    };

    // The backups are replaced as a pair or not at all: on any failure the
    // earlier Resultat-old.FIC and Resultat-old.ndx stay as they were.
    enum class BackupFailure {
        None,
        DataMissing, // no Resultat.FIC in the directory
        DataCopy,    // Resultat-old.FIC could not be made or put in place
        IndexCopy,   // Resultat-old.ndx could not be made or put in place
    };

    enum class LockFailure {
        None,
        WorkFolderUnwritable, // the working folder is gone or read-only
        Busy,                 // another running copy works in that folder
    };

    // The targets Result'arc knows, as its Cibles table lists them.
    struct Targets
    {
        bool checked = false; // false: the query failed, nothing is known
        QSet<qint64> known;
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
    };

    explicit ScoreUpdateJob(QObject *parent = nullptr);

    // Reads a results file: each line stripped of surrounding blanks, empty
    // ones left out.
    static ReadFailure readResultsFile(const QString &fileName, QStringList *lines);

    // Judges every line, in order.
    static QVector<Line> classify(const QStringList &lines);
    // Refuses the usable lines whose target Result'arc does not know.
    static void markUnknownTargets(QVector<Line> *lines, const QSet<qint64> &known);
    static int usableCount(const QVector<Line> &lines);
    // The first refused line, or null.
    static const Line *firstRefused(const QVector<Line> &lines);

    // One update at a time: the working folder (work files) from the first
    // work file until the script helper has ended, and the Result'arc
    // folder from the backups until then. Both go when the helper ends, or
    // with releaseLocks().
    LockFailure lockWorkFolder();
    bool lockResultarc(const QString &directory);
    void releaseLocks();
    QString workFolder() const { return WorkLock::workingFolder(); }

    // Asks Result'arc which targets it knows; targetsChecked() follows,
    // always after this call has returned. The working folder must be
    // locked first.
    void checkTargets(const QString &directory);
    // Ends a running target query; no answer follows.
    void stopTargetCheck();
    bool isCheckingTargets() const;

    // Copies Resultat.FIC and Resultat.ndx of the directory to
    // Resultat-old.FIC and Resultat-old.ndx, then into the history of table
    // copies (a failure there is only a diagnostic line: the backups stand).
    static BackupFailure backUpTable(const QString &directory);

    // Writes the two statements of every usable line, whole or not at all.
    static Script writeScript(const QString &fileName, const QVector<Line> &lines);

    // Starts the script helper on the script. A helper that never starts
    // does not finish: isRunning() is then false at once, or launchFailed()
    // follows.
    void runScript(const QString &directory, const QString &scriptPath);
    bool isRunning() const;
    // The last line the script helper wrote on its error output.
    QString lastErrorLine() const { return errorLine; }

signals:
    void targetsChecked(const ScoreUpdateJob::Targets &targets);
    // The helper's end, passed on unchanged.
    void scriptFinished(int exitCode, QProcess::ExitStatus exitStatus);
    // The helper program could not be started.
    void launchFailed(const QString &program);

private:
    void answerTargets(const Targets &targets);

    QPointer<SQLScript> current;
    QPointer<WDRequest> targetQuery;
    QString errorLine;
    WorkLock workLock{WorkLock::Place::WorkFolder};
    WorkLock resultarcLock{WorkLock::Place::Resultarc};
};

Q_DECLARE_METATYPE(ScoreUpdateJob::Targets)

#endif // SCOREUPDATEJOB_H
