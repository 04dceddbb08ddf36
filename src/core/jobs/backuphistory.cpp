#include "backuphistory.h"

#include "messages.h"

#include "logcategories.h"

#include "fieldtext.h"
#include "tablepair.h"
#include "wholefile.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>

#include <algorithm>
#include <functional>

namespace {

const char nameFormat[] = "yyyyMMdd-HHmmss";

// Entry names in the order they were made: by time, then by the number that
// a second entry of the same second gets ("-2" before "-10").
bool madeBefore(const QString &a, const QString &b)
{
    const QString timeA = a.left(15);
    const QString timeB = b.left(15);
    if (timeA != timeB)
        return timeA < timeB;
    const int numberA = a.size() > 16 ? a.mid(16).toInt() : 1;
    const int numberB = b.size() > 16 ? b.mid(16).toInt() : 1;
    return numberA < numberB;
}

QString orderPath()
{
    return BackupHistory::folder() + QStringLiteral("/ordre.txt");
}

QString oldPairPath()
{
    return BackupHistory::folder() + QStringLiteral("/ancienne-paire.txt");
}

QStringList readLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringList();
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

bool writeLines(const QString &path, const QStringList &lines)
{
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += line.toUtf8() + '\n';
    return WholeFile::write(path, bytes);
}

// A link (or a junction) to a file or folder elsewhere: the link is ours to
// remove, never what it points to.
bool isLink(const QFileInfo &info)
{
#ifdef Q_OS_WIN
    return info.isSymLink() || info.isJunction();
#else
    return info.isSymLink();
#endif
}

bool removeLink(const QString &path)
{
#ifdef Q_OS_WIN
    // A link to a folder, or a junction, goes as an empty folder would.
    if (QDir().rmdir(path))
        return true;
#endif
    return QFile::remove(path);
}

// Removes a folder of the history and what it holds, never going through a
// link: a link inside goes itself, and what it points to stays.
bool removeTree(const QString &path)
{
    const QFileInfo info(path);
    if (isLink(info))
        return removeLink(path);
    if (!info.isDir())
        return !info.exists() || QFile::remove(path);
    bool removed = true;
    QDirIterator inside(path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (inside.hasNext())
        removed = removeTree(inside.next()) && removed;
    return removed && QDir().rmdir(path);
}

// The entries there, in the order they were made, oldest first.
QStringList entryNames()
{
    static const QRegularExpression pattern(QStringLiteral("^\\d{8}-\\d{6}(-\\d+)?$"));
    QStringList names;
    const QStringList folders =
        QDir(BackupHistory::folder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &name : folders) {
        if (pattern.match(name).hasMatch())
            names.append(name);
    }
    std::sort(names.begin(), names.end(), madeBefore);
    QStringList logged;
    for (const QString &name : readLines(orderPath())) {
        if (names.removeOne(name))
            logged.append(name);
    }
    return names + logged;
}

QStringList tableFiles()
{
    return {QStringLiteral("Resultat.FIC"), QStringLiteral("Resultat.ndx")};
}

} // namespace

QString BackupHistory::folder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)
        + QStringLiteral("/sauvegardes");
}

QString BackupHistory::notePath(const QString &kind, const QString &directory)
{
    const QByteArray key =
        QCryptographicHash::hash(QDir::cleanPath(directory).toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    return folder() + QLatin1Char('/') + kind + QLatin1Char('-') + QString::fromLatin1(key) + QStringLiteral(".txt");
}

QString BackupHistory::record(const QString &dataPath, const QString &indexPath, const QString &resultarcDir,
                              QString *error)
{
    const QString root = folder();
    if (!QDir().mkpath(root)) {
        *error = historyFolderFailure(root);
        return QString();
    }
    const QString stamp = QDateTime::currentDateTime().toString(QLatin1String(nameFormat));
    QString name = stamp;
    QDir dir(root);
    // mkdir fails when the folder exists: the name is then taken.
    for (int n = 2; !dir.mkdir(name); ++n) {
        if (!dir.exists(name) || n > 1000) {
            *error = historyEntryFailure(root);
            return QString();
        }
        name = stamp + QLatin1Char('-') + QString::number(n);
    }
    const QString path = dir.filePath(name);

    // The directory on a line of its own, whatever it holds, then the mark
    // that says so (an entry made before has the directory alone).
    const QByteArray origin = (FieldText::encode(resultarcDir) + QLatin1Char('\n') + FieldText::mark()
                               + QLatin1Char('\n')).toUtf8();
    const bool made = TablePair(dataPath, indexPath).copyTo(TablePair::in(path)) == TablePair::File::None
        && EntryManifest::write(path, tableFiles(), error)
        && WholeFile::write(path + QStringLiteral("/origine.txt"), origin);
    if (!made) {
        *error = historyCopyFailure(path);
        removeTree(path);
        return QString();
    }
    // The order of the entries; without it, the names' order stands.
    QStringList order = entryNames();
    order.removeOne(name);
    order.append(name);
    if (!writeLines(orderPath(), order))
        qCDebug(lcJobs) << "Cannot write the order of the backups in" << orderPath();
    prune(name);
    return name;
}

QStringList expiredBackups(const QStringList &namesInOrder, const QDateTime &now, const QString &justMade)
{
    const QString future = now.toString(QLatin1String(nameFormat));
    // Newest first: the first entries seen are kept by count, and the last
    // one seen of each day is that day's first.
    QSet<QString> keep{justMade};
    QStringList days;
    QHash<QString, QString> firstOfDay;
    for (int i = namesInOrder.size() - 1; i >= 0; --i) {
        const QString &name = namesInOrder.at(i);
        if (namesInOrder.size() - i <= BackupHistory::kept || name.left(15) > future)
            keep.insert(name);
        const QString day = name.left(8);
        if (!firstOfDay.contains(day))
            days.append(day);
        if (!firstOfDay.contains(day) || madeBefore(name, firstOfDay.value(day)))
            firstOfDay.insert(day, name);
    }
    std::sort(days.begin(), days.end(), std::greater<QString>());
    for (int d = 0; d < days.size() && d < BackupHistory::keptDays; ++d)
        keep.insert(firstOfDay.value(days.at(d)));

    QStringList expired;
    for (const QString &name : namesInOrder) {
        if (!keep.contains(name))
            expired.append(name);
    }
    return expired;
}

QStringList expiredBackups(const QStringList &names)
{
    QStringList sorted = names;
    std::sort(sorted.begin(), sorted.end(), madeBefore);
    return expiredBackups(sorted, QDateTime::currentDateTime(), QString());
}

void BackupHistory::prune(const QString &justMade)
{
    const QStringList names = entryNames();
    const QStringList expired = expiredBackups(names, QDateTime::currentDateTime(), justMade);
    for (const QString &name : expired) {
        // An entry that is a link (old entries moved elsewhere and linked
        // back) goes as a link: what it points to is not the history's.
        const QString path = QDir(folder()).filePath(name);
        if (!removeTree(path))
            qCDebug(lcJobs) << "Cannot remove the old backup" << path;
    }
    if (!expired.isEmpty())
        writeLines(orderPath(), entryNames());
}

namespace {

// Directories are compared as the system compares their names.
bool sameDirectory(const QString &a, const QString &b)
{
#ifdef Q_OS_WIN
    return a.compare(b, Qt::CaseInsensitive) == 0;
#else
    return a == b;
#endif
}

// One line per directory: the directory, when its pair was made (ISO
// 8601), the entry made with it, then the mark that the directory is
// encoded (lines written before have three fields, the directory as it
// is); separated by tabs.
QStringList pairFields(const QString &line)
{
    QStringList fields = line.split(QLatin1Char('\t'));
    if (fields.size() == 4 && fields.at(3) == FieldText::mark()) {
        fields[0] = FieldText::decode(fields.at(0));
        fields.removeLast();
    }
    return fields;
}

QStringList otherDirectories(const QString &directory)
{
    QStringList lines;
    for (const QString &line : readLines(oldPairPath())) {
        if (!sameDirectory(pairFields(line).at(0), directory))
            lines.append(line);
    }
    return lines;
}

} // namespace

void BackupHistory::forgetOldPair(const QString &directory)
{
    if (!QFile::exists(oldPairPath()))
        return;
    const QStringList lines = otherDirectories(directory);
    if (!writeLines(oldPairPath(), lines) && !QFile::remove(oldPairPath()))
        qCDebug(lcJobs) << "Cannot forget the old pair of" << directory << "in" << oldPairPath();
}

void BackupHistory::noteOldPair(const QString &directory, const QDateTime &made, const QString &entry)
{
    QStringList lines = otherDirectories(directory);
    lines.append(FieldText::encode(directory) + QLatin1Char('\t') + made.toString(Qt::ISODate) + QLatin1Char('\t')
                 + entry + QLatin1Char('\t') + FieldText::mark());
    if (!QDir().mkpath(folder()) || !writeLines(oldPairPath(), lines))
        qCDebug(lcJobs) << "Cannot note the old pair of" << directory << "in" << oldPairPath();
}

BackupHistory::OldPair BackupHistory::oldPair(const QString &directory)
{
    OldPair found;
    for (const QString &line : readLines(oldPairPath())) {
        const QStringList fields = pairFields(line);
        if (fields.size() != 3 || !sameDirectory(fields.at(0), directory))
            continue;
        found.made = QDateTime::fromString(fields.at(1), Qt::ISODate);
        found.known = found.made.isValid();
        found.entry = fields.at(2);
    }
    return found;
}

BackupHistory::Entry BackupHistory::entry(const QString &name)
{
    Entry found;
    if (!entryNames().contains(name))
        return found;
    found.name = name;
    found.path = QDir(folder()).filePath(name);
    found.made = QDateTime::fromString(name.left(15), QLatin1String(nameFormat));
    QFile origin(found.path + QStringLiteral("/origine.txt"));
    if (origin.open(QIODevice::ReadOnly)) {
        const QStringList lines = QString::fromUtf8(origin.readAll()).split(QLatin1Char('\n'));
        found.origin = lines.size() > 1 && lines.at(1) == FieldText::mark() ? FieldText::decode(lines.at(0))
                                                                            : lines.at(0);
    }
    const QFileInfo data(found.path + QStringLiteral("/Resultat.FIC"));
    const QFileInfo index(found.path + QStringLiteral("/Resultat.ndx"));
    found.dataSize = data.exists() ? data.size() : -1;
    found.indexSize = index.exists() ? index.size() : -1;
    return found;
}

QVector<BackupHistory::Entry> BackupHistory::entries()
{
    QVector<Entry> all;
    const QStringList names = entryNames();
    for (auto it = names.crbegin(); it != names.crend(); ++it)
        all.append(entry(*it));
    return all;
}

EntryManifest::Check BackupHistory::check(const Entry &entry)
{
    return EntryManifest::check(entry.path, tableFiles());
}
