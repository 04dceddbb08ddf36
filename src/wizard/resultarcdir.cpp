// The Result'arc directory: the browse button of page 1 and the check that
// every job step makes before it touches Result'arc.

#include "ostrel.h"
#include "ui_ostrel.h"

#include "interruptedupdate.h"
#include "messages.h"
#include "resultarcdirectory.h"

#include <QDebug>
#include <QFileDialog>
#include <QSettings>

void Ostrel::processChooseDir()
{
    const QString dir = QFileDialog::getExistingDirectory(
        this, tr("Où est le répertoire de Result'Arc ?"), QStringLiteral("c:/"),
        QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
    qCDebug(lcWizard).nospace() << "Chosen dir=" << dir;
    if (!dir.isEmpty())
        ui->lineEditFFTA->setText(dir);
}

QString Ostrel::checkResultarcDir()
{
    const QString text = ui->lineEditFFTA->text();
    const ResultarcDirectory checked = ResultarcDirectory::check(text);
    if (!checked.isValid()) {
        showNotice(directoryRefusedNotice(checked, text));
        return QString();
    }
    QSettings().setValue(QStringLiteral("resultarcpath"), text);
    if (!tellInterrupted(checked.directory()))
        return QString();
    return checked.directory();
}

// What an earlier run left unfinished in the directory is seen through or
// told before anything else is done there: a restore cut short is finished
// or rolled back, and what Result'arc shows of an update whose end was
// never seen is told. False when the window was closed meanwhile.
bool Ostrel::tellInterrupted(const QString &directory)
{
    showNotice(RestoreJob::finishInterrupted(directory));
    if (!InterruptedUpdate::isPending(directory))
        return true;
    InterruptedUpdate check;
    // Closed meanwhile: the read is ended, nothing more is done, and the
    // note waits for the next start.
    bool closed = false;
    connect(this, &QDialog::finished, &check, [&] {
        closed = true;
        check.cancel();
    });
    const bool wasBusy = busy;
    setBusy(true);
    showStep(JobStep::ReadBack);
    const Notice told = check.checkAndWait(directory);
    setBusy(wasBusy);
    if (closed)
        return false;
    showNotice(told);
    return true;
}
