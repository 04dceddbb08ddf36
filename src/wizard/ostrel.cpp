#include "ostrel.h"
#include "ui_ostrel.h"

#include <QApplication>
#include <QDebug>
#include <QMessageBox>
#include <QSettings>

#include <cstdlib>

Ostrel::Ostrel(int mode, const QStringList &resultLines)
    : QDialog(nullptr, Qt::WindowFlags())
    , ui(new Ui::Ostrel)
    , currentRequest(nullptr)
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

    connect(&exportJob, &EntryExportJob::competitionsAnswered, this,
            [this](const EntryExportJob::Answer &answer) { processSQLCompetitionResult(answer.rows); });
    connect(&exportJob, &EntryExportJob::archersAnswered, this, [this](const EntryExportJob::Answer &answer) {
        archerQueryFailed = answer.failed;
        processSQLArcherResult(answer.rows);
    });
    connect(&exportJob, &EntryExportJob::launchFailed, this, &Ostrel::reportLaunchFailure);
    connect(&scoreJob, &ScoreUpdateJob::scriptFinished, this, &Ostrel::sqlScriptFinished);
    connect(&scoreJob, &ScoreUpdateJob::launchFailed, this, &Ostrel::reportLaunchFailure);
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
    qDebug() << "OK Button";
    switch (ui->stackedWidget->currentIndex()) {
    case 0:
        mode = ui->radioButton0->isChecked() ? ExtractEntries : UpdateScores;
        ui->stackedWidget->setCurrentIndex(1);
        break;
    case 1:
        if (mode == ExtractEntries)
            requestCompetitions();
        else if (mode == UpdateScores)
            updateScores();
        break;
    case 2:
        requestSelectedCompetition();
        break;
    default:
        break;
    }
}

void Ostrel::processAbortButton()
{
    qDebug() << "Abort Button";
    endDialog(0);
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
    if (on)
        QApplication::setOverrideCursor(Qt::BusyCursor);
    else
        QApplication::restoreOverrideCursor();
}

void Ostrel::reportLaunchFailure(const QString &program)
{
    setBusy(false);
    showError(tr("Erreur de lancement"), tr("Impossible de lancer le programme ") + program);
}

void Ostrel::showError(const QString &title, const QString &text)
{
    QMessageBox::critical(this, title, text, QMessageBox::Ok);
}

void Ostrel::showInformation(const QString &title, const QString &text)
{
    QMessageBox::information(this, title, text, QMessageBox::Ok);
}
