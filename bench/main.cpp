// ostrel-bench: how long the wizard's work takes and how it grows.
// Run as it stands: build/ostrel-bench. It runs itself again as a child for
// what must start in a fresh process (start-up) or ends the process (the
// standalone export).

#include "benchsupport.h"
#include "sections.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

QStringList tableHeader()
{
    return {QStringLiteral("Measure"), QStringLiteral("Size"), QStringLiteral("Median"),
            QStringLiteral("Per item"), QStringLiteral("Beside"), QStringLiteral("Growth ×10")};
}

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    // The file dialog keeps its own state under the user's configuration
    // folder, and every score update adds to the history of table copies in
    // the user's data folder: the bench keeps both in a folder of its own,
    // which its children share.
    std::unique_ptr<QTemporaryDir> configuration;
    if (qEnvironmentVariableIsEmpty("OSTREL_BENCH_CHILD")) {
        configuration = std::make_unique<QTemporaryDir>();
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(configuration->path()));
        qputenv("XDG_DATA_HOME", QFile::encodeName(configuration->path() + QStringLiteral("/data")));
        qputenv("OSTREL_BENCH_CHILD", "1");
    }

    // Also quiets the platform's own remarks made while it starts.
    silenceDiagnostics();
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("ZELKOR"));
    QApplication::setOrganizationDomain(QStringLiteral("zelkor.fr"));
    QApplication::setApplicationName(QStringLiteral("Ostrel"));

    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.value(1) == QLatin1String("--export-child"))
        return exportChild(arguments.value(2).toInt());
    if (arguments.value(1) == QLatin1String("--startup-child"))
        return startUpChild(arguments.value(2));
    if (arguments.size() > 1) {
        std::fprintf(stderr, "usage: %s\n", qPrintable(arguments.first()));
        return 2;
    }

    if (!configuration)
        configuration = std::make_unique<QTemporaryDir>();
    useSettingsIn(configuration->path());

    std::printf("ostrel-bench: Qt %s, platform %s, medians of several runs\n\n", qVersion(),
                qPrintable(QGuiApplication::platformName()));
    std::fflush(stdout);

    Table table(tableHeader());
    bool ok = true;
    // Start-up first, while this process is still small.
    ok = benchStartUp(table) && ok;
    ok = benchScoreScript(table) && ok;
    ok = benchCompetitionList(table) && ok;
    ok = benchExport(table) && ok;

    table.addNote(QStringLiteral("Per item: the time above the smallest run (no line for the score script, "
                                 "one archer for the export) divided by the items added; without such a run, "
                                 "the time divided by the items."));
    table.addNote(QStringLiteral("Growth ×10: the time at that size over the time at a tenth of it, "
                                 "each less the smallest run's; linear is 10."));
    std::printf("%s", table.text().toUtf8().constData());
    if (!ok)
        std::printf("\nSome checks failed (see above): those figures measure the wrong work.\n");
    return ok ? 0 : 1;
}
