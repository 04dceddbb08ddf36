// Putting a saved copy of the Resultat table back: the copies kept for the
// Result'arc folder of page 1, one chosen on page 4, and the restore itself.

#include "ostrel.h"
#include "ui_ostrel.h"

#include "messages.h"

#include <QListWidgetItem>
#include <QLocale>
#include <QPushButton>
#include <QStackedWidget>

namespace {

QString sizeText(const char *file, qint64 bytes)
{
    const QString name = QLatin1String(file);
    return bytes < 0 ? name + QStringLiteral(" absent")
                     : name + QLatin1Char(' ') + QLocale(QLocale::French).toString(bytes)
            + QStringLiteral(" octets");
}

// One line of the list: when, what, how big.
QString choiceText(const TableRestore::Choice &choice)
{
    const QString when = choice.made.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    QString text;
    if (choice.isOldPair()) {
        text = QStringLiteral("Resultat-old.FIC et Resultat-old.ndx : la copie faite par la dernière mise à jour, le ")
            + when;
    } else {
        text = when + QStringLiteral(" (sauvegarde ") + choice.entry.name + QStringLiteral(") : ")
            + sizeText("Resultat.FIC", choice.dataSize) + QStringLiteral(", ")
            + sizeText("Resultat.ndx", choice.indexSize);
    }
    if (choice.damaged)
        text += QStringLiteral(" — abîmée");
    return text;
}

} // namespace

void Ostrel::showRestoreChoices()
{
    const QString dir = checkResultarcDir();
    if (dir.isEmpty())
        return;
    if (!fillRestoreChoices(dir)) {
        showError(tr("Rien à remettre"),
                  tr("Aucune copie de la table Resultat n'est gardée pour ce dossier de Result'arc."));
        return;
    }
    ui->stackedWidget->setCurrentIndex(RestorePage);
    // Each copy on one line, its sizes in view: a window still at the size
    // of the first pages grows.
    resize(qMax(width(), 1000), height());
}

// The list of page 4, newest first, the newest chosen.
bool Ostrel::fillRestoreChoices(const QString &directory)
{
    restoreDirectory = directory;
    restoreChoices = TableRestore::choices(directory);
    ui->backupListWidget->clear();
    for (const TableRestore::Choice &choice : qAsConst(restoreChoices))
        ui->backupListWidget->addItem(new QListWidgetItem(choiceText(choice)));
    if (restoreChoices.isEmpty())
        return false;
    ui->backupListWidget->setCurrentRow(0);
    return true;
}

void Ostrel::restoreChosen()
{
    const int row = ui->backupListWidget->currentRow();
    if (row < 0 || row >= restoreChoices.size() || !ui->backupListWidget->item(row)->isSelected()) {
        showError(tr("Remettre la table"), tr("Aucune copie choisie. Veuillez choisir une copie dans la liste."));
        return;
    }
    const int answer = showBox(QMessageBox::Question, tr("Remettre la table"),
                               tr("Fermez Result'arc avant de remettre la table. Continuer ?"), QString(),
                               QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    if (answer != QMessageBox::Yes)
        return;

    const TableRestore::Choice choice = restoreChoices.at(row);
    const QString source = restoreSourceText(choice.entry.name);
    const TableRestore::Outcome outcome = TableRestore::put(choice, restoreDirectory);
    if (outcome.failure != TableRestore::Failure::None) {
        showError(tr("Remise en place impossible"),
                  restoreFailureText(outcome, source, choice.isOldPair() ? restoreDirectory : choice.entry.path,
                                     restoreDirectory));
        // A swap that failed has already kept the table in place.
        fillRestoreChoices(restoreDirectory);
        return;
    }
    showInformation(tr("Table remise en place"), restoreDoneText(source),
                    outcome.savedEntry.isEmpty()
                        ? QString()
                        : restoreKeptText(outcome.savedEntry)
                            + tr(" : pour défaire cette remise en place, choisissez-la dans la même liste."));
    endDialog(0);
}
