// ostrel-cli: the jobs of the dialog from a console.

#include "ostrelcli.h"
#include "parsertranslator.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QTextStream>

#include <cstdio>

#ifdef Q_OS_WIN
#include <io.h>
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
#ifdef Q_OS_WIN
    // A console shows its own code page, not the system's: messages typed
    // on a console go out in UTF-8 with the console set to match, and the
    // console gets its code page back at the end.
    const UINT consoleCodePage = GetConsoleOutputCP();
    const bool console = _isatty(_fileno(stdout)) || _isatty(_fileno(stderr));
    if (console && SetConsoleOutputCP(CP_UTF8)) {
        if (_isatty(_fileno(stdout)))
            out.setCodec("UTF-8");
        if (_isatty(_fileno(stderr)))
            err.setCodec("UTF-8");
    }
#endif
    OstrelCli cli(out, err);
    QTextStream in(stdin);
    cli.setInput(&in, inputIsConsole());
    const int status = cli.run(QCoreApplication::arguments());
    out.flush();
    err.flush();
#ifdef Q_OS_WIN
    if (console)
        SetConsoleOutputCP(consoleCodePage);
#endif
    return status;
}
