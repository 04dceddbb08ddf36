#ifndef HELPEREND_H
#define HELPEREND_H

#include <QMetaType>
#include <QString>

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
};

Q_DECLARE_METATYPE(HelperEnd)

#endif // HELPEREND_H
