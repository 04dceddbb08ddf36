#ifndef PROCESSACCESS_H
#define PROCESSACCESS_H

#include <QPointer>

#include "resultarcaccess.h"

class SQLScript;
class WDRequest;

// Result'arc as the program reaches it: the query helper SQLSelect.exe and
// the script helper SQLScript.exe of the SQLSelect/ folder beside the
// program, one child process per request.
class ProcessAccess : public ResultarcAccess
{
    Q_OBJECT

public:
    explicit ProcessAccess(QObject *parent = nullptr);
    ~ProcessAccess() override;

    void query(const QString &directory, const QString &sql) override;
    void applyScript(const QString &directory, const QString &scriptPath) override;
    void cancel() override;

    QString queryProgram() const override;
    QString scriptProgram() const override;

private:
    void answer(const Answer &given);

    QPointer<WDRequest> runningQuery;
    QPointer<SQLScript> runningScript;
};

#endif // PROCESSACCESS_H
