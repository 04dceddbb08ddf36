// The score update: read ZELKOR's results, back up the Resultat table files,
// write the score script and have the script helper apply it.

#include "ostrel.h"
#include "ui_ostrel.h"

#include "scoreline.h"
#include "sqlscript.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>
#include <QTextStream>

namespace {

// Writes the text as a diagnostic line, quoted as qDebug() << text quotes it.
// The debug stream checks every character of a quoted string for the escapes
// it may need, which cost a third of the score update's time; text of plain
// printable ASCII without quote or backslash, such as every statement, needs
// none and is written between quotes as it is.
void writeDiagnostic(const QString &text)
{
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (u < 0x20 || u > 0x7e || u == '"' || u == '\\') {
            qDebug() << text;
            return;
        }
    }
    qDebug().noquote().nospace() << '"' << text << '"';
}

} // namespace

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

    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        showError(tr("Erreur lecture fichier"), tr("Impossible de lire le fichier ") + fileName);
        return false;
    }
    resultLines.clear();
    QTextStream in(&file);
    QString line;
    while (in.readLineInto(&line)) {
        line = line.trimmed();
        if (!line.isEmpty())
            resultLines.append(line);
    }
    file.close();
    return true;
}

bool Ostrel::writeScoreScript()
{
    const QString dir = checkResultarcDir();
    if (dir.isEmpty())
        return false;

    const QString dataPath = dir + QStringLiteral("/Resultat.FIC");
    const QString indexPath = dir + QStringLiteral("/Resultat.ndx");
    if (!QFile::exists(dataPath)) {
        showError(tr("Copie impossible"), tr("Impossible de copier le fichier Resultat.FIC"));
        return false;
    }

    const QString base = QFileInfo(dataPath).canonicalPath();
    qDebug() << "Canonical path to resultarc is:" << base;

    const QString oldData = base + QStringLiteral("/Resultat-old.FIC");
    const QString oldIndex = base + QStringLiteral("/Resultat-old.ndx");
    for (const QString &old : {oldData, oldIndex}) {
        if (!QFile::remove(old))
            qDebug() << "File" << old << "has not been deleted";
    }

    // QFile::copy never replaces a file: a backup that could not be deleted
    // blocks the update until it is gone.
    if (!QFile::copy(dataPath, oldData)) {
        showError(tr("Copie impossible"), tr("Impossible de copier le fichier Resultat.FIC"));
        return false;
    }
    if (!QFile::copy(indexPath, oldIndex)) {
        showError(tr("Copie impossible"), tr("Impossible de copier le fichier Resultat.ndx"));
        return false;
    }

    // Written whole or not at all: a script cut short could delete a
    // target's row without inserting it again.
    const QString scriptName = QDir::currentPath() + QStringLiteral("/zelkor.sql");
    QSaveFile script(scriptName);
    if (!script.open(QIODevice::WriteOnly | QIODevice::Text)) {
        showError(tr("Erreur ouverture fichier"), tr("Impossible de créer le fichier ") + scriptName);
        return false;
    }
    qDebug() << "Output to" << scriptName;

    QTextStream out(&script);
    int lineNumber = 0;
    for (const QString &line : qAsConst(resultLines)) {
        ++lineNumber;
        writeDiagnostic(line);
        ScoreRecord record;
        const ResultLineError error = parseResultLine(line, &record);
        if (error != ResultLineError::None) {
            qDebug() << qPrintable(resultLineDiagnostic(error));
            showError(tr("Erreur ligne ") + QString::number(lineNumber),
                      resultLineBoxText(error) + line);
            continue;
        }
        const QString deletion = deleteStatement(record);
        const QString insertion = insertStatement(record);
        writeDiagnostic(deletion);
        writeDiagnostic(insertion);
        out << deletion << '\n' << insertion << '\n';
    }

    out.flush();
    if (out.status() != QTextStream::Ok)
        script.cancelWriting();
    if (!script.commit()) {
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
    const QString wddPath = dir + QStringLiteral("/FFTA.wdd");
    const QString scriptPath = QDir::currentPath() + QStringLiteral("/zelkor.sql");

    auto *runner = new SQLScript(wddPath, scriptPath);
    connect(runner, &SQLScript::processFinished, this, &Ostrel::sqlScriptFinished);
    watchLaunch(runner, runner->helper(), SQLScript::programPath());
    setBusy(true);
    runner->run();
    if (runner->helper().state() == QProcess::NotRunning)
        setBusy(false);
}

void Ostrel::sqlScriptFinished(int code, QProcess::ExitStatus exitStatus)
{
    setBusy(false);
    if (auto *runner = qobject_cast<SQLScript *>(sender()))
        runner->deleteLater();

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
