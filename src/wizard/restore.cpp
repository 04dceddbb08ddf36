// Putting a saved copy of the Resultat table back: the copies kept for the
// Result'arc folder of page 1, one chosen on page 4, and what the restore
// job says of it.

#include "ostrel.h"
#include "ui_ostrel.h"

#include <QColor>
#include <QListWidget>
#include <QListWidgetItem>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStackedWidget>

void Ostrel::showRestoreChoices()
{
    const QString dir = checkResultarcDir();
    if (dir.isEmpty())
        return;
    if (!fillRestoreChoices(dir)) {
        showNotice(RestoreJob::nothingToRestore());
        return;
    }
    ui->stackedWidget->setCurrentIndex(RestorePage);
    // Each copy on one line, what it was taken before in view: a window
    // still at the size of the first pages grows, within the screen.
    QListWidget *list = ui->backupListWidget;
    const int listWidth = list->sizeHintForColumn(0) + 2 * list->frameWidth()
        + list->verticalScrollBar()->sizeHint().width();
    growWithinScreen(QSize(qMax(1000, width() - list->width() + listWidth), height()));
}

// A copy that cannot go back says why as soon as it is picked, and what
// else can be; it stays picked, so that Remettre puts back nothing else.
void Ostrel::restoreChoicePicked(int row)
{
    if (fillingRestoreChoices || row < 0 || row >= restoreChoices.size())
        return;
    showNotice(RestoreJob::unavailable(restoreDirectory, restoreChoices.at(row), &restoreChoices));
}

// The list of page 4, newest first, the newest that can go back chosen. A
// damaged copy shows why, greyed: it cannot be chosen.
bool Ostrel::fillRestoreChoices(const QString &directory)
{
    const QScopedValueRollback<bool> filling(fillingRestoreChoices, true);
    restoreDirectory = directory;
    restoreChoices = RestoreJob::choices(directory);
    ui->backupListWidget->clear();
    int first = -1;
    for (const RestoreJob::Choice &choice : qAsConst(restoreChoices)) {
        auto *item = new QListWidgetItem(choice.text);
        item->setToolTip(choice.text);
        // Greyed, but it can still be picked: picking it says why it
        // cannot go back.
        if (!RestoreJob::unavailable(directory, choice, &restoreChoices).isNull())
            item->setForeground(QColor(Qt::gray));
        else if (first < 0)
            first = ui->backupListWidget->count();
        ui->backupListWidget->addItem(item);
    }
    if (restoreChoices.isEmpty())
        return false;
    if (first >= 0)
        ui->backupListWidget->setCurrentRow(first);
    return true;
}

void Ostrel::restoreChosen()
{
    if (busy)
        return;
    const int row = ui->backupListWidget->currentRow();
    if (row < 0 || row >= restoreChoices.size() || !ui->backupListWidget->item(row)->isSelected()) {
        showError(tr("Remettre la table"), tr("Aucune copie choisie. Veuillez choisir une copie dans la liste."));
        return;
    }
    setBusy(true);
    restoreJob.prepare(restoreDirectory, restoreChoices.at(row));
}

void Ostrel::restorePrepared(const RestoreJob::Plan &plan)
{
    setBusy(false);
    if (!plan.isReady()) {
        showNotice(plan.refusal);
        fillRestoreChoices(restoreDirectory);
        return;
    }
    // A copy nothing can vouch for may still be the only one there is: it
    // goes back only when asked twice, the safe answer first.
    if (!plan.question.isEmpty()
        && showBox(QMessageBox::Question, tr("Remettre la table"), plan.question, QString(),
                   QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
            != QMessageBox::Yes) {
        return;
    }
    const int answer = showBox(QMessageBox::Question, tr("Remettre la table"),
                               tr("Fermez Result'arc avant de remettre la table. Continuer ?"), QString(),
                               QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    if (answer != QMessageBox::Yes)
        return;
    setBusy(true);
    restoreJob.apply(plan);
}

void Ostrel::restoreFinished(const RestoreJob::Outcome &outcome)
{
    setBusy(false);
    showNotice(outcome.notice);
    if (!outcome.restored) {
        // A swap that failed has already kept the table in place.
        fillRestoreChoices(restoreDirectory);
        return;
    }
    endDialog(0);
}
