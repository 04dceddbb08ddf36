#ifndef OSTRELCLI_H
#define OSTRELCLI_H

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTextStream>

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
    int exportEntries(int competition, int shoot, const QString &output);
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
