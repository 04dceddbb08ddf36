#include "backuphistory.h"

#include "logcategories.h"

#include "tablepair.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QStandardPaths>

#include <algorithm>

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
    return names;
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

QString BackupHistory::record(const QString &dataPath, const QString &indexPath, const QString &resultarcDir,
                              QString *error)
{
    const QString root = folder();
    if (!QDir().mkpath(root)) {
        *error = QStringLiteral("cannot make ") + root;
        return QString();
    }
    const QString stamp = QDateTime::currentDateTime().toString(QLatin1String(nameFormat));
    QString name = stamp;
    QDir dir(root);
    // mkdir fails when the folder exists: the name is then taken.
    for (int n = 2; !dir.mkdir(name); ++n) {
        if (!dir.exists(name) || n > 1000) {
            *error = QStringLiteral("cannot make an entry in ") + root;
            return QString();
        }
        name = stamp + QLatin1Char('-') + QString::number(n);
    }
    const QString path = dir.filePath(name);

    QSaveFile origin(path + QStringLiteral("/origine.txt"));
    const bool made = TablePair(dataPath, indexPath).copyTo(TablePair::in(path)) == TablePair::File::None
        && EntryManifest::write(path, tableFiles(), error)
        && origin.open(QIODevice::WriteOnly)
        && origin.write((resultarcDir + QLatin1Char('\n')).toUtf8()) >= 0 && origin.commit();
    if (!made) {
        *error = QStringLiteral("cannot copy the table into ") + path;
        QDir(path).removeRecursively();
        return QString();
    }
    prune();
    return name;
}

QStringList expiredBackups(const QStringList &names)
{
    QStringList sorted = names;
    std::sort(sorted.begin(), sorted.end(), madeBefore);

    // Newest first: the first entries seen are kept by count, and the last
    // one seen of each day is that day's first.
    QSet<QString> keep;
    QStringList days;
    QHash<QString, QString> firstOfDay;
    for (int i = sorted.size() - 1; i >= 0; --i) {
        const QString &name = sorted.at(i);
        if (sorted.size() - i <= BackupHistory::kept)
            keep.insert(name);
        const QString day = name.left(8);
        if (!firstOfDay.contains(day))
            days.append(day);
        firstOfDay.insert(day, name);
    }
    for (int d = 0; d < days.size() && d < BackupHistory::keptDays; ++d)
        keep.insert(firstOfDay.value(days.at(d)));

    QStringList expired;
    for (const QString &name : qAsConst(sorted)) {
        if (!keep.contains(name))
            expired.append(name);
    }
    return expired;
}

void BackupHistory::prune()
{
    for (const QString &name : expiredBackups(entryNames())) {
        const QString path = QDir(folder()).filePath(name);
        if (!QDir(path).removeRecursively())
            qCDebug(lcJobs) << "Cannot remove the old backup" << path;
    }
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
    if (origin.open(QIODevice::ReadOnly))
        found.origin = QString::fromUtf8(origin.readAll()).section(QLatin1Char('\n'), 0, 0);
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
