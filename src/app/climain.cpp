// ostrel-cli: the jobs of the dialog from a console.

#include "ostrelcli.h"
#include "parsertranslator.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QTextStream>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // The dialog's identity: the same settings, the same history of copies.
    QCoreApplication::setOrganizationName(QStringLiteral("ZELKOR"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("zelkor.fr"));
    QCoreApplication::setApplicationName(QStringLiteral("Ostrel"));
    QCoreApplication::setApplicationVersion(QStringLiteral(OSTREL_VERSION));

    // The core's developer lines would drown the messages on standard error;
    // QT_LOGGING_RULES=default.debug=true brings them back.
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));

    ParserTranslator translator;
    QCoreApplication::installTranslator(&translator);

    QTextStream out(stdout);
    QTextStream err(stderr);
    OstrelCli cli(out, err);
    const int status = cli.run(QCoreApplication::arguments());
    out.flush();
    err.flush();
    return status;
}
