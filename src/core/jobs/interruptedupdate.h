#ifndef INTERRUPTEDUPDATE_H
#define INTERRUPTEDUPDATE_H

#include <QDateTime>
#include <QEventLoop>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include "notice.h"
#include "resultarcaccess.h"

// A score update whose end nobody saw. While the script helper runs, the
// update leaves a note beside the history of table copies (ecriture-<key>.txt
// for its Result'arc folder: when it started, then the result lines it
// writes); the note goes once the
// table has been read back. A note found with no running copy holding the
// folder means the program ended during the write (closed without waiting,
// a power cut): the next start on that folder reads the table back, tells
// what Result'arc shows of those lines, once, and removes the note.
class InterruptedUpdate : public QObject
{
    Q_OBJECT

public:
    // The access is the program's own (the helper programs) unless one is
    // given; a given one is not owned.
    explicit InterruptedUpdate(QObject *parent = nullptr);
    explicit InterruptedUpdate(ResultarcAccess *access, QObject *parent = nullptr);
    ~InterruptedUpdate() override;

    static QString notePath(const QString &directory);
    // Written whole or not at all; false when it could not be, with the
    // system's reason in *reason.
    static bool writeNote(const QString &directory, const QStringList &lines, QString *reason = nullptr);
    static void removeNote(const QString &directory);
    // A note is there and no running copy on this computer, nor another
    // computer, holds the folder's lock.
    static bool isPending(const QString &directory);

    // Reads the table back when a note is pending; finished() then carries
    // what to tell (null: nothing was pending). Always from the event loop.
    void check(const QString &directory);
    // check(), waiting in a local event loop for what it tells, for a
    // front-end that tells it before going on: null when nothing was
    // pending, or when cancel() was called meanwhile.
    Notice checkAndWait(const QString &directory);
    // Ends a read that has not answered; no signal follows, and the note
    // stays for the next start.
    void cancel();

signals:
    void finished(const Notice &notice);

private:
    void answered(const ResultarcAccess::Answer &answer);
    void finish(const Notice &notice);

    QPointer<ResultarcAccess> access;
    QString directory;
    QDateTime started;
    QStringList lines;
    bool asking = false;
    int generation = 0;
    QPointer<QEventLoop> waiting; // checkAndWait()'s loop, while it runs
};

#endif // INTERRUPTEDUPDATE_H
