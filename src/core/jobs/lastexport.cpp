#include "lastexport.h"

#include <QSettings>

namespace {

const char competitionKey[] = "lastExport/competition";
const char labelKey[] = "lastExport/label";
const char shootKey[] = "lastExport/shoot";
const char dateKey[] = "lastExport/date";

} // namespace

LastExport LastExport::madeNow(qint64 competition, const QString &label, int shoot)
{
    LastExport made;
    made.competition = competition;
    made.label = label;
    made.shoot = shoot;
    made.date = QDate::currentDate();
    return made;
}

LastExport LastExport::load()
{
    const QSettings settings;
    LastExport last;
    bool competitionRead = false;
    bool shootRead = false;
    last.competition = settings.value(QLatin1String(competitionKey)).toLongLong(&competitionRead);
    last.shoot = settings.value(QLatin1String(shootKey)).toInt(&shootRead);
    if (!competitionRead || !shootRead || last.shoot <= 0)
        return LastExport();
    last.label = settings.value(QLatin1String(labelKey)).toString();
    last.date = QDate::fromString(settings.value(QLatin1String(dateKey)).toString(), Qt::ISODate);
    return last;
}

void LastExport::save() const
{
    if (isNull())
        return;
    QSettings settings;
    settings.setValue(QLatin1String(competitionKey), QString::number(competition));
    settings.setValue(QLatin1String(labelKey), label);
    settings.setValue(QLatin1String(shootKey), shoot);
    settings.setValue(QLatin1String(dateKey), date.toString(Qt::ISODate));
}
