/*
 * Runs the script helper once, in the folder of the database description, and keeps what it wrote
 * for questions asked after its end. The end is passed on only for a helper that did start:
 * QProcess emits no finished() otherwise, so a failed start has to be heard through helper().
 */
#include "sqlscript.h"

#include "logcategories.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>

#include "scoreline.h"

SQLScript::SQLScript(const QString &wddPath, const QString &scriptPath)
    : scriptPath(scriptPath)
    , wddPath(wddPath)
{
    connect(&process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            [this](int exitCode, QProcess::ExitStatus exitStatus) {
                // Both results are stored before the signal goes out, so a receiver can already
                // call lastErrorLine() and wroteNothing().
                errorOutput = process.readAllStandardError();
                silent = errorOutput.isEmpty() && process.readAllStandardOutput().isEmpty();
                emit processFinished(exitCode, exitStatus);
            });
}

QString SQLScript::programPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/SQLSelect/SQLScript.exe");
}

void SQLScript::run()
{
    const QString workingDirectory = QFileInfo(wddPath).absolutePath();
    qCDebug(lcBridge) << "WDD file is" << wddPath;
    qCDebug(lcBridge) << "SQL file is" << scriptPath;

    process.setWorkingDirectory(workingDirectory);
    process.start(programPath(), QStringList{wddPath, scriptPath}, QIODevice::ReadWrite);
}

QString SQLScript::lastErrorLine() const
{
    return lastNonEmptyLine(QString::fromLocal8Bit(errorOutput));
}
