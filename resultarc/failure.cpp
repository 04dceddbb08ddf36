#include "failure.h"

#include <QByteArray>
#include <QCoreApplication>

#include <csignal>
#include <cstdio>

namespace resultarc {

void keepRunningWithoutCaller()
{
#ifdef SIGPIPE
    std::signal(SIGPIPE, SIG_IGN);
#endif
#ifdef SIGHUP
    std::signal(SIGHUP, SIG_IGN);
#endif
}

int report(const char *tool, const Failure &failure)
{
    // In the system's 8-bit encoding, as a Windows program writes to a pipe
    // (the ANSI code page there, UTF-8 on Linux).
    const QByteArray line = QByteArray(tool) + " : " + failure.message.toLocal8Bit() + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    std::fflush(stderr);
    return failure.code;
}

int runTool(int argc, char *argv[], const char *tool, int argumentCount, const QString &usage,
            const std::function<bool(const QStringList &arguments, Failure *failure)> &job)
{
    keepRunningWithoutCaller();
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    Failure failure;
    if (arguments.size() != argumentCount) {
        failure.set(UsageError, usage);
        return report(tool, failure);
    }
    if (!job(arguments, &failure))
        return report(tool, failure);
    return Success;
}

} // namespace resultarc
