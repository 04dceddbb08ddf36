#ifndef RESULTARC_FAILURE_H
#define RESULTARC_FAILURE_H

#include <QString>
#include <QStringList>

#include <functional>

namespace resultarc {

// Exit codes shared by SQLSelect.exe, SQLScript.exe and resultarc-demo.
enum ExitCode {
    Success = 0,
    UsageError = 1,       // wrong arguments, or the demo folder already holds a database
    DescriptionError = 2, // FFTA.wdd missing, unreadable or malformed
    TableError = 3,       // table file missing, .ndx missing or not matching its .FIC
    StatementError = 4,   // SQL refused (not allowed here) or failed
    FileError = 5,        // script unreadable, output not writable, database files not writable
    Busy = 6              // another helper kept the database locked too long
};

struct Failure
{
    ExitCode code = Success;
    QString message;

    bool set(ExitCode c, const QString &text)
    {
        code = c;
        message = text;
        return false;
    }
};

// Called first in every tool: a helper whose caller has gone away (closed pipes,
// hang-up) still finishes its job.
void keepRunningWithoutCaller();

// Writes "<tool> : <message>" on stderr and returns the exit code.
int report(const char *tool, const Failure &failure);

// The whole of a tool's main(): keeps it running without its caller, checks
// that it got argumentCount arguments (else prints usage), runs the job with
// them and turns a failure into its message and exit code.
int runTool(int argc, char *argv[], const char *tool, int argumentCount, const QString &usage,
            const std::function<bool(const QStringList &arguments, Failure *failure)> &job);

} // namespace resultarc

#endif // RESULTARC_FAILURE_H
