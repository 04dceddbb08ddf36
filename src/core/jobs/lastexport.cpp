/*
 * Remembers the last entry export between runs. madeNow() fills a record, save() writes it in the
 * backup history's folder, load() reads it back, and madeIn() lets it through only for the
 * Result'arc directory it was made in. Settings values are a fallback for when no file exists, and
 * save() clears them. A record that cannot be read in full comes back as a null LastExport.
 */
#include "lastexport.h"

#include "backuphistory.h"
#include "fieldtext.h"
#include "logcategories.h"
#include "wholefile.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QSettings>

namespace {

// Where an earlier version kept it, in the settings store.
const char group[] = "lastExport";
const char competitionKey[] = "lastExport/competition";
const char labelKey[] = "lastExport/label";
const char shootKey[] = "lastExport/shoot";
const char dateKey[] = "lastExport/date";

// These values hold no directory, so madeIn() gives a null export for what is returned here.
LastExport fromSettings()
{
    const QSettings settings;
    LastExport last;
    bool competitionRead = false;
    bool shootRead = false;
    last.competition = settings.value(QLatin1String(competitionKey)).toLongLong(&competitionRead);
    last.shoot = settings.value(QLatin1String(shootKey)).toInt(&shootRead);
    // A missing or non-numeric key fails its conversion, and a shoot counts from 1; either way
    // nothing is remembered.
    if (!competitionRead || !shootRead || last.shoot <= 0)
        return LastExport();
    last.label = settings.value(QLatin1String(labelKey)).toString();
    last.date = QDate::fromString(settings.value(QLatin1String(dateKey)).toString(), Qt::ISODate);
    return last;
}

bool sameDirectory(const QString &a, const QString &b)
{
#ifdef Q_OS_WIN
    const Qt::CaseSensitivity cs = Qt::CaseInsensitive;
#else
    const Qt::CaseSensitivity cs = Qt::CaseSensitive;
#endif
    // cleanPath() works on the text alone: "/a//b/" and "/a/b" are the same, but links are not
    // followed.
    return QDir::cleanPath(a).compare(QDir::cleanPath(b), cs) == 0;
}

} // namespace

QString LastExport::path()
{
    return BackupHistory::folder() + QStringLiteral("/dernier-export.txt");
}

LastExport LastExport::madeNow(const QString &directory, qint64 competition, const QString &label, int shoot)
{
    LastExport made;
    made.directory = directory;
    made.competition = competition;
    made.label = label;
    made.shoot = shoot;
    made.date = QDate::currentDate();
    return made;
}

// One field a line: the directory, the competition, its label, the shoot,
// the day, then FieldText's mark; the texts encoded by FieldText.
LastExport LastExport::load()
{
    QFile file(path());
    // Only a missing file leads to the settings; one that exists but cannot be opened or parsed
    // gives a null export.
    if (!file.exists())
        return fromSettings();
    if (!file.open(QIODevice::ReadOnly))
        return LastExport();
    const QStringList fields = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    // save() writes six fields and a final newline, so the split gives seven pieces with the mark
    // at index 5. Encoded texts hold no line end that could shift it.
    if (fields.size() < 6 || fields.at(5) != FieldText::mark()) {
        qCDebug(lcJobs) << "Unreadable last export" << file.fileName();
        return LastExport();
    }
    LastExport last;
    bool competitionRead = false;
    bool shootRead = false;
    last.directory = FieldText::decode(fields.at(0));
    last.competition = fields.at(1).toLongLong(&competitionRead);
    last.label = FieldText::decode(fields.at(2));
    last.shoot = fields.at(3).toInt(&shootRead);
    last.date = QDate::fromString(fields.at(4), Qt::ISODate);
    if (!competitionRead || !shootRead || last.shoot <= 0)
        return LastExport();
    return last;
}

bool LastExport::save() const
{
    // A null export leaves the earlier record in place and counts as success.
    if (isNull())
        return true;
    const QStringList fields{FieldText::encode(directory), QString::number(competition), FieldText::encode(label),
                             QString::number(shoot), date.toString(Qt::ISODate), FieldText::mark()};
    QDir().mkpath(BackupHistory::folder());
    QString reason;
    const bool saved = WholeFile::write(path(), (fields.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8(),
                                        &reason);
    if (!saved) {
        qCDebug(lcJobs) << "Cannot remember the last export:" << reason;
        // Otherwise the record of an earlier export would be loaded as if it were the last one.
        QFile::remove(path());
    }
    // Done even when saving failed: with the file removed, load() would fall back to these older
    // values.
    QSettings().remove(QLatin1String(group));
    return saved;
}

LastExport LastExport::madeIn(const QString &resultarcDirectory) const
{
    // An export without a label or a directory is treated as made elsewhere, even if the
    // competition and shoot are known.
    if (isNull() || label.isEmpty() || directory.isEmpty() || !sameDirectory(directory, resultarcDirectory))
        return LastExport();
    return *this;
}
