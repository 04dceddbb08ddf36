#ifndef LASTEXPORT_H
#define LASTEXPORT_H

#include <QDate>
#include <QString>

// The last list of archers saved for ZELKOR: which competition and shoot,
// and when. Kept beside the other settings, so that a results file coming
// back from ZELKOR can be compared with the shoot it should be for.
class LastExport
{
public:
    qint64 competition = 0;
    QString label; // as the list of competitions shows it; may be empty
    int shoot = 0;
    QDate date;    // the day it was saved

    // No export remembered.
    bool isNull() const { return shoot <= 0; }

    // The export of this competition and shoot, made today.
    static LastExport madeNow(qint64 competition, const QString &label, int shoot);

    // The one remembered, or a null one.
    static LastExport load();
    // Remembers this one in place of the last; a null one is not kept.
    void save() const;
};

#endif // LASTEXPORT_H
