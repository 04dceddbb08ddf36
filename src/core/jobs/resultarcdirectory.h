#ifndef RESULTARCDIRECTORY_H
#define RESULTARCDIRECTORY_H

#include <QString>

// What the check of a Result'arc directory decides, before any job step
// touches Result'arc: ffta.exe marks the installation, and the database
// description FFTA.wdd is copied in from the program's own copy when it is
// missing (never replaced when it is there). A program built without a
// description of its own writes none: it refuses a folder without FFTA.wdd.
class ResultarcDirectory
{
public:
    enum class Failure {
        None,
        NoProgram,     // nothing at <base>/ffta.exe
        WddCopyFailed, // FFTA.wdd was missing and could not be copied in
        WddMissing,    // FFTA.wdd is missing and the program has none to copy in
    };

    // Checks the directory given as typed; a file inside the installation
    // (ffta.exe itself, say) stands for the folder that holds it.
    static ResultarcDirectory check(const QString &typed);

    // The canonical path of the directory typed when it already holds both
    // ffta.exe and FFTA.wdd, without copying anything in; empty otherwise.
    // For telling what an earlier run left there as soon as the folder is
    // given, before the check proper runs.
    static QString installed(const QString &typed);

    Failure failure() const { return fail; }
    bool isValid() const { return fail == Failure::None; }
    // The canonical path of the directory, once the check has passed.
    QString directory() const { return canonical; }
    // The two paths the check looked at, as built from the typed text.
    QString programPath() const { return program; }
    QString wddPath() const { return wdd; }

private:
    Failure fail = Failure::None;
    QString canonical;
    QString program;
    QString wdd;
};

#endif // RESULTARCDIRECTORY_H
