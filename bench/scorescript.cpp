// The score script: Ostrel::writeScoreScript() against awk turning the same
// results file into the same statements.

#include "benchsupport.h"
#include "sections.h"

#include "ostrel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;
#endif

namespace {

// The score update's transformation, as a text tool would do it: trimmed
// lines, ";" or "," as separator, seven fields, the total of the four series.
// The bench's lines are all valid, so awk needs no integer checks.
const char awkProgram[] = R"AWK(
{
    sub(/^[ \t\r\f\v]+/, "")
    sub(/[ \t\r\f\v]+$/, "")
    if ($0 == "")
        next
    n = split($0, f, index($0, ";") ? ";" : ",")
    if (n < 7)
        next
    printf "DELETE FROM Resultat WHERE Resultat.IDCibles = %d%s", f[1], ORS
    printf "INSERT INTO Resultat ( IDCibles, score_total, nb10, nb9, Result_serie[1], Result_serie[2], Result_serie[3], Result_serie[4]) VALUES (%d, %d, %d, %d, %d, %d, %d, %d)%s", f[1], f[4] + f[5] + f[6] + f[7], f[2], f[3], f[4], f[5], f[6], f[7], ORS
}
)AWK";

struct Size
{
    int lines;
    int repetitions;
};

// The empty run first: what every run pays whatever its size.
const Size sizes[] = {{0, 21}, {1000, 21}, {10000, 15}, {100000, 7}};

// Runs the tool with its standard output into a file; true when it ended
// with 0. On Unix it is started with posix_spawn(), not QProcess: QProcess
// forks, which makes every page of this process copy-on-write, and the
// writeScoreScript() run that follows then pays a page fault for each page
// it writes to. That cost belongs to the bench, not to either side.
bool runTool(const QString &program, const QStringList &arguments, const QString &output)
{
#ifdef Q_OS_UNIX
    QVector<QByteArray> bytes{QFile::encodeName(program)};
    for (const QString &argument : arguments)
        bytes.append(QFile::encodeName(argument));
    QVector<char *> argv;
    for (QByteArray &argument : bytes)
        argv.append(argument.data());
    argv.append(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const QByteArray outputName = QFile::encodeName(output);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputName.constData(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    const int started = posix_spawn(&pid, argv.at(0), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0)
        return false;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
#else
    QProcess tool;
    tool.setStandardOutputFile(output);
    tool.start(program, arguments);
    return tool.waitForFinished(-1) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
#endif
}

} // namespace

int scoreScriptChild(int lines)
{
    QTemporaryDir work;
    const QString resultarc = work.filePath(QStringLiteral("resultarc"));
    makeResultarcDir(resultarc);
    QDir::setCurrent(work.path());
    Ostrel dialog(Ostrel::UpdateScores, resultLines(lines));
    dialog.findChild<QLineEdit *>(QStringLiteral("lineEditFFTA"))->setText(resultarc);
    return dialog.writeScoreScript() ? 0 : 1;
}

bool benchScoreScript(Table &table)
{
    QTemporaryDir work;
    const QString resultarc = work.filePath(QStringLiteral("resultarc"));
    makeResultarcDir(resultarc);
    const QString scriptFolder = work.filePath(QStringLiteral("current"));
    QDir().mkpath(scriptFolder);
    const QString previousCurrent = QDir::currentPath();
    QDir::setCurrent(scriptFolder);
    const QString script = scriptFolder + QStringLiteral("/zelkor.sql");

    const QString awkFile = work.filePath(QStringLiteral("zelkor.awk"));
    writeWholeFile(awkFile, awkProgram);
    const QString awk = QStandardPaths::findExecutable(QStringLiteral("awk"));
    const QString awkName = awk.isEmpty() ? QStringLiteral("awk")
                                          : QFileInfo(QFileInfo(awk).canonicalFilePath()).fileName();
#ifdef Q_OS_WIN
    const QStringList awkLineEnd{QStringLiteral("-v"), QStringLiteral("ORS=\r\n")};
#else
    const QStringList awkLineEnd;
#endif

    bool ok = true;
    bool sameText = true;
    QVector<Nanos> ostrelTimes;
    QVector<Nanos> awkTimes;
    for (const Size &size : sizes) {
        const QStringList lines = resultLines(size.lines);
        const QString input = work.filePath(QStringLiteral("results-%1.csv").arg(size.lines));
        writeWholeFile(input, (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
        const QString awkOutput = work.filePath(QStringLiteral("awk-%1.sql").arg(size.lines));

        Ostrel dialog(Ostrel::UpdateScores, lines);
        dialog.findChild<QLineEdit *>(QStringLiteral("lineEditFFTA"))->setText(resultarc);

        QVector<Nanos> ostrelSamples;
        QVector<Nanos> awkSamples;
        // Turn about, so that a drift of the machine's speed hits both.
        for (int r = 0; r < size.repetitions; ++r) {
            bool written = false;
            ostrelSamples.append(elapsedOf([&] { written = dialog.writeScoreScript(); }));
            if (!written) {
                std::fprintf(stderr, "writeScoreScript() failed for %d lines\n", size.lines);
                ok = false;
            }

            if (awk.isEmpty())
                continue;
            const QStringList awkArguments = awkLineEnd + QStringList{QStringLiteral("-f"), awkFile, input};
            bool awkDone = false;
            awkSamples.append(elapsedOf([&] { awkDone = runTool(awk, awkArguments, awkOutput); }));
            if (!awkDone) {
                std::fprintf(stderr, "awk failed for %d lines\n", size.lines);
                ok = false;
            }
            if (r == 0 && readWholeFile(awkOutput) != readWholeFile(script)) {
                std::fprintf(stderr, "awk's statements differ from zelkor.sql for %d lines\n", size.lines);
                sameText = false;
            }
        }

        const Nanos ostrel = median(ostrelSamples);
        ostrelTimes.append(ostrel);
        const Nanos tool = awk.isEmpty() ? 0 : median(awkSamples);
        awkTimes.append(tool);
        const bool last = &size == &sizes[3];
        table.addRow({QStringLiteral("Score script: writeScoreScript()"), formatCount(size.lines),
                      formatDuration(ostrel), perItem(ostrel, ostrelTimes.at(0), size.lines),
                      tool > 0 ? formatFactor(double(ostrel) / double(tool)) + QStringLiteral(" × ") + awkName
                               : QStringLiteral("no awk"),
                      last ? growth(ostrelTimes.at(3), ostrelTimes.at(2), ostrelTimes.at(0)) : QString()});
        if (tool > 0) {
            table.addRow({QStringLiteral("  %1 -f, same file, same text (process included)").arg(awkName),
                          formatCount(size.lines), formatDuration(tool), perItem(tool, awkTimes.at(0), size.lines),
                          QString(), last ? growth(awkTimes.at(3), awkTimes.at(2), awkTimes.at(0)) : QString()});
        }
    }
    if (!awk.isEmpty()) {
        table.addNote(sameText ? QStringLiteral("%1's output equals zelkor.sql byte for byte at every size.").arg(awkName)
                               : QStringLiteral("%1's output DIFFERS from zelkor.sql.").arg(awkName));
    }

    QDir::setCurrent(previousCurrent);
    return ok && sameText;
}
