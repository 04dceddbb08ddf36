#include "processaccess.h"

#include "logcategories.h"

#include "sqlscript.h"
#include "wdrequest.h"

#include <QDebug>
#include <QProcess>

ProcessAccess::ProcessAccess(QObject *parent)
    : ResultarcAccess(parent)
{
    qRegisterMetaType<QProcess::ProcessError>();
}

ProcessAccess::~ProcessAccess()
{
    // A query only reads: it goes with its access. A script helper still
    // running is left to finish on its own.
    cancel();
    if (runningScript)
        runningScript->disconnect(this);
}

QString ProcessAccess::queryProgram() const
{
    return WDRequest::programPath();
}

QString ProcessAccess::scriptProgram() const
{
    return SQLScript::programPath();
}

// A runner goes once its answer is in; one whose helper never started will
// never answer, so it goes at once.
void ProcessAccess::query(const QString &directory, const QString &sql)
{
    auto *runner = new WDRequest(directory + QStringLiteral("/FFTA.wdd"));
    runningQuery = runner;
    connect(runner, &WDRequest::wdRequestResult, this, [this, runner](const QStringList &rows) {
        runner->deleteLater();
        Answer given;
        given.status = runner->hasFailed() ? Answer::Status::Failed : Answer::Status::Rows;
        given.rows = rows;
        given.helper.started = runner->hasEnded();
        given.helper.crashed = runner->exitStatus() == QProcess::CrashExit;
        given.helper.exitCode = runner->exitCode();
        given.helper.errorLine = runner->lastErrorLine();
        given.helper.timedOut = runner->hasTimedOut();
        given.helper.wroteNothing = runner->wroteNothing();
        answer(given);
    });
    // Queued: on Windows a helper that cannot start is told from inside
    // QProcess::start(), and whatever the answer sets off (a box and its
    // event loop, the runner's deletion) must not run under it. Elsewhere it
    // is told later from the event loop anyway.
    const QPointer<WDRequest> guard(runner);
    connect(&runner->helper(), &QProcess::errorOccurred, this, [this, runner, guard](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart || !guard || runningQuery != runner)
            return;
        runner->deleteLater();
        qCDebug(lcBridge) << "Cannot start" << WDRequest::programPath();
        Answer given;
        given.status = Answer::Status::NotStarted;
        answer(given);
    }, Qt::QueuedConnection);
    runner->request(sql);
    if (runningQuery == runner && runner->helper().state() == QProcess::NotRunning && !runner->hasFailed()
        && runner->helper().error() != QProcess::FailedToStart) {
        qCDebug(lcBridge) << "No query was started";
        runner->deleteLater();
        answer(Answer());
    }
}

void ProcessAccess::answer(const Answer &given)
{
    runningQuery = nullptr;
    emit answered(given);
}

void ProcessAccess::applyScript(const QString &directory, const QString &scriptPath)
{
    auto *runner = new SQLScript(directory + QStringLiteral("/FFTA.wdd"), scriptPath);
    runningScript = runner;
    connect(runner, &SQLScript::processFinished, this,
            [this, runner](int exitCode, QProcess::ExitStatus exitStatus) {
                runner->deleteLater();
                HelperEnd end;
                end.started = true;
                end.crashed = exitStatus == QProcess::CrashExit;
                end.exitCode = exitCode;
                end.errorLine = runner->lastErrorLine();
                end.wroteNothing = runner->wroteNothing();
                emit scriptEnded(end);
            });
    // Queued, as for a query.
    const QPointer<SQLScript> guard(runner);
    connect(&runner->helper(), &QProcess::errorOccurred, this, [this, runner, guard](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart || !guard)
            return;
        runner->deleteLater();
        qCDebug(lcBridge) << "Cannot start" << SQLScript::programPath();
        emit scriptEnded(HelperEnd());
    }, Qt::QueuedConnection);
    runner->run();
    if (runningScript == runner && runner->helper().state() == QProcess::NotRunning
        && runner->helper().error() != QProcess::FailedToStart) {
        runner->deleteLater();
        emit scriptEnded(HelperEnd());
    }
}

void ProcessAccess::cancel()
{
    if (!runningQuery)
        return;
    runningQuery->stop();
    runningQuery->deleteLater();
    runningQuery = nullptr;
}
