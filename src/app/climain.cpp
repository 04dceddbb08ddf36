// ostrel-cli: the jobs of the dialog from a console.

#include "consolewriter.h"
#include "ostrelcli.h"
#include "parsertranslator.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QTextStream>

#include <cstdio>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <unistd.h>
#endif

// Whether standard input is a console someone types at (not a file, a pipe
// or the null device).
static bool inputIsConsole()
{
#ifdef Q_OS_WIN
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
#else
    return isatty(STDIN_FILENO) != 0;
#endif
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // The dialog's identity: the same settings, the same history of copies.
    QCoreApplication::setOrganizationName(QStringLiteral("ZELKOR"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("zelkor.fr"));
    QCoreApplication::setApplicationName(QStringLiteral("Ostrel"));
    QCoreApplication::setApplicationVersion(QStringLiteral(OSTREL_VERSION));

    // The core's developer lines would drown the messages on standard error;
    // QT_LOGGING_RULES="ostrel.*.debug=true" brings them back.
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false\nostrel.*.debug=false"));

    ParserTranslator translator;
    QCoreApplication::installTranslator(&translator);

    QTextStream out(stdout);
    QTextStream err(stderr);
    // A Windows console shows its own code page, not the system's: the
    // messages reach it as wide characters. Into a pipe or a file they go in
    // the ANSI code page.
    const std::unique_ptr<ConsoleWriter> consoleOut = ConsoleWriter::open(ConsoleWriter::Stream::Output);
    const std::unique_ptr<ConsoleWriter> consoleErr = ConsoleWriter::open(ConsoleWriter::Stream::Error);
    if (consoleOut) {
        out.setDevice(consoleOut.get());
        out.setCodec("UTF-8");
    }
    if (consoleErr) {
        err.setDevice(consoleErr.get());
        err.setCodec("UTF-8");
    }
    OstrelCli cli(out, err);
    QTextStream in(stdin);
    cli.setInput(&in, inputIsConsole());
    const int status = cli.run(QCoreApplication::arguments());
    out.flush();
    err.flush();
    return status;
}
