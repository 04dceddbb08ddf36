#ifndef OSTRELCLI_H
#define OSTRELCLI_H

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QLoggingCategory>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <memory>
#include <vector>

#include "command.h"
#include "notice.h"

Q_DECLARE_LOGGING_CATEGORY(lcCli)

// The command line: the jobs of the dialog run from a console, results on
// standard output and errors on standard error. It parses the arguments,
// checks them against the command named, and has that command run; each
// command gives the process's exit status.
class OstrelCli
{
public:
    enum Status {
        Done = 0,
        LinesRefused = 1,
        NothingToDo = 2,
        BadInput = 3,   // the Result'arc directory, an input file or a backup is wrong
        HelperFailed = 4,
        WriteFailed = 5,
        Busy = 6,       // another running copy works in the folder: nothing was done
        NotReadBack = 7, // Result'arc does not show what was written
        ToCheck = 8,     // lines must be looked at first: nothing was written
        Changed = 9,     // another desk changed the table or the copy looked at: nothing was written
        Usage = 64,
    };

    OstrelCli(QTextStream &out, QTextStream &err);
    ~OstrelCli();

    // Parses the arguments (program name first) and runs the command.
    int run(const QStringList &arguments);

    // Where a command that waits for someone reads, and whether that is a
    // console someone types at. Without it, nothing waits.
    void setInput(QTextStream *in, bool isConsole);

    // What the commands share.
    QTextStream &out() { return output; }
    const QCommandLineParser &parser() const { return commandLine; }
    // One message on standard error.
    void tell(const QString &message);
    // A job's notice, as the job worded it: an information on standard
    // output, a warning or an error on standard error; its notes first.
    // Gives the exit status of its verdict.
    int report(const Notice &notice);
    // The same on standard error whatever its kind, its notes first: for a
    // command whose standard output carries data.
    int reportAside(const Notice &notice);
    // The exit status of each verdict.
    static int status(Notice::Verdict verdict);
    // The usage line after the message, on standard error.
    int usageError(const QString &message);
    // The dialog's directory check on --resultarc, or on the directory the
    // dialog last stored. Gives the canonical directory, or an empty text
    // once the failure has been told.
    QString checkDirectory();
    // The console someone types at, or null when the input is a file, a
    // pipe or none.
    QTextStream *console() const { return inputIsConsole ? input : nullptr; }

private:
    QTextStream &output;
    QTextStream &errors;
    std::vector<std::unique_ptr<Command>> commands;
    QCommandLineParser commandLine;
    QCommandLineOption helpOption;
    QCommandLineOption versionOption;
    QCommandLineOption resultarcOption;
    QTextStream *input = nullptr;
    bool inputIsConsole = false;
};

#endif // OSTRELCLI_H
