/*
 * Finds the dialog's widgets by object name and plays the user's steps on them. The lookups go
 * through child(), and reachShootPage() chains them.
 */
#include "dialogsteps.h"

#include "ostrel.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>

QWidget *widget(const QWidget &dialog, const char *name)
{
    return child<QWidget>(dialog, name);
}

QPushButton *button(const QWidget &dialog, const char *name)
{
    // Null when the widget exists but is not a push button.
    return qobject_cast<QPushButton *>(widget(dialog, name));
}

QPushButton *suite(const QWidget &dialog)
{
    return child<QPushButton>(dialog, "okButton");
}

int page(const QWidget &dialog)
{
    return child<QStackedWidget>(dialog, "stackedWidget")->currentIndex();
}

void setResultarcDir(const QWidget &dialog, const QString &dir)
{
    child<QLineEdit>(dialog, "lineEditFFTA")->setText(dir);
}

bool reachShootPage(Ostrel &dialog, const QString &resultarc, int shoot)
{
    // Refuses to start from another page, before anything is changed.
    if (page(dialog) != 1)
        return false;
    setResultarcDir(dialog, resultarc);
    suite(dialog)->click();
    // The click may take effect later, so both the page and the enabled button are awaited.
    if (!QTest::qWaitFor([&dialog] { return page(dialog) == 2 && suite(dialog)->isEnabled(); }, 60000))
        return false;
    auto *list = child<QListWidget>(dialog, "competitionListWidget");
    const QList<QListWidgetItem *> found =
        list->findItems(QStringLiteral("Concours salle de Vichy"), Qt::MatchStartsWith);
    // Exactly one match is required, so the selection is never ambiguous.
    if (found.size() != 1)
        return false;
    list->setCurrentItem(found.first());
    child<QSpinBox>(dialog, "shootIdSpinner")->setValue(shoot);
    return true;
}
