#ifndef WHOLEFILE_H
#define WHOLEFILE_H

#include <QByteArray>
#include <QCryptographicHash>
#include <QSaveFile>
#include <QString>

// A file of Ostrel's own, written whole or not at all. The bytes go to a
// temporary file beside it without any buffer of Qt's in between, so that
// every write that fails (a full disk, a file grown past the system's
// limit) is seen when it happens, never at a last flush that commit()
// would not report; the file then replaces the earlier one only when every
// byte went out. On any failure the earlier file stays as it was, and
// reason() gives the system's words for it.
//
// The bytes are written as they are given: a caller that wants the
// system's line ends writes them itself (lineEnd()).
class WholeFile
{
public:
    explicit WholeFile(const QString &path);
    ~WholeFile();
    WholeFile(const WholeFile &) = delete;
    WholeFile &operator=(const WholeFile &) = delete;

    QString path() const { return fileName; }

    // Opens the temporary file; false, with the reason, when it cannot be.
    bool open();
    // Appends the bytes; false once any write has failed.
    bool write(const QByteArray &bytes);
    // Puts the file in place when every write went out; false, with the
    // reason, otherwise (nothing is then put in place).
    bool commit();
    // Drops what was written; the earlier file stays.
    void cancel();

    // Why the file could not be written, in the system's words; empty while
    // nothing failed.
    QString reason() const { return failure; }

    // What was written so far: its size and SHA-256.
    qint64 size() const { return written; }
    QByteArray sha256() const { return hash.result(); }

    // Whether the file at the path holds exactly that many bytes with that
    // SHA-256; *reason says how it differs when it does not.
    static bool holds(const QString &path, qint64 size, const QByteArray &sha256, QString *reason);

    // The file, whole, with these bytes; false with the reason on failure.
    static bool write(const QString &path, const QByteArray &bytes, QString *reason = nullptr);

    // The line end of text files on this system.
    static QByteArray lineEnd();

private:
    bool fail(const QString &why);

    QString fileName;
    QSaveFile file;
    QCryptographicHash hash{QCryptographicHash::Sha256};
    qint64 written = 0;
    QString failure;
    bool opened = false;
};

#endif // WHOLEFILE_H
