#ifndef SQLSCRIPT_H
#define SQLSCRIPT_H

#include <QObject>
#include <QProcess>
#include <QString>

// Applies a script file to the Result'arc database through the script helper
// SQLScript.exe and passes the helper's end on unchanged. One runner per run.
class SQLScript : public QObject
{
    Q_OBJECT

public:
    SQLScript(const QString &wddPath, const QString &scriptPath);

    void run();

    // The helper program this runner starts.
    static QString programPath();
    // The process running the helper, for those who want to hear that it
    // could not be started.
    const QProcess &helper() const { return process; }
    // The last line the helper wrote on its error output, once it has ended.
    QString lastErrorLine() const;
    // True when the ended helper wrote nothing on either output.
    bool wroteNothing() const { return silent; }

signals:
    void processFinished(int exitCode, QProcess::ExitStatus exitStatus);

private:
    QProcess process;
    QString scriptPath;
    QString wddPath;
    QByteArray errorOutput; // once the helper has ended
    bool silent = false;
};

#endif // SQLSCRIPT_H
