/*
 * Builds the text of the command line's reports and prints nothing itself: the commands write the
 * strings it returns. Counts go through one singular or plural rule, and review lines keep the
 * same columns whether usable or refused.
 */
#include "clitext.h"

#include "messages.h"
#include "scoreline.h"

QString countOf(int count, const QString &singular, const QString &plural)
{
    return QString::number(count) + QLatin1Char(' ') + (count > 1 ? plural : singular);
}

static QString leftOut(int refused)
{
    return countOf(refused, QStringLiteral("ligne laissée de côté"), QStringLiteral("lignes laissées de côté"));
}

// For 3 and 1 it gives "3 scores à écrire, 1 ligne laissée de côté."; each count picks its own
// form.
QString checkSummaryText(int usable, int refused)
{
    return countOf(usable, QStringLiteral("score à écrire"), QStringLiteral("scores à écrire"))
        + QStringLiteral(", ") + leftOut(refused) + QLatin1Char('.');
}

QString reviewLineText(const ScoreReview &review, const ReviewLine &line)
{
    QStringList fields{QString::number(line.number)};
    if (line.verdict == ReviewLine::Verdict::Usable) {
        const TargetInfo who = review.targets.value(line.target());
        fields << QString::number(line.target()) << who.archer() << who.club << currentScoreText(review, line)
               << QString::number(line.record.total());
    } else {
        // A refused line's target, when its first field reads as one; the
        // whole line is in the remark.
        const QString first = splitResultLine(line.text).constFirst().trimmed();
        qint64 target = 0;
        // The empty strings hold the places of archer, club, score and total, so the remark stays
        // the seventh field. A first field that does not read as an identifier leaves the target
        // empty too, rather than showing 0.
        fields << (readIdentifierField(first, &target) ? QString::number(target) : QString()) << QString()
               << QString() << QString() << QString();
    }
    // Done before the remark is added, as the remark calls consoleText() on its own parts, and
    // before the join, so the separating tabs never pass through it.
    for (QString &field : fields)
        field = consoleText(field);
    // A refused line's reason, then the line cut as the refused-line
    // report cuts it.
    fields << (line.verdict == ReviewLine::Verdict::Refused ? resultLineBoxText(line.error) + consoleText(line.text)
                                                             : consoleText(lineRemark(review, line)));
    return fields.join(QLatin1Char('\t'));
}
