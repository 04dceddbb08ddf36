#ifndef BOXDESCRIPTION_H
#define BOXDESCRIPTION_H

#include "modalanswerer.h"

#include <QList>
#include <QString>
#include <QStringList>

// "icon|title|text|informative text" of a box the answerer saw, the icon
// as "critical", "information" or "question" (else its number), to compare
// whole lists at once.
QString describe(const ModalAnswerer::Box &box);
QStringList describe(const QList<ModalAnswerer::Box> &boxes);

#endif // BOXDESCRIPTION_H
