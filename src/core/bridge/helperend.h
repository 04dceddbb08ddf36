#ifndef HELPEREND_H
#define HELPEREND_H

#include <QMetaType>
#include <QString>

#include <csignal>

// How a helper program that reaches Result'arc ended, as every job reports
// it: whether it could be started at all, whether it crashed, its exit code
// and the last line it wrote on its error output.
struct HelperEnd
{
    bool started = false; // false: it was never running
    bool crashed = false; // it crashed, or was ended for taking too long
    int exitCode = 0;
    QString errorLine;    // the last non-blank line of its error output
    bool timedOut = false; // ended for taking too long (crashed is then true too)
    // It wrote nothing at all: no standard or error output, no output file.
    bool wroteNothing = false;

    // It crashed by a fault of its own (a Windows exception's status, or a
    // fault's signal elsewhere), not ended from outside (killed).
    bool faulted() const
    {
        if (!crashed)
            return false;
        if (quint32(exitCode) >= 0xC0000000u)
            return true;
        switch (exitCode) {
        case SIGSEGV:
        case SIGILL:
        case SIGABRT:
        case SIGFPE:
#ifdef SIGBUS
        case SIGBUS:
#endif
#ifdef SIGSYS
        case SIGSYS:
#endif
            return true;
        default:
            return false;
        }
    }

    // Started, but ended by the system before it ran: a library it needs
    // was not found beside it (on Windows the loader's status, 0xC0000135
    // and its kin, as exit code), or it faulted before writing anything.
    bool couldNotLoad() const
    {
        if (!started || timedOut)
            return false;
        switch (quint32(exitCode)) {
        case 0xC0000135u: // a library not found
        case 0xC0000139u: // an entry point not found in a library
        case 0xC000007Bu: // a library for another kind of Windows
        case 0xC0000142u: // a library that could not start
            return true;
        default:
            return wroteNothing && faulted();
        }
    }
};

Q_DECLARE_METATYPE(HelperEnd)

#endif // HELPEREND_H
