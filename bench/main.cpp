// ostrel-bench: how long the wizard's work takes and how it grows.
// Run as it stands: build/ostrel-bench, or with the names of the measures
// wanted (build/ostrel-bench score prepare). It runs itself again as a child
// for what must start in a fresh process (start-up) or ends the process (the
// standalone export). build/ostrel-bench --score-script-once LINES makes one
// score script and nothing else, --prepare-once LINES one prepare(), for a
// profiler.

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
    if (arguments.value(1) == QLatin1String("--score-script-once"))
        return scoreScriptChild(arguments.value(2).toInt());
    if (arguments.value(1) == QLatin1String("--prepare-once"))
        return prepareChild(arguments.value(2).toInt());

    // The measures named, or all of them.
    const QStringList known{QStringLiteral("start-up"), QStringLiteral("score"), QStringLiteral("prepare"),
                            QStringLiteral("list"), QStringLiteral("export")};
    QStringList chosen = arguments.mid(1);
    for (const QString &name : qAsConst(chosen)) {
        if (!known.contains(name)) {
            std::fprintf(stderr,
                         "usage: %s [%s]...\n"
                         "       %s --score-script-once LINES   (one writeScoreScript(), for a profiler)\n"
                         "       %s --prepare-once LINES        (one file read and prepare(), for a profiler)\n",
                         qPrintable(arguments.first()), qPrintable(known.join(QLatin1Char('|'))),
                         qPrintable(arguments.first()), qPrintable(arguments.first()));
            return 2;
        }
    }
    if (chosen.isEmpty())
        chosen = known;

    if (!configuration)
        configuration = std::make_unique<QTemporaryDir>();
    useSettingsIn(configuration->path());

    std::printf("ostrel-bench: Qt %s, platform %s, medians of several runs\n\n", qVersion(),
                qPrintable(QGuiApplication::platformName()));
    std::fflush(stdout);

    Table table(tableHeader());
    table.addRow({QStringLiteral("Machine load at start (/proc/loadavg: 1, 5, 15 min)"), QString(), QString(),
                  QString(), machineLoad(), QString()});
    bool ok = true;
    // Start-up first, while this process is still small.
    if (chosen.contains(QLatin1String("start-up")))
        ok = benchStartUp(table) && ok;
    if (chosen.contains(QLatin1String("score")))
        ok = benchScoreScript(table) && ok;
    if (chosen.contains(QLatin1String("prepare")))
        ok = benchPrepare(table) && ok;
    if (chosen.contains(QLatin1String("list")))
        ok = benchCompetitionList(table) && ok;
    if (chosen.contains(QLatin1String("export")))
        ok = benchExport(table) && ok;
    table.addRow({QStringLiteral("Machine load at end"), QString(), QString(), QString(), machineLoad(), QString()});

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
