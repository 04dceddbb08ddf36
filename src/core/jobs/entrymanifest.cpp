/*
 * Fingerprints the files of a folder and later tells whether they still match. write() hashes each
 * named file and saves the lines through WholeFile; check() reads them back and compares each
 * listed file by presence, then size, then digest, stopping at the first difference. Both rely on
 * sha256(), and the manifest on disk is all that links them.
 */
#include "entrymanifest.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

#include "wholefile.h"

QString EntryManifest::sha256(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // An empty file still hashes to 64 digits, so an empty text can only mean a failed read;
    // write() relies on this.
    if (!hash.addData(&file) || file.error() != QFileDevice::NoError)
        return QString();
    return QString::fromLatin1(hash.result().toHex());
}

bool EntryManifest::write(const QString &folder, const QStringList &files, QString *error)
{
    QByteArray text;
    for (const QString &name : files) {
        const QString path = folder + QLatin1Char('/') + name;
        const QString digest = sha256(path);
        if (digest.isEmpty()) {
            *error = QStringLiteral("cannot read ") + path;
            return false;
        }
        text += name.toUtf8() + ' ' + QByteArray::number(QFileInfo(path).size()) + ' ' + digest.toLatin1()
            + '\n';
    }
    const QString path = folder + QLatin1Char('/') + fileName();
    QString reason;
    if (!WholeFile::write(path, text, &reason)) {
        *error = QStringLiteral("cannot write ") + path + QStringLiteral(": ") + reason;
        return false;
    }
    return true;
}

EntryManifest::Check EntryManifest::check(const QString &folder, const QStringList &files,
                                          const QHash<QString, QString> &compared)
{
    Check result;
    QFile manifest(folder + QLatin1Char('/') + fileName());
    if (!manifest.exists())
        return result;
    // From here each early return reports Damaged; only getting through both loops turns it into
    // Matches.
    result.state = State::Damaged;
    if (!manifest.open(QIODevice::ReadOnly)) {
        result.file = fileName();
        result.detail = QStringLiteral("cannot read ") + manifest.fileName();
        return result;
    }
    const QList<QByteArray> lines = manifest.readAll().split('\n');
    QStringList listed;
    for (const QByteArray &line : lines) {
        if (line.isEmpty())
            continue;
        const QList<QByteArray> fields = line.split(' ');
        bool sizeRead = false;
        const qint64 size = fields.value(1).toLongLong(&sizeRead);
        // The field count is tested first, which keeps fields.at(2) below within range. A name
        // with a slash or backslash is refused, so a line cannot lead into another folder.
        if (fields.size() != 3 || !sizeRead || fields.at(0).isEmpty() || fields.at(0).contains('/')
            || fields.at(0).contains('\\')) {
            result.file = fileName();
            result.detail = QStringLiteral("unreadable line in ") + manifest.fileName();
            return result;
        }
        const QString name = QString::fromUtf8(fields.at(0));
        listed.append(name);
        const QString path = compared.value(name, folder + QLatin1Char('/') + name);
        // Set before the tests so that each failure below names this file; cleared once everything
        // matches.
        result.file = name;
        const QFileInfo info(path);
        if (!info.isFile()) {
            result.detail = path + QStringLiteral(" is missing");
            return result;
        }
        if (info.size() != size) {
            result.detail = path + QStringLiteral(" has ") + QString::number(info.size())
                + QStringLiteral(" bytes, not ") + QString::number(size);
            return result;
        }
        if (sha256(path) != QString::fromLatin1(fields.at(2))) {
            result.detail = path + QStringLiteral(" has changed since it was saved");
            return result;
        }
    }
    // The loop above tests only what the manifest lists, so an empty manifest, or one that lost
    // whole lines, would pass it. This catches the names left out.
    for (const QString &name : files) {
        if (!listed.contains(name)) {
            result.file = fileName();
            result.detail = manifest.fileName() + QStringLiteral(" does not list ") + name;
            return result;
        }
    }
    result.file.clear();
    result.state = State::Matches;
    return result;
}
