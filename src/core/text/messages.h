#ifndef MESSAGES_H
#define MESSAGES_H

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>

#include "helpercheck.h"
#include "helperend.h"
#include "jobstep.h"
#include "notice.h"
#include "resultarcaccess.h"
#include "resultarcdirectory.h"
#include "tablerestore.h"
#include "worklock.h"

// Texts that tell the user what a job did, shared by every front-end: the
// dialog puts them in its boxes, the command line prints them.

// "N scores écrits." or "N scores écrits, M lignes laissées de côté.",
// with the singular for one.
QString scoreCountText(int written, int leftOut);

// "N archers enregistrés." ("1 archer enregistré.").
QString archerCountText(int archers);

// How a helper program ended: "Code de sortie : N", "Le programme s'est
// arrêté brutalement." after a crash, or the time-limit text when it was
// ended for taking too long, then on a line of its own the last line the
// helper wrote on its error output, if any (cut as a box shows it).
QString helperEndText(const HelperEnd &end);

// What a helper that was ended at the time limit is told by.
QString helperTimedOutText();

// A folder whose lock another computer holds (or a holder the lock file
// does not name): the box's title, its text (the computer and the time the
// lock was taken) and what to do when Ostrel no longer runs there (the lock
// file's path).
QString lockElsewhereTitle();
QString lockElsewhereText(const QString &folder, const QString &host, const QDateTime &since);
QString lockElsewhereAdvice(const QString &lockPath);

// Why a lock was refused, as every job tells it: the working folder that
// cannot be written (with the system's reason), another window or command
// of Ostrel on this computer, or another computer (named, with the time the
// lock was taken, the lock file and ostrel-cli unlock). A null notice for
// a lock taken.
Notice lockRefusedNotice(const QString &folder, WorkLock::Result result, const WorkLock::Refusal &refusal);

// A helper program could not be started.
Notice launchFailedNotice(const QString &program);

// Helper programs a job needs are not in their folder: which, where, and
// that they come with Result'arc. Null when none is missing.
Notice helpersMissingNotice(const HelperCheck &check);

// The system's reason why no lock file could be made in a folder, as a
// box's informative text or a console's second line.
QString lockUnavailableReason(const QString &reason);

// What unlock did with the lock of one folder: removed it (whose it was,
// and since when), left it to a running copy on this computer, or could
// not remove it (the system's reason). Null when there was none. Only the
// command line tells them: they have no box title.
Notice lockRemovalNotice(WorkLock::Removal removal, const QString &folder, const QString &lockPath,
                         const WorkLock::Holder &holder, const QString &reason);
// unlock found no lock in the Result'arc folder nor in the working folder.
Notice noLockNotice(const QString &directory, const QString &workFolder);

// backups found no copy of the table in the history folder.
Notice noBackupNotice(const QString &historyFolder);

// A competition row whose identifier cannot be read (a header line, say).
QString unreadableCompetitionText(const QString &row);

// A history entry whose files no longer match what was saved.
QString damagedEntryMark();

// The working folder is gone or cannot be written.
QString workFolderUnwritableText(const QString &folder);

// Another running copy of the program works in the folder.
QString folderBusyText(const QString &folder);

// A helper program could not be started.
QString launchFailedText(const QString &program);

// A file could not be read, created, opened or written.
QString unreadableFileText(const QString &fileName);
QString cannotCreateText(const QString &fileName);
QString openFailedText(const QString &fileName);
QString writeFailedText(const QString &fileName);

// The directory check: FFTA.wdd was missing and could not be copied in.
QString wddCopyFailedText(const QString &wddPath);
// Why the directory check refused the folder typed. Null when it passed.
Notice directoryRefusedNotice(const ResultarcDirectory &checked, const QString &typed);

// The entry export.
QString noCompetitionText();
QString archersUnreadText();
QString noArcherText();

// A competition the competitions query does not list.
QString unknownCompetitionText(qint64 competition);

// What the entry export tells of its queries and of its export file. The
// competitions query gave none, or failed (how the helper ended as its
// details, when it ran); the archers query failed likewise; a shoot without
// archer; a competition Result'arc does not know (the command line alone
// meets it, and has no box title for it).
Notice noCompetitionNotice();
Notice competitionsUnreadNotice(const HelperEnd &helper);
Notice archersUnreadNotice(const HelperEnd &helper);
Notice noArcherNotice();
Notice unknownCompetitionNotice(qint64 competition);
// The export file could not be opened, or written whole; it was saved,
// with the count of archers as its details.
Notice exportOpenFailedNotice(const QString &fileName);
Notice exportWriteFailedNotice(const QString &fileName);
Notice exportSavedNotice(const QString &fileName, int archers);
// The archers written on the standard output instead of a file, or not.
Notice exportStreamedNotice(bool written, int archers);

// The score update.
QString unknownTargetsText();
// A Resultat table file ("Resultat.FIC", "Resultat.ndx") could not be backed up.
QString backupFailedText(const QString &file);
QString updateFailedText();
QString scoresUpdatedText();

// The look before the scores are written.

// "Écrire N scores dans Result'arc ?" ("1 score").
QString writeScoresQuestion(int scores);
// label + " — départ " + shoot + " : " + K + " cibles" ("1 cible").
QString competitionShootText(const QString &label, int shoot, int targets);
// "M lignes laissées de côté." ("1 ligne laissée de côté.").
QString linesLeftOutText(int lines);
// "K lignes à vérifier." ("1 ligne à vérifier.").
QString linesToCheckText(int lines);
// The target query failed: nobody could be named.
QString targetsUncheckedText();

// The Remarque column of one line.
QString headerRemark();
QString replacedRemark(int laterLine);
QString negativeRemark();
QString improbableRemark();
QString otherCompetitionRemark(const QString &label);
// Several remarks on one line.
QString joinedRemarks(const QStringList &remarks);

// What the read-back after the write found.
struct ReadBack;

// "N scores écrits et relus dans Result'arc." (", M lignes laissées de
// côté" before the full stop, singulars for one).
QString readBackCountText(int written, int leftOut);
// Title, text and informative text of the box that says Result'arc does not
// show what was written: up to ten targets, then where the table from before
// the update is.
QString verificationTitle();
QString verificationText(const ReadBack &readBack);
QString verificationDetails(const ReadBack &readBack);
// "Result'arc montre S des N scores écrits." after a failed script helper.
QString readBackShownText(const ReadBack &readBack);
// "la relecture dans Result'arc a échoué (" + reason + ")".
QString readBackFailedText(const QString &reason);
// A count text ("N scores écrits.") that goes on with the read-back's
// failure: "N scores écrits, la relecture … (…)."
QString unreadCountText(const QString &countText, const QString &readBackFailure);
// A query helper that ended well but whose answer could not be read.
QString unreadableAnswerText();
// What the command line's exit code 7 means.
QString readBackMismatchStatusText();

// What a front-end waits for while a helper runs the step, one line:
// "Lecture des compétitions dans Result'arc…" and so on.
QString stepText(JobStep step);

// The last line of a successful update: where the table of before is.
QString tableKeptText();

// The copy a restore puts back: "Resultat-old.FIC et Resultat-old.ndx", or
// "la sauvegarde " + the entry's name.
QString restoreSourceText(const QString &entryName);

// "La table Resultat a été remise en place depuis " + source + ".".
QString restoreDoneText(const QString &source);

// "La table remplacée est gardée dans la sauvegarde " + entry name.
QString restoreKeptText(const QString &savedEntry);

// Why a restore did not happen, and what it left: the source's name as
// restoreSourceText() gives it, the folder the source was to come from, the
// Result'arc directory. Empty after a success.
QString restoreFailureText(const TableRestore::Outcome &outcome, const QString &source,
                           const QString &sourceFolder, const QString &directory);

// The restore, from the list of copies to what the user is told.
// One line of the list of copies: when, what, how big, and why it is
// unverifiable or damaged.
QString restoreChoiceText(const QDateTime &made, const QString &entryName, qint64 dataSize, qint64 indexSize,
                          const QString &state);
// The same line, saying what the copy was taken before (purpose, empty when
// unknown) and its sizes only when asked (they differ from the others').
QString restoreChoiceText(const QDateTime &made, const QString &entryName, const QString &purpose,
                          bool withSizes, qint64 dataSize, qint64 indexSize, const QString &state);
// The line of Resultat-old.FIC and Resultat-old.ndx when they are the same
// copy as a history entry of the list: that entry is named, not repeated.
QString oldPairChoiceText(const QDateTime &made, const QString &sameAsEntry, bool entryDamaged,
                          const QString &state);
// What a copy was taken before: the update that followed it (its results
// file when known, the competition and shoot, the number of scores), or the
// putting back of the copy made at that time.
QString updatePurposeText(const QString &resultsFile, const QString &competition, int shoot, int scores);
QString restorePurposeText(const QDateTime &restoredCopy);
// Why Resultat-old cannot be checked when the entry made with it is there
// but has no record of its files.
QString oldPairEntryUnrecordedReason(const QString &entryName);
// Why a copy cannot be checked, or no longer matches what was recorded.
QString changedSinceMadeReason(const QString &file);
QString missingFileReason(const QString &file);
QString noManifestReason();
QString oldPairNotRecordedReason();
QString oldPairEntryGoneReason(const QString &entryName);
QString oldPairChangedReason(const QString &file, const QString &entryName);
// The marks after a line of the list.
QString damagedChoiceMark(const QString &reason);
QString unverifiableChoiceMark(const QString &reason);

Notice nothingToRestoreNotice();
// A damaged copy is refused: why, and what else the list offers.
Notice damagedCopyNotice(const QString &source, const QString &reason, int othersUsable);
// The question before an unverifiable copy goes back, and what is said
// where it cannot be asked.
QString unverifiableCopyQuestion(const QString &reason);
Notice unverifiableCopyNotice(const QString &reason);
// A copy taken from another Result'arc directory.
Notice otherDirectoryNotice(const QString &source, const QString &origin, const QString &directory);
// A copy put back although damaged or unverifiable (forced).
Notice forcedCopyNotice(const QString &source, bool damaged, const QString &reason);
// What a restore did: a success, with where the table replaced is kept, or
// why nothing was put back.
Notice restoredNotice(const QString &source, const QString &savedEntry);
Notice restoreFailedNotice(const TableRestore::Outcome &outcome, const QString &source,
                           const QString &sourceFolder, const QString &directory);
// An interrupted restore that a start has seen through, or could not.
Notice interruptedRestoreFinishedNotice(const QString &directory, const QString &source, const QDateTime &started,
                                        const QString &savedEntry);
Notice interruptedRestoreBlockedNotice(const QString &directory, const QString &source, const QDateTime &started,
                                       const QString &savedEntry);

// The score update's plans and outcomes.
// A results file that is not there, or cannot be read.
Notice resultsFileMissingNotice(const QString &fileName);
Notice resultsFileUnreadableNotice(const QString &fileName);
struct ReviewLine;
// The command line's report of the refused lines, one note each, at most
// refusedLinesShown of them, then "… et N autres lignes refusées.".
constexpr int refusedLinesShown = 20;
QStringList refusedLineNotes(const QVector<const ReviewLine *> &refused);
// "… et N autres lignes refusées." ("1 autre ligne refusée").
QString moreRefusedText(int more);
// The box shown for one refused line when no look came before the write.
enum class ResultLineError;
Notice refusedLineNotice(int number, ResultLineError error, const QString &text);
// No line gives a score; every usable line names a target Result'arc does
// not know. The notes are the refused lines; the cause, when most of them
// share one a person can see (refusedLinesCause()), comes first in the
// details and second on a console.
Notice noScoreNotice(const ReviewLine *firstRefused, const QStringList &notes, const QString &cause = QString());
Notice unknownTargetsNotice(const QStringList &notes);
// The table or one of its backups could not be copied: Resultat.FIC is not
// in the directory, or the system refused (its reason, when known).
Notice tableMissingNotice(const QString &directory);
Notice backupFailedNotice(const QString &file, const QString &systemReason);
// The score script could not be written whole; the system's reason, when
// known, as its details. Nothing was passed to Result'arc.
Notice scriptFileNotice(const QString &fileName, const QString &systemReason = QString());
// The script helper failed; what the read-back then found, or why it could
// not be made.
Notice updateFailedNotice(const HelperEnd &end, const QString &readBackLine);
Notice readBackDiffersNotice(const ReadBack &readBack);
// The helper ended well but the table could not be read back.
Notice scoresNotReadNotice(const QString &reason, int written, int leftOut, const QString &keptLine);
Notice scoresUpdatedNotice(const QString &countLine, const QString &keptLine);
// Where the table of before is kept, when the history could not be written.
QString historyNotKeptText(const QString &reason);
// Why a query gave no answer, on one line.
QString queryFailureText(const ResultarcAccess::Answer &answer, const QString &program);
// A score update whose end was not seen, as the next start found it: what
// the read-back showed of its lines (found), or why it could not be made.
Notice interruptedUpdateNotice(const QDateTime &started, int written, const QString &found, bool complete,
                               bool read);
// The history's own reasons.
QString historyFolderFailure(const QString &folder);
QString historyEntryFailure(const QString &folder);
QString historyCopyFailure(const QString &entry);

// What the look tells before writing, and what the read-back tells after,
// of the scores Result'arc holds.
struct ReviewWarnings;
class LastExport;

// The target query answered in another format: "Les cibles n'ont pas pu
// être vérifiées (" + reason + ")".
QString targetsNotCheckedText(const QString &reason);
// The update stops there: nothing can be said of the lines.
Notice targetsUnreadableNotice();

// The Actuel column: the totals there ("520", "520 et 480"), "—" for none.
QString currentTotalsText(const QVector<qint64> &totals);
// What a line written does: "nouveau", "inchangé", "remplace <total>".
QString newScoreText();
QString unchangedScoreText();
QString replacesScoreText(const QVector<qint64> &totals);
// "N de ces cibles ont déjà un score dans Result'arc : il sera remplacé."
QString replacedScoresText(int targets);
// The remarks of a line: its 10s and 9s worth more than its total; a lower
// total than the one there; a line written over earlier ones of its target.
QString impossibleRemark();
QString lowerScoreRemark(qint64 before, qint64 after);
QString writtenOverRemark(const QVector<int> &earlierLines);
// Most lines impossible, with a field too many.
QString columnsShiftedText();
// "NOM Prénom (cible 12)", or "cible 12" with no name.
QString targetNamed(qint64 target, const QString &archer);
// The archers of a shoot that the file gives no score: counted in the
// heading, named under the table.
QString withoutScoreCountText(int archers, int shoot);
QString withoutScoreText(int shoot, const QStringList &archers);
// The last export, as against the shoot the file writes to: the export's
// label (empty: its competition's number), shoot and day; the file's.
QString lastExportText(const LastExport &last, const QString &exportedLabel, const QString &fileLabel,
                       int fileShoot);

// The warnings by kind, counted: "39 lignes impossibles, 39 scores d'une
// autre compétition remplacés".
QString warningsText(const ReviewWarnings &warnings);
// The question before writing past them: title, and "Écrire quand même ? "
// + the warnings + ".".
QString writeAnywayTitle();
QString writeAnywayQuestion(const ReviewWarnings &warnings);
// Nothing written because of them, where no one can be asked (the command
// line): the warnings, and how to write all the same.
Notice linesToCheckNotice(const ReviewWarnings &warnings);

// Targets the script did not write that changed all the same: "Result'arc
// a aussi changé 1 autre cible : cible 1 (VINCENT François) supprimée"
// (up to ten of them named).
QString otherChangesText(const ReadBack &readBack);
// The script helper ended well, but the table could not be read back.
QString readBackUncheckedTitle();
QString readBackUncheckedText(const QString &reason);
// After a refused or failed script, what the table holds: nothing changed,
// or the scores written it shows (the other targets as they were).
QString nothingChangedText();
QString tableAfterFailureText(const ReadBack &readBack);

// Files of Ostrel's own written whole or not at all: a write the system
// refused without a reason; a file that, read back, is not what was written.
QString unknownWriteFailureReason();
QString writtenFileDiffersReason(qint64 size, qint64 expected);

// The score update stops before anything is written: a table file (or one
// of its backups) in the Result'arc directory is a link to another file.
Notice linkedTableNotice(const QString &file, const QString &directory);
// The note of the running update could not be written beside the history
// (the system's reason): the script was not passed to Result'arc.
Notice updateNoteFailedNotice(const QString &notePath, const QString &systemReason);

// A file whose first lines give no score, refused before the rest is read:
// its name, how many lines were looked at, its first line.
Notice notResultsFileNotice(const QString &fileName, int linesLookedAt, const QString &firstLine);
// What most refused lines of a results file share: their values between
// quotes that still do not read, or values with decimals.
QString quotedValuesText();
QString decimalValuesText();

// The fields after the seventh, ignored: "Colonnes en plus ignorées : 2 (à
// partir de la 8e)".
QString extraColumnsText(int columns);

// A results file whose every score is already in Result'arc: "Rien à
// écrire : les N scores sont déjà dans Result'arc.", and the notice that
// ends the update with it (the lines left out counted in its details, and
// as its notes).
QString nothingToWriteText(int scores);
Notice nothingToWriteNotice(int scores, int leftOut, const QStringList &notes);

// A helper program that was started but that its system could not load
// (HelperEnd::couldNotLoad()): what it lacks, and where to copy Result'arc's
// programs folder.
Notice helperIncompleteNotice(const QString &program);
// Result'arc's table is no longer the one the look showed (another desk
// wrote or restored meanwhile): "Result'arc a changé depuis la vue : N
// cibles modifiées par une autre mise à jour" ("1 cible modifiée"), and
// that nothing was written.
Notice tableChangedSinceLookNotice(int targets);

// The copy a restore offered is no longer there under its name: "La copie
// proposée a changé depuis : une autre mise à jour l'a remplacée à
// 10:15:28. Rien n'a été changé." (the day too when it is not today; no
// time when it is unknown).
Notice copyReplacedNotice(const QDateTime &replaced);
// The table was put back, but is no longer that copy right after: told,
// with where the table it replaced is kept.
Notice restoredTableChangedNotice(const QString &source, const QString &savedEntry);

// A target whose row in Result'arc's answer was cut by a line break and
// could not be joined again: "la cible 65 n'a pas pu être lue : retour à
// la ligne dans le nom ?".
QString unreadableTargetText(qint64 target);

#endif // MESSAGES_H
