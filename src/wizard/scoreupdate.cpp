// The score update: read ZELKOR's results, show what would be written,
// then present what the update job reports, step by step.

#include "ostrel.h"
#include "ui_ostrel.h"

#include "messages.h"
#include "resultarcdirectory.h"
#include "scorereviewmodel.h"

#include <QDebug>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLayout>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QSortFilterProxyModel>
#include <QStackedWidget>
#include <QTableView>

#include <utility>

void Ostrel::updateScores()
{
    if (standalone) {
        // What an earlier run left unfinished in the folder given is told
        // at once, before the results file is asked for.
        const QString given = ResultarcDirectory::installed(ui->lineEditFFTA->text());
        if (!given.isEmpty() && !tellInterrupted(given))
            return;
        if (!loadResultsFile())
            return;
    }
    const QString dir = checkResultarcDir();
    if (dir.isEmpty())
        return;
    changedSinceLook = Notice();
    setBusy(true);
    scoreJob.prepare(dir, resultLines, resultsFileRead());
}

void Ostrel::scoreTargetsChecked(const ScoreUpdateJob::Plan &plan)
{
    setBusy(false);
    // Shown again because another desk changed the table: said over the
    // fresh look.
    const Notice changed = std::exchange(changedSinceLook, Notice());
    if (plan.stage != ScoreUpdateJob::Stage::Done) {
        showNotice(changed);
        showNotice(plan.notice);
        return;
    }
    showReview(plan);
    showNotice(changed);
}

// Nothing is touched yet: the volunteer sees whose scores go where, which
// lines are left out and which deserve a second look, then writes or goes
// back. The working folder stays held meanwhile.
void Ostrel::showReview(const ScoreUpdateJob::Plan &plan)
{
    preparedPlan = plan;
    ui->reviewToCheckBox->setChecked(false);
    reviewModel->setReview(plan.review);
    ui->reviewTableView->sortByColumn(-1, Qt::AscendingOrder);
    ui->reviewHeadingLabel->setText(reviewHeading(plan.review).join(QLatin1Char('\n')));
    const QStringList missing = withoutScoreLines(plan.review);
    ui->reviewMissingLabel->setText(missing.join(QLatin1Char('\n')));
    ui->reviewMissingLabel->setVisible(!missing.isEmpty());
    ui->stackedWidget->setCurrentIndex(3);
    // The score now is shown when the table could be read first.
    ui->reviewTableView->setColumnHidden(ScoreReviewModel::Current, !plan.review.beforeRead);
    fitReview();
    // The first line to check is the current one, its remark shown whole.
    QModelIndex first = reviewSorted->index(0, 0);
    for (int row = 0; row < reviewSorted->rowCount(); ++row) {
        if (reviewSorted->index(row, 0).data(ScoreReviewModel::ToCheckRole).toString() == QLatin1String("oui")) {
            first = reviewSorted->index(row, 0);
            break;
        }
    }
    ui->reviewTableView->setCurrentIndex(first);
    showCurrentRemark(first);
}

void Ostrel::fitReview()
{
    QTableView *view = ui->reviewTableView;
    QHeaderView *header = view->horizontalHeader();
    const int leading[] = {ScoreReviewModel::Line,    ScoreReviewModel::Target, ScoreReviewModel::Archer,
                           ScoreReviewModel::Club,    ScoreReviewModel::Current, ScoreReviewModel::Total,
                           ScoreReviewModel::Remark};
    int shown = 0;
    for (const int column : leading)
        header->moveSection(header->visualIndex(column), shown++);
    view->resizeColumnsToContents();
    // Long names and remarks are cut in the table, never under it.
    const int character = view->fontMetrics().averageCharWidth();
    for (const int column : {int(ScoreReviewModel::Archer), int(ScoreReviewModel::Club)})
        header->resizeSection(column, qMin(header->sectionSize(column), 32 * character));
    header->resizeSection(ScoreReviewModel::Remark, qMin(header->sectionSize(ScoreReviewModel::Remark), 40 * character));

    int wanted = 2 * view->frameWidth() + view->verticalScrollBar()->sizeHint().width();
    for (int visual = 0; visual < shown; ++visual)
        wanted += header->sectionSize(header->logicalIndex(visual));
    // Around the table: the window's margins and the page's.
    const QMargins page = ui->stackedWidget->widget(3)->layout()->contentsMargins();
    wanted += width() - ui->stackedWidget->width() + page.left() + page.right();
    const QRect screen = this->screen()->availableGeometry();
    const QSize frame = frameGeometry().size() - size();
    // On a narrow screen the remarks, then the clubs and the names, give up
    // width: the whole remark is under the table.
    int excess = wanted - (screen.width() - frame.width());
    for (const int column : {int(ScoreReviewModel::Remark), int(ScoreReviewModel::Club), int(ScoreReviewModel::Archer)}) {
        if (excess <= 0)
            break;
        const int given = qMin(excess, header->sectionSize(column) - 12 * character);
        if (given > 0) {
            header->resizeSection(column, header->sectionSize(column) - given);
            excess -= given;
            wanted -= given;
        }
    }
    growWithinScreen(QSize(wanted, 560));
}

// Grown about its centre to the size wanted (never shrunk), as far as the
// screen's available area allows, and kept on the screen.
void Ostrel::growWithinScreen(const QSize &wanted)
{
    const QRect screen = this->screen()->availableGeometry();
    const QSize frame = frameGeometry().size() - size();
    const QSize fitted(qBound(width(), wanted.width(), screen.width() - frame.width()),
                       qBound(height(), wanted.height(), screen.height() - frame.height()));
    if (fitted == size())
        return;
    const QPoint centre = frameGeometry().center();
    resize(fitted);
    QRect placed = frameGeometry();
    placed.moveCenter(centre);
    placed.moveRight(qMin(placed.right(), screen.right()));
    placed.moveBottom(qMin(placed.bottom(), screen.bottom()));
    placed.moveLeft(qMax(placed.left(), screen.left()));
    placed.moveTop(qMax(placed.top(), screen.top()));
    move(placed.topLeft());
}

void Ostrel::showCurrentRemark(const QModelIndex &current)
{
    const QString remark = current.isValid()
        ? reviewSorted->index(current.row(), ScoreReviewModel::Remark).data().toString()
        : QString();
    ui->reviewRemarkLabel->setText(remark);
}

// Retour, or the update's end: back to the directory page, the look
// forgotten; the working folder is let go unless the update goes on.
void Ostrel::leaveReview()
{
    if (ui->stackedWidget->currentIndex() != 3)
        return;
    if (!scoreJob.isApplying())
        scoreJob.cancel();
    preparedPlan = ScoreUpdateJob::Plan();
    reviewModel->setReview(ScoreReview());
    ui->reviewMissingLabel->clear();
    ui->stackedWidget->setCurrentIndex(1);
}

// Écrire: the table read again, the backups, the script and the helper.
// The look has said what each refused line says: no box per line follows.
void Ostrel::writeReviewed()
{
    if (busy)
        return;
    // Lines no one should write unasked: asked once, Non by default; Non
    // stays on the look.
    const ReviewWarnings &warnings = preparedPlan.review.warnings;
    if (warnings.any()
        && showBox(QMessageBox::Question, writeAnywayTitle(), writeAnywayQuestion(warnings), QString(),
                   QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
            != QMessageBox::Yes)
        return;
    const QString dir = checkResultarcDir();
    if (dir.isEmpty()) {
        scoreJob.cancel();
        leaveReview();
        return;
    }
    ScoreUpdateJob::Plan plan = preparedPlan;
    plan.directory = dir;
    scoresWritten = plan.review.scores;
    linesLeftOut = plan.review.leftOut;
    setBusy(true);
    scoreJob.apply(plan);
}

// The file the lines were read from (standalone), named with the copy of
// the table; a host hands its lines over in memory.
QString Ostrel::resultsFileRead() const
{
    return standalone ? QSettings().value(QStringLiteral("loadFilename")).toString() : QString();
}

bool Ostrel::loadResultsFile()
{
    const QString proposed = fileDialogStart(QStringLiteral("loadFilename"), QStringLiteral("zelkor-results.csv"));
    const QString fileName = QFileDialog::getOpenFileName(
        this, tr("Liste des résultats de ZELKOR"), proposed, tr("Résultats (*.csv *.txt);;Tout fichier (*.*)"));
    if (!QFile::exists(fileName))
        return false;
    QSettings().setValue(QStringLiteral("loadFilename"), fileName);

    QString firstLine;
    const ScoreUpdateJob::ReadFailure failure = ScoreUpdateJob::readResultsFile(fileName, &resultLines, &firstLine);
    showNotice(ScoreUpdateJob::noticeOf(failure, fileName, firstLine));
    return failure == ScoreUpdateJob::ReadFailure::None;
}

// A host calling this straight away: the lines are judged here and go
// without a target check, each refused line in a box.
bool Ostrel::writeScoreScript()
{
    const QString dir = checkResultarcDir();
    if (dir.isEmpty()) {
        scoreJob.cancel();
        return false;
    }
    const ScoreUpdateJob::Plan plan = ScoreUpdateJob::plan(dir, resultLines);

    const ScoreUpdateJob::Outcome outcome = scoreJob.writeFiles(plan);
    if (outcome.stage != ScoreUpdateJob::Stage::HelpersMissing) {
        for (const ScoreUpdateJob::Line &line : outcome.refused)
            showNotice(refusedLineNotice(line.number, line.error, line.text));
    }
    if (outcome.stage != ScoreUpdateJob::Stage::Done) {
        showNotice(outcome.notice);
        return false;
    }
    scoresWritten = outcome.written;
    linesLeftOut = outcome.leftOut;
    return true;
}

void Ostrel::runScoreScript()
{
    const QString dir = checkResultarcDir();
    if (dir.isEmpty()) {
        scoreJob.cancel();
        return;
    }
    setBusy(true);
    scoreJob.runScript();
}

void Ostrel::scoreUpdateFinished(const ScoreUpdateJob::Outcome &outcome)
{
    leaveReview();
    setBusy(false);
    leavingUnfinished = false;
    if (outcome.stage == ScoreUpdateJob::Stage::TableChanged) {
        // Nothing was written: the look again, with the table as it is now.
        changedSinceLook = outcome.notice;
        setBusy(true);
        scoreJob.prepare(outcome.directory, resultLines, resultsFileRead());
        return;
    }
    showNotice(outcome.notice);
    switch (outcome.stage) {
    case ScoreUpdateJob::Stage::Done:
        endDialog(0);
        break;
    case ScoreUpdateJob::Stage::HelperFailed:
        // A crashed helper has failed, whatever its exit code says, and the
        // process must not then end with the status of a success.
        endDialog(outcome.helper.crashed && outcome.helper.exitCode == 0 ? 1 : outcome.helper.exitCode);
        break;
    case ScoreUpdateJob::Stage::ReadBackDiffers:
    case ScoreUpdateJob::Stage::NotReadBack:
        endDialog(1);
        break;
    default:
        break; // the helper never ran: the volunteer may try again
    }
}

// The script helper's end as a host gives it, without a read-back.
void Ostrel::sqlScriptFinished(int code, QProcess::ExitStatus exitStatus)
{
    ScoreUpdateJob::Outcome outcome;
    const bool crashed = exitStatus == QProcess::CrashExit;
    outcome.stage = code != 0 || crashed ? ScoreUpdateJob::Stage::HelperFailed : ScoreUpdateJob::Stage::Done;
    outcome.helper.started = true;
    outcome.helper.crashed = crashed;
    outcome.helper.exitCode = code;
    outcome.written = scoresWritten;
    outcome.leftOut = linesLeftOut;
    outcome.notice = ScoreUpdateJob::noticeOf(outcome);
    scoreUpdateFinished(outcome);
}
