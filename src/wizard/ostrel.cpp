#include "ostrel.h"
#include "ui_ostrel.h"

#include "messages.h"
#include "scoreline.h"
#include "scorereviewmodel.h"
#include "worklock.h"

#include <QApplication>
#include <QCheckBox>
#include <QDebug>
#include <QLabel>
#include <QListWidget>
#include <QFileInfo>
#include <QMap>
#include <QSettings>
#include <QSortFilterProxyModel>
#include <QStandardPaths>
#include <QStackedWidget>

#include <cstdlib>

Q_LOGGING_CATEGORY(lcWizard, "ostrel.wizard")

Ostrel::Ostrel(int mode, const QStringList &resultLines)
    : QDialog(nullptr, Qt::WindowFlags())
    , ui(new Ui::Ostrel)
    , standalone(false)
    , mode(mode)
{
    // Setting the flags re-creates the window and so restyles every child:
    // done before the form is built, it costs nothing.
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);
    ui->setupUi(this);
    setWindowTitle(QStringLiteral("  ZELKOR - Ostrel 1.7"));

    this->resultLines = resultLines;

    ui->stackedWidget->setCurrentIndex(0);
    ui->lineEditFFTA->setText(
        QSettings().value(QStringLiteral("resultarcpath"), QStringLiteral("c:/resultarc")).toString());

    if (mode < 1)
        standalone = true;
    else
        ui->stackedWidget->setCurrentIndex(1);

    connect(ui->okButton, &QPushButton::clicked, this, &Ostrel::processOKButton);
    connect(ui->abortButton, &QPushButton::clicked, this, &Ostrel::processAbortButton);
    connect(ui->chooseDirButton, &QPushButton::clicked, this, &Ostrel::processChooseDir);
    connect(ui->backButton, &QPushButton::clicked, this, &Ostrel::processBackButton);
    connect(ui->stackedWidget, &QStackedWidget::currentChanged, this, &Ostrel::pageShown);
    suiteText = ui->okButton->text();

    reviewModel = new ScoreReviewModel(this);
    reviewSorted = new QSortFilterProxyModel(this);
    reviewSorted->setSourceModel(reviewModel);
    reviewSorted->setSortRole(ScoreReviewModel::SortRole);
    ui->reviewTableView->setModel(reviewSorted);
    ui->reviewTableView->sortByColumn(-1, Qt::AscendingOrder); // file order until a heading is clicked
    // The lines to check alone, when asked.
    reviewSorted->setFilterRole(ScoreReviewModel::ToCheckRole);
    connect(ui->reviewToCheckBox, &QCheckBox::toggled, this, [this](bool only) {
        reviewSorted->setFilterFixedString(only ? QStringLiteral("oui") : QString());
    });
    connect(ui->reviewTableView->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &Ostrel::showCurrentRemark);
    pageShown(ui->stackedWidget->currentIndex());
    ui->busyWidget->hide();

    connect(&exportJob, &EntryExportJob::finished, this, &Ostrel::queryFinished);
    connect(&scoreJob, &ScoreUpdateJob::prepared, this, &Ostrel::scoreTargetsChecked);
    connect(&scoreJob, &ScoreUpdateJob::finished, this, &Ostrel::scoreUpdateFinished);
    connect(&restoreJob, &RestoreJob::prepared, this, &Ostrel::restorePrepared);
    connect(&restoreJob, &RestoreJob::finished, this, &Ostrel::restoreFinished);
    connect(ui->backupListWidget, &QListWidget::currentRowChanged, this, &Ostrel::restoreChoicePicked);
    // While a helper works, a line says what Ostrel waits for.
    connect(&exportJob, &EntryExportJob::step, this, &Ostrel::showStep);
    connect(&scoreJob, &ScoreUpdateJob::step, this, &Ostrel::showStep);

    // Remembered now, so that a working folder deleted later is still named.
    WorkLock::workingFolder();
}

Ostrel::~Ostrel()
{
    setBusy(false);
    delete ui;
}

QStringList Ostrel::archerList() const
{
    return archerRows;
}

void Ostrel::processOKButton()
{
    qCDebug(lcWizard) << "OK Button";
    switch (ui->stackedWidget->currentIndex()) {
    case 0:
        mode = ui->radioButton0->isChecked()   ? ExtractEntries
            : ui->radioButton1->isChecked() ? UpdateScores
                                            : RestoreTable;
        ui->stackedWidget->setCurrentIndex(1);
        break;
    case 1:
        if (mode == ExtractEntries)
            requestCompetitions();
        else if (mode == UpdateScores)
            updateScores();
        else if (mode == RestoreTable)
            showRestoreChoices();
        break;
    case 3:
        writeReviewed();
        break;
    case 2:
        requestSelectedCompetition();
        break;
    case RestorePage:
        restoreChosen();
        break;
    default:
        break;
    }
}

// One page back, touching nothing: what was typed or chosen stays as it
// was, and no file or table changes (from the look, the results file is
// remembered by its folder only). Every page after the
// directory page goes back to it; the first page shown has nowhere to go.
void Ostrel::processBackButton()
{
    const int page = ui->stackedWidget->currentIndex();
    if (busy || page <= firstPage())
        return;
    if (page == 3) {
        leaveReview();
        // The file just looked at was turned down: the next Suite opens its
        // folder, where the right file is likely to be, not that file again.
        const QString looked = QSettings().value(QStringLiteral("loadFilename")).toString();
        if (standalone && !looked.isEmpty())
            QSettings().setValue(QStringLiteral("loadFilename"), QFileInfo(looked).absolutePath());
    } else {
        ui->stackedWidget->setCurrentIndex(page == 1 ? 0 : 1);
    }
}

// Standalone the wizard starts with the job choice; a host presets the job
// and the directory page comes first.
int Ostrel::firstPage() const
{
    return standalone ? 0 : 1;
}

// Each page opens with the keyboard on what it asks for, so that a user of
// the keyboard alone can answer and press Enter.
void Ostrel::pageShown(int page)
{
    ui->backButton->setVisible(page > firstPage());
    // Suite says what it does where it does more than go on: it writes on the
    // look, it puts the table back on the restore page.
    const QString suite = page == 3 ? tr("Écrire") : page == RestorePage ? tr("Remettre") : tr("Suite");
    ui->okButton->setText(page == 3 || page == RestorePage ? suite : suiteText);
    ui->okButton->setAccessibleName(suite);
    QWidget *first = nullptr;
    switch (page) {
    case 0:
        for (QRadioButton *choice : {ui->radioButton0, ui->radioButton1, ui->radioButton2}) {
            if (choice->isChecked())
                first = choice;
        }
        break;
    case 1:
        first = ui->lineEditFFTA;
        break;
    case 2:
        first = ui->competitionListWidget;
        break;
    case 3:
        first = ui->reviewTableView;
        break;
    case RestorePage:
        first = ui->backupListWidget;
        break;
    default:
        break;
    }
    if (first)
        first->setFocus();
}

void Ostrel::processAbortButton()
{
    qCDebug(lcWizard) << "Abort Button";
    if (!mayCloseNow())
        return;
    // Leaving the look writes nothing; the working folder is let go. An
    // update already writing still ends, and is shown.
    if (ui->stackedWidget->currentIndex() == 3 && !scoreJob.isApplying())
        scoreJob.cancel();
    endDialog(0);
}

void Ostrel::reject()
{
    if (!mayCloseNow())
        return;
    if (ui->stackedWidget->currentIndex() == 3 && !scoreJob.isApplying())
        scoreJob.cancel();
    QDialog::reject();
}

// A query helper only reads: it is ended, and the dialog closes. The script
// helper writes Result'arc's table: ending it could leave it half written,
// so it is left to finish, and only when the user says so.
bool Ostrel::mayCloseNow()
{
    if (exportJob.isRunning() || scoreJob.isPreparing()) {
        exportJob.cancel();
        scoreJob.cancel();
        setBusy(false);
        return true;
    }
    if (!scoreJob.isApplying() || leavingUnfinished)
        return true;
    const int answer = showBox(QMessageBox::Question, tr("Mise à jour en cours"),
                               tr("Result'arc écrit encore les scores. Fermer Ostrel sans attendre la fin ?"),
                               QString(), QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer != QMessageBox::Yes || !scoreJob.isApplying())
        return answer == QMessageBox::Yes;
    if (standalone) {
        // The outcome is unknown: never the status of a success.
        QSettings().sync();
        std::exit(1);
    }
    setBusy(false);
    leavingUnfinished = true;
    return true;
}

void Ostrel::endDialog(int status)
{
    if (standalone) {
        // Every settings write is already made through a store that was
        // dropped, and so written; make sure nothing is left pending before
        // the process goes.
        QSettings().sync();
        std::exit(status);
    }
    setBusy(false);
    close();
}

// While a helper started by Suite runs, Suite is off and the cursor busy:
// a second click could otherwise start a second query or apply the same
// script twice.
void Ostrel::setBusy(bool on)
{
    if (on == busy)
        return;
    busy = on;
    ui->okButton->setEnabled(!on);
    ui->backButton->setEnabled(!on);
    if (!on)
        ui->busyWidget->hide();
    if (on)
        QApplication::setOverrideCursor(Qt::BusyCursor);
    else
        QApplication::restoreOverrideCursor();
}

void Ostrel::showStep(JobStep step)
{
    if (!busy)
        return;
    ui->busyLabel->setText(stepText(step));
    ui->busyBar->setAccessibleDescription(stepText(step));
    ui->busyWidget->show();
}

void Ostrel::reportLaunchFailure(const QString &program)
{
    setBusy(false);
    showNotice(launchFailedNotice(program));
}

void Ostrel::showLockRefused(const QString &folder, WorkLock::Result result, const WorkLock::Refusal &refusal)
{
    showNotice(lockRefusedNotice(folder, result, refusal));
}

void Ostrel::showFolderBusy(const QString &folder)
{
    showNotice(lockRefusedNotice(folder, WorkLock::Result::Busy, WorkLock::Refusal()));
}

// On Windows the working folder is often the program's own (a shortcut
// starts it there): a volunteer looks for files in the Documents folder.
QString Ostrel::fileDialogStart(const QString &key, const QString &defaultName)
{
    const QString remembered = QSettings().value(key).toString();
    if (!remembered.isEmpty())
        return remembered;
#ifdef Q_OS_WIN
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty())
        return documents + QLatin1Char('/') + defaultName;
#endif
    return defaultName;
}

// A job's words, as the job gave them.
void Ostrel::showNotice(const Notice &notice)
{
    static const QMap<Notice::Kind, QMessageBox::Icon> icons{
        {Notice::Kind::Information, QMessageBox::Information},
        {Notice::Kind::Warning, QMessageBox::Warning},
        {Notice::Kind::Error, QMessageBox::Critical},
    };
    if (notice.isNull())
        return;
    showBox(icons.value(notice.kind), notice.title, notice.text, notice.details);
}

// Every box shows its texts as plain text: they may hold a line of a file or
// of a helper's output, which must never be read as markup.
int Ostrel::showBox(QMessageBox::Icon icon, const QString &title, const QString &text, const QString &informative,
                    QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton)
{
    QMessageBox box(icon, title, text, buttons, this);
    box.setTextFormat(Qt::PlainText);
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    if (!informative.isEmpty()) {
        box.setInformativeText(informative);
        if (auto *label = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel")))
            label->setTextFormat(Qt::PlainText);
    }
    return box.exec();
}

void Ostrel::showError(const QString &title, const QString &text, const QString &informative)
{
    showBox(QMessageBox::Critical, title, text, informative);
}

void Ostrel::showInformation(const QString &title, const QString &text, const QString &informative)
{
    showBox(QMessageBox::Information, title, text, informative);
}
