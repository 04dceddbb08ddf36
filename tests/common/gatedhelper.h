#ifndef GATEDHELPER_H
#define GATEDHELPER_H

// Header only, so any test can use it without a change to the support library.

#include "coretestsupport.h"

#include <QFile>
#include <QString>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <signal.h>
#include <sys/types.h>
#endif

// A stand-in helper behind a gate: the helper writes its process id to the
// started file and waits for the gate file, then runs the stand-in and
// writes its exit code to the done file. Only calls whose arguments match
// `gatedWhen` (a shell pattern) wait; the others run at once. A gate that
// never opens (a test that failed first) lets the helper go after two minutes.
struct GatedHelper
{
    QString started, gate, done;

    void install(const QString &name, const QString &folder, const QString &gatedWhen)
    {
        started = folder + "/helper-started";
        gate = folder + "/helper-gate";
        done = folder + "/helper-done";
        installStandInHelpers();
        const QString target = helperFolder() + '/' + name;
        QFile::remove(target);
#ifdef Q_OS_WIN
        // No shell script runs as a program there: the same gate, compiled.
        QFile::copy(QStringLiteral(OSTREL_GATEHELPER), target);
        writeFile(target + ".gate",
                  QStringList{gatedWhen, started, gate, done,
                              QStringLiteral(OSTREL_STANDIN_DIR) + '/' + name}
                      .join('\n')
                      .toUtf8());
        return;
#endif
        const QString script = QStringLiteral(
            "#!/bin/sh\n"
            "case \"$*\" in\n"
            "%1)\n"
            "    echo $$ > '%2'\n"
            "    i=0\n"
            "    while [ ! -e '%3' ] && [ $i -lt 6000 ]; do sleep 0.02; i=$((i+1)); done\n"
            "    '%4' \"$@\"\n"
            "    code=$?\n"
            "    echo $code > '%5'\n"
            "    exit $code\n"
            "    ;;\n"
            "esac\n"
            "exec '%4' \"$@\"\n")
            .arg(gatedWhen, started, gate, QStringLiteral(OSTREL_STANDIN_DIR) + '/' + name, done);
        writeFile(target, script.toUtf8());
        QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                          | QFileDevice::ExeOwner);
    }
    void open() const { writeFile(gate, "open"); }
    // True once the helper that started is no longer running.
    bool gone() const
    {
        const qint64 pid = readFile(started).trimmed().toLongLong();
#ifdef Q_OS_WIN
        if (pid <= 0)
            return false;
        const HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, DWORD(pid));
        if (!process)
            return true;
        const bool ended = WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
        CloseHandle(process);
        return ended;
#else
        return pid > 0 && ::kill(pid_t(pid), 0) != 0;
#endif
    }
};

#endif // GATEDHELPER_H
