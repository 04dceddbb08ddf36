#include "wdrequest.h"

#include "logcategories.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include "scoreline.h"

namespace {

int queryTimeLimit = 120 * 1000;

} // namespace

WDRequest::WDRequest(const QString &wddPath, QObject *parent)
    : QObject(parent)
    , wddPath(wddPath)
{
    connect(&process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished),
            this, &WDRequest::processFinished);
    limit.setSingleShot(true);
    connect(&limit, &QTimer::timeout, this, [this] {
        qCDebug(lcBridge) << "The query helper took too long; ending it";
        overTime = true;
        process.kill(); // it then ends as a crash, and the run has failed
    });
}

int WDRequest::timeLimit()
{
    return queryTimeLimit;
}

void WDRequest::setTimeLimit(int milliseconds)
{
    queryTimeLimit = milliseconds;
}

void WDRequest::stop()
{
    limit.stop();
    if (process.state() == QProcess::NotRunning)
        return;
    qCDebug(lcBridge) << "Ending the query helper";
    disconnect(&process, nullptr, this, nullptr);
    process.kill();
    process.waitForFinished(5000);
}

QString WDRequest::programPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/SQLSelect/SQLSelect.exe");
}

void WDRequest::request(const QString &sql)
{
    qCDebug(lcBridge) << "Requesting" << sql << "on" << wddPath;
    if (!QFile::exists(wddPath)) {
        qCDebug(lcBridge) << "Cannot find wdd file";
        return;
    }

    const QString workingDirectory = QFileInfo(wddPath).absolutePath();
    outputPath = QDir::currentPath() + QStringLiteral("/output.csv");

    // An earlier run's answer must never pass for this one's.
    if (QFile::exists(outputPath) && !QFile::remove(outputPath)) {
        qCDebug(lcBridge) << "Cannot remove the previous output" << outputPath;
        fail();
        return;
    }

    const QStringList arguments{wddPath, sql, outputPath};
    const QString program = programPath();
    qCDebug(lcBridge) << "Working directory:" << workingDirectory;
    qCDebug(lcBridge) << program << arguments;

    process.setWorkingDirectory(workingDirectory);
    process.start(program, arguments, QIODevice::ReadWrite);
    limit.start(queryTimeLimit);
}

void WDRequest::processFinished(int exitCode, QProcess::ExitStatus exitStatus)
{
    qCDebug(lcBridge) << "WDRequest: process finished";
    limit.stop();
    ended = true;
    code = exitCode;
    status = exitStatus;
    const QByteArray errorOutput = process.readAllStandardError();
    errorLine = lastNonEmptyLine(QString::fromLocal8Bit(errorOutput));
    silent = errorOutput.isEmpty() && process.readAllStandardOutput().isEmpty()
        && (outputPath.isEmpty() || !QFile::exists(outputPath));
    // A crash is a failure whatever the code says: on Windows a crashed
    // program ends with a negative code.
    if (exitCode > 0 || exitStatus == QProcess::CrashExit) {
        fail();
        return;
    }

    // The file whose path went to the helper; a runner whose end is reported
    // without a request of its own reads output.csv of the current directory.
    QFile file(outputPath.isEmpty() ? QDir::current().absoluteFilePath(QStringLiteral("output.csv"))
                                    : outputPath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        fail();
        return;
    }
    QStringList rows;
    QTextStream in(&file);
    QString line;
    while (in.readLineInto(&line)) {
        line = line.trimmed();
        if (!line.isEmpty())
            rows.append(line);
    }
    file.close();
    emit wdRequestResult(rows);
}

void WDRequest::fail()
{
    failed = true;
    emit wdRequestResult(QStringList());
}
