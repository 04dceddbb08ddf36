#ifndef RESULTARC_DEMODATA_H
#define RESULTARC_DEMODATA_H

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QVariantMap>
#include <QVector>

namespace resultarc {

// The demo club season: three indoor competitions of the Allier, eighty
// licensed archers, their entries, targets and the results already known.
// Always the same data, so tests may name exact rows.
struct DemoData
{
    QMap<QString, QVector<QVariantMap>> rows; // table name -> rows (column -> value)
    // ZELKOR's results for one shoot: IDCibles;nb10;nb9;serie1;serie2;serie3;serie4
    QByteArray zelkorResults;
    int zelkorCompetition = 0;
    int zelkorShoot = 0;

    static DemoData build();
};

} // namespace resultarc

#endif // RESULTARC_DEMODATA_H
