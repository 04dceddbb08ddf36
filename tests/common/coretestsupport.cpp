/*
 * Sets up the process environment, runs registered scenarios in a second process of the same
 * program, and puts helpers and files where tests expect them. Scenarios register during static
 * initialisation; main then prepares the environment, and runChildScenarioIfAsked picks one when
 * the child flag is present. runChild is the parent's side of that: it starts this executable with
 * the flag and collects how it ended. The helper installers share one order: empty the folder,
 * create it again, then place each program.
 */
#include "coretestsupport.h"

#include "backuphistory.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QSettings>
#include <QTemporaryDir>

#include <cstring>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {

QMap<QString, ChildScenario> &scenarios()
{
    // Built on first call, so registrations made by static initialisers of other source files find
    // a constructed map whatever their order.
    static QMap<QString, ChildScenario> map;
    return map;
}

const char childFlag[] = "--ostrel-child";

} // namespace

void prepareTestEnvironment(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], childFlag) == 0)
            return; // the parent's settings folder is inherited
    }
    // Live until the process ends; no test ever sees the user's settings or
    // data (the history of table copies).
    static QTemporaryDir configDir;
    static QTemporaryDir dataDir;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(configDir.path()));
    qputenv("XDG_DATA_HOME", QFile::encodeName(dataDir.path()));
}

void startWithEmptyProfile()
{
#ifdef Q_OS_WIN
    // An unset or non-numeric variable reads as 0, so the profile is left alone unless the value
    // is 1.
    if (qEnvironmentVariableIntValue("OSTREL_THROWAWAY_PROFILE") != 1)
        return;
    // A default QSettings takes its place from the organization and application names, so these
    // must be set before this call.
    QSettings().clear();
    QDir(BackupHistory::folder()).removeRecursively();
#endif
}

bool registerChildScenario(const char *name, ChildScenario scenario)
{
    // A name registered twice keeps the later scenario. The constant true lets
    // OSTREL_CHILD_SCENARIO make the call as the initialiser of a static bool.
    scenarios().insert(QString::fromLatin1(name), scenario);
    return true;
}

bool runChildScenarioIfAsked(int argc, char *argv[], int *exitCode)
{
    // Stops one short of the end because the name follows the flag; a flag in last place is
    // ignored.
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], childFlag) == 0) {
            const QString name = QString::fromLatin1(argv[i + 1]);
            // An unknown name still counts as handled: with false, main would go on to run the
            // whole test suite inside the child.
            if (!scenarios().contains(name)) {
                qCritical("No child scenario named %s", argv[i + 1]);
                *exitCode = 125;
                return true;
            }
            *exitCode = scenarios().value(name)();
            return true;
        }
    }
    return false;
}

ChildResult runChild(const QString &scenario, const QString &workingDirectory,
                     const QStringList &extraEnvironment, int timeoutMs)
{
    ChildResult result;
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString &entry : extraEnvironment) {
        // Splits at the first '=' only, so "A=b=c" sets A to "b=c".
        const int eq = entry.indexOf(QLatin1Char('='));
        env.insert(entry.left(eq), entry.mid(eq + 1));
    }
    child.setProcessEnvironment(env);
    child.setWorkingDirectory(workingDirectory);
    child.start(QCoreApplication::applicationFilePath(),
                {QString::fromLatin1(childFlag), scenario});
    // A child that did not start is reported with the defaults: not finished, exit code -1,
    // CrashExit.
    if (!child.waitForStarted(10000))
        return result;
    result.finished = child.waitForFinished(timeoutMs);
    // After a timeout the child is killed and given up to 5 seconds to end, so its standard error
    // can still be read; finished stays false to tell the caller.
    if (!result.finished) {
        child.kill();
        child.waitForFinished(5000);
    }
    result.exitCode = child.exitCode();
    result.exitStatus = child.exitStatus();
    result.standardError = child.readAllStandardError();
    return result;
}

QString helperFolder()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/SQLSelect");
}

// Windows keeps a program's file in use for a moment after the program has
// ended, and a folder in use while it is a program's working directory: what
// an earlier test started may still hold them.
static bool removedInTime(const std::function<bool()> &remove)
{
    // Tries again until remove returns true or 10 seconds have passed, handling events in between.
    return QTest::qWaitFor(remove, 10000);
}

void removeHelpers()
{
    const QString folder = helperFolder();
    // A folder that is already gone also ends the wait, so a missing one costs no delay.
    removedInTime([&] { return QDir(folder).removeRecursively() || !QFileInfo::exists(folder); });
}

static void placeHelper(const QString &source, const QString &name, bool link)
{
    const QString target = helperFolder() + QLatin1Char('/') + name;
    removedInTime([&] { return QFile::remove(target) || !QFileInfo::exists(target); });
#ifdef Q_OS_WIN
    // A link there is a shortcut (.lnk), which no one can start as a program.
    link = false;
#endif
    // Neither QFile::copy nor QFile::link replaces an existing file, which is why the target is
    // removed first.
    const bool ok = link ? QFile::link(source, target) : QFile::copy(source, target);
    if (!ok)
        qFatal("Cannot put %s in place", qPrintable(target));
}

void installFakeHelpers()
{
    removeHelpers();
    QDir().mkpath(helperFolder());
    placeHelper(QStringLiteral(OSTREL_FAKEHELPER), QStringLiteral("SQLSelect.exe"), false);
    placeHelper(QStringLiteral(OSTREL_FAKEHELPER), QStringLiteral("SQLScript.exe"), false);
}

void installStandInHelpers()
{
    removeHelpers();
    QDir().mkpath(helperFolder());
    const QString standIn = QStringLiteral(OSTREL_STANDIN_DIR);
    placeHelper(standIn + QStringLiteral("/SQLSelect.exe"), QStringLiteral("SQLSelect.exe"), true);
    placeHelper(standIn + QStringLiteral("/SQLScript.exe"), QStringLiteral("SQLScript.exe"), true);
}

bool installUnloadableHelper(const QString &name)
{
#ifdef Q_OS_WIN
    Q_UNUSED(name)
    return false;
#else
    const QString path = helperFolder() + QLatin1Char('/') + name;
    QFile::remove(path);
    QFile script(path);
    // The shell sends the signal to its own process, so the caller sees a crash and not an
    // ordinary exit code.
    if (!script.open(QIODevice::WriteOnly) || script.write("#!/bin/sh\nkill -SEGV $$\n") < 0)
        return false;
    // Closing writes out the buffered script, and Linux refuses to execute a file that is still
    // open for writing.
    script.close();
    return script.setPermissions(script.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
#endif
}

void putEnvironment(const char *name, const QByteArray &value)
{
    qputenv(name, value);
#ifdef Q_OS_WIN
    if (value.isEmpty())
        SetEnvironmentVariableW(reinterpret_cast<const wchar_t *>(QString::fromLatin1(name).utf16()), L"");
#endif
}

bool historyIsTheTestsOwn(const QString &dataHome)
{
#ifdef Q_OS_WIN
    Q_UNUSED(dataHome)
    return qEnvironmentVariableIntValue("OSTREL_THROWAWAY_PROFILE") == 1;
#else
    const QString home = QDir(dataHome).canonicalPath();
    // canonicalPath() is empty for a folder that does not exist; unchecked, the prefix would be
    // "/" and match every absolute Unix path. The added slash keeps /tmp/ab from counting as
    // inside /tmp/a.
    return !home.isEmpty() && QDir(BackupHistory::folder()).absolutePath().startsWith(home + QLatin1Char('/'));
#endif
}

QString layNotedOldPair(const QString &resultarc, const QByteArray &data, const QByteArray &index)
{
    // Resolved once, so the history entry and the note carry the same spelling of the folder.
    const QString dir = QDir(resultarc).canonicalPath();
    if (!writeFile(dir + QStringLiteral("/Resultat-old.FIC"), data)
        || !writeFile(dir + QStringLiteral("/Resultat-old.ndx"), index)) {
        return QString();
    }
    QString error;
    const QString entry = BackupHistory::record(dir + QStringLiteral("/Resultat-old.FIC"),
                                                dir + QStringLiteral("/Resultat-old.ndx"), dir, &error);
    // The pair is noted only when it was recorded; otherwise the empty entry goes back to the
    // caller as the failure.
    if (!entry.isEmpty())
        BackupHistory::noteOldPair(dir, QDateTime::currentDateTime(), entry);
    return entry;
}

QByteArray textModeBytes(const QByteArray &lines)
{
#ifdef Q_OS_WIN
    // Expects bare line feeds: "a\nb\n" grows from 4 to 6 bytes, while an existing CR LF would
    // become CR CR LF.
    return QByteArray(lines).replace("\n", "\r\n");
#else
    return lines;
#endif
}

QByteArray utf16le(const QString &text, bool withMark)
{
    QByteArray bytes = withMark ? QByteArray("\xff\xfe", 2) : QByteArray();
    // Goes by UTF-16 code unit, low byte first: U+20AC becomes AC 20. A character above U+FFFF is
    // already two units in QString and gives four bytes.
    for (const QChar c : text) {
        bytes.append(char(c.unicode() & 0xff));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // A short write counts as failure too.
    return file.write(bytes) == bytes.size();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened gives the same empty result as an empty file.
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

void makeResultarcDir(const QString &dir, bool withWdd)
{
    QDir().mkpath(dir);
    writeFile(dir + QStringLiteral("/ffta.exe"), "MZ");
    if (withWdd)
        writeFile(dir + QStringLiteral("/FFTA.wdd"), "test description\n");
}

// The initialiser runs before the body, so previous holds the directory from before the change;
// nested guards undo theirs in reverse order.
CurrentDirGuard::CurrentDirGuard(const QString &dir)
    : previous(QDir::currentPath())
{
    QDir::setCurrent(dir);
}

CurrentDirGuard::~CurrentDirGuard()
{
    QDir::setCurrent(previous);
}
