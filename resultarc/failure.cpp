#include "failure.h"

#include <QByteArray>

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
    const QByteArray line = QByteArray(tool) + " : " + failure.message.toUtf8() + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    std::fflush(stderr);
    return failure.code;
}

} // namespace resultarc
