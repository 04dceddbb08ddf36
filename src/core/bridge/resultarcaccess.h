#ifndef RESULTARCACCESS_H
#define RESULTARCACCESS_H

#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringList>

#include "helperend.h"

// The way to Result'arc's database: a SELECT statement answered by rows, a
// script of statements applied whole. The jobs reach Result'arc through it
// only; the program's implementation runs the two helper programs, a test's
// answers in process. One request at a time.
class ResultarcAccess : public QObject
{
    Q_OBJECT

public:
    // A query's answer.
    struct Answer
    {
        enum class Status {
            Rows,       // the helper ran and its rows were read (maybe none)
            Failed,     // no answer: the helper failed or its output could not be read
            NotStarted, // the helper program could not be started
            NotRun,     // nothing was run (no database description in the directory)
        };
        Status status = Status::NotRun;
        QStringList rows;
        HelperEnd helper; // how the helper ended, when it was started
    };

    explicit ResultarcAccess(QObject *parent = nullptr);

    // Runs one SELECT statement against the database of the Result'arc
    // directory; answered() follows.
    virtual void query(const QString &directory, const QString &sql) = 0;
    // Applies a script file to the database of the Result'arc directory;
    // scriptEnded() follows.
    virtual void applyScript(const QString &directory, const QString &scriptPath) = 0;
    // Ends a running query at once: no answer follows. A running script is
    // never ended (it could leave a table half written): its end follows.
    virtual void cancel() = 0;

    // The programs the user is told about when they cannot be started.
    virtual QString queryProgram() const = 0;
    virtual QString scriptProgram() const = 0;
    // Whether one of those programs is there to be started: a file.
    virtual bool hasProgram(const QString &program) const;

signals:
    void answered(const ResultarcAccess::Answer &answer);
    void scriptEnded(const HelperEnd &end);
};

Q_DECLARE_METATYPE(ResultarcAccess::Answer)

#endif // RESULTARCACCESS_H
