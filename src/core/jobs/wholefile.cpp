#include "wholefile.h"

#include "logcategories.h"
#include "messages.h"

#include <QDebug>
#include <QFile>

WholeFile::WholeFile(const QString &path)
    : fileName(path)
    , file(path)
{
    // Never written straight over the earlier file, whatever the folder.
    file.setDirectWriteFallback(false);
}

WholeFile::~WholeFile()
{
    if (opened)
        file.cancelWriting();
}

bool WholeFile::open()
{
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return fail(file.errorString());
    opened = true;
    return true;
}

bool WholeFile::write(const QByteArray &bytes)
{
    if (!opened || !failure.isEmpty())
        return false;
    // A write cut short (the disk filled up half-way) is tried again for
    // the rest: the system then tells why it cannot go on.
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 now = file.write(bytes.constData() + done, bytes.size() - done);
        if (now <= 0)
            return fail(file.errorString());
        done += now;
    }
    hash.addData(bytes);
    written += bytes.size();
    return true;
}

bool WholeFile::commit()
{
    if (!opened)
        return false;
    if (!failure.isEmpty()) {
        cancel();
        return false;
    }
    // Nothing is held back by Qt in an unbuffered file; a flush that fails
    // all the same stops the file from being put in place.
    if (!file.flush() || file.error() != QFileDevice::NoError) {
        const QString why = file.errorString();
        cancel();
        return fail(why);
    }
    opened = false;
    if (!file.commit())
        return fail(file.errorString());
    return true;
}

void WholeFile::cancel()
{
    if (!opened)
        return;
    opened = false;
    file.cancelWriting();
    file.commit(); // drops the temporary file
}

bool WholeFile::fail(const QString &why)
{
    if (failure.isEmpty())
        failure = why.isEmpty() ? unknownWriteFailureReason() : why;
    qCDebug(lcJobs) << "Cannot write" << fileName << ":" << failure;
    return false;
}

bool WholeFile::holds(const QString &path, qint64 size, const QByteArray &sha256, QString *reason)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *reason = file.errorString();
        return false;
    }
    QCryptographicHash read(QCryptographicHash::Sha256);
    if (!read.addData(&file) || file.error() != QFileDevice::NoError) {
        *reason = file.errorString();
        return false;
    }
    if (file.size() != size || read.result() != sha256) {
        *reason = writtenFileDiffersReason(file.size(), size);
        return false;
    }
    return true;
}

bool WholeFile::write(const QString &path, const QByteArray &bytes, QString *reason)
{
    WholeFile file(path);
    const bool whole = file.open() && file.write(bytes) && file.commit();
    if (!whole && reason)
        *reason = file.reason();
    return whole;
}

QByteArray WholeFile::lineEnd()
{
#ifdef Q_OS_WIN
    return QByteArrayLiteral("\r\n");
#else
    return QByteArrayLiteral("\n");
#endif
}
