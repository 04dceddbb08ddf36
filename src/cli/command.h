#ifndef COMMAND_H
#define COMMAND_H

#include <QCommandLineOption>
#include <QEventLoop>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>
#include <vector>

#include "entryexportjob.h"
#include "scoreupdatejob.h"
#include "worklock.h"

class OstrelCli;

// One command of the command line: its name, the lines of the help that
// tell it, the options that go with it only, how many arguments it takes,
// and what it does. The help and the usage are made from the commands.
class Command
{
public:
    virtual ~Command();

    QString name;
    // The command as the help shows it, with its options and arguments.
    QString synopsis;
    // The help's lines for it, in order.
    QStringList description;
    // The options that go with this command only.
    QList<QCommandLineOption> options;
    int minArguments = 0;
    int maxArguments = 0;

    // Runs the command once the arguments have been checked; gives the
    // process's exit status.
    virtual int execute(OstrelCli &cli, const QStringList &arguments) = 0;

    // Every command, in the help's order.
    static std::vector<std::unique_ptr<Command>> all();

protected:
    // Starts a job and waits for the signal that ends it. The job always
    // ends from the event loop, after the start has returned.
    template <typename Job, typename Result, typename Start>
    static Result runJob(Job &job, void (Job::*end)(const Result &), Start start)
    {
        Result result;
        QEventLoop loop;
        QObject::connect(&job, end, &loop, [&](const Result &given) {
            result = given;
            loop.quit();
        });
        start();
        loop.exec();
        return result;
    }

    // What one query of the export job ended with: Done when it answered
    // (with rows or none), or the status once the job's notice has been told.
    static int queryStatus(OstrelCli &cli, const EntryExportJob::Outcome &outcome);

    // The first steps of check and update: reads the results file, checks
    // the folder and runs the job's first phase. Gives the status once the
    // stop has been told, or -1 with the folder and the plan when it goes on.
    static int prepareUpdate(OstrelCli &cli, const QString &resultsFile, ScoreUpdateJob &job, QString *dir,
                             ScoreUpdateJob::Plan *plan);
    // The look before writing, as text: the heading (when a score would be
    // written), every line, the refused ones up to refusedLinesShown, and
    // the archers without a score.
    static void printLook(OstrelCli &cli, const ScoreReview &review);

private:
    // Reads a results file; false once a failure has been told.
    static bool readResults(OstrelCli &cli, const QString &fileName, QStringList *lines);
    // The stop of the update's first phase, told. Gives the status, or
    // -1 when the plan goes on.
    static int planStatus(OstrelCli &cli, const ScoreUpdateJob::Plan &plan);
};

#endif // COMMAND_H
