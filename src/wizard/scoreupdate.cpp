// The score update: read ZELKOR's results, back up the Resultat table files,
// write the score script and have the script helper apply it.

#include "ostrel.h"
#include "ui_ostrel.h"

#include "messages.h"

#include <QDebug>
#include <QFile>
#include <QFileDialog>
#include <QSettings>

// The lines are judged before anything is touched: a file that gives no
// score changes nothing, and a file of another competition's targets
// neither. Result'arc is then asked which targets it knows, and the update
// goes on once it has answered.
void Ostrel::updateScores()
{
    if (standalone && !loadResultsFile())
        return;
    const QString dir = checkResultarcDir();
    if (dir.isEmpty())
        return;

    const QVector<ScoreUpdateJob::Line> lines = ScoreUpdateJob::classify(resultLines);
    if (ScoreUpdateJob::usableCount(lines) == 0) {
        const ScoreUpdateJob::Line *first = ScoreUpdateJob::firstRefused(lines);
        showError(tr("Aucun score"), tr("Aucune ligne ne donne de score : rien n'a été changé dans Result'arc."),
                  first ? tr("Ligne ") + QString::number(first->number) + QStringLiteral(" : ")
                          + resultLineBoxText(first->error) + shownText(first->text)
                        : QString());
        return;
    }

    if (reportLockFailure(scoreJob.lockWorkFolder()))
        return;
    checkedTargets = ScoreUpdateJob::Targets();
    setBusy(true);
    scoreJob.checkTargets(dir);
}

void Ostrel::scoreTargetsChecked(const ScoreUpdateJob::Targets &targets)
{
    setBusy(false);
    checkedTargets = targets;
    if (targets.checked) {
        QVector<ScoreUpdateJob::Line> lines = ScoreUpdateJob::classify(resultLines);
        ScoreUpdateJob::markUnknownTargets(&lines, targets.known);
        if (ScoreUpdateJob::usableCount(lines) == 0) {
            scoreJob.releaseLocks();
            checkedTargets = ScoreUpdateJob::Targets();
            showError(tr("Cibles inconnues"),
                      tr("Aucune cible du fichier n'existe dans Result'arc : rien n'a été changé. "
                         "Ce fichier vient peut-être d'une autre compétition."));
            return;
        }
    }
    const bool written = writeScoreScript();
    checkedTargets = ScoreUpdateJob::Targets();
    if (!written) {
        scoreJob.releaseLocks();
        return;
    }
    runScoreScript();
}

bool Ostrel::loadResultsFile()
{
    const QString proposed = QSettings()
                                 .value(QStringLiteral("loadFilename"),
                                        QStringLiteral("zelkor-results.csv"))
                                 .toString();
    const QString fileName = QFileDialog::getOpenFileName(
        this, tr("Liste des résultats de ZELKOR"), proposed, tr("CSV (*.csv);; Tout fichier (*.*)"));
    if (!QFile::exists(fileName))
        return false;
    QSettings().setValue(QStringLiteral("loadFilename"), fileName);

    switch (ScoreUpdateJob::readResultsFile(fileName, &resultLines)) {
    case ScoreUpdateJob::ReadFailure::Missing:
        return false;
    case ScoreUpdateJob::ReadFailure::Unreadable:
        showError(tr("Erreur lecture fichier"), tr("Impossible de lire le fichier ") + fileName);
        return false;
    case ScoreUpdateJob::ReadFailure::None:
        break;
    }
    return true;
}

bool Ostrel::writeScoreScript()
{
    const QString dir = checkResultarcDir();
    if (dir.isEmpty())
        return false;

    if (reportLockFailure(scoreJob.lockWorkFolder()))
        return false;
    if (!scoreJob.lockResultarc(dir)) {
        scoreJob.releaseLocks();
        showFolderBusy(dir);
        return false;
    }

    switch (ScoreUpdateJob::backUpTable(dir)) {
    case ScoreUpdateJob::BackupFailure::DataMissing:
    case ScoreUpdateJob::BackupFailure::DataCopy:
        scoreJob.releaseLocks();
        showError(tr("Copie impossible"), tr("Impossible de copier le fichier Resultat.FIC"));
        return false;
    case ScoreUpdateJob::BackupFailure::IndexCopy:
        scoreJob.releaseLocks();
        showError(tr("Copie impossible"), tr("Impossible de copier le fichier Resultat.ndx"));
        return false;
    case ScoreUpdateJob::BackupFailure::None:
        break;
    }

    const QString scriptName = WorkLock::workingFolder() + QStringLiteral("/zelkor.sql");
    QVector<ScoreUpdateJob::Line> lines = ScoreUpdateJob::classify(resultLines);
    if (checkedTargets.checked)
        ScoreUpdateJob::markUnknownTargets(&lines, checkedTargets.known);
    const ScoreUpdateJob::Script script = ScoreUpdateJob::writeScript(scriptName, lines);
    if (script.failure != ScoreUpdateJob::ScriptFailure::None)
        scoreJob.releaseLocks();
    if (script.failure == ScoreUpdateJob::ScriptFailure::Open) {
        showError(tr("Erreur ouverture fichier"), tr("Impossible de créer le fichier ") + scriptName);
        return false;
    }
    for (const ScoreUpdateJob::Line &line : script.refused) {
        showError(tr("Erreur ligne ") + QString::number(line.number),
                  resultLineBoxText(line.error) + shownText(line.text));
    }
    if (script.failure == ScoreUpdateJob::ScriptFailure::Write) {
        showError(tr("Erreur ouverture fichier"), tr("Impossible de créer le fichier ") + scriptName);
        return false;
    }
    scoresWritten = script.written;
    linesLeftOut = script.refused.size();
    return true;
}

void Ostrel::runScoreScript()
{
    const QString dir = checkResultarcDir();
    if (dir.isEmpty()) {
        scoreJob.releaseLocks();
        return;
    }
    setBusy(true);
    scoreJob.runScript(dir, WorkLock::workingFolder() + QStringLiteral("/zelkor.sql"));
    if (!scoreJob.isRunning())
        setBusy(false);
}

void Ostrel::sqlScriptFinished(int code, QProcess::ExitStatus exitStatus)
{
    setBusy(false);
    leavingUnfinished = false;

    // A crashed helper has failed, whatever its exit code says, and the
    // process must not then end with the status of a success.
    const bool crashed = exitStatus == QProcess::CrashExit;
    if (code != 0 || crashed) {
        showError(tr("Erreur mise à jour"),
                  tr("Une erreur est survenue. Tous les scores n'ont pas pu être mis à jour."),
                  helperEndText(HelperEnd{true, exitStatus == QProcess::CrashExit, code, scoreJob.lastErrorLine()}));
    } else {
        showInformation(tr("Mise à jour des scores"), tr("Les scores ont été mis à jour dans Result'arc."),
                        scoreCountText(scoresWritten, linesLeftOut));
    }
    endDialog(crashed && code == 0 ? 1 : code);
}
