// The score update: read ZELKOR's results, back up the Resultat table files,
// write the score script and have the script helper apply it.

#include "ostrel.h"
#include "ui_ostrel.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QSettings>

void Ostrel::updateScores()
{
    if (standalone && !loadResultsFile())
        return;
    if (!writeScoreScript())
        return;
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

    switch (ScoreUpdateJob::backUpTable(dir)) {
    case ScoreUpdateJob::BackupFailure::DataMissing:
    case ScoreUpdateJob::BackupFailure::DataCopy:
        showError(tr("Copie impossible"), tr("Impossible de copier le fichier Resultat.FIC"));
        return false;
    case ScoreUpdateJob::BackupFailure::IndexCopy:
        showError(tr("Copie impossible"), tr("Impossible de copier le fichier Resultat.ndx"));
        return false;
    case ScoreUpdateJob::BackupFailure::None:
        break;
    }

    const QString scriptName = QDir::currentPath() + QStringLiteral("/zelkor.sql");
    const ScoreUpdateJob::Script script =
        ScoreUpdateJob::writeScript(scriptName, ScoreUpdateJob::classify(resultLines));
    if (script.failure == ScoreUpdateJob::ScriptFailure::Open) {
        showError(tr("Erreur ouverture fichier"), tr("Impossible de créer le fichier ") + scriptName);
        return false;
    }
    for (const ScoreUpdateJob::Line &line : script.refused) {
        showError(tr("Erreur ligne ") + QString::number(line.number),
                  resultLineBoxText(line.error) + line.text);
    }
    if (script.failure == ScoreUpdateJob::ScriptFailure::Write) {
        showError(tr("Erreur ouverture fichier"), tr("Impossible de créer le fichier ") + scriptName);
        return false;
    }
    return true;
}

void Ostrel::runScoreScript()
{
    const QString dir = checkResultarcDir();
    if (dir.isEmpty())
        return;
    setBusy(true);
    scoreJob.runScript(dir, QDir::currentPath() + QStringLiteral("/zelkor.sql"));
    if (!scoreJob.isRunning())
        setBusy(false);
}

void Ostrel::sqlScriptFinished(int code, QProcess::ExitStatus exitStatus)
{
    setBusy(false);

    // A crashed helper has failed, whatever its exit code says, and the
    // process must not then end with the status of a success.
    const bool crashed = exitStatus == QProcess::CrashExit;
    if (code != 0 || crashed) {
        showError(tr("Erreur mise à jour"),
                  tr("Une erreur est survenue. Tous les scores n'ont pas pu être mis à jour."));
    } else {
        showInformation(tr("Mise à jour des scores"), tr("Les scores ont été mis à jour dans Result'arc."));
    }
    endDialog(crashed && code == 0 ? 1 : code);
}
