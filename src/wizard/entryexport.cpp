// The entry export: list the competitions, pick one competition and shoot,
// fetch its archers and save them for ZELKOR (or hand them to the host).

#include "ostrel.h"
#include "ui_ostrel.h"

#include "entryquery.h"
#include "messages.h"
#include "resultarcdirectory.h"

#include <QDebug>
#include <QFileDialog>
#include <QListWidgetItem>
#include <QSettings>

#include <utility>

namespace {

// Each list item carries the competition row it was built from, so a label
// always picks its own competition, whatever rows got no label.
constexpr int CompetitionRowRole = Qt::UserRole;

} // namespace

QStringList Ostrel::competitionLabels(const QStringList &rows)
{
    QStringList labels;
    for (const QString &row : rows) {
        const QString label = competitionLabel(row);
        if (!label.isNull())
            labels.append(label);
    }
    return labels;
}

void Ostrel::requestCompetitions()
{
    const QString dir = checkResultarcDir();
    if (dir.isEmpty())
        return;

    setBusy(true);
    exportJob.competitions(dir);
}

void Ostrel::queryFinished(const EntryExportJob::Outcome &outcome)
{
    switch (outcome.stage) {
    case EntryExportJob::Stage::HelpersMissing:
    case EntryExportJob::Stage::WorkFolder:
    case EntryExportJob::Stage::FolderBusy:
    case EntryExportJob::Stage::FolderElsewhere:
    case EntryExportJob::Stage::HelperNotStarted:
        // No helper ran: the page stays as it was, with the job's words.
        setBusy(false);
        showNotice(outcome.notice);
        return;
    case EntryExportJob::Stage::NotRun:
        setBusy(false); // nothing was started: nothing to tell
        return;
    case EntryExportJob::Stage::Done:
    case EntryExportJob::Stage::QueryFailed:
        break;
    }
    pendingAnswer = outcome;
    answerPending = true;
    if (outcome.query == EntryExportJob::Query::Competitions)
        processSQLCompetitionResult(outcome.rows);
    else
        processSQLArcherResult(outcome.rows);
}

void Ostrel::processSQLCompetitionResult(const QStringList &rows)
{
    qCDebug(lcWizard) << "Got result list for competition";
    setBusy(false);
    const EntryExportJob::Outcome answer = presentedAnswer(EntryExportJob::Query::Competitions, rows);

    competitionRows.clear();
    if (rows.isEmpty()) {
        // None, or a failed helper run, which is told how it ended.
        showNotice(answer.notice);
        return;
    }
    competitionRows = rows;

    // Retour leads back here: the list is the last answer, never two.
    ui->competitionListWidget->clear();
    for (const QString &row : rows) {
        const QString label = competitionLabel(row);
        if (label.isNull())
            continue;
        // Made apart and then added: an item made with the list as its
        // parent looks itself up in the whole list while it is set up, so
        // filling the list took time growing with the square of its length.
        auto *item = new QListWidgetItem(label);
        item->setData(CompetitionRowRole, row);
        ui->competitionListWidget->addItem(item);
    }
    ui->stackedWidget->setCurrentIndex(2);
}

void Ostrel::requestSelectedCompetition()
{
    // Only a highlighted item counts: a current row that nothing shows is no
    // choice the user made.
    const QList<QListWidgetItem *> selected = ui->competitionListWidget->selectedItems();
    const int index = selected.isEmpty() ? -1 : ui->competitionListWidget->row(selected.first());
    qCDebug(lcWizard) << "Selected index is" << index;
    if (index < 0) {
        qCDebug(lcWizard) << "No competition with this index";
        showError(tr("Sélection d'une compétition"),
                  tr("Aucune compétition sélectionnée. Veuillez sélectionner une compétition."));
        return;
    }

    const QString row = ui->competitionListWidget->item(index)->data(CompetitionRowRole).toString();
    qint64 identifier = 0;
    if (!competitionIdentifier(row, &identifier)) {
        // A header line, say: it names no competition Result'arc can find.
        showError(tr("Sélection d'une compétition"), unreadableCompetitionText(row));
        return;
    }
    requestArchers(identifier, ui->shootIdSpinner->value());
}

void Ostrel::requestArchers(qint64 competitionId, int shoot)
{
    const QString dir = checkResultarcDir();
    if (dir.isEmpty())
        return;

    setBusy(true);
    exportJob.start(dir, competitionId, shoot);
}

void Ostrel::processSQLArcherResult(const QStringList &rows)
{
    qCDebug(lcWizard) << "Got result list for archers!";
    setBusy(false);
    const EntryExportJob::Outcome answer = presentedAnswer(EntryExportJob::Query::Archers, rows);

    // A failed query is no answer at all: exporting it as an empty list
    // would hand ZELKOR a competition without archers.
    if (answer.stage == EntryExportJob::Stage::QueryFailed) {
        showNotice(answer.notice);
        return;
    }

    // Remembered with its Result'arc folder and its competition as the list
    // shows it, whether the rows go to a file or to the host.
    QString label;
    for (const QString &row : qAsConst(competitionRows)) {
        qint64 listed = 0;
        if (competitionIdentifier(row, &listed) && listed == answer.competition)
            label = competitionLabel(row);
    }
    const ResultarcDirectory checked = ResultarcDirectory::check(ui->lineEditFFTA->text());
    const LastExport made = LastExport::madeNow(checked.isValid() ? checked.directory() : QString(),
                                                answer.competition, label, answer.shoot);

    if (!standalone) {
        archerRows = rows;
        if (!rows.isEmpty())
            made.save();
        close();
        return;
    }

    // An empty list would replace a good export with nothing.
    if (rows.isEmpty()) {
        showNotice(answer.notice);
        return;
    }

    const QString proposed = fileDialogStart(QStringLiteral("saveFilename"), QStringLiteral("resultarc-export.csv"));
    const QString fileName = QFileDialog::getSaveFileName(
        this, tr("Enregistrer la liste des archers"), proposed);
    if (fileName.isEmpty()) {
        showError(tr("Erreur fichier"), tr("Le nom de fichier sélectionné est vide."));
        return;
    }
    QSettings().setValue(QStringLiteral("saveFilename"), fileName);

    const Notice saved = EntryExportJob::saveExport(fileName, rows, made);
    showNotice(saved);
    if (saved.verdict == Notice::Verdict::Done)
        endDialog(0);
}

// The outcome a result slot presents: the export job's, when the rows come
// from its query, else that of an answer with these rows.
EntryExportJob::Outcome Ostrel::presentedAnswer(EntryExportJob::Query query, const QStringList &rows)
{
    return std::exchange(answerPending, false) ? pendingAnswer : EntryExportJob::answeredWith(query, rows);
}
