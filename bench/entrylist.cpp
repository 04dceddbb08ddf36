// The entry export: the competition list filled from the query helper's rows,
// and the archer rows saved to the export file.

#include "benchsupport.h"
#include "sections.h"

#include "ostrel.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QListWidget>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace {

const int listSizes[] = {10000, 100000};

// Moments of the standalone export, from the call of processSQLArcherResult().
QElapsedTimer exportClock;
Nanos saveAccepted = -1;
Nanos successShown = -1;

// The standalone export ends the process once the file is saved: its
// figures are printed on the way out.
void reportExportTimes()
{
    std::printf("export-ns %lld\nwrite-ns %lld\n", static_cast<long long>(exportClock.nsecsElapsed()),
                static_cast<long long>(successShown - saveAccepted));
    std::fflush(stdout);
}

} // namespace

bool benchCompetitionList(Table &table)
{
    bool ok = true;
    QVector<Nanos> medians;
    for (int size : listSizes) {
        const QStringList rows = competitionRows(size);
        QVector<Nanos> samples;
        const int repetitions = size >= 100000 ? 5 : 9;
        for (int r = 0; r < repetitions; ++r) {
            // The list widget is never cleared: each run needs a fresh dialog.
            Ostrel dialog(Ostrel::NoJob, {});
            dialog.show();
            waitUntilExposed(&dialog);
            samples.append(elapsedOf([&] {
                dialog.processSQLCompetitionResult(rows);
                // The list is laid out and painted on the next turns of the loop.
                for (int turn = 0; turn < 3; ++turn)
                    QCoreApplication::processEvents();
            }));
            if (dialog.findChild<QListWidget *>(QStringLiteral("competitionListWidget"))->count() != size) {
                std::fprintf(stderr, "the competition list does not hold %d labels\n", size);
                ok = false;
            }
        }
        medians.append(median(samples));
        table.addRow({QStringLiteral("Competition list: processSQLCompetitionResult(), shown"),
                      formatCount(size), formatDuration(medians.last()),
                      perItem(medians.last(), 0, size), QString(),
                      medians.size() == 2 ? growth(medians.at(1), medians.at(0), 0) : QString()});
    }
    return ok;
}

bool benchExport(Table &table)
{
    // From one archer up: an empty shoot is refused before any file dialog
    // ("Aucun archer"), so the smallest export that runs the whole road is
    // one row. A million rows is no competition's size, but its growth from
    // 100,000 stands well above the noise of the file system's syncs.
    const int sizes[] = {1, 10000, 100000, 1000000};
    const int count = 4;
    const int repetitions = 7;
    QVector<Nanos> outside[count];
    QVector<Nanos> writing[count];
    bool ok = true;
    for (int r = 0; r < repetitions; ++r) {
        for (int s = 0; s < count; ++s) {
            QTemporaryDir work;
            const ChildRun run = runSelf({QStringLiteral("--export-child"), QString::number(sizes[s])},
                                         work.path());
            const QByteArray written = readWholeFile(work.filePath(QStringLiteral("export.csv")));
            const qint64 write = run.value("write-ns");
            if (!run.finished || run.exitCode != 0 || write < 0 || written.count('\n') != sizes[s]) {
                std::fprintf(stderr, "export child for %d rows failed (exit %d): %s\n", sizes[s],
                             run.exitCode, run.standardError.constData());
                ok = false;
                continue;
            }
            outside[s].append(run.outside);
            writing[s].append(write);
        }
    }

    // Every size gets its rows, measured or not, so that one failing size
    // never hides the others; per item and growth count from the one-row run.
    Nanos write[count];
    Nanos whole[count];
    for (int s = 0; s < count; ++s) {
        write[s] = writing[s].isEmpty() ? -1 : median(writing[s]);
        whole[s] = outside[s].isEmpty() ? -1 : median(outside[s]);
    }
    auto cells = [&](const QString &measure, const Nanos *times, int s) {
        if (times[s] < 0)
            return QStringList{measure, formatCount(sizes[s]), QStringLiteral("failed"), QString(), QString(),
                               QString()};
        const bool based = times[0] >= 0 && s > 0;
        return QStringList{measure, formatCount(sizes[s]), formatDuration(times[s]),
                           based ? perItem(times[s], times[0], sizes[s] - sizes[0]) : QString(), QString(),
                           based && s >= 2 && times[s - 1] >= 0 ? growth(times[s], times[s - 1], times[0])
                                                                : QString()};
    };
    for (int s = 0; s < count; ++s)
        table.addRow(cells(QStringLiteral("Export, standalone: save accepted → success box"), write, s));
    for (int s = 0; s < count; ++s)
        table.addRow(cells(QStringLiteral("  whole standalone child, from outside"), whole, s));
    return ok;
}

int exportChild(int rows)
{
    const QString folder = QDir::currentPath();
    useSettingsIn(folder + QStringLiteral("/settings"));
    const QString target = folder + QStringLiteral("/export.csv");
    const QStringList archers = archerRows(rows);

    Ostrel dialog(Ostrel::NoJob, {});
    dialog.show();
    waitUntilExposed(&dialog);

    // The save dialog gets the export file's name, the success box its OK.
    QTimer answerer;
    answerer.setInterval(1);
    QObject::connect(&answerer, &QTimer::timeout, [&target] {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *files = qobject_cast<QFileDialog *>(modal)) {
            files->selectFile(target);
            saveAccepted = exportClock.nsecsElapsed();
            static_cast<QDialog *>(files)->accept();
        } else if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            if (box->icon() != QMessageBox::Information) {
                std::fprintf(stderr, "%s\n", qPrintable(box->text()));
                std::_Exit(3);
            }
            successShown = exportClock.nsecsElapsed();
            static_cast<QDialog *>(box)->accept();
        }
    });
    answerer.start();

    std::atexit(reportExportTimes);
    exportClock.start();
    dialog.processSQLArcherResult(archers);
    std::fprintf(stderr, "the export came back without ending the process\n");
    return 4;
}
