/*
 * Reads and writes the small text record that ties a table file to its size and digest, and
 * provides the disk operations used to replace such files. A replacement is built in steps: the
 * new content is written or copied beside the old and synced, then renamed over it, then the
 * directory is synced. Syncing before renaming matters, because a rename that reached the disk
 * first could expose a file without its content.
 */
#include "tablefiles.h"

#include <QCryptographicHash>
#include <QFile>
#include <QList>

#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#else
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace resultarc {

namespace {

const char header[] = "RESULTARC-NDX 1";

// flush() only hands Qt's buffer to the system; the second call makes the system write it to the
// disk. Without the flush, buffered bytes would miss the sync.
bool syncFile(QFile &file)
{
    if (!file.flush())
        return false;
#ifdef Q_OS_WIN
    return _commit(file.handle()) == 0;
#else
    return ::fsync(file.handle()) == 0;
#endif
}

} // namespace

QByteArray IndexRecord::toBytes() const
{
    return QByteArray(header) + '\n'
        + "table " + table.toUtf8() + '\n'
        + "size " + QByteArray::number(size) + '\n'
        + "sha256 " + sha256 + '\n';
}

// Accepts only the exact layout toBytes() writes, with the lines in the same order. A file saved
// with CR LF fails on its first line, which then ends in a carriage return. The caller's record is
// assigned only after every check, so it is unchanged on failure.
bool IndexRecord::fromBytes(const QByteArray &bytes, IndexRecord *record)
{
    const QList<QByteArray> lines = bytes.split('\n');
    // Four lines, each ending with a line feed, so split() gives a fifth, empty piece.
    if (lines.size() != 5 || lines.at(0) != header || !lines.at(4).isEmpty())
        return false;
    IndexRecord parsed;
    for (int i = 1; i < 4; ++i) {
        const QByteArray &line = lines.at(i);
        // Only the first blank separates key and value, so a table name may itself contain blanks.
        // A missing blank gives -1 and is refused below.
        const int blank = line.indexOf(' ');
        const QByteArray key = line.left(blank);
        const QByteArray value = line.mid(blank + 1);
        if (blank <= 0 || value.isEmpty())
            return false;
        if (i == 1 && key == "table") {
            parsed.table = QString::fromUtf8(value);
        } else if (i == 2 && key == "size") {
            bool ok = false;
            parsed.size = value.toLongLong(&ok);
            if (!ok || parsed.size < 0)
                return false;
        } else if (i == 3 && key == "sha256") {
            // A SHA-256 digest is 32 bytes, hence 64 hex digits. fromHex() skips characters that
            // are not hex, so converting there and back reveals them. Lower case is required
            // because sameContent() compares the digests byte by byte.
            if (value.size() != 64 || value.toLower() != value
                || QByteArray::fromHex(value).toHex() != value)
                return false;
            parsed.sha256 = value;
        } else {
            return false;
        }
    }
    *record = parsed;
    return true;
}

bool IndexRecord::ofFile(const QString &table, const QString &path, IndexRecord *record, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("lecture impossible de %1 : %2").arg(path, file.errorString());
        return false;
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // Reads the file through to its end in pieces, so a large table is not loaded into memory at
    // once.
    if (!hash.addData(&file)) {
        *error = QStringLiteral("lecture impossible de %1 : %2").arg(path, file.errorString());
        return false;
    }
    record->table = table;
    record->size = file.size();
    record->sha256 = hash.result().toHex();
    return true;
}

bool writeDurably(const QString &path, const QByteArray &bytes, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()
        || !syncFile(file)) {
        *error = QStringLiteral("écriture impossible de %1 : %2").arg(path, file.errorString());
        return false;
    }
    file.close();
    return true;
}

// An empty source gives an empty, synced target. On failure the target may be left incomplete, and
// the caller has to drop it.
bool copyDurably(const QString &from, const QString &to, QString *error)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("lecture impossible de %1 : %2").arg(from, source.errorString());
        return false;
    }
    QFile target(to);
    if (!target.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        *error = QStringLiteral("écriture impossible de %1 : %2").arg(to, target.errorString());
        return false;
    }
    while (!source.atEnd()) {
        // Reads up to 65536 bytes at a time: a file of 150000 bytes takes 65536, 65536 and 18928.
        // An empty piece is an error only if the source reports one.
        const QByteArray chunk = source.read(1 << 16);
        if (chunk.isEmpty() && source.error() != QFileDevice::NoError) {
            *error = QStringLiteral("lecture impossible de %1 : %2").arg(from, source.errorString());
            return false;
        }
        if (target.write(chunk) != chunk.size()) {
            *error = QStringLiteral("écriture impossible de %1 : %2").arg(to, target.errorString());
            return false;
        }
    }
    if (!syncFile(target)) {
        *error = QStringLiteral("écriture impossible de %1 : %2").arg(to, target.errorString());
        return false;
    }
    // The copy is meant to take the original's place, so it takes over its permissions instead of
    // keeping those it was created with.
    target.setPermissions(source.permissions());
    return true;
}

// Both paths must be on the same volume, since neither call is allowed to fall back on copying. An
// existing target is replaced.
bool replaceFile(const QString &from, const QString &to, QString *error)
{
#ifdef Q_OS_WIN
    const bool ok = MoveFileExW(reinterpret_cast<const wchar_t *>(from.utf16()),
                                reinterpret_cast<const wchar_t *>(to.utf16()),
                                MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    if (!ok)
        *error = QStringLiteral("impossible de remplacer %1 par %2").arg(to, from);
    return ok;
#else
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) {
        *error = QStringLiteral("impossible de remplacer %1 par %2 : %3")
                     .arg(to, from, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    return true;
#endif
}

// On POSIX a rename is recorded in the directory, which needs its own sync to make the new name
// last. On Windows the write-through flag in replaceFile() already waits for the move. This is a
// best effort and reports nothing.
void syncDirectory(const QString &dir)
{
#ifndef Q_OS_WIN
    const int fd = ::open(QFile::encodeName(dir).constData(), O_RDONLY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#else
    Q_UNUSED(dir)
#endif
}

} // namespace resultarc
