#ifndef OSTRELCLI_H
#define OSTRELCLI_H

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <functional>

#include "entryexportjob.h"
#include "scoreupdatejob.h"

// The command line: the jobs of the dialog run from a console, with the
// same core steps in the same order, results on standard output and errors
// on standard error. Each command gives the process's exit status.
class OstrelCli : public QObject
{
    Q_OBJECT

public:
    enum Status {
        Done = 0,
        LinesRefused = 1,
        NothingToDo = 2,
        BadInput = 3,   // the Result'arc directory, an input file or a backup is wrong
        HelperFailed = 4,
        WriteFailed = 5,
        Busy = 6,       // another running copy works in the folder: nothing was done
        Usage = 64,
    };

    OstrelCli(QTextStream &out, QTextStream &err);

    // Parses the arguments (program name first) and runs the command.
    int run(const QStringList &arguments);

private:
    int usageError(const QString &message);
    // One message on standard error.
    void tell(const QString &message);

    int listCompetitions();
    int exportEntries(qint64 competition, int shoot, const QString &output);
    int checkResults(const QString &fileName);
    int updateScores(const QString &fileName);
    int listBackups();
    int restoreTable(const QString &entryName, bool force);

    // The dialog's directory check on --resultarc, or on the directory the
    // dialog last stored. Gives the canonical directory, or an empty text
    // once the failure has been told.
    QString checkDirectory();
    // Reads and judges a results file; false once a failure has been told.
    bool readResults(const QString &fileName, QVector<ScoreUpdateJob::Line> *lines);
    void reportRefused(const QVector<ScoreUpdateJob::Line> &refused);
    // Takes the working folder for the job and has Result'arc say which
    // targets it knows, then refuses the lines of the others. Gives Done, or
    // the status once the failure has been told; the job then holds no lock.
    int checkTargets(ScoreUpdateJob &job, const QString &dir, QVector<ScoreUpdateJob::Line> *lines);
    // Starts one query of the export and waits for its rows. Gives Done, or
    // the status once the failure has been told: failedText first when the
    // query ran and failed.
    int query(const std::function<EntryExportJob::StartFailure(EntryExportJob &)> &start,
              const QString &failedText, QStringList *rows);

    QTextStream &out;
    QTextStream &err;
    QCommandLineParser parser;
    QCommandLineOption helpOption;
    QCommandLineOption versionOption;
    QCommandLineOption resultarcOption;
    QCommandLineOption competitionOption;
    QCommandLineOption shootOption;
    QCommandLineOption outputOption;
    QCommandLineOption forceOption;
};

#endif // OSTRELCLI_H
