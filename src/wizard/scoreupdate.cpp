// The score update: read ZELKOR's results, show what would be written,
// then present what the update job reports, step by step.

#include "ostrel.h"
#include "ui_ostrel.h"

#include "messages.h"
#include "scorereviewmodel.h"

#include <QDebug>
#include <QFile>
#include <QFileDialog>
#include <QSettings>
#include <QStackedWidget>

#include <utility>

void Ostrel::updateScores()
{
    if (standalone && !loadResultsFile())
        return;
    const QString dir = checkResultarcDir();
    if (dir.isEmpty())
        return;
    setBusy(true);
    scoreJob.prepare(dir, resultLines);
}

void Ostrel::scoreTargetsChecked(const ScoreUpdateJob::Plan &plan)
{
    setBusy(false);
    switch (plan.stage) {
    case ScoreUpdateJob::Stage::HelpersMissing:
        showNotice(plan.notice);
        return;
    case ScoreUpdateJob::Stage::NothingToDo: {
        const ScoreUpdateJob::Line *first = ScoreUpdateJob::firstRefused(plan.lines);
        showError(tr("Aucun score"), tr("Aucune ligne ne donne de score : rien n'a été changé dans Result'arc."),
                  first ? tr("Ligne ") + QString::number(first->number) + QStringLiteral(" : ")
                          + resultLineBoxText(first->error) + shownText(first->text)
                        : QString());
        return;
    }
    case ScoreUpdateJob::Stage::UnknownTargets:
        showError(tr("Cibles inconnues"), unknownTargetsText());
        return;
    case ScoreUpdateJob::Stage::WorkFolder:
        showLockRefused(plan.folder, WorkLock::Result::Unavailable, plan.lock);
        return;
    case ScoreUpdateJob::Stage::FolderBusy:
        showFolderBusy(plan.folder);
        return;
    case ScoreUpdateJob::Stage::FolderElsewhere:
        showLockRefused(plan.folder, WorkLock::Result::Elsewhere, plan.lock);
        return;
    default:
        break;
    }
    showReview(plan);
}

// Nothing is touched yet: the volunteer sees whose scores go where, which
// lines are left out and which deserve a second look, then writes or goes
// back. The working folder stays held meanwhile.
void Ostrel::showReview(const ScoreUpdateJob::Plan &plan)
{
    preparedPlan = plan;
    reviewModel->setReview(plan.review);
    ui->reviewTableView->sortByColumn(-1, Qt::AscendingOrder);
    ui->reviewTableView->resizeColumnsToContents();
    ui->reviewHeadingLabel->setText(reviewHeading(plan.review).join(QLatin1Char('\n')));
    const QStringList missing = withoutScoreLines(plan.review);
    ui->reviewMissingLabel->setText(missing.join(QLatin1Char('\n')));
    ui->reviewMissingLabel->setVisible(!missing.isEmpty());
    ui->stackedWidget->setCurrentIndex(3);
    // The table needs room: a window still at the size of the first pages grows.
    resize(qMax(width(), 900), qMax(height(), 560));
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
    planPrepared = false;
    reviewModel->setReview(ScoreReview());
    ui->reviewMissingLabel->clear();
    ui->stackedWidget->setCurrentIndex(1);
}

// Écrire: the backups, the script and the helper. The look has said what
// each refused line says: no box per line follows.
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
    planPrepared = true;
    reviewShown = true;
    const bool written = writeScoreScript();
    reviewShown = false;
    if (!written) {
        leaveReview();
        return;
    }
    runScoreScript();
}

bool Ostrel::loadResultsFile()
{
    const QString proposed = fileDialogStart(QStringLiteral("loadFilename"), QStringLiteral("zelkor-results.csv"));
    const QString fileName = QFileDialog::getOpenFileName(
        this, tr("Liste des résultats de ZELKOR"), proposed, tr("Résultats (*.csv *.txt);;Tout fichier (*.*)"));
    if (!QFile::exists(fileName))
        return false;
    QSettings().setValue(QStringLiteral("loadFilename"), fileName);

    switch (ScoreUpdateJob::readResultsFile(fileName, &resultLines)) {
    case ScoreUpdateJob::ReadFailure::Missing:
        return false;
    case ScoreUpdateJob::ReadFailure::Unreadable:
        showError(tr("Erreur lecture fichier"), unreadableFileText(fileName));
        return false;
    case ScoreUpdateJob::ReadFailure::None:
        break;
    }
    return true;
}

// Without a prepared plan (a host calling this straight away), the lines
// are judged here and go without a target check.
bool Ostrel::writeScoreScript()
{
    const bool prepared = std::exchange(planPrepared, false);
    const QString dir = checkResultarcDir();
    if (dir.isEmpty()) {
        scoreJob.cancel();
        return false;
    }
    ScoreUpdateJob::Plan plan = prepared ? preparedPlan : ScoreUpdateJob::plan(dir, resultLines);
    preparedPlan = ScoreUpdateJob::Plan();
    plan.directory = dir;

    const ScoreUpdateJob::Outcome outcome = scoreJob.writeFiles(plan);
    switch (outcome.stage) {
    case ScoreUpdateJob::Stage::HelpersMissing:
        showNotice(outcome.notice);
        return false;
    case ScoreUpdateJob::Stage::WorkFolder:
        showLockRefused(outcome.folder, WorkLock::Result::Unavailable, outcome.lock);
        return false;
    case ScoreUpdateJob::Stage::FolderBusy:
        showFolderBusy(outcome.folder);
        return false;
    case ScoreUpdateJob::Stage::FolderElsewhere:
        showLockRefused(outcome.folder, WorkLock::Result::Elsewhere, outcome.lock);
        return false;
    case ScoreUpdateJob::Stage::DataMissing:
    case ScoreUpdateJob::Stage::DataBackup:
        // No lock could be made beside the table: the backups could not be
        // either, for the reason the system gave.
        showError(tr("Copie impossible"), backupFailedText(QStringLiteral("Resultat.FIC")),
                  outcome.lock.reason.isEmpty() ? QString() : lockUnavailableReason(outcome.lock.reason));
        return false;
    case ScoreUpdateJob::Stage::IndexBackup:
        showError(tr("Copie impossible"), backupFailedText(QStringLiteral("Resultat.ndx")));
        return false;
    case ScoreUpdateJob::Stage::ScriptOpen:
        showError(tr("Erreur ouverture fichier"), cannotCreateText(outcome.scriptFile));
        return false;
    default:
        break;
    }
    if (!reviewShown) {
        for (const ScoreUpdateJob::Line &line : outcome.refused) {
            showError(tr("Erreur ligne ") + QString::number(line.number),
                      resultLineBoxText(line.error) + shownText(line.text));
        }
    }
    if (outcome.stage == ScoreUpdateJob::Stage::ScriptWrite) {
        showError(tr("Erreur ouverture fichier"), cannotCreateText(outcome.scriptFile));
        return false;
    }
    scoresWritten = outcome.written;
    linesLeftOut = outcome.leftOut;
    readBack = ScoreUpdateJob::Verification();
    readBackDiffers = false;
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
    if (outcome.stage == ScoreUpdateJob::Stage::HelperNotStarted) {
        reportLaunchFailure(outcome.program);
        return;
    }
    scriptErrorLine = outcome.helper.errorLine;
    readBack = outcome.readBack;
    readBackDiffers = outcome.stage == ScoreUpdateJob::Stage::ReadBackDiffers;
    sqlScriptFinished(outcome.helper.exitCode, outcome.helper.crashed ? QProcess::CrashExit : QProcess::NormalExit);
}

void Ostrel::sqlScriptFinished(int code, QProcess::ExitStatus exitStatus)
{
    setBusy(false);
    leavingUnfinished = false;

    // A crashed helper has failed, whatever its exit code says, and the
    // process must not then end with the status of a success.
    const bool crashed = exitStatus == QProcess::CrashExit;
    // What Result'arc showed afterwards: "mis à jour" only when every score
    // written was read back, or when it could not be asked.
    const ScoreUpdateJob::Verification found = std::exchange(readBack, ScoreUpdateJob::Verification());
    const QString unread = found.asked && !found.read ? readBackFailedText(found.failure) : QString();
    if (code != 0 || crashed) {
        HelperEnd end;
        end.started = true;
        end.crashed = crashed;
        end.exitCode = code;
        end.errorLine = std::exchange(scriptErrorLine, QString());
        QString informative = helperEndText(end);
        if (found.asked)
            informative += QLatin1Char('\n') + (found.read ? readBackShownText(found.found) : unread);
        showError(tr("Erreur mise à jour"), updateFailedText(), informative);
    } else if (std::exchange(readBackDiffers, false)) {
        showError(verificationTitle(), verificationText(found.found), verificationDetails(found.found));
        endDialog(1);
        return;
    } else {
        QString informative = found.read ? readBackCountText(scoresWritten, linesLeftOut)
                                         : scoreCountText(scoresWritten, linesLeftOut);
        if (!unread.isEmpty())
            informative = unreadCountText(informative, unread);
        // A wrong update can be undone: the table of before is kept.
        showInformation(tr("Mise à jour des scores"), scoresUpdatedText(),
                        informative + QLatin1Char('\n') + tableKeptText());
    }
    endDialog(crashed && code == 0 ? 1 : code);
}
