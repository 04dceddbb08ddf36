#ifndef DIALOGSTEPS_H
#define DIALOGSTEPS_H

// Driving the dialog as a user would: its widgets by object name, the page
// it shows, and the steps to a page. A widget that is not there ends the
// test program with its name.

#include <QString>
#include <QWidget>

class Ostrel;
class QPushButton;

template <typename T>
T *child(const QWidget &dialog, const char *name)
{
    T *found = dialog.findChild<T *>(QLatin1String(name));
    if (!found)
        qFatal("No widget %s", name);
    return found;
}

QWidget *widget(const QWidget &dialog, const char *name);
QPushButton *button(const QWidget &dialog, const char *name);
// Suite.
QPushButton *suite(const QWidget &dialog);
// The index of the page shown.
int page(const QWidget &dialog);
// Types the Result'arc folder on page 1.
void setResultarcDir(const QWidget &dialog, const QString &dir);

// From page 1 to page 2 with the demo's Vichy competition and the shoot
// selected; false when a step did not come.
bool reachShootPage(Ostrel &dialog, const QString &resultarc, int shoot);

#endif // DIALOGSTEPS_H
