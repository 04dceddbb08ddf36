#ifndef WDREQUEST_H
#define WDREQUEST_H

#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTimer>

// Runs one SELECT statement against the Result'arc database through the query
// helper SQLSelect.exe and delivers the rows it wrote. One runner per query.
class WDRequest : public QObject
{
    Q_OBJECT

public:
    explicit WDRequest(const QString &wddPath, QObject *parent = nullptr);

    void request(const QString &sql);

    // The helper program this runner starts.
    static QString programPath();
    // The process running the helper, for those who want to hear that it
    // could not be started.
    const QProcess &helper() const { return process; }
    // True once the run has failed: the helper could not be prepared, ended
    // above 0 or crashed, or its output could not be read. An empty result
    // then means "no answer", not "no rows".
    bool hasFailed() const { return failed; }
    // How the helper ended, once it has: its exit code and status, and the
    // last line it wrote on its error output.
    bool hasEnded() const { return ended; }
    int exitCode() const { return code; }
    QProcess::ExitStatus exitStatus() const { return status; }
    QString lastErrorLine() const { return errorLine; }
    // True when the ended helper wrote nothing: no output of either kind,
    // no output file.
    bool wroteNothing() const { return silent; }
    // True when the helper was ended at the time limit: it then counts as
    // crashed, but the user is told it did not answer.
    bool hasTimedOut() const { return overTime; }

    // Ends a running helper at once; its end is not reported.
    void stop();

    // A helper still running after this long is ended, and the run has
    // failed: a query never takes that long, so the helper hangs.
    static int timeLimit();
    static void setTimeLimit(int milliseconds); // for tests

signals:
    void wdRequestResult(const QStringList &rows);

public slots:
    void processFinished(int exitCode, QProcess::ExitStatus exitStatus);

private:
    void fail();

    QString wddPath;
    QProcess process;
    QString outputPath;
    bool failed = false;
    bool ended = false;
    bool overTime = false;
    int code = 0;
    QProcess::ExitStatus status = QProcess::NormalExit;
    QString errorLine;
    bool silent = false;
    QTimer limit;
};

#endif // WDREQUEST_H
