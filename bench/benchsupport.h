#ifndef BENCHSUPPORT_H
#define BENCHSUPPORT_H

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

class QWidget;

// Durations are kept in nanoseconds.
using Nanos = qint64;

Nanos elapsedOf(const std::function<void()> &work);
Nanos median(QVector<Nanos> samples);

// The wizard writes several diagnostic lines per result line; they are still
// built, only not printed.
void silenceDiagnostics();

// The wizard reads and writes the user's settings store: keep the bench's
// runs out of the real one.
void useSettingsIn(const QString &folder);

// A Result'arc directory as the wizard's directory check wants it, with small
// Resultat table files to back up.
void makeResultarcDir(const QString &dir);

bool writeWholeFile(const QString &path, const QByteArray &bytes);
QByteArray readWholeFile(const QString &path);

void waitUntilExposed(QWidget *widget);

// Realistic rows, the same on every run.
QStringList resultLines(int count);     // ZELKOR results: "1234;30;5;90;88;91;87"
QStringList competitionRows(int count); // query helper: id;name;place;date
QStringList archerRows(int count);      // query helper: the nine archer fields

// Peak resident memory of this process in KiB, or -1 where the system does
// not tell.
qint64 peakMemoryKiB();

// The machine's load averages over 1, 5 and 15 minutes as /proc/loadavg
// gives them, or "n/a" where the system does not tell.
QString machineLoad();

// Runs this program again with other arguments and waits for it, timed from
// just before its start to just after its end.
struct ChildRun
{
    bool finished = false;
    int exitCode = -1;
    Nanos outside = 0;
    QByteArray standardOutput;
    QByteArray standardError;
    // The value printed by the child on a line "name value".
    qint64 value(const char *name) const;
};
ChildRun runSelf(const QStringList &arguments, const QString &workingDirectory);

QString formatDuration(Nanos nanos);
QString formatCount(qint64 count);
QString formatFactor(double factor);
QString formatMemory(qint64 kib);

// The time one more item costs: above the empty run's time, divided by the
// items (blank for the empty run itself).
QString perItem(Nanos total, Nanos empty, qint64 count);
// Growth from one size to ten times that size, each less the empty run's
// time: 10 when the work grows linearly.
QString growth(Nanos larger, Nanos smaller, Nanos empty);

// A plain text table, columns sized to their widest cell.
class Table
{
public:
    explicit Table(const QStringList &header);
    void addRow(const QStringList &cells);
    void addNote(const QString &note);
    QString text() const;

private:
    QVector<QStringList> rows;
    QStringList notes;
};

#endif // BENCHSUPPORT_H
