#ifndef LASTEXPORT_H
#define LASTEXPORT_H

#include <QDate>
#include <QString>

// The last list of archers saved for ZELKOR (or handed to a host): from
// which Result'arc directory, which competition and shoot, and when. Kept
// beside the history of table copies (dernier-export.txt, written whole or
// not at all), so that a results file coming back from ZELKOR can be
// compared with the shoot it should be for.
//
// An export remembered by an earlier version (in the settings store) has
// no directory: it is read, but known to come from nowhere in particular.
class LastExport
{
public:
    QString directory; // the Result'arc directory; empty when not known
    qint64 competition = 0;
    QString label; // as the list of competitions shows it; may be empty
    int shoot = 0;
    QDate date;    // the day it was saved

    // No export remembered.
    bool isNull() const { return shoot <= 0; }

    // The export of this competition and shoot of the directory, made today.
    static LastExport madeNow(const QString &directory, qint64 competition, const QString &label, int shoot);

    // The one remembered, or a null one.
    static LastExport load();
    // Remembers this one in place of the last; a null one is not kept.
    // False when it could not be written: the one remembered before is then
    // forgotten (where it can be removed), rather than taken for this one.
    bool save() const;

    // This export, when a results file for that Result'arc directory may
    // be told against it: made from the same directory, with the label
    // that names its competition. Otherwise a null one: a competition
    // number of another installation, or without its label, names nothing.
    LastExport madeIn(const QString &directory) const;

    // Where it is kept.
    static QString path();
};

#endif // LASTEXPORT_H
