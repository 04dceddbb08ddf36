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
    // A restore cut short on this folder is seen through before anything
    // else is done there.
    showNotice(RestoreJob::finishInterrupted(checked.directory()));
    // So is an update whose end was never seen: what Result'arc shows of it
    // is told before the volunteer goes on.
    if (InterruptedUpdate::isPending(checked.directory())) {
        InterruptedUpdate check;
        // Closed meanwhile: the read is ended, nothing more is done, and
        // the note waits for the next start.
        bool closed = false;
        connect(this, &QDialog::finished, &check, [&] {
            closed = true;
            check.cancel();
        });
        const bool wasBusy = busy;
        setBusy(true);
        showStep(JobStep::ReadBack);
        const Notice told = check.checkAndWait(checked.directory());
        setBusy(wasBusy);
        if (closed)
            return QString();
        showNotice(told);
    }
    return checked.directory();
}
