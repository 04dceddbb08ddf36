/*
 * Turns the outcomes of jobs (locks, helper runs, restores, read-backs, reviewed lines) into
 * French sentences and into Notice objects that pair them with a verdict. The short text functions
 * are the building blocks: notices join them with titles, details and, where the command line
 * needs other words, a separate console text. Pieces meant to sit inside a longer sentence start
 * in lower case and carry no full stop, so the function that joins them supplies the punctuation.
 * Outcomes that call for no message give an empty text or a default Notice.
 */
#include "messages.h"

#include <QLocale>
#include <QMap>

#include "scoreline.h"
#include "scorereview.h"

#include <QDir>
#include <QFileInfo>

namespace {

// "1 <one>" or "N <many>".
QString counted(int count, const QString &one, const QString &many)
{
    // Only exactly 1 takes the singular, so 0 gives "0 scores écrits". Both forms are passed whole
    // because the participle after the noun agrees with it as well.
    return QString::number(count) + QLatin1Char(' ') + (count == 1 ? one : many);
}

// "1 ligne laissée de côté", "N lignes laissées de côté".
QString leftOutCount(int lines)
{
    return counted(lines, QStringLiteral("ligne laissée de côté"), QStringLiteral("lignes laissées de côté"));
}

} // namespace

QString scoreCountText(int written, int leftOut)
{
    // The full stop comes last because the second part is optional: 12 and 2 give "12 scores
    // écrits, 2 lignes laissées de côté.", while 12 and 0 give "12 scores écrits."
    QString text = counted(written, QStringLiteral("score écrit"), QStringLiteral("scores écrits"));
    if (leftOut > 0)
        text += QStringLiteral(", ") + leftOutCount(leftOut);
    return text + QLatin1Char('.');
}

QString archerCountText(int archers)
{
    // The full stop is already inside both forms, so nothing is added after them.
    return counted(archers, QStringLiteral("archer enregistré."), QStringLiteral("archers enregistrés."));
}

QString helperEndText(const HelperEnd &end)
{
    // The order of the tests matters: a program that ran out of time is described that way even
    // when it is also marked as crashed, and the exit code is quoted only when neither flag is
    // set.
    QString text = end.timedOut ? helperTimedOutText()
        : end.crashed           ? QStringLiteral("Le programme s'est arrêté brutalement.")
                                : QStringLiteral("Code de sortie : ") + QString::number(end.exitCode);
    // The helper's own error line goes on a second line. queryFailureText() relies on that line
    // break and replaces it when it needs a single line.
    if (!end.errorLine.isEmpty())
        text += QLatin1Char('\n') + shownText(end.errorLine);
    return text;
}

QString helperTimedOutText()
{
    // The two minutes are spelled out in the sentence and not taken from a constant, so a change
    // of the time limit has to be made here by hand as well.
    return QStringLiteral("Result'arc n'a pas répondu en 2 minutes.");
}

QString lockElsewhereTitle()
{
    return QStringLiteral("Dossier pris par un autre ordinateur");
}

QString lockElsewhereText(const QString &folder, const QString &host, const QDateTime &since)
{
    // The fragment starts with its own space and is empty for an invalid date, so both sentences
    // below can append it without a test and still end properly.
    const QString when = since.isValid()
        ? QStringLiteral(" depuis le ") + since.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" à ")
            + since.toString(QStringLiteral("HH:mm"))
        : QString();
    // WorkLock also answers Elsewhere when the lock file could not be read, so the host may be
    // empty. The sentence then says that the lock file names no owner, instead of leaving a gap
    // after "l'ordinateur".
    if (host.isEmpty()) {
        return QStringLiteral("Le dossier ") + folder
            + QStringLiteral(" est pris par un Ostrel que son fichier de verrou ne nomme pas") + when
            + QLatin1Char('.');
    }
    return QStringLiteral("Le dossier ") + folder + QStringLiteral(" est pris par Ostrel sur l'ordinateur ")
        + host + when + QLatin1Char('.');
}

QString lockElsewhereAdvice(const QString &lockPath)
{
    // The path is shown with the system's own separators, so that it can be found or pasted as it
    // stands. The command named here does the same removal without looking for the file.
    return QStringLiteral("Si Ostrel ne fonctionne plus sur cet ordinateur, supprimez le fichier ")
        + QDir::toNativeSeparators(lockPath)
        + QStringLiteral(" (ou lancez « ostrel-cli unlock »), puis recommencez.");
}

QString lockUnavailableReason(const QString &reason)
{
    // This wording is shared: failed table copies, the script file and the update note use it for
    // their details too, so it must not mention a lock.
    return QStringLiteral("Raison donnée par le système : ") + reason;
}

QString unreadableCompetitionText(const QString &row)
{
    return QStringLiteral("L'identifiant de cette compétition ne peut pas être lu : ") + shownText(row);
}

QString damagedEntryMark()
{
    // Feminine, since it qualifies a "copie" or a "sauvegarde". damagedChoiceMark() begins with
    // this same word, so the two stay alike.
    return QStringLiteral("abîmée");
}

QString workFolderUnwritableText(const QString &folder)
{
    return QStringLiteral("Ostrel ne peut pas écrire dans le dossier de travail ") + folder
        + QStringLiteral(". Lancez Ostrel depuis un dossier où vous pouvez écrire (vos Documents, par exemple).");
}

QString folderBusyText(const QString &folder)
{
    return QStringLiteral("Une autre fenêtre ou commande d'Ostrel utilise le dossier ") + folder
        + QStringLiteral(". Attendez qu'elle ait fini, puis recommencez.");
}

QString writeScoresQuestion(int scores)
{
    return QStringLiteral("Écrire ") + counted(scores, QStringLiteral("score"), QStringLiteral("scores"))
        + QStringLiteral(" dans Result'arc ?");
}

QString competitionShootText(const QString &label, int shoot, int targets)
{
    return shownText(label) + QStringLiteral(" — départ ") + QString::number(shoot) + QStringLiteral(" : ")
        + counted(targets, QStringLiteral("cible"), QStringLiteral("cibles"));
}

QString linesLeftOutText(int lines)
{
    // Adds only the full stop to the count that scoreCountText() and readBackCountText() put in
    // mid-sentence, so the three always word it the same way.
    return leftOutCount(lines) + QLatin1Char('.');
}

QString linesToCheckText(int lines)
{
    return counted(lines, QStringLiteral("ligne à vérifier."), QStringLiteral("lignes à vérifier."));
}

QString targetsUncheckedText()
{
    return QStringLiteral("Les cibles n'ont pas pu être vérifiées dans Result'arc.");
}

QString headerRemark()
{
    return QStringLiteral("en-tête, ignorée");
}

QString replacedRemark(int laterLine)
{
    // The remark for the earlier of two lines about one target; writtenOverRemark() words the
    // other side, for the line that was kept.
    return QStringLiteral("remplacée par la ligne ") + QString::number(laterLine);
}

QString negativeRemark()
{
    return QStringLiteral("valeur négative");
}

QString improbableRemark()
{
    return QStringLiteral("valeur improbable");
}

QString otherCompetitionRemark(const QString &label)
{
    return QStringLiteral("autre compétition : ") + shownText(label);
}

QString joinedRemarks(const QStringList &remarks)
{
    // The separator has a space before the semicolon, as French typography asks, and a single
    // remark comes out unchanged.
    return remarks.join(QStringLiteral(" ; "));
}

QString readBackCountText(int written, int leftOut)
{
    // Differs from scoreCountText() in claiming that the scores were also read again, so it suits
    // only a read-back that succeeded. scoresNotReadNotice() uses the other one for that reason.
    QString text = counted(written, QStringLiteral("score écrit et relu dans Result'arc"),
                           QStringLiteral("scores écrits et relus dans Result'arc"));
    if (leftOut > 0)
        text += QStringLiteral(", ") + leftOutCount(leftOut);
    return text + QLatin1Char('.');
}

QString verificationTitle()
{
    return QStringLiteral("Vérification");
}

QString verificationText(const ReadBack &readBack)
{
    // Every score written is there: what is wrong is elsewhere in the table.
    if (readBack.mismatches.isEmpty() && !readBack.others.isEmpty())
        return otherChangesText(readBack);
    // Counts all the mismatches, including those that verificationDetails() leaves out of its
    // list. The text assumes that the read-back found a difference: with both lists empty it would
    // speak of 0 targets.
    return QStringLiteral("Result'arc ne montre pas les scores écrits pour ")
        + counted(readBack.mismatches.size(), QStringLiteral("cible"), QStringLiteral("cibles"))
        + QLatin1Char('.');
}

QString verificationDetails(const ReadBack &readBack)
{
    QStringList lines;
    for (const ReadBackMismatch &mismatch : readBack.mismatches) {
        // At most ten targets are listed, to keep the box readable. With 14 mismatches, ten lines
        // appear here while verificationText() still says 14.
        if (lines.size() == 10)
            break;
        QString line = QStringLiteral("cible ") + QString::number(mismatch.target) + QStringLiteral(" : écrit ")
            + QString::number(mismatch.writtenTotal);
        // No total at all means that the target was not in what was read back, which is told as
        // "absente" and not as a score of 0. Several totals mean that the target came back more
        // than once, and they are joined: "écrit 540, lu 520 et 530".
        if (mismatch.readTotals.isEmpty()) {
            line += QStringLiteral(", lu : absente");
        } else {
            QStringList totals;
            for (qint64 total : mismatch.readTotals)
                totals.append(QString::number(total));
            line += QStringLiteral(", lu ") + totals.join(QStringLiteral(" et "));
        }
        lines.append(line);
    }
    // Without mismatches, verificationText() already gives the other changes as the main text, so
    // adding them here would say them twice.
    if (!readBack.mismatches.isEmpty() && !readBack.others.isEmpty())
        lines.append(otherChangesText(readBack));
    // Appended whatever the lists hold, so the details end by telling where the earlier table can
    // be found.
    lines.append(QStringLiteral("La table d'avant la mise à jour est dans Resultat-old.FIC et Resultat-old.ndx, "
                                "et dans l'historique des sauvegardes."));
    return lines.join(QLatin1Char('\n'));
}

QString readBackShownText(const ReadBack &readBack)
{
    // One score needs another preposition as well as the singular ("sur 1 score écrit" against
    // "des 12 scores écrits"), which is why counted() is not used.
    if (readBack.written == 1)
        return QStringLiteral("Result'arc montre ") + QString::number(readBack.shown)
            + QStringLiteral(" sur 1 score écrit.");
    return QStringLiteral("Result'arc montre ") + QString::number(readBack.shown) + QStringLiteral(" des ")
        + QString::number(readBack.written) + QStringLiteral(" scores écrits.");
}

QString readBackFailedText(const QString &reason)
{
    // Starts in lower case and has no full stop because unreadCountText() places it after a comma
    // and closes the sentence itself.
    return QStringLiteral("la relecture dans Result'arc a échoué (") + reason + QLatin1Char(')');
}

QString unreadCountText(const QString &countText, const QString &readBackFailure)
{
    QString text = countText;
    // The count texts end with a full stop, which has to go before the sentence continues: "12
    // scores écrits." becomes "12 scores écrits, la relecture dans Result'arc a échoué (…)." A
    // text without one is kept whole.
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text + QStringLiteral(", ") + readBackFailure + QLatin1Char('.');
}

QString unreadableAnswerText()
{
    return QStringLiteral("réponse illisible");
}

QString readBackMismatchStatusText()
{
    return QStringLiteral("Result'arc ne montre pas ce qui a été écrit");
}

QString launchFailedText(const QString &program)
{
    return QStringLiteral("Impossible de lancer le programme ") + program;
}

QString unreadableFileText(const QString &fileName)
{
    return QStringLiteral("Impossible de lire le fichier ") + fileName;
}

QString cannotCreateText(const QString &fileName)
{
    return QStringLiteral("Impossible de créer le fichier ") + fileName;
}

QString openFailedText(const QString &fileName)
{
    return QStringLiteral("Erreur durant l'ouverture de ") + fileName;
}

QString writeFailedText(const QString &fileName)
{
    return QStringLiteral("Erreur durant l'écriture de ") + fileName;
}

QString wddCopyFailedText(const QString &wddPath)
{
    return QStringLiteral("Impossible de copier le fichier FFTA.wdd dans ") + wddPath;
}

QString noCompetitionText()
{
    return QStringLiteral("Aucune compétition n'a été trouvée dans Result'arc");
}

QString archersUnreadText()
{
    return QStringLiteral("La liste des archers n'a pas pu être lue dans Result'arc.");
}

QString noArcherText()
{
    return QStringLiteral("Aucun archer n'est engagé sur ce départ : aucun fichier n'a été écrit.");
}

QString unknownCompetitionText(qint64 competition)
{
    return QStringLiteral("La compétition %1 n'existe pas dans Result'arc.").arg(competition);
}

QString unknownTargetsText()
{
    return QStringLiteral("Aucune cible du fichier n'existe dans Result'arc : rien n'a été changé. "
                          "Ce fichier vient peut-être d'une autre compétition.");
}

QString backupFailedText(const QString &file)
{
    return QStringLiteral("Impossible de copier le fichier ") + file;
}

QString updateFailedText()
{
    return QStringLiteral("Une erreur est survenue. Tous les scores n'ont pas pu être mis à jour.");
}

QString scoresUpdatedText()
{
    return QStringLiteral("Les scores ont été mis à jour dans Result'arc.");
}

QString stepText(JobStep step)
{
    // There is no default label, so a compiler that warns about unhandled enumerators can point
    // here when a step is added. The empty text after the switch serves values outside the
    // enumeration.
    switch (step) {
    case JobStep::Competitions:
        return QStringLiteral("Lecture des compétitions dans Result'arc…");
    case JobStep::Archers:
        return QStringLiteral("Lecture des archers…");
    case JobStep::Targets:
        return QStringLiteral("Vérification des cibles…");
    case JobStep::Current:
        return QStringLiteral("Lecture des scores actuels…");
    case JobStep::Script:
        return QStringLiteral("Écriture des scores dans Result'arc…");
    case JobStep::ReadBack:
        return QStringLiteral("Relecture des scores…");
    }
    return QString();
}

QString tableKeptText()
{
    return QStringLiteral("La table d'avant est gardée (Resultat-old.FIC et l'historique).");
}

QString restoreSourceText(const QString &entryName)
{
    // An empty entry name stands for the Resultat-old pair, as it does in restoreChoiceText(). The
    // leading "la " of the other form is what sourceSubject() looks for when it starts a sentence,
    // so the two must change together.
    return entryName.isEmpty() ? QStringLiteral("Resultat-old.FIC et Resultat-old.ndx")
                               : QStringLiteral("la sauvegarde ") + entryName;
}

QString restoreDoneText(const QString &source)
{
    return QStringLiteral("La table Resultat a été remise en place depuis ") + source + QLatin1Char('.');
}

QString restoreKeptText(const QString &savedEntry)
{
    // Left without a full stop because restoredNotice() goes on with " : " and a hint, while the
    // other notices close it themselves.
    return QStringLiteral("La table remplacée est gardée dans la sauvegarde ") + savedEntry;
}

QString restoreFailureText(const TableRestore::Outcome &outcome, const QString &source,
                           const QString &sourceFolder, const QString &directory)
{
    // Built before the switch because several cases end with it. A missing source does not use it:
    // the sentence and the folder say enough there.
    const QString detail = QStringLiteral(" (") + outcome.detail + QLatin1Char(')');
    switch (outcome.failure) {
    case TableRestore::Failure::None:
        break;
    case TableRestore::Failure::SourceMissing:
        return QStringLiteral("Rien n'a été changé : il manque Resultat.FIC ou Resultat.ndx dans ") + sourceFolder;
    // A failed copy of the data file and one of the index read the same, since the user faces the
    // same situation: nothing has been replaced yet.
    case TableRestore::Failure::DataCopy:
    case TableRestore::Failure::IndexCopy:
        return QStringLiteral("Rien n'a été changé : impossible de copier ") + source + QStringLiteral(" dans ")
            + directory + detail;
    case TableRestore::Failure::SaveFailed:
        return QStringLiteral("Rien n'a été changé : la table en place n'a pas pu être sauvegardée") + detail;
    // The one case that does not open with "Rien n'a été changé": the failure came while the files
    // in place were being replaced, so the text says that the earlier table stayed and suggests
    // that Result'arc may still have it open.
    case TableRestore::Failure::Swap:
        return QStringLiteral("Impossible de remplacer Resultat.FIC et Resultat.ndx : Result'arc est-il encore "
                              "ouvert ? La table d'avant est restée en place")
            + detail;
    }
    // Reached for Failure::None, which has nothing to explain.
    return QString();
}

Notice lockRefusedNotice(const QString &folder, WorkLock::Result result, const WorkLock::Refusal &refusal)
{
    // Turns the answer of WorkLock::lock() into a message. Busy and Elsewhere share the Busy
    // verdict but not the text: for a copy on this computer it is enough to wait, whereas a lock
    // from another computer may have to be removed by hand, so only that case carries the advice.
    switch (result) {
    case WorkLock::Result::Taken:
        break;
    case WorkLock::Result::Unavailable:
        // The system's reason is added only when there is one, so that the box does not show an
        // introduction with nothing behind it.
        return Notice::error(Notice::Verdict::WriteFailed, QStringLiteral("Dossier de travail"),
                             workFolderUnwritableText(folder),
                             refusal.reason.isEmpty() ? QString() : lockUnavailableReason(refusal.reason));
    case WorkLock::Result::Busy:
        return Notice::error(Notice::Verdict::Busy, QStringLiteral("Ostrel est déjà au travail"),
                             folderBusyText(folder));
    case WorkLock::Result::Elsewhere:
        return Notice::error(Notice::Verdict::Busy, lockElsewhereTitle(),
                             lockElsewhereText(folder, refusal.holder.host, refusal.holder.since),
                             lockElsewhereAdvice(refusal.path));
    }
    // Reached for Taken: a lock that was obtained gives a default Notice.
    return Notice();
}

Notice launchFailedNotice(const QString &program)
{
    return Notice::error(Notice::Verdict::HelperFailed, QStringLiteral("Erreur de lancement"),
                         launchFailedText(program));
}

Notice helpersMissingNotice(const HelperCheck &check)
{
    // The same list decides whether there is a notice at all and, by its size, between singular
    // and plural in both the title and the text. Joining with " et " reads well for the two
    // programs named below; a third would need commas, as numbersListed() does.
    const QStringList missing = check.missing();
    if (missing.isEmpty())
        return Notice();
    const QString which = missing.size() == 1
        ? missing.first() + QStringLiteral(" est introuvable dans ")
        : missing.join(QStringLiteral(" et ")) + QStringLiteral(" sont introuvables dans ");
    return Notice::error(Notice::Verdict::HelperFailed,
                         missing.size() == 1 ? QStringLiteral("Programme introuvable")
                                             : QStringLiteral("Programmes introuvables"),
                         which + check.folder()
                             + QStringLiteral(". Copiez-y les programmes SQLSelect.exe et SQLScript.exe fournis "
                                              "avec Result'arc, avec les fichiers qui sont à côté d'eux (voir "
                                              "LISEZMOI.txt dans ce dossier), puis recommencez."));
}

Notice directoryRefusedNotice(const ResultarcDirectory &checked, const QString &typed)
{
    // Stays as it is for Failure::None, so a directory that was accepted gives a default Notice.
    Notice notice;
    switch (checked.failure()) {
    case ResultarcDirectory::Failure::None:
        break;
    case ResultarcDirectory::Failure::NoProgram:
        notice = Notice::error(Notice::Verdict::BadInput, QStringLiteral("Fichier ffta.exe introuvable"),
                               QStringLiteral("Ce dossier ne semble pas contenir Resultarc."));
        // The box has a short sentence, while the console text also names the missing file and the
        // folder exactly as it was typed, because the command line shows no form in which to look
        // it up.
        notice.console = QStringLiteral("Ce dossier ne semble pas contenir Result'arc : ffta.exe introuvable dans ")
            + typed;
        break;
    case ResultarcDirectory::Failure::WddCopyFailed:
        notice = Notice::error(Notice::Verdict::BadInput, QStringLiteral("Copie impossible"),
                               wddCopyFailedText(checked.wddPath()));
        break;
    case ResultarcDirectory::Failure::WddMissing:
        // wddPath() names the file itself, so path() is used to cut off the last part and show
        // only the folder that was searched.
        notice = Notice::error(Notice::Verdict::BadInput, QStringLiteral("Fichier FFTA.wdd introuvable"),
                               QStringLiteral("FFTA.wdd introuvable dans ")
                                   + QDir::toNativeSeparators(QFileInfo(checked.wddPath()).path())
                                   + QStringLiteral(" : ce dossier ne semble pas être une installation complète "
                                                    "de Result'arc."));
        break;
    }
    return notice;
}

namespace {

// How a query helper that ran ended, as a box's details; nothing when it
// never started.
QString ranHelperEnd(const HelperEnd &helper)
{
    // Tests started first because the exit code of a program that never ran means nothing:
    // helperEndText() would otherwise present it as "Code de sortie".
    return helper.started ? helperEndText(helper) : QString();
}

// Plain char arrays instead of QString objects, so nothing has to be constructed at program start;
// each notice converts them with fromUtf8() when it is made.
const char exportFileTitle[] = "Erreur fichier";
const char archerListTitle[] = "Liste des archers";

} // namespace

Notice noCompetitionNotice()
{
    // NothingToDo says that the query worked and found nothing. competitionsUnreadNotice() shows
    // the same title and text under HelperFailed, so code that must tell the two apart should use
    // the verdict and not the words.
    return Notice::error(Notice::Verdict::NothingToDo, QStringLiteral("Aucune compétition"), noCompetitionText());
}

Notice competitionsUnreadNotice(const HelperEnd &helper)
{
    // The same box as for none: a failed list is told by how the helper ended.
    return Notice::error(Notice::Verdict::HelperFailed, QStringLiteral("Aucune compétition"), noCompetitionText(),
                         ranHelperEnd(helper));
}

Notice archersUnreadNotice(const HelperEnd &helper)
{
    // The details stay empty when the helper never started, as there is then no end to describe.
    return Notice::error(Notice::Verdict::HelperFailed, QStringLiteral("Erreur Result'arc"), archersUnreadText(),
                         ranHelperEnd(helper));
}

Notice noArcherNotice()
{
    return Notice::warning(Notice::Verdict::NothingToDo, QStringLiteral("Aucun archer"), noArcherText());
}

Notice unknownCompetitionNotice(qint64 competition)
{
    // The title is left empty, as it is in the lock removal notices; the sentence alone carries
    // the message.
    return Notice::error(Notice::Verdict::BadInput, QString(), unknownCompetitionText(competition));
}

Notice exportOpenFailedNotice(const QString &fileName)
{
    return Notice::error(Notice::Verdict::WriteFailed, QString::fromUtf8(exportFileTitle), openFailedText(fileName));
}

Notice exportWriteFailedNotice(const QString &fileName)
{
    return Notice::error(Notice::Verdict::WriteFailed, QString::fromUtf8(exportFileTitle), writeFailedText(fileName));
}

Notice exportSavedNotice(const QString &fileName, int archers)
{
    return Notice::information(QString::fromUtf8(archerListTitle),
                               QStringLiteral("La liste des archers a été enregistrée dans le fichier ") + fileName,
                               archerCountText(archers));
}

Notice exportStreamedNotice(bool written, int archers)
{
    // "la sortie standard" takes the place of a file name, which gives "Erreur durant l'écriture
    // de la sortie standard". The number of archers is ignored in that case, since the output may
    // be incomplete.
    if (!written)
        return exportWriteFailedNotice(QStringLiteral("la sortie standard"));
    return Notice::information(QString::fromUtf8(archerListTitle),
                               counted(archers, QStringLiteral("archer écrit"), QStringLiteral("archers écrits"))
                                   + QStringLiteral(" sur la sortie standard"));
}

namespace {

// "Verrou retiré : " + the lock file + whose it was, and since when.
QString lockRemovedText(const QString &lockPath, const WorkLock::Holder &holder)
{
    QString text = QStringLiteral("Verrou retiré : ") + QDir::toNativeSeparators(lockPath);
    // Both forms open a bracket that the return statement closes, with the optional date in
    // between, so changing one of the three parts means checking the others.
    text += holder.host.isEmpty() ? QStringLiteral(" (son propriétaire ne pouvait pas être lu")
                                  : QStringLiteral(" (Ostrel sur l'ordinateur ") + holder.host;
    // The date is that of the lock file as WorkLock read it before the removal. It is invalid when
    // the file gave none, and then the comma goes as well.
    if (holder.since.isValid()) {
        text += QStringLiteral(", depuis le ") + holder.since.toString(QStringLiteral("dd/MM/yyyy"))
            + QStringLiteral(" à ") + holder.since.toString(QStringLiteral("HH:mm"));
    }
    return text + QStringLiteral(").");
}

QString dateTimeText(const QDateTime &when)
{
    // Expects a valid date: toString() gives an empty text for an invalid one. Functions that may
    // receive such a date test isValid() themselves before writing any words around it.
    return when.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" à ")
        + when.toString(QStringLiteral("HH:mm"));
}

QString sizeText(const QString &file, qint64 bytes)
{
    // A negative size means that the file is absent, while 0 is a real size and gives "0 octets".
    // The French locale groups the digits, so 1234567 is shown in three groups.
    return bytes < 0 ? file + QStringLiteral(" absent")
                     : file + QLatin1Char(' ') + QLocale(QLocale::French).toString(bytes) + QStringLiteral(" octets");
}

// "La sauvegarde X" or "Resultat-old.FIC et Resultat-old.ndx", to begin a
// sentence.
QString sourceSubject(const QString &source)
{
    // mid(3) skips "la " so that a capital can replace it: "la sauvegarde X" becomes "La
    // sauvegarde X". The Resultat-old pair has no article and gets "La copie " in front. Either
    // way the subject is feminine singular, which the callers count on when they add "est abîmée"
    // or "vient de".
    return source.startsWith(QStringLiteral("la ")) ? QStringLiteral("La ") + source.mid(3)
                                                     : QStringLiteral("La copie ") + source;
}

} // namespace

Notice lockRemovalNotice(WorkLock::Removal removal, const QString &folder, const QString &lockPath,
                         const WorkLock::Holder &holder, const QString &reason)
{
    switch (removal) {
    // Gives a default Notice, because "no lock" is told once for both folders by noLockNotice()
    // and not for each folder.
    case WorkLock::Removal::NoLock:
        break;
    case WorkLock::Removal::Removed:
        return Notice::information(QString(), lockRemovedText(lockPath, holder));
    // Uses the same words as a refused lock(), since the cause is the same: a copy of the program
    // on this computer is still at work in the folder.
    case WorkLock::Removal::HeldHere:
        return Notice::error(Notice::Verdict::Busy, QString(), folderBusyText(folder));
    case WorkLock::Removal::Failed:
        return Notice::error(Notice::Verdict::WriteFailed, QString(),
                             QStringLiteral("Impossible de retirer le verrou ") + QDir::toNativeSeparators(lockPath)
                                 + QStringLiteral(" : ") + reason);
    }
    return Notice();
}

Notice noLockNotice(const QString &directory, const QString &workFolder)
{
    // The second folder is named only when it differs from the first, so that the same path does
    // not appear twice. The comparison is on the text, so two spellings of one folder count as
    // two.
    return Notice::information(QString(), QStringLiteral("Aucun verrou à retirer dans ") + directory
                                              + (workFolder == directory ? QString()
                                                                         : QStringLiteral(" ni dans ") + workFolder)
                                              + QLatin1Char('.'));
}

Notice noBackupNotice(const QString &historyFolder)
{
    // On standard error, as before: standard output holds the list alone.
    return Notice::warning(Notice::Verdict::Done, QString(),
                           QStringLiteral("Aucune sauvegarde dans ") + QDir::toNativeSeparators(historyFolder));
}

QString restoreChoiceText(const QDateTime &made, const QString &entryName, qint64 dataSize, qint64 indexSize,
                          const QString &state)
{
    // Holds no "le ", because this form also opens a line. The branch for the old pair adds the
    // article itself, and only before a real date, so that "le date inconnue" cannot appear.
    const QString when =
        made.isValid() ? made.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) : QStringLiteral("date inconnue");
    QString text;
    // An empty entry name means the Resultat-old pair, which is described by its origin; the two
    // sizes are not used then.
    if (entryName.isEmpty()) {
        text = QStringLiteral("Resultat-old.FIC et Resultat-old.ndx : la copie faite par la dernière mise à jour, ")
            + (made.isValid() ? QStringLiteral("le ") + when : when);
    } else {
        text = when + QStringLiteral(" (sauvegarde ") + entryName + QStringLiteral(") : ")
            + sizeText(QStringLiteral("Resultat.FIC"), dataSize) + QStringLiteral(", ")
            + sizeText(QStringLiteral("Resultat.ndx"), indexSize);
    }
    // The state, such as the mark from damagedChoiceMark(), goes last behind a dash, and nothing
    // is added when it is empty. The three functions that word a choice end this way, so their
    // lines look alike in one list.
    return state.isEmpty() ? text : text + QStringLiteral(" — ") + state;
}

QString restoreChoiceText(const QDateTime &made, const QString &entryName, const QString &purpose,
                          bool withSizes, qint64 dataSize, qint64 indexSize, const QString &state)
{
    // With no recorded purpose the other overload takes over, which shows the sizes instead and
    // also knows the Resultat-old pair. Beyond this test the line speaks of a "sauvegarde", so
    // entryName should then hold a name.
    if (purpose.isEmpty())
        return restoreChoiceText(made, entryName, dataSize, indexSize, state);
    const QString when =
        made.isValid() ? made.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) : QStringLiteral("date inconnue");
    QString text = when + QStringLiteral(" (sauvegarde ") + entryName + QStringLiteral(") : ") + purpose;
    // The purpose normally tells the entries apart; the sizes are added after it only when the
    // caller asks for them.
    if (withSizes)
        text += QStringLiteral(" ; ") + sizeText(QStringLiteral("Resultat.FIC"), dataSize) + QStringLiteral(", ")
            + sizeText(QStringLiteral("Resultat.ndx"), indexSize);
    return state.isEmpty() ? text : text + QStringLiteral(" — ") + state;
}

QString oldPairChoiceText(const QDateTime &made, const QString &sameAsEntry, bool entryDamaged, const QString &state)
{
    // Describes the old pair together with the history entry that holds the same copy, so that the
    // user does not take them for two different tables. When that entry has been damaged since,
    // the line says so, because the pair is then the one of the two still worth choosing.
    QString text = QStringLiteral("Resultat-old.FIC et Resultat-old.ndx : la copie faite par la dernière mise à jour, ")
        + (made.isValid() ? QStringLiteral("le ") + made.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"))
                          : QStringLiteral("date inconnue"))
        + (entryDamaged ? QStringLiteral(", la même que la sauvegarde ") + sameAsEntry
                              + QStringLiteral(" (abîmée depuis dans l'historique)")
                        : QStringLiteral(", la même que la sauvegarde ") + sameAsEntry);
    return state.isEmpty() ? text : text + QStringLiteral(" — ") + state;
}

QString updatePurposeText(const QString &resultsFile, const QString &competition, int shoot, int scores)
{
    // Collects the known facts in a list, so that the commas come out right whatever is missing.
    // For example, file "r.csv", competition "Paris", shoot 2 and 12 scores give "avant la mise à
    // jour de r.csv (Paris, départ 2, 12 scores)".
    QStringList what;
    if (!competition.isEmpty())
        what.append(competition);
    if (shoot > 0)
        what.append(QStringLiteral("départ ") + QString::number(shoot));
    // Plural only above 1, so 0 gives "0 score" here, unlike counted(), which would give "0
    // scores".
    const QString count = QString::number(scores) + (scores > 1 ? QStringLiteral(" scores") : QStringLiteral(" score"));
    // Without a file name the count moves out of the brackets and becomes what was updated: "avant
    // la mise à jour de 12 scores (Paris, départ 2)". The brackets go too when neither the
    // competition nor the shoot is known.
    if (resultsFile.isEmpty()) {
        return QStringLiteral("avant la mise à jour de ") + count
            + (what.isEmpty() ? QString() : QStringLiteral(" (") + what.join(QStringLiteral(", ")) + QLatin1Char(')'));
    }
    what.append(count);
    return QStringLiteral("avant la mise à jour de ") + resultsFile + QStringLiteral(" (") + what.join(QStringLiteral(", "))
        + QLatin1Char(')');
}

QString restorePurposeText(const QDateTime &restoredCopy)
{
    // Names the copy by its date when that is known. Like updatePurposeText(), it starts with
    // "avant", because a backup holds the table as it was before the operation it is named after.
    return restoredCopy.isValid()
        ? QStringLiteral("avant la remise en place de la copie du ")
            + restoredCopy.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"))
        : QStringLiteral("avant la remise en place d'une autre copie");
}

QString oldPairEntryUnrecordedReason(const QString &entryName)
{
    // One of a family of reasons, down to oldPairChangedReason(), written to fit after a colon or
    // inside brackets: lower case at the start unless a file name comes first, and no full stop.
    // "elle" refers to the copy that the surrounding sentence speaks of. The file name comes from
    // EntryManifest, so it follows any change made there.
    return QStringLiteral("la sauvegarde ") + entryName + QStringLiteral(" faite avec elle n'a pas d'empreinte (")
        + EntryManifest::fileName() + QLatin1Char(')');
}

QString changedSinceMadeReason(const QString &file)
{
    return file + QStringLiteral(" a changé depuis qu'elle a été faite");
}

QString missingFileReason(const QString &file)
{
    return file + QStringLiteral(" manque");
}

QString noManifestReason()
{
    return QStringLiteral("elle n'a pas d'empreinte (") + EntryManifest::fileName() + QLatin1Char(')');
}

QString oldPairNotRecordedReason()
{
    return QStringLiteral("aucune sauvegarde de l'historique n'a été faite avec elle");
}

QString oldPairEntryGoneReason(const QString &entryName)
{
    return QStringLiteral("la sauvegarde ") + entryName + QStringLiteral(" faite avec elle n'est plus dans l'historique");
}

QString oldPairChangedReason(const QString &file, const QString &entryName)
{
    return file + QStringLiteral(" ne correspond plus à la sauvegarde ") + entryName
        + QStringLiteral(" faite en même temps");
}

QString damagedChoiceMark(const QString &reason)
{
    // Keep the word in front: it tells a copy known to be bad from one that merely cannot be
    // checked, which unverifiableChoiceMark() words as "non vérifiable".
    return damagedEntryMark() + QStringLiteral(" : ") + reason;
}

QString unverifiableChoiceMark(const QString &reason)
{
    return QStringLiteral("non vérifiable : ") + reason;
}

Notice nothingToRestoreNotice()
{
    return Notice::error(Notice::Verdict::NothingToDo, QStringLiteral("Rien à remettre"),
                         QStringLiteral("Aucune copie de la table Resultat n'est gardée pour ce dossier de Result'arc."));
}

Notice damagedCopyNotice(const QString &source, const QString &reason, int othersUsable)
{
    // The box and the console need different advice. In the box the user can choose again,
    // provided that another copy in the list is usable; on the command line the way on is --force,
    // which the console text names.
    Notice notice = Notice::error(
        Notice::Verdict::BadInput, QStringLiteral("Copie abîmée"),
        QStringLiteral("Cette copie ne peut pas être remise : ") + reason
            + QStringLiteral(". Result'arc ne pourrait plus ouvrir sa table. Rien n'a été changé."),
        othersUsable > 0 ? QStringLiteral("Choisissez une autre copie dans la liste.")
                         : QStringLiteral("Aucune autre copie de la liste ne peut être remise."));
    notice.console = sourceSubject(source) + QStringLiteral(" est abîmée : ") + reason
        + QStringLiteral(". Rien n'a été changé. Ajoutez --force pour la remettre quand même.");
    return notice;
}

QString unverifiableCopyQuestion(const QString &reason)
{
    // The same explanation as in unverifiableCopyNotice(), but put as a question: this one can be
    // answered on the spot, while the notice reports a refusal that has already been made.
    return QStringLiteral("Cette copie ne peut pas être contrôlée (") + reason
        + QStringLiteral("). La remettre quand même ?");
}

Notice unverifiableCopyNotice(const QString &reason)
{
    Notice notice = Notice::error(Notice::Verdict::BadInput, QStringLiteral("Copie non vérifiable"),
                                  QStringLiteral("Cette copie ne peut pas être contrôlée (") + reason
                                      + QStringLiteral("). Rien n'a été changé."));
    // Replaces the text on the command line, where no question was asked, and names the switch
    // that gives the consent.
    notice.console = QStringLiteral("Cette copie ne peut pas être contrôlée (") + reason
        + QStringLiteral(") : rien n'a été changé. Ajoutez --force pour la remettre quand même.");
    return notice;
}

Notice otherDirectoryNotice(const QString &source, const QString &origin, const QString &directory)
{
    Notice notice = Notice::error(Notice::Verdict::BadInput, QStringLiteral("Copie d'un autre dossier"),
                                  QStringLiteral("Cette copie vient de ") + origin + QStringLiteral(", pas de ")
                                      + directory + QStringLiteral(". Rien n'a été changé."));
    // The subject is built from the source here because a console line stands alone, whereas the
    // box can say "Cette copie". Like the other refusals that can be overridden, it ends with the
    // --force hint.
    notice.console = sourceSubject(source) + QStringLiteral(" vient de ") + origin + QStringLiteral(", pas de ")
        + directory + QStringLiteral(". Ajoutez --force pour la remettre quand même.");
    return notice;
}

Notice forcedCopyNotice(const QString &source, bool damaged, const QString &reason)
{
    // A warning with the verdict Done, since the restore goes ahead in spite of it. The reason
    // stays in brackets, and the two forms keep a copy known to be damaged apart from one that
    // could not be checked.
    return Notice::warning(Notice::Verdict::Done, QStringLiteral("Remettre la table"),
                           damaged ? sourceSubject(source) + QStringLiteral(" est abîmée (") + reason
                                   + QStringLiteral(") : elle est remise quand même, telle quelle.")
                                   : sourceSubject(source) + QStringLiteral(" ne peut pas être contrôlée (")
                                   + reason + QStringLiteral(") : elle est remise telle quelle, sans contrôle."));
}

Notice restoredNotice(const QString &source, const QString &savedEntry)
{
    // When the replaced table was saved, the details tell how to undo the restore: by choosing
    // that entry in the same list. Without a saved entry there is no way back to offer, and the
    // details stay empty.
    Notice notice = Notice::information(
        QStringLiteral("Table remise en place"), restoreDoneText(source),
        savedEntry.isEmpty() ? QString()
                             : restoreKeptText(savedEntry)
                + QStringLiteral(" : pour défaire cette remise en place, choisissez-la dans la même liste."));
    notice.console = restoreDoneText(source);
    if (!savedEntry.isEmpty()) {
        // The command line has no list to choose from, so the hint becomes the exact command, with
        // the entry's name as its argument.
        notice.console += QLatin1Char('\n') + restoreKeptText(savedEntry) + QStringLiteral(" : « ostrel-cli restore ")
            + savedEntry + QStringLiteral(" » la remet en place.");
    }
    return notice;
}

Notice restoreFailedNotice(const TableRestore::Outcome &outcome, const QString &source, const QString &sourceFolder,
                           const QString &directory)
{
    // Lists only the exceptions: a missing source is a matter of input, and a failure not listed
    // here falls back to WriteFailed through the default of value(). A new failure of another
    // nature therefore needs an entry of its own.
    static const QMap<TableRestore::Failure, Notice::Verdict> verdicts{
        {TableRestore::Failure::SourceMissing, Notice::Verdict::BadInput},
    };
    return Notice::error(verdicts.value(outcome.failure, Notice::Verdict::WriteFailed),
                         QStringLiteral("Remise en place impossible"),
                         restoreFailureText(outcome, source, sourceFolder, directory));
}

Notice interruptedRestoreFinishedNotice(const QString &directory, const QString &source, const QDateTime &started,
                                        const QString &savedEntry)
{
    // Given as information, since the restore ended as it was meant to. The start time tells the
    // user which restore this was, as it was begun before the interruption.
    return Notice::information(
        QStringLiteral("Remise en place terminée"),
        QStringLiteral("Une remise en place interrompue a été terminée : la table Resultat de ") + directory
            + QStringLiteral(" a été remise en place depuis ") + source + QStringLiteral(" (commencée le ")
            + dateTimeText(started) + QStringLiteral(")."),
        savedEntry.isEmpty() ? QString() : restoreKeptText(savedEntry) + QLatin1Char('.'));
}

Notice interruptedRestoreBlockedNotice(const QString &directory, const QString &source, const QDateTime &started,
                                       const QString &savedEntry)
{
    // The files are not in the state in which the interrupted restore left them, so something else
    // has touched them; the text promises that they are left alone. The way out is offered only
    // when a backup from before that restore exists.
    return Notice::error(
        Notice::Verdict::WriteFailed, QStringLiteral("Remise en place interrompue"),
        QStringLiteral("Une remise en place interrompue (") + source + QStringLiteral(", commencée le ")
            + dateTimeText(started) + QStringLiteral(") n'a pas pu être terminée : les fichiers Resultat de ")
            + directory + QStringLiteral(" ne sont pas comme elle les a laissés. Ils sont laissés tels quels."),
        savedEntry.isEmpty() ? QString()
                             : QStringLiteral("La table d'avant cette remise en place est dans la sauvegarde ")
                + savedEntry + QStringLiteral(" : « ostrel-cli restore ") + savedEntry
                + QStringLiteral(" » la remet en place."));
}

QString moreRefusedText(int more)
{
    // Expects at least 1: the text announces further lines, and 0 would read "0 autre ligne
    // refusée". The ellipsis is given by its code, U+2026.
    return QChar(0x2026) + QStringLiteral(" et ")
        + (more > 1 ? QString::number(more) + QStringLiteral(" autres lignes refusées")
                    : QString::number(more) + QStringLiteral(" autre ligne refusée"))
        + QLatin1Char('.');
}

QStringList refusedLineNotes(const QVector<const ReviewLine *> &refused)
{
    // Gives one note for each refused line up to refusedLinesShown, then a single note that counts
    // the rest, so the list holds at most one more than that limit. The lines are only read
    // through the pointers, which must not be null; the notes are copies that can outlive them.
    QStringList notes;
    for (const ReviewLine *line : refused) {
        if (notes.size() == refusedLinesShown)
            break;
        notes.append(QStringLiteral("ligne ") + QString::number(line->number) + QStringLiteral(" : ")
                     + resultLineBoxText(line->error) + consoleText(line->text));
    }
    // Added only when something was left out. The subtraction is exact because the loop stops at
    // precisely that many notes.
    if (refused.size() > refusedLinesShown)
        notes.append(moreRefusedText(refused.size() - refusedLinesShown));
    return notes;
}

Notice refusedLineNotice(int number, ResultLineError error, const QString &text)
{
    return Notice::error(Notice::Verdict::LinesRefused, QStringLiteral("Erreur ligne ") + QString::number(number),
                         resultLineBoxText(error) + shownText(text));
}

Notice noScoreNotice(const ReviewLine *firstRefused, const QStringList &notes, const QString &cause)
{
    const QString text = QStringLiteral("Aucune ligne ne donne de score : rien n'a été changé dans Result'arc.");
    QStringList details;
    // Two optional parts, the cause and the first refused line, joined by a line break. As a list,
    // they leave no blank line when one of them is missing.
    if (!cause.isEmpty())
        details.append(cause);
    // A null pointer means that no line was refused, for instance when the file gave no line to
    // refuse.
    if (firstRefused) {
        details.append(QStringLiteral("Ligne ") + QString::number(firstRefused->number) + QStringLiteral(" : ")
                       + resultLineBoxText(firstRefused->error) + shownText(firstRefused->text));
    }
    Notice notice = Notice::error(Notice::Verdict::NothingToDo, QStringLiteral("Aucun score"), text,
                                  details.join(QLatin1Char('\n')));
    // The command line has listed the lines already.
    notice.console = cause.isEmpty() ? text : text + QLatin1Char('\n') + cause;
    // The notes are handed over as the caller made them; the console text does not repeat the
    // refused line because it is among what has been listed.
    notice.notes = notes;
    return notice;
}

Notice unknownTargetsNotice(const QStringList &notes)
{
    Notice notice = Notice::error(Notice::Verdict::NothingToDo, QStringLiteral("Cibles inconnues"),
                                  unknownTargetsText());
    notice.notes = notes;
    return notice;
}

Notice tableMissingNotice(const QString &directory)
{
    Notice notice = Notice::error(Notice::Verdict::BadInput, QStringLiteral("Copie impossible"),
                                  backupFailedText(QStringLiteral("Resultat.FIC")));
    // Extends the text of the box instead of wording a new one, so both begin alike; the folder is
    // added for the command line.
    notice.console = notice.text + QStringLiteral(" : il n'est pas dans ") + directory;
    return notice;
}

Notice backupFailedNotice(const QString &file, const QString &systemReason)
{
    return Notice::error(Notice::Verdict::WriteFailed, QStringLiteral("Copie impossible"), backupFailedText(file),
                         systemReason.isEmpty() ? QString() : lockUnavailableReason(systemReason));
}

Notice scriptFileNotice(const QString &fileName, const QString &systemReason)
{
    return Notice::error(Notice::Verdict::WriteFailed, QStringLiteral("Erreur ouverture fichier"),
                         cannotCreateText(fileName),
                         systemReason.isEmpty() ? QString() : lockUnavailableReason(systemReason));
}

Notice updateFailedNotice(const HelperEnd &end, const QString &readBackLine)
{
    // The helper's end comes first and what the table shows now comes second, so the reader sees
    // the cause before its effect. The second part is skipped when the caller has nothing to
    // report.
    QString details = helperEndText(end);
    if (!readBackLine.isEmpty())
        details += QLatin1Char('\n') + readBackLine;
    return Notice::error(Notice::Verdict::HelperFailed, QStringLiteral("Erreur mise à jour"), updateFailedText(),
                         details);
}

Notice readBackDiffersNotice(const ReadBack &readBack)
{
    // The short statement goes in the text and the list by target in the details. Both are derived
    // from the same ReadBack, so their counts agree.
    return Notice::error(Notice::Verdict::NotReadBack, verificationTitle(), verificationText(readBack),
                         verificationDetails(readBack));
}

Notice scoresNotReadNotice(const QString &reason, int written, int leftOut, const QString &keptLine)
{
    // A warning and not an error: the script was passed to Result'arc and only the check is
    // lacking. The count therefore uses scoreCountText(), which does not claim that the scores
    // were read again.
    return Notice::warning(Notice::Verdict::NotReadBack, readBackUncheckedTitle(), readBackUncheckedText(reason),
                           scoreCountText(written, leftOut) + QLatin1Char('\n') + keptLine);
}

Notice scoresUpdatedNotice(const QString &countLine, const QString &keptLine)
{
    return Notice::information(QStringLiteral("Mise à jour des scores"), scoresUpdatedText(),
                               countLine + QLatin1Char('\n') + keptLine);
}

QString historyNotKeptText(const QString &reason)
{
    // Used in place of tableKeptText() when the history could not be written, because that
    // sentence promises both copies. The reason goes in brackets, which is why the history failure
    // texts below start in lower case and have no full stop.
    return QStringLiteral("La table d'avant est gardée dans Resultat-old.FIC seulement : l'historique n'a pas pu "
                          "être écrit (")
        + reason + QStringLiteral(").");
}

QString historyFolderFailure(const QString &folder)
{
    return QStringLiteral("impossible de créer le dossier ") + QDir::toNativeSeparators(folder);
}

QString historyEntryFailure(const QString &folder)
{
    return QStringLiteral("impossible d'ajouter une sauvegarde dans ") + QDir::toNativeSeparators(folder);
}

QString historyCopyFailure(const QString &entry)
{
    return QStringLiteral("impossible de copier la table dans ") + QDir::toNativeSeparators(entry);
}

Notice resultsFileMissingNotice(const QString &fileName)
{
    return Notice::error(Notice::Verdict::BadInput, QStringLiteral("Erreur lecture fichier"),
                         QStringLiteral("Fichier des résultats introuvable : ") + fileName);
}

Notice resultsFileUnreadableNotice(const QString &fileName)
{
    return Notice::error(Notice::Verdict::BadInput, QStringLiteral("Erreur lecture fichier"),
                         unreadableFileText(fileName));
}

QString queryFailureText(const ResultarcAccess::Answer &answer, const QString &program)
{
    // Gives the cause of a query that brought no rows as a piece of text without a line break of
    // its own, so it can be put inside brackets. Rows has no cause and gives an empty text; a
    // program that did not run is told as a launch failure; Failed goes on to the helper's end
    // below.
    switch (answer.status) {
    case ResultarcAccess::Answer::Status::Rows:
        return QString();
    case ResultarcAccess::Answer::Status::NotStarted:
    case ResultarcAccess::Answer::Status::NotRun:
        return launchFailedText(program);
    case ResultarcAccess::Answer::Status::Failed:
        break;
    }
    const HelperEnd &end = answer.helper;
    // The helper ended normally with code 0, yet the answer counts as failed, so the fault lies in
    // what it wrote. "Code de sortie : 0" would explain nothing here.
    if (!end.crashed && !end.timedOut && end.exitCode == 0)
        return unreadableAnswerText();
    // Puts the helper's end and its error line on one line: "Code de sortie : 3" and the message
    // below it become "Code de sortie : 3 — message".
    return helperEndText(end).replace(QLatin1Char('\n'), QStringLiteral(" — "));
}

Notice interruptedUpdateNotice(const QDateTime &started, int written, const QString &found, bool complete,
                               bool read)
{
    const QString when = started.isValid()
        ? QStringLiteral(" commencée le ") + started.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" à ")
            + started.toString(QStringLiteral("HH:mm"))
        : QString();
    const QString text = QStringLiteral("La mise à jour de ")
        + (written == 1 ? QStringLiteral("1 score") : QString::number(written) + QStringLiteral(" scores")) + when
        + QStringLiteral(" n'a pas été vue jusqu'à son terme : Ostrel a été fermé pendant l'écriture.");
    // Tested before "complete", which means nothing when the scores could not be read. "found" has
    // two roles: in this case it is the reason of the failure and goes in brackets; in the cases
    // below it is a whole sentence about what the table holds.
    if (!read) {
        return Notice::warning(Notice::Verdict::NotReadBack, QStringLiteral("Mise à jour interrompue"), text,
                               QStringLiteral("Ostrel n'a pas pu relire les scores (") + found
                                   + QStringLiteral(") : vérifiez-les dans Result'arc."));
    }
    // Even when all the scores turn out to be there, the notice is given, as the user saw the
    // program close in the middle of the update; it is then plain information with no call to
    // check anything.
    if (complete) {
        Notice notice = Notice::information(QStringLiteral("Mise à jour interrompue"), text, found);
        return notice;
    }
    return Notice::warning(Notice::Verdict::NotReadBack, QStringLiteral("Mise à jour interrompue"), text,
                           found + QStringLiteral(" Vérifiez les scores dans Result'arc : la table d'avant est "
                                                  "gardée dans Resultat-old.FIC et l'historique."));
}

namespace {

// "1 et 2", "1, 2 et 3".
QString numbersListed(const QStringList &items)
{
    // Nought or one item has no "et": the join gives an empty text or the item itself. This also
    // keeps last() away from an empty list.
    if (items.size() < 2)
        return items.join(QString());
    return QStringList(items.mid(0, items.size() - 1)).join(QStringLiteral(", ")) + QStringLiteral(" et ")
        + items.last();
}

QString totalsListed(const QVector<qint64> &totals)
{
    // Joins with " et " throughout, so three totals read "540 et 541 et 542". A target can have
    // several totals when the table shows it more than once.
    QStringList shown;
    for (qint64 total : totals)
        shown.append(QString::number(total));
    return shown.join(QStringLiteral(" et "));
}

// The other targets named in one text, at most this many.
constexpr int otherChangesNamed = 10;

} // namespace

QString targetsNotCheckedText(const QString &reason)
{
    return QStringLiteral("Les cibles n'ont pas pu être vérifiées (") + reason + QLatin1Char(')');
}

QString currentTotalsText(const QVector<qint64> &totals)
{
    // No total is shown as a dash (U+2014), so that a target without a score cannot be mistaken
    // for one with a total of 0.
    return totals.isEmpty() ? QString(QChar(0x2014)) : totalsListed(totals);
}

QString newScoreText()
{
    return QStringLiteral("nouveau");
}

QString unchangedScoreText()
{
    return QStringLiteral("inchangé");
}

QString replacesScoreText(const QVector<qint64> &totals)
{
    // Meant for a target that has a total already: an empty list would leave "remplace " with
    // nothing after it. newScoreText() is the word for that case.
    return QStringLiteral("remplace ") + totalsListed(totals);
}

QString replacedScoresText(int targets)
{
    return QString::number(targets)
        + (targets == 1 ? QStringLiteral(" de ces cibles a déjà un score dans Result'arc : il sera remplacé.")
                        : QStringLiteral(" de ces cibles ont déjà un score dans Result'arc : il sera remplacé."));
}

QString impossibleRemark()
{
    // An example of such a line: five 10s and three 9s are worth 77 by themselves, so a total of
    // 70 cannot be right.
    return QStringLiteral("impossible : les 10 et les 9 valent plus que le total");
}

QString lowerScoreRemark(qint64 before, qint64 after)
{
    // Only words the change and does not compare: the caller decides that the score went down. 560
    // and 540 give "score en baisse (560 → 540)".
    return QStringLiteral("score en baisse (") + QString::number(before) + QStringLiteral(" → ")
        + QString::number(after) + QLatin1Char(')');
}

QString writtenOverRemark(const QVector<int> &earlierLines)
{
    QStringList numbers;
    for (int line : earlierLines)
        numbers.append(QString::number(line));
    return (numbers.size() == 1 ? QStringLiteral("écrite (remplace la ligne ")
                                : QStringLiteral("écrite (remplace les lignes "))
        + numbersListed(numbers) + QLatin1Char(')');
}

QString columnsShiftedText()
{
    return QStringLiteral("Une colonne de trop au début ? Les valeurs semblent décalées.");
}

QString targetNamed(qint64 target, const QString &archer)
{
    // The number stays visible when the name is known, as "NOM (cible 12)", because the name alone
    // may not be unique; without a name the number stands by itself.
    const QString number = QStringLiteral("cible ") + QString::number(target);
    return archer.isEmpty() ? number : shownText(archer) + QStringLiteral(" (") + number + QLatin1Char(')');
}

QString withoutScoreCountText(int archers, int shoot)
{
    const QString ofShoot = QStringLiteral(" du départ ") + QString::number(shoot);
    // The verb changes with the count as well ("n'a pas" or "n'ont pas"), so two whole sentences
    // are kept instead of calling counted().
    return archers == 1 ? QStringLiteral("1 archer") + ofShoot + QStringLiteral(" n'a pas de score dans ce fichier.")
                        : QString::number(archers) + QStringLiteral(" archers") + ofShoot
            + QStringLiteral(" n'ont pas de score dans ce fichier.");
}

QString withoutScoreText(int shoot, const QStringList &archers)
{
    const QString ofShoot = QStringLiteral(" du départ ") + QString::number(shoot);
    // The count is taken from the list itself, so it always agrees with the names that follow. The
    // shoot is part of both forms given to counted(), since it comes right after the noun.
    return QStringLiteral("Sans score dans ce fichier : ")
        + counted(archers.size(), QStringLiteral("archer") + ofShoot, QStringLiteral("archers") + ofShoot)
        + QStringLiteral(" — ") + archers.join(QStringLiteral(", "));
}

QString lastExportText(const LastExport &last, const QString &exportedLabel, const QString &fileLabel, int fileShoot)
{
    // The label of the exported competition may be unknown, and its number then stands in for it:
    // "compétition 1234". The file's own label has no such fallback.
    const QString exported =
        exportedLabel.isEmpty() ? QStringLiteral("compétition ") + QString::number(last.competition) : exportedLabel;
    QString text = QStringLiteral("Le dernier export pour ZELKOR était : ") + shownText(exported)
        + QStringLiteral(", départ ") + QString::number(last.shoot);
    // An invalid date leaves out the brackets too. The sentence sets the last export beside the
    // file's destination, so that a file from the wrong shoot is noticed before it is written.
    if (last.date.isValid())
        text += QStringLiteral(" (") + last.date.toString(QStringLiteral("dd/MM/yyyy")) + QLatin1Char(')');
    return text + QStringLiteral(". Ce fichier écrit dans : ") + shownText(fileLabel) + QStringLiteral(", départ ")
        + QString::number(fileShoot) + QLatin1Char('.');
}

QString warningsText(const ReviewWarnings &warnings)
{
    QStringList kinds;
    // Skips the kinds that did not occur, so the join below needs no tests: impossible = 1 and
    // lower = 3 give "1 ligne impossible, 3 scores en baisse". With all counts at 0 the text is
    // empty.
    const auto add = [&kinds](int count, const QString &one, const QString &many) {
        if (count > 0)
            kinds.append(counted(count, one, many));
    };
    add(warnings.impossible, QStringLiteral("ligne impossible"), QStringLiteral("lignes impossibles"));
    add(warnings.lower, QStringLiteral("score en baisse"), QStringLiteral("scores en baisse"));
    add(warnings.duplicated, QStringLiteral("cible donnée plusieurs fois"),
        QStringLiteral("cibles données plusieurs fois"));
    add(warnings.otherCompetition, QStringLiteral("ligne d'une autre compétition"),
        QStringLiteral("lignes d'une autre compétition"));
    // The same two counters are worded in two ways: as another shoot when the competition is the
    // same, otherwise as another competition. Scores that would be replaced come before new ones,
    // as they are the ones that lose something.
    if (warnings.otherShootSameCompetition) {
        add(warnings.otherShootReplaced, QStringLiteral("score d'un autre départ remplacé"),
            QStringLiteral("scores d'un autre départ remplacés"));
        add(warnings.otherShootNew, QStringLiteral("score pour un autre départ"),
            QStringLiteral("scores pour un autre départ"));
    } else {
        add(warnings.otherShootReplaced, QStringLiteral("score d'une autre compétition remplacé"),
            QStringLiteral("scores d'une autre compétition remplacés"));
        add(warnings.otherShootNew, QStringLiteral("score pour une autre compétition"),
            QStringLiteral("scores pour une autre compétition"));
    }
    return kinds.join(QStringLiteral(", "));
}

QString writeAnywayTitle()
{
    return QStringLiteral("Lignes à vérifier");
}

QString writeAnywayQuestion(const ReviewWarnings &warnings)
{
    // Meant for warnings that hold at least one count, since warningsText() is empty otherwise and
    // only the full stop would follow the question.
    return QStringLiteral("Écrire quand même ? ") + warningsText(warnings) + QLatin1Char('.');
}

Notice linesToCheckNotice(const ReviewWarnings &warnings)
{
    Notice notice = Notice::warning(
        Notice::Verdict::ToCheck, writeAnywayTitle(),
        QStringLiteral("des lignes sont à vérifier : rien n'a été écrit ; relancez avec --force pour écrire quand "
                       "même"));
    // Puts the counts first, because on the command line they are the reason for the refusal; the
    // sentence with --force follows on its own line. The box text has no counts of its own.
    notice.console = warningsText(warnings) + QStringLiteral(".\n") + notice.text;
    return notice;
}

QString otherChangesText(const ReadBack &readBack)
{
    QStringList changes;
    for (const ReadBackChange &change : readBack.others) {
        // The test comes before each target is added, so the ellipsis appears only if an eleventh
        // exists: exactly ten are all named without it. The number at the start of the sentence
        // still counts them all.
        if (changes.size() == otherChangesNamed) {
            changes.append(QString(QChar(0x2026)));
            break;
        }
        // Whatever is neither added nor removed is told as modified, so a new kind of change would
        // need a word here. The words are feminine, to agree with "cible".
        const QString what = change.kind == ReadBackChange::Kind::Added ? QStringLiteral(" ajoutée")
            : change.kind == ReadBackChange::Kind::Removed             ? QStringLiteral(" supprimée")
                                                                       : QStringLiteral(" modifiée");
        changes.append(QStringLiteral("cible ") + QString::number(change.target)
                       + (change.archer.isEmpty() ? QString()
                                                  : QStringLiteral(" (") + shownText(change.archer) + QLatin1Char(')'))
                       + what);
    }
    return QStringLiteral("Result'arc a aussi changé ")
        + counted(readBack.others.size(), QStringLiteral("autre cible"), QStringLiteral("autres cibles"))
        + QStringLiteral(" : ") + changes.join(QStringLiteral(", "));
}

QString readBackUncheckedTitle()
{
    return QStringLiteral("Scores à vérifier");
}

QString readBackUncheckedText(const QString &reason)
{
    // The reason goes inside brackets, so it should be a fragment without a full stop, such as
    // unreadableAnswerText(). The sentence admits that the script was passed on: the table may
    // have changed, and the user has to look.
    return QStringLiteral("Le script a été passé à Result'arc, mais Ostrel n'a pas pu relire les scores (") + reason
        + QStringLiteral(") : vérifiez-les dans Result'arc.");
}

QString nothingChangedText()
{
    return QStringLiteral("Rien n'a été changé dans Result'arc.");
}

QString tableAfterFailureText(const ReadBack &readBack)
{
    // Without the table from before there is nothing to compare with, so the text is limited to
    // how many of the written scores are visible and says nothing about the other targets.
    if (!readBack.beforeKnown)
        return readBackShownText(readBack);
    // Must come after the test above, as the comparison means something only when the earlier
    // table is known. The count is skipped then, since an unchanged table needs no further detail.
    if (readBack.sameAsBefore)
        return nothingChangedText();
    // The same words as readBackShownText() but without the full stop, because the sentence goes
    // on below. A change of wording has to be made in both.
    QString shown = readBack.written == 1
        ? QStringLiteral("Result'arc montre ") + QString::number(readBack.shown) + QStringLiteral(" sur 1 score écrit")
        : QStringLiteral("Result'arc montre ") + QString::number(readBack.shown) + QStringLiteral(" des ")
            + QString::number(readBack.written) + QStringLiteral(" scores écrits");
    // The written targets and the others are told apart: if no other target changed, the sentence
    // says so, and if some did, they are named on a second line.
    if (readBack.others.isEmpty())
        return shown + QStringLiteral(" ; les autres cibles sont comme avant.");
    return shown + QStringLiteral(".\n") + otherChangesText(readBack);
}

Notice targetsUnreadableNotice()
{
    return Notice::error(Notice::Verdict::HelperFailed, QStringLiteral("Cibles non vérifiées"),
                         targetsNotCheckedText(unreadableAnswerText()),
                         QStringLiteral("Rien n'a été changé dans Result'arc."));
}

QString unknownWriteFailureReason()
{
    // WholeFile::fail() stores this when the system gives no words. The text must not be empty:
    // WholeFile takes an empty reason to mean that nothing failed, and its write() and commit()
    // would then go on after an error.
    return QStringLiteral("écriture refusée sans explication");
}

QString writtenFileDiffersReason(qint64 size, qint64 expected)
{
    // The sizes are compared first because two numbers explain more than a checksum: 100 for 120
    // reads "100 octets au lieu de 120". With equal sizes, WholeFile::holds() gets here only
    // through a SHA-256 that differs, so the text says that the content is another.
    if (size != expected)
        return QStringLiteral("le fichier relu sur le disque a ") + QString::number(size)
            + QStringLiteral(" octets au lieu de ") + QString::number(expected);
    return QStringLiteral("le fichier relu sur le disque n'est pas celui qui a été écrit");
}

Notice linkedTableNotice(const QString &file, const QString &directory)
{
    // Refused before the table is touched, as the last sentence states. The remedy is in the
    // details: the link has to be replaced by the file itself, since the program does not write
    // through it.
    return Notice::error(Notice::Verdict::BadInput, QStringLiteral("Copie impossible"),
                         QStringLiteral("Le fichier ") + file + QStringLiteral(" du dossier ")
                             + QDir::toNativeSeparators(directory)
                             + QStringLiteral(" est un lien vers un autre fichier : Ostrel n'écrit pas à travers un "
                                              "lien."),
                         QStringLiteral("Remplacez le lien par le fichier lui-même, puis recommencez. ")
                             + nothingChangedText());
}

Notice updateNoteFailedNotice(const QString &notePath, const QString &systemReason)
{
    // The update does not start without its note, because the note is what allows an interrupted
    // update to be reported later, as interruptedUpdateNotice() does. Failing here costs nothing:
    // the table is still untouched.
    return Notice::error(Notice::Verdict::WriteFailed, QStringLiteral("Mise à jour non commencée"),
                         QStringLiteral("Ostrel n'a pas pu écrire sa note de mise à jour en cours (")
                             + QDir::toNativeSeparators(notePath)
                             + QStringLiteral(") : sans elle, une mise à jour interrompue ne serait pas signalée. ")
                             + nothingChangedText(),
                         lockUnavailableReason(systemReason));
}

Notice notResultsFileNotice(const QString &fileName, int linesLookedAt, const QString &firstLine)
{
    // The number of lines is the number actually looked at, with French digit grouping. The first
    // line is quoted when there is one, so the user can recognise a wrong file; it passes through
    // shownText() and then consoleText() because it can hold anything.
    Notice notice = Notice::error(
        Notice::Verdict::BadInput, QStringLiteral("Erreur lecture fichier"),
        QStringLiteral("Ce fichier ne ressemble pas à un fichier de résultats de ZELKOR : aucune de ses ")
            + QLocale(QLocale::French).toString(linesLookedAt)
            + QStringLiteral(" premières lignes ne donne un score. Rien n'a été changé dans Result'arc.\n") + fileName,
        firstLine.isEmpty() ? QString() : QStringLiteral("Ligne 1 : ") + consoleText(shownText(firstLine)));
    return notice;
}
QString quotedValuesText()
{
    return QStringLiteral("Les valeurs sont entre guillemets et ne se lisent pas comme des nombres : enregistrez le "
                          "fichier depuis le tableur en CSV sans guillemets, ou exportez-le à nouveau depuis ZELKOR.");
}

QString decimalValuesText()
{
    return QStringLiteral("Des valeurs ont des décimales : les scores et les nombres de 10 et de 9 doivent être des "
                          "nombres entiers.");
}

QString extraColumnsText(int columns)
{
    // The argument is how many columns there are in excess, not a position: seven columns belong
    // to the format, so a file with nine gives 2 and "à partir de la 8e". With one, the column can
    // be named directly.
    return columns == 1 ? QStringLiteral("Colonne en plus ignorée : 1 (la 8e)")
                        : QStringLiteral("Colonnes en plus ignorées : ") + QString::number(columns)
            + QStringLiteral(" (à partir de la 8e)");
}

QString nothingToWriteText(int scores)
{
    // Both forms tell why there is nothing to do: the scores are already in the table. The plural
    // needs its own sentence, as the article and the verb change too.
    return scores == 1 ? QStringLiteral("Rien à écrire : le score est déjà dans Result'arc.")
                       : QStringLiteral("Rien à écrire : les ") + QString::number(scores)
            + QStringLiteral(" scores sont déjà dans Result'arc.");
}

Notice nothingToWriteNotice(int scores, int leftOut, const QStringList &notes)
{
    // Plain information, since the table already holds what was asked for. Lines left out are
    // still mentioned, so that this message does not hide that part of the file was refused.
    Notice notice = Notice::information(QStringLiteral("Rien à écrire"), nothingToWriteText(scores),
                                        leftOut > 0 ? linesLeftOutText(leftOut) : QString());
    notice.notes = notes;
    return notice;
}

Notice helperIncompleteNotice(const QString &program)
{
    // Splits the program's path in two: fileName() says which helper could not start, and
    // absolutePath(), which leaves the name off, gives the folder where the missing files belong,
    // even for a relative path.
    const QFileInfo helper(program);
    return Notice::error(Notice::Verdict::HelperFailed, QStringLiteral("Programme incomplet"),
                         helper.fileName()
                             + QStringLiteral(" n'a pas pu démarrer : il lui manque sans doute des fichiers fournis "
                                              "avec Result'arc. Copiez tout le dossier des programmes de Result'arc "
                                              "dans ")
                             + QDir::toNativeSeparators(helper.absolutePath()) + QStringLiteral(", puis recommencez."));
}

Notice tableChangedSinceLookNotice(int targets)
{
    const QString changed = targets == 1 ? QStringLiteral("1 cible modifiée")
                                         : QString::number(targets) + QStringLiteral(" cibles modifiées");
    // The verdict is Changed, not a failure: what the user reviewed no longer matches the table.
    // Writing would replace scores that were never shown, so the details send the user back to the
    // review.
    return Notice::warning(Notice::Verdict::Changed, QStringLiteral("Result'arc a changé"),
                           QStringLiteral("Result'arc a changé depuis la vue : ") + changed
                               + QStringLiteral(" par une autre mise à jour"),
                           QStringLiteral("Rien n'a été écrit dans Result'arc : revoyez les scores face à la "
                                          "table telle qu'elle est maintenant, puis recommencez."));
}

Notice copyReplacedNotice(const QDateTime &replaced)
{
    // Stays empty for an invalid date, and the sentence then simply ends after "l'a remplacée".
    QString when;
    if (replaced.isValid()) {
        // A replacement made today is given by its time alone; an older one gets its date too. The
        // seconds are shown because two updates can follow each other within a minute.
        when = replaced.date() == QDate::currentDate()
            ? QStringLiteral(" à ") + replaced.toString(QStringLiteral("HH:mm:ss"))
            : QStringLiteral(" le ") + replaced.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" à ")
                + replaced.toString(QStringLiteral("HH:mm:ss"));
    }
    return Notice::error(Notice::Verdict::Changed, QStringLiteral("Copie remplacée"),
                         QStringLiteral("La copie proposée a changé depuis : une autre mise à jour l'a remplacée")
                             + when + QStringLiteral(". Rien n'a été changé."));
}

Notice restoredTableChangedNotice(const QString &source, const QString &savedEntry)
{
    // NotReadBack fits because the restore itself was carried out and the check after it failed.
    // The saved entry still holds the table from before the restore, so it is named when there is
    // one.
    return Notice::error(Notice::Verdict::NotReadBack, verificationTitle(),
                         sourceSubject(source)
                             + QStringLiteral(" a été remise en place, mais la table a changé aussitôt après : "
                                              "Resultat.FIC et Resultat.ndx ne sont plus cette copie."),
                         savedEntry.isEmpty() ? QString() : restoreKeptText(savedEntry) + QLatin1Char('.'));
}

QString unreadableTargetText(qint64 target)
{
    // A line break inside a name would cut the row of that target in two, and neither part would
    // pass isArcherRow(); hence the question at the end. It is a fragment like the other reasons,
    // to be placed in a longer sentence.
    return QStringLiteral("la cible ") + QString::number(target)
        + QStringLiteral(" n'a pas pu être lue : retour à la ligne dans le nom ?");
}
