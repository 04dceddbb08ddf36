// The Result'arc directory: the browse button of page 1 and the check that
// every job step makes before it touches Result'arc.

#include "ostrel.h"
#include "ui_ostrel.h"

#include <QDebug>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QSettings>

void Ostrel::processChooseDir()
{
    const QString dir = QFileDialog::getExistingDirectory(
        this, tr("Où est le répertoire de Result'Arc ?"), QStringLiteral("c:/"),
        QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
    qDebug().nospace() << "Chosen dir=" << dir;
    if (!dir.isEmpty())
        ui->lineEditFFTA->setText(dir);
}

QString Ostrel::checkResultarcDir()
{
    const QString text = ui->lineEditFFTA->text();

    // The user may point at a file inside the installation (ffta.exe, say).
    const QFileInfo typed(text);
    const QString base = typed.isFile() ? typed.canonicalPath() : text;
    const QString programPath = base + QStringLiteral("/ffta.exe");
    const QString wddPath = base + QStringLiteral("/FFTA.wdd");
    qDebug() << "Checking" << programPath;
    qDebug() << "Checking" << wddPath;

    if (!QFileInfo::exists(programPath)) {
        showError(tr("Fichier ffta.exe introuvable"), tr("Ce dossier ne semble pas contenir Resultarc."));
        return QString();
    }

    if (!QFileInfo::exists(wddPath)) {
        qDebug() << "FFTA.wdd is not there, let's copy it";
        // The copy keeps the resource's read-only permissions; an existing
        // description is never replaced.
        if (!QFile::copy(QStringLiteral(":/FFTA.wdd"), wddPath)) {
            showError(tr("Copie impossible"), tr("Impossible de copier le fichier FFTA.wdd dans ") + wddPath);
            return QString();
        }
    }

    QSettings().setValue(QStringLiteral("resultarcpath"), text);
    return QFileInfo(wddPath).canonicalPath();
}
