/*
 * Gives the benchmarks their shared tools: timing, made-up input rows, scratch files, a way to run
 * this program as a child, and a Markdown table for the figures. Times stay whole nanoseconds from
 * elapsedOf() or runSelf() through median(), and become text only in formatDuration(), perItem()
 * and growth(), whose strings fill the Table's cells. Failures come back as ordinary values such
 * as -1, an empty array or "n/a", so callers have to test for them.
 */
#include "benchsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QWidget>
#include <QWindow>

#include <algorithm>

Nanos elapsedOf(const std::function<void()> &work)
{
    // The clock is local, so calls can nest: work may time a part of itself with another
    // elapsedOf().
    QElapsedTimer clock;
    clock.start();
    work();
    return clock.nsecsElapsed();
}

// Sorts its own copy, so the caller's samples keep their order. An even count takes the mean of
// the two middle values in whole nanoseconds: 1, 2, 3, 10 gives (2 + 3) / 2 = 2. No samples gives
// 0.
Nanos median(QVector<Nanos> samples)
{
    if (samples.isEmpty())
        return 0;
    std::sort(samples.begin(), samples.end());
    const int middle = samples.size() / 2;
    if (samples.size() % 2 == 1)
        return samples.at(middle);
    return (samples.at(middle - 1) + samples.at(middle)) / 2;
}

void silenceDiagnostics()
{
    // The handler holds for the whole process and swallows Qt's messages only; what the benches
    // print with fprintf() still appears.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
}

void useSettingsIn(const QString &folder)
{
    // Affects only QSettings objects made later without a format of their own, so this has to run
    // before the dialog under test is built.
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder);
}

bool writeWholeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QByteArray readWholeFile(const QString &path)
{
    QFile file(path);
    // An unreadable file and an empty one look the same to the caller.
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

void makeResultarcDir(const QString &dir)
{
    QDir().mkpath(dir);
    writeWholeFile(dir + QStringLiteral("/ffta.exe"), "MZ");
    writeWholeFile(dir + QStringLiteral("/FFTA.wdd"), "description\n");
    writeWholeFile(dir + QStringLiteral("/Resultat.FIC"), QByteArray(4096, 'F'));
    writeWholeFile(dir + QStringLiteral("/Resultat.ndx"), QByteArray(1024, 'N'));
}

void waitUntilExposed(QWidget *widget)
{
    // The handle is null until the native window exists, hence the first test. There is no time
    // limit, so the widget must already have been shown.
    while (!widget->windowHandle() || !widget->windowHandle()->isExposed())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QCoreApplication::processEvents();
}

namespace {

// A fixed linear congruential sequence: every run measures the same rows.
class Sequence
{
public:
    int next(int bound)
    {
        // Unsigned arithmetic wraps at 32 bits by definition, so the sequence is the same on every
        // platform. The low bits of such a generator repeat soonest, so the lowest eight are
        // dropped. The result lies in 0 to bound - 1, and bound must be above zero.
        state = state * 1664525u + 1013904223u;
        return int((state >> 8) % quint32(bound));
    }

private:
    quint32 state = 20240113u;
};

} // namespace

QStringList resultLines(int count)
{
    // Each call starts a new Sequence from the same state, so a shorter list is the beginning of a
    // longer one and sizes can be compared.
    Sequence random;
    QStringList lines;
    lines.reserve(count);
    for (int i = 0; i < count; ++i) {
        const int series[4] = {40 + random.next(61), 40 + random.next(61),
                               40 + random.next(61), 40 + random.next(61)};
        lines.append(QStringLiteral("%1;%2;%3;%4;%5;%6;%7")
                         .arg(1000 + i)
                         .arg(random.next(31))
                         .arg(random.next(31))
                         .arg(series[0])
                         .arg(series[1])
                         .arg(series[2])
                         .arg(series[3]));
    }
    return lines;
}

QStringList competitionRows(int count)
{
    QStringList rows;
    rows.reserve(count);
    for (int i = 0; i < count; ++i) {
        // One arg() fills both places of %1. The day runs from 10 to 29, so it needs no zero
        // padding and stays valid in January.
        rows.append(QStringLiteral("%1;Concours salle 2x18 m n°%1;Gymnase de Saint-Étienne %2;2024-01-%3")
                        .arg(i + 1)
                        .arg(i % 97)
                        .arg(10 + i % 20));
    }
    return rows;
}

QStringList archerRows(int count)
{
    // Put together piece by piece: the export bench makes these rows inside
    // the child it times from outside, so they must cost little.
    static const QString categories[2] = {QStringLiteral(";CLSH;DUPONT-"), QStringLiteral(";CLSF;MARTIN-")};
    static const QString middle = QStringLiteral(";Hélène;Les Archers de la Vallée;1;");
    Sequence random;
    QStringList rows;
    rows.reserve(count);
    for (int i = 0; i < count; ++i) {
        QString row;
        // Enough for a whole row without growing: the longest in a list of a million rows has 74
        // characters.
        row.reserve(80);
        row += QString::number(5000 + i);
        row += QLatin1Char(';');
        row += QString::number(700000 + random.next(300000));
        row += QLatin1Char('A');
        row += categories[random.next(2)];
        row += QString::number(i);
        row += middle;
        row += QString::number(1 + random.next(40));
        row += QLatin1Char(char('A' + random.next(4)));
        row += QLatin1Char(';');
        row += QLatin1Char(char('0' + random.next(2)));
        rows.append(row);
    }
    return rows;
}

qint64 peakMemoryKiB()
{
#ifdef Q_OS_LINUX
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text))
        return -1;
    const QList<QByteArray> lines = status.readAll().split('\n');
    for (const QByteArray &line : lines) {
        // For "VmHWM:   5120 kB", mid(6) cuts the label, trimmed() the blanks, and the first word
        // left is 5120.
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
#endif
    return -1;
}

QString machineLoad()
{
#ifdef Q_OS_LINUX
    QFile loadavg(QStringLiteral("/proc/loadavg"));
    if (loadavg.open(QIODevice::ReadOnly | QIODevice::Text)) {
        const QList<QByteArray> fields = loadavg.readAll().simplified().split(' ');
        if (fields.size() >= 3)
            return QString::fromLatin1(fields.at(0) + ' ' + fields.at(1) + ' ' + fields.at(2));
    }
#endif
    return QStringLiteral("n/a");
}

qint64 ChildRun::value(const char *name) const
{
    // The blank belongs to the prefix, so a longer name that merely begins with this one does not
    // match. The first matching line wins; -1 means there was none.
    const QByteArray prefix = QByteArray(name) + ' ';
    const QList<QByteArray> lines = standardOutput.split('\n');
    for (const QByteArray &line : lines) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().toLongLong();
    }
    return -1;
}

ChildRun runSelf(const QStringList &arguments, const QString &workingDirectory)
{
    ChildRun run;
    QProcess child;
    child.setWorkingDirectory(workingDirectory);
    QElapsedTimer clock;
    clock.start();
    child.start(QCoreApplication::applicationFilePath(), arguments);
    // Waits five minutes at most. The clock is read before any kill or reading of output, so
    // neither counts in the time.
    run.finished = child.waitForFinished(300000);
    run.outside = clock.nsecsElapsed();
    if (!run.finished) {
        // The second wait lets the killed child really end before its state is read and the
        // QProcess is destroyed.
        child.kill();
        child.waitForFinished();
    }
    // A crashed child has no exit code of its own, so -1 stands for it.
    run.exitCode = child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
    run.standardOutput = child.readAllStandardOutput();
    run.standardError = child.readAllStandardError();
    return run;
}

QString formatDuration(Nanos nanos)
{
    if (nanos < 0)
        return QLatin1Char('-') + formatDuration(-nanos);
    const double value = double(nanos);
    if (value >= 1e9)
        return QString::number(value / 1e9, 'f', 2) + QStringLiteral(" s");
    if (value >= 1e6)
        return QString::number(value / 1e6, 'f', value >= 1e8 ? 0 : 1) + QStringLiteral(" ms");
    if (value >= 1e3)
        return QString::number(value / 1e3, 'f', value >= 1e5 ? 0 : 2) + QStringLiteral(" µs");
    return QString::number(value, 'f', 0) + QStringLiteral(" ns");
}

QString formatCount(qint64 count)
{
    QString digits = QString::number(count);
    // Goes from right to left, so an insertion never shifts the places still to come: 1234567
    // becomes 1234,567, then 1,234,567. Stopping above 0 avoids a leading comma.
    for (int i = digits.size() - 3; i > 0; i -= 3)
        digits.insert(i, QLatin1Char(','));
    return digits;
}

QString formatFactor(double factor)
{
    return QString::number(factor, 'f', factor >= 10 ? 1 : 2);
}

QString formatMemory(qint64 kib)
{
    if (kib < 0)
        return QStringLiteral("n/a");
    return QString::number(double(kib) / 1024.0, 'f', 1) + QStringLiteral(" MiB");
}

QString perItem(Nanos total, Nanos empty, qint64 count)
{
    if (count <= 0)
        return QString();
    // With total 5,000,000, empty 1,000,000 and 1,000 items, the result is 4,000 ns, shown as
    // "4.00 µs". A total no larger than the empty run has nothing to divide.
    if (total <= empty)
        return QStringLiteral("in noise");
    return formatDuration((total - empty) / count);
}

QString growth(Nanos larger, Nanos smaller, Nanos empty)
{
    // Both differences must be positive, which also rules out a division by zero. For 41 ms, 5 ms
    // and an empty run of 1 ms, 40 / 4 gives "10.0".
    if (smaller - empty <= 0 || larger - empty <= 0)
        return QStringLiteral("in noise");
    return formatFactor(double(larger - empty) / double(smaller - empty));
}

Table::Table(const QStringList &header)
{
    // The header is row 0, so text() can rely on a first row.
    rows.append(header);
}

void Table::addRow(const QStringList &cells)
{
    rows.append(cells);
}

void Table::addNote(const QString &note)
{
    notes.append(note);
}

QString Table::text() const
{
    QVector<int> widths;
    for (const QStringList &row : rows) {
        for (int c = 0; c < row.size(); ++c) {
            // Columns are visited in order, so one append is enough when a row is wider than those
            // before it.
            if (widths.size() <= c)
                widths.append(0);
            widths[c] = std::max(widths[c], int(row.at(c).size()));
        }
    }

    // Markdown, so that a run can be pasted into the README as it is.
    auto line = [&widths](const QStringList &cells) {
        QString text = QStringLiteral("|");
        for (int c = 0; c < widths.size(); ++c) {
            // value() gives an empty string past the end, so short rows are padded to full width.
            const QString cell = cells.value(c);
            // The first column names the measure; the others are figures.
            text += QLatin1Char(' ')
                + (c == 0 ? cell.leftJustified(widths[c]) : cell.rightJustified(widths[c]))
                + QStringLiteral(" |");
        }
        return text + QLatin1Char('\n');
    };

    QString text = line(rows.first());
    text += QLatin1Char('|');
    // Each rule cell is two characters wider than its column, matching the blanks around the text.
    // The closing colon right-aligns the figures in Markdown.
    for (int c = 0; c < widths.size(); ++c)
        text += QString(widths[c] + 1, QLatin1Char('-')) + (c == 0 ? QStringLiteral("-|") : QStringLiteral(":|"));
    text += QLatin1Char('\n');
    for (int r = 1; r < rows.size(); ++r)
        text += line(rows.at(r));
    // The blank line ends the Markdown table; without it the notes would be read as further rows.
    if (!notes.isEmpty())
        text += QLatin1Char('\n');
    for (const QString &note : notes)
        text += note + QLatin1Char('\n');
    return text;
}
