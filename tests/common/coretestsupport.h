#ifndef CORETESTSUPPORT_H
#define CORETESTSUPPORT_H

// Test support that needs no display: child scenarios, helper programs
// beside the test, Result'arc directories and files.

#include <QByteArray>
#include <QCoreApplication>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QtTest>

#include <functional>

// Call before the application object exists: offscreen platform, and private
// settings and data folders (XDG_CONFIG_HOME, XDG_DATA_HOME) that a child
// process shares with its parent.
void prepareTestEnvironment(int argc, char *argv[]);

// Windows has no XDG folders: the settings (the registry) and the history of
// table copies are the profile's, which every test program shares. In a
// profile made for the tests (OSTREL_THROWAWAY_PROFILE) each test program
// starts with them empty, as it does elsewhere with its own folders.
void startWithEmptyProfile();

// Paths that end the process are tested in a child process: the test binary
// runs itself again with "--ostrel-child <name>" and the registered scenario
// runs instead of the tests. The scenario's return value becomes the exit status.
using ChildScenario = std::function<int()>;
bool registerChildScenario(const char *name, ChildScenario scenario);
bool runChildScenarioIfAsked(int argc, char *argv[], int *exitCode);

struct ChildResult
{
    bool finished = false;
    int exitCode = -1;
    QProcess::ExitStatus exitStatus = QProcess::CrashExit;
    QByteArray standardError;
};
// Runs a scenario of this test binary in a child process and waits for it.
// extraEnvironment entries are NAME=value.
ChildResult runChild(const QString &scenario, const QString &workingDirectory,
                     const QStringList &extraEnvironment = {}, int timeoutMs = 60000);

#define OSTREL_CHILD_SCENARIO(name) \
    static int name##_scenario(); \
    static const bool name##_registered = registerChildScenario(#name, name##_scenario); \
    static int name##_scenario()


// The folder SQLSelect/ beside the running executable, where the program
// looks for its helpers.
QString helperFolder();
// Puts a copy of the tests' fake helper there under both helper names,
// or (standIn true) links the stand-in Result'arc helpers there.
void installFakeHelpers();
void installStandInHelpers();
void removeHelpers();
// Replaces the helper of that name ("SQLSelect.exe", "SQLScript.exe") by
// one its system ends before it runs, as when a library it needs is not
// beside it: a script that crashes before writing anything. False where
// no such script can be run (Windows), or when it could not be put there.
bool installUnloadableHelper(const QString &name);

// True when the history of table copies (BackupHistory::folder()) is the
// test's own, so that it may be emptied: under dataHome, the XDG_DATA_HOME
// the test set. Windows has no such variable: the history is that of the
// Windows profile, so there the tests empty it only in a profile made for
// them (OSTREL_THROWAWAY_PROFILE, which the Wine run sets).
bool historyIsTheTestsOwn(const QString &dataHome);

// Resultat-old.FIC and Resultat-old.ndx of a Result'arc folder as a score
// update leaves them: the history entry made with them holds the same
// files, and the pair is noted with it. Gives the entry's name, empty on
// failure.
QString layNotedOldPair(const QString &resultarc, const QByteArray &data, const QByteArray &index);

// A Result'arc directory inside dir: ffta.exe marker, and optionally
// FFTA.wdd and the Resultat table files with the given contents.
void makeResultarcDir(const QString &dir, bool withWdd = true);

// Sets an environment variable that the programs started from here inherit,
// also to an empty value (Windows' C runtime would remove the variable
// instead, and a fake helper told to write nothing would write no file).
void putEnvironment(const char *name, const QByteArray &value);

// The bytes of a file written in text mode with these lines: CR LF line
// ends on Windows, the line feeds unchanged elsewhere.
QByteArray textModeBytes(const QByteArray &lines);

// The bytes of text in UTF-16 little-endian, with or without the byte-order
// mark in front.
QByteArray utf16le(const QString &text, bool withMark);

// Writes a file whole; fails the test on error.
bool writeFile(const QString &path, const QByteArray &bytes);
QByteArray readFile(const QString &path);

// Sets the process's current directory for its lifetime, then restores it.
class CurrentDirGuard
{
public:
    explicit CurrentDirGuard(const QString &dir);
    ~CurrentDirGuard();

private:
    QString previous;
};

// The main of a test: the application object of the given class, the
// program's identity, a child scenario when asked, else the tests.
#define OSTREL_TEST_MAIN_WITH(Application, TestObject) \
    int main(int argc, char *argv[]) \
    { \
        prepareTestEnvironment(argc, argv); \
        Application app(argc, argv); \
        QCoreApplication::setOrganizationName(QStringLiteral("ZELKOR")); \
        QCoreApplication::setOrganizationDomain(QStringLiteral("zelkor.fr")); \
        QCoreApplication::setApplicationName(QStringLiteral("Ostrel")); \
        int childExit = 0; \
        if (runChildScenarioIfAsked(argc, argv, &childExit)) \
            return childExit; \
        startWithEmptyProfile(); \
        TestObject tc; \
        QTEST_SET_MAIN_SOURCE_PATH \
        return QTest::qExec(&tc, argc, argv); \
    }

// A test that needs no display: a QCoreApplication only.
#define OSTREL_CORE_TEST_MAIN(TestObject) OSTREL_TEST_MAIN_WITH(QCoreApplication, TestObject)

#endif // CORETESTSUPPORT_H
