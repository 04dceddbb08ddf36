#ifndef OSTREL_H
#define OSTREL_H

#include <QDialog>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QProcess>
#include <QString>
#include <QStringList>

#include "entryexportjob.h"
#include "jobstep.h"
#include "notice.h"
#include "scoreupdatejob.h"
#include "restorejob.h"

// The dialog's diagnostic lines.
Q_DECLARE_LOGGING_CATEGORY(lcWizard)

QT_BEGIN_NAMESPACE
namespace Ui {
class Ostrel;
}
class QSortFilterProxyModel;
QT_END_NAMESPACE

class ScoreReviewModel;

// The wizard: pick a job on page 0, give the Result'arc directory on page 1,
// pick a competition and shoot on page 2 (entry export only); page 3 shows
// what a score update will write before anything is touched.
//
// Standalone (mode 0) the user picks the job and the process ends once the
// job is done. Embedded, a host presets the job (ExtractEntries or
// UpdateScores, with the result lines to apply) and the dialog only closes;
// the host then reads archerList().
class Ostrel : public QDialog
{
    Q_OBJECT

public:
    enum Mode { NoJob = 0, ExtractEntries = 1, UpdateScores = 2, RestoreTable = 3 };

    Ostrel(int mode, const QStringList &resultLines);
    ~Ostrel() override;

    QStringList archerList() const;

    // Result'arc directory check: the canonical directory, or an empty
    // string once the user has been told what is wrong.
    QString checkResultarcDir();

    // Entry export.
    void requestCompetitions();
    void requestArchers(qint64 competitionId, int shoot);
    static QStringList competitionLabels(const QStringList &rows);

    // Score update.
    bool loadResultsFile();
    bool writeScoreScript();
    void runScoreScript();

    // Table restore: the copies kept for the Result'arc directory, then the
    // chosen one put back.
    void showRestoreChoices();
    void restoreChosen();
    void restorePrepared(const RestoreJob::Plan &plan);
    void restoreFinished(const RestoreJob::Outcome &outcome);

    // Closing while a helper works: a query is ended first; a score update
    // is only left after the user says so.
    void reject() override;

public slots:
    void processSQLCompetitionResult(const QStringList &rows);
    void processSQLArcherResult(const QStringList &rows);
    void processOKButton();
    void processAbortButton();
    void processChooseDir();
    void sqlScriptFinished(int code, QProcess::ExitStatus exitStatus);
    void processBackButton();

private:
    void requestSelectedCompetition();
    void queryFinished(const EntryExportJob::Outcome &outcome);
    EntryExportJob::Outcome presentedAnswer(EntryExportJob::Query query, const QStringList &rows);
    void updateScores();
    void scoreTargetsChecked(const ScoreUpdateJob::Plan &plan);
    void scoreUpdateFinished(const ScoreUpdateJob::Outcome &outcome);
    void showReview(const ScoreUpdateJob::Plan &plan);
    // The look's columns that tell what happens first, the window wide
    // enough for them within the screen, and the current line's remark
    // whole under the table.
    void fitReview();
    void showCurrentRemark(const QModelIndex &current);
    void writeReviewed();
    void leaveReview();
    void endDialog(int status);
    int firstPage() const;
    void pageShown(int page);
    bool mayCloseNow();
    void setBusy(bool busy);
    bool tellInterrupted(const QString &directory);
    QString resultsFileRead() const;
    void growWithinScreen(const QSize &wanted);
    void restoreChoicePicked(int row);
    // While busy: one line saying what the helper is doing, and a bar.
    void showStep(JobStep step);
    void reportLaunchFailure(const QString &program);
    void showFolderBusy(const QString &folder);
    // A folder's lock that was refused: held here, held by another
    // computer, or impossible to make (the working folder's; the system's
    // reason then goes with the working-folder box).
    void showLockRefused(const QString &folder, WorkLock::Result result, const WorkLock::Refusal &refusal);
    int showBox(QMessageBox::Icon icon, const QString &title, const QString &text,
                const QString &informative = QString(),
                QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
    void showNotice(const Notice &notice);
    void showError(const QString &title, const QString &text, const QString &informative = QString());
    void showInformation(const QString &title, const QString &text, const QString &informative = QString());
    // Where a file dialog starts: the file remembered under the settings
    // key, or else the default name (on Windows in the user's Documents).
    static QString fileDialogStart(const QString &key, const QString &defaultName);

    // The pages after the directory page: the look before an update is
    // written, and the copies of the table that can be put back.
    static constexpr int RestorePage = 4;
    bool fillRestoreChoices(const QString &directory);

    Ui::Ostrel *ui;
    bool standalone;
    int mode;
    QStringList competitionRows;
    QStringList archerRows;
    QStringList resultLines;
    bool busy = false;
    // The user chose to close while the script helper runs.
    bool leavingUnfinished = false;

    // The work of both jobs; the members above only present what it reports.
    EntryExportJob exportJob;
    ScoreUpdateJob scoreJob;
    RestoreJob restoreJob;
    // The outcome the result slots are about to present, when it came from
    // a query of the export job (the slots may be called with bare rows).
    EntryExportJob::Outcome pendingAnswer;
    bool answerPending = false;
    // The plan the update goes on with once prepared, and what its script
    // held.
    ScoreUpdateJob::Plan preparedPlan;
    int scoresWritten = 0;
    int linesLeftOut = 0;
    // The look before writing (page 3).
    ScoreReviewModel *reviewModel = nullptr;
    QSortFilterProxyModel *reviewSorted = nullptr;
    // Another desk changed the table since the look: told over the look
    // shown again.
    Notice changedSinceLook;
    QString suiteText; // Suite's own text, while it reads "Écrire"
    // The Result'arc directory of the restore page, and what it offers.
    QString restoreDirectory;
    QVector<RestoreJob::Choice> restoreChoices;
    bool fillingRestoreChoices = false;
};

#endif // OSTREL_H
