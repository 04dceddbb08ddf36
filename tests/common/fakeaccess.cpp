/*
 * Records requests and plays back prepared results in place of real helper programs. A query is
 * marked pending, takes its answer in answerNow() and is reported by deliver() only if still
 * pending, so cancel() silences an answer that is already queued. Scripts skip that check: their
 * end is emitted even after cancel().
 */
#include "fakeaccess.h"

#include <QFile>
#include <QFileInfo>
#include <QMetaObject>

FakeAccess::FakeAccess(QObject *parent)
    : ResultarcAccess(parent)
{
}

ResultarcAccess::Answer FakeAccess::rows(const QStringList &rows)
{
    Answer answer;
    answer.status = Answer::Status::Rows;
    answer.rows = rows;
    answer.helper.started = true;
    return answer;
}

ResultarcAccess::Answer FakeAccess::failed(int exitCode, const QString &errorLine)
{
    Answer answer;
    answer.status = Answer::Status::Failed;
    answer.helper = HelperEnd{true, false, exitCode, errorLine};
    return answer;
}

ResultarcAccess::Answer FakeAccess::notStarted()
{
    Answer answer;
    answer.status = Answer::Status::NotStarted;
    return answer;
}

void FakeAccess::query(const QString &directory, const QString &sql)
{
    queries.append(directory + QLatin1Char('|') + sql);
    pending = true;
    if (!holdQueries)
        answerNow();
}

void FakeAccess::answerNow()
{
    // The answer leaves the queue here, before delivery, so a query cancelled while its delivery
    // waits has still used one up.
    const Answer answer = answers.isEmpty() ? failed(1) : answers.takeFirst();
    if (synchronous) {
        deliver(answer);
        return;
    }
    QMetaObject::invokeMethod(this, [this, answer] { deliver(answer); }, Qt::QueuedConnection);
}

void FakeAccess::deliver(const Answer &answer)
{
    if (!pending)
        return; // cancelled
    pending = false;
    emit answered(answer);
}

void FakeAccess::applyScript(const QString &directory, const QString &scriptPath)
{
    scripts.append(directory + QLatin1Char('|') + scriptPath);
    QFile file(scriptPath);
    scriptContents.append(file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>"));
    // Copied now, so a test that changes scriptEnd before the event loop runs does not alter this
    // script's end.
    const HelperEnd end = scriptEnd;
    if (synchronous)
        emit scriptEnded(end);
    else
        QMetaObject::invokeMethod(this, [this, end] { emit scriptEnded(end); }, Qt::QueuedConnection);
}

void FakeAccess::cancel()
{
    ++cancels;
    pending = false;
}

bool FakeAccess::hasProgram(const QString &program) const
{
    return !absent.contains(QFileInfo(program).fileName());
}
