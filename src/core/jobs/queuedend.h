#ifndef QUEUEDEND_H
#define QUEUEDEND_H

#include <QMetaObject>
#include <QObject>

// A job's end always comes from the event loop, never from within the call
// that started it: its caller then has one way to go on, whatever
// happened. The end is dropped when the job's generation has moved on
// (cancelled meanwhile), and with the job itself.
template <typename Emit>
void emitQueued(QObject *job, const int &generation, Emit emitEnd)
{
    const int current = generation;
    QMetaObject::invokeMethod(
        job,
        [&generation, current, emitEnd] {
            if (current == generation)
                emitEnd();
        },
        Qt::QueuedConnection);
}

#endif // QUEUEDEND_H
