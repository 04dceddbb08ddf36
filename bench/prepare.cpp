// The score update's first phase, as the dialog and ostrel-cli run it: the
// results file read, then ScoreUpdateJob::prepare() until prepared() carries
// the look, with Result'arc answered in process from rows made beforehand
// (every target of the file and some without a line; a score for every
// other target). Whatever the job asks on the way is answered the same way,
// so this measures the job's own work whatever it asks.

#include "benchsupport.h"
#include "sections.h"

#include "resultarcaccess.h"
#include "scorereview.h"
#include "scoreupdatejob.h"

#include <QDir>
#include <QEventLoop>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Result'arc in process: each query answered from the event loop with the
// rows given for it, as the query helper would give them.
class AnsweringAccess : public ResultarcAccess
{
public:
    QStringList targetRows;
    QStringList scoreRows;
    QStringList unknownQueries;

    void query(const QString &, const QString &sql) override
    {
        Answer answer;
        answer.helper.started = true;
        if (sql == targetQuery()) {
            answer.status = Answer::Status::Rows;
            answer.rows = targetRows;
        } else if (sql == readBackQuery()) {
            answer.status = Answer::Status::Rows;
            answer.rows = scoreRows;
        } else {
            answer.status = Answer::Status::Failed;
            answer.helper.exitCode = 1;
            unknownQueries.append(sql);
        }
        QMetaObject::invokeMethod(
            this, [this, answer] { emit answered(answer); }, Qt::QueuedConnection);
    }

    void applyScript(const QString &, const QString &) override
    {
        HelperEnd end;
        end.started = true;
        QMetaObject::invokeMethod(
            this, [this, end] { emit scriptEnded(end); }, Qt::QueuedConnection);
    }

    void cancel() override {}
    QString queryProgram() const override { return QStringLiteral("SQLSelect.exe"); }
    QString scriptProgram() const override { return QStringLiteral("SQLScript.exe"); }
    // The helpers are answered here: both are there.
    bool hasProgram(const QString &) const override { return true; }
};

// The targets of resultLines(count), 1000 onwards, and one in twenty more
// without a line, all of one competition and shoot.
QStringList targetRows(int count)
{
    QStringList rows;
    const int targets = count + count / 20;
    rows.reserve(targets);
    for (int i = 0; i < targets; ++i) {
        rows.append(QStringLiteral("%1;DUPONT-%2;Hélène;Les Archers de la Vallée;1;7;"
                                   "Concours salle de Vichy;Vichy;2026-12-17")
                        .arg(1000 + i)
                        .arg(i));
    }
    return rows;
}

// A score for every other target, as the read-back query gives it.
QStringList scoreRows(int count)
{
    QStringList rows;
    rows.reserve(count / 2 + 1);
    for (int i = 0; i < count; i += 2)
        rows.append(QStringLiteral("%1;300;20;15;75;75;75;75").arg(1000 + i));
    return rows;
}

struct Size
{
    int lines;
    int repetitions;
};

const Size sizes[] = {{1000, 15}, {10000, 9}, {100000, 5}};

} // namespace

// One prepare() on that many lines, for a profiler.
int prepareChild(int lines)
{
    QTemporaryDir work;
    const QString resultarc = work.filePath(QStringLiteral("resultarc"));
    makeResultarcDir(resultarc);
    QDir::setCurrent(work.path());
    AnsweringAccess access;
    access.targetRows = targetRows(lines);
    access.scoreRows = scoreRows(lines);
    const QString input = work.filePath(QStringLiteral("results.csv"));
    writeWholeFile(input, (resultLines(lines).join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());

    ScoreUpdateJob job(&access);
    QEventLoop loop;
    int scores = -1;
    QObject::connect(&job, &ScoreUpdateJob::prepared, &loop, [&](const ScoreUpdateJob::Plan &plan) {
        scores = plan.review.scores;
        loop.quit();
    });
    QStringList read;
    ScoreUpdateJob::readResultsFile(input, &read);
    job.prepare(resultarc, read);
    loop.exec();
    job.cancel();
    return scores == lines && access.unknownQueries.isEmpty() ? 0 : 1;
}

bool benchPrepare(Table &table)
{
    QTemporaryDir work;
    const QString resultarc = work.filePath(QStringLiteral("resultarc"));
    makeResultarcDir(resultarc);
    const QString previousCurrent = QDir::currentPath();
    QDir::setCurrent(work.path()); // the working folder the job locks

    AnsweringAccess access;
    ScoreUpdateJob job(&access);
    bool ok = true;
    QVector<Nanos> wholeTimes;
    QVector<Nanos> readTimes;
    for (const Size &size : sizes) {
        const QString input = work.filePath(QStringLiteral("results-%1.csv").arg(size.lines));
        writeWholeFile(input, (resultLines(size.lines).join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
        access.targetRows = targetRows(size.lines);
        access.scoreRows = scoreRows(size.lines);

        QVector<Nanos> wholeSamples;
        QVector<Nanos> readSamples;
        for (int r = 0; r < size.repetitions; ++r) {
            ScoreUpdateJob::Plan plan;
            QEventLoop loop;
            const QMetaObject::Connection connection = QObject::connect(
                &job, &ScoreUpdateJob::prepared, &loop, [&](const ScoreUpdateJob::Plan &prepared) {
                    plan = prepared;
                    loop.quit();
                });
            Nanos read = 0;
            wholeSamples.append(elapsedOf([&] {
                QStringList lines;
                read = elapsedOf([&] { ScoreUpdateJob::readResultsFile(input, &lines); });
                job.prepare(resultarc, lines);
                loop.exec();
            }));
            readSamples.append(read);
            QObject::disconnect(connection);
            job.cancel(); // the working folder let go, as Retour does

            if (plan.stage != ScoreUpdateJob::Stage::Done || plan.usable != size.lines
                || plan.review.scores != size.lines || !plan.review.targetsChecked) {
                std::fprintf(stderr, "prepare() did not give a look of %d scores for %d lines\n",
                             plan.review.scores, size.lines);
                ok = false;
            }
        }
        if (!access.unknownQueries.isEmpty()) {
            std::fprintf(stderr, "prepare() asked what the bench cannot answer: %s\n",
                         qPrintable(access.unknownQueries.first()));
            access.unknownQueries.clear();
            ok = false;
        }

        const Nanos whole = median(wholeSamples);
        const Nanos read = median(readSamples);
        const int at = wholeTimes.size();
        wholeTimes.append(whole);
        readTimes.append(read);
        table.addRow({QStringLiteral("Prepare: file read, prepare() until prepared (the look)"),
                      formatCount(size.lines), formatDuration(whole), perItem(whole, 0, size.lines), QString(),
                      at > 0 ? growth(whole, wholeTimes.at(at - 1), 0) : QString()});
        table.addRow({QStringLiteral("  of which readResultsFile()"), formatCount(size.lines), formatDuration(read),
                      perItem(read, 0, size.lines), QString(),
                      at > 0 ? growth(read, readTimes.at(at - 1), 0) : QString()});
    }

    QDir::setCurrent(previousCurrent);
    return ok;
}
