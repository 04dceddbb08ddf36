#ifndef SCOREUPDATEJOB_H
#define SCOREUPDATEJOB_H

#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QVector>

#include "scoreline.h"

class SQLScript;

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

    enum class BackupFailure {
        None,
        DataMissing, // no Resultat.FIC in the directory
        DataCopy,    // Resultat.FIC could not be copied to Resultat-old.FIC
        IndexCopy,   // Resultat.ndx could not be copied to Resultat-old.ndx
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

    // Copies Resultat.FIC and Resultat.ndx of the directory to
    // Resultat-old.FIC and Resultat-old.ndx.
    static BackupFailure backUpTable(const QString &directory);

    // Writes the two statements of every usable line, whole or not at all.
    static Script writeScript(const QString &fileName, const QVector<Line> &lines);

    // Starts the script helper on the script. A helper that never starts
    // does not finish: isRunning() is then false at once, or launchFailed()
    // follows.
    void runScript(const QString &directory, const QString &scriptPath);
    bool isRunning() const;

signals:
    // The helper's end, passed on unchanged.
    void scriptFinished(int exitCode, QProcess::ExitStatus exitStatus);
    // The helper program could not be started.
    void launchFailed(const QString &program);

private:
    QPointer<SQLScript> current;
};

#endif // SCOREUPDATEJOB_H
