// Start-up: the wizard's dialog constructed and shown until its window is
// exposed, beside a bare QDialog of the same size, in fresh processes (what
// the user waits for) and again within this process (warm); and the peak
// memory of a fresh process at that point.

#include "benchsupport.h"
#include "sections.h"

#include "ostrel.h"

#include <QDialog>
#include <QDir>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

// Both names travel on the child's command line, and showDialog compares against them.
const QString wizardKind = QStringLiteral("ostrel");
const QString bareKind = QStringLiteral("bare");

// A kind other than wizardKind gives the bare dialog. The caller owns the result, so dropping the
// pointer destroys the window.
std::unique_ptr<QDialog> showDialog(const QString &kind)
{
    std::unique_ptr<QDialog> dialog;
    if (kind == wizardKind) {
        dialog = std::make_unique<Ostrel>(Ostrel::NoJob, QStringList());
    } else {
        dialog = std::make_unique<QDialog>();
        dialog->resize(692, 275);
    }
    // show() can return before the window is exposed, so the wait that follows belongs to the time
    // measured.
    dialog->show();
    waitUntilExposed(dialog.get());
    return dialog;
}

} // namespace

int startUpChild(const QString &kind)
{
    useSettingsIn(QDir::currentPath());
    // Declared outside the lambda so that the dialog outlives the timing: its destruction is not
    // counted, and it still exists when the peak memory is read.
    std::unique_ptr<QDialog> dialog;
    const Nanos shown = elapsedOf([&] { dialog = showDialog(kind); });
    // benchStartUp looks up these two labels by name, so both sides must change together.
    std::printf("startup-ns %lld\npeak-kib %lld\n", static_cast<long long>(shown),
                static_cast<long long>(peakMemoryKiB()));
    return 0;
}

bool benchStartUp(Table &table)
{
    const int repetitions = 9;
    // In these arrays index 0 is the wizard and index 1 the bare dialog, in the order of kinds.
    QVector<Nanos> fresh[2];
    QVector<Nanos> whole[2];
    // Holds KiB, not nanoseconds, despite the element type.
    QVector<Nanos> peak[2];
    const QString kinds[2] = {wizardKind, bareKind};
    bool ok = true;
    for (int r = 0; r < repetitions; ++r) {
        // The two kinds take turns, so a slow spell of the machine weighs on both rather than on
        // one.
        for (int k = 0; k < 2; ++k) {
            QTemporaryDir work;
            const ChildRun run = runSelf({QStringLiteral("--startup-child"), kinds[k]}, work.path());
            const qint64 shown = run.value("startup-ns");
            if (!run.finished || run.exitCode != 0 || shown < 0) {
                std::fprintf(stderr, "start-up child (%s) failed: %s\n", qPrintable(kinds[k]),
                             run.standardError.constData());
                // One failed child fails the whole measure, but the loop goes on so that further
                // failures are printed too.
                ok = false;
                continue;
            }
            fresh[k].append(shown);
            whole[k].append(run.outside);
            peak[k].append(run.value("peak-kib"));
        }
    }

    // Within this process: the first of each pays for fonts, style and
    // platform set-up; the runs measured come after.
    QVector<Nanos> warm[2];
    showDialog(bareKind);
    showDialog(wizardKind);
    for (int r = 0; r < repetitions; ++r) {
        for (int k = 0; k < 2; ++k) {
            std::unique_ptr<QDialog> dialog;
            // The dialog is destroyed at the end of each turn, after the clock has stopped and
            // before the next one is built.
            warm[k].append(elapsedOf([&] { dialog = showDialog(kinds[k]); }));
        }
    }
    // Past this point each array holds nine values, so no median is taken of an incomplete set.
    if (!ok)
        return false;

    const Nanos freshWizard = median(fresh[0]);
    const Nanos freshBare = median(fresh[1]);
    // The factor is wizard over bare: 300 ms against 100 ms gives 3.
    table.addRow({QStringLiteral("Start-up, fresh process: Ostrel(0, {}) + show until exposed"), QString(),
                  formatDuration(freshWizard), QString(),
                  formatFactor(double(freshWizard) / double(freshBare)) + QStringLiteral(" × bare ")
                      + formatDuration(freshBare),
                  QString()});
    table.addRow({QStringLiteral("  same, whole process from outside (QApplication, exit)"), QString(),
                  formatDuration(median(whole[0])), QString(),
                  formatFactor(double(median(whole[0])) / double(median(whole[1])))
                      + QStringLiteral(" × bare ") + formatDuration(median(whole[1])),
                  QString()});
    const Nanos warmWizard = median(warm[0]);
    const Nanos warmBare = median(warm[1]);
    table.addRow({QStringLiteral("Start-up, warm (same process, after a first one)"), QString(),
                  formatDuration(warmWizard), QString(),
                  formatFactor(double(warmWizard) / double(warmBare)) + QStringLiteral(" × bare ")
                      + formatDuration(warmBare),
                  QString()});
    table.addRow({QStringLiteral("Peak memory, fresh process at exposed (VmHWM)"), QString(),
                  formatMemory(median(peak[0])), QString(),
                  QStringLiteral("bare ") + formatMemory(median(peak[1])), QString()});
    return true;
}
