#ifndef FAKEACCESS_H
#define FAKEACCESS_H

#include "resultarcaccess.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Result'arc in process, for the core's job tests: each query gets the next
// answer of the queue (a failed one once it is empty), each script the end
// set for it, from the event loop unless `synchronous` is set. Every request
// is recorded, with the script's content as it was when it was handed over.
class FakeAccess : public ResultarcAccess
{
    Q_OBJECT

public:
    explicit FakeAccess(QObject *parent = nullptr);

    static Answer rows(const QStringList &rows);
    static Answer failed(int exitCode, const QString &errorLine = QString());
    static Answer notStarted();

    void query(const QString &directory, const QString &sql) override;
    void applyScript(const QString &directory, const QString &scriptPath) override;
    void cancel() override;

    QString queryProgram() const override { return QStringLiteral("/fake/SQLSelect.exe"); }
    QString scriptProgram() const override { return QStringLiteral("/fake/SQLScript.exe"); }
    // Every program is there but those named in `absent` ("SQLScript.exe").
    bool hasProgram(const QString &program) const override;

    QStringList absent;
    QList<Answer> answers;
    HelperEnd scriptEnd{true, false, 0, QString()};
    bool synchronous = false;
    // Queries stay unanswered until answerNow().
    bool holdQueries = false;
    void answerNow();

    QStringList queries;       // "directory|sql"
    QStringList scripts;       // "directory|path"
    QList<QByteArray> scriptContents;
    int cancels = 0;

private:
    void deliver(const Answer &answer);
    bool pending = false;
};

#endif // FAKEACCESS_H
