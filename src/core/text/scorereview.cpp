#include "scorereview.h"

#include "entryquery.h"
#include "messages.h"

#include <QHash>

#include <algorithm>

namespace {

// 72 arrows of 10 at most in one series; 144 arrows in a whole round.
constexpr qint64 mostPerSeries = 720;
constexpr qint64 mostTensAndNines = 144;

QChar separatorOf(const QString &line)
{
    // The same choice as splitResultLine().
    if (line.contains(QLatin1Char(';')))
        return QLatin1Char(';');
    if (line.contains(QLatin1Char(',')))
        return QLatin1Char(',');
    return QLatin1Char('\t');
}

// Something other than blanks after the seventh field.
bool hasExtraFields(const QString &line)
{
    const QChar separator = separatorOf(line);
    int at = -1;
    for (int i = 0; i < 7; ++i) {
        at = line.indexOf(separator, at + 1);
        if (at < 0)
            return false;
    }
    for (int i = at + 1; i < line.size(); ++i) {
        if (line.at(i) != separator && !line.at(i).isSpace())
            return true;
    }
    return false;
}

void markValues(ReviewLine *line)
{
    const ScoreRecord &r = line->record;
    const qint64 values[6] = {r.nb10, r.nb9, r.series[0], r.series[1], r.series[2], r.series[3]};
    for (qint64 value : values) {
        if (value < 0)
            line->negative = true;
    }
    for (int i = 0; i < 4; ++i) {
        if (r.series[i] > mostPerSeries)
            line->improbable = true;
    }
    if (qint64(r.nb10) + r.nb9 > mostTensAndNines)
        line->improbable = true;
}

} // namespace

QString targetQuery()
{
    return QStringLiteral(
        "SELECT Cibles.IDCibles, NOM, PRENOM, CIE, Engagement.no_depart, Competition.IDCompetition, "
        "lb_competition, Lieu_competition, date_debut_competition FROM Cibles, Engagement, Licence, "
        "Competition WHERE Engagement.IDEngagement = Cibles.IDEngagement AND Engagement.IDLicence = "
        "Licence.IDLicence AND Engagement.IDCompetition = Competition.IDCompetition");
}

QString readBackQuery()
{
    return QStringLiteral("SELECT IDCibles, score_total, nb10, nb9, Result_serie[1], Result_serie[2], "
                          "Result_serie[3], Result_serie[4] FROM Resultat");
}

bool readInteger64(const QStringRef &field, qint64 *value)
{
    bool ok = false;
    const qint64 read = field.toLongLong(&ok, 10);
    if (ok)
        *value = read;
    return ok;
}

QString TargetInfo::archer() const
{
    if (firstName.isEmpty())
        return name;
    if (name.isEmpty())
        return firstName;
    return name + QLatin1Char(' ') + firstName;
}

TargetMap readTargetRows(const QStringList &rows)
{
    TargetMap targets;
    for (const QString &row : rows) {
        const QStringList fields = splitHelperRow(row);
        qint64 id = 0;
        if (!readInteger64(QStringRef(&fields.at(0)), &id))
            continue;
        TargetInfo info;
        info.name = fields.value(1);
        info.firstName = fields.value(2);
        info.club = fields.value(3);
        readIntegerField(fields.value(4), &info.shoot);
        if (fields.size() > 5)
            readInteger64(QStringRef(&fields.at(5)), &info.competition);
        if (fields.size() >= 9) {
            info.competitionLabel = competitionLabel(
                QStringList{fields.at(5), fields.at(6), fields.at(7), fields.at(8)}.join(QLatin1Char(';')));
        }
        targets.insert(id, info);
    }
    return targets;
}

bool isHeaderLine(const QString &line)
{
    const QString first = splitResultLine(line).constFirst();
    int number = 0;
    if (readIntegerField(first, &number))
        return false;
    return std::any_of(first.cbegin(), first.cend(), [](QChar c) { return c.isLetter(); });
}

bool ReviewLine::toCheck() const
{
    return verdict == Verdict::Usable && (replacedBy > 0 || negative || improbable || extraFields || otherCompetition);
}

const ReviewLine *ScoreReview::firstRefused() const
{
    for (const ReviewLine &line : lines) {
        if (line.verdict == ReviewLine::Verdict::Refused)
            return &line;
    }
    return nullptr;
}

QVector<const ReviewLine *> ScoreReview::usableLines() const
{
    QVector<const ReviewLine *> usable;
    for (const ReviewLine &line : lines) {
        if (line.verdict == ReviewLine::Verdict::Usable)
            usable.append(&line);
    }
    return usable;
}

ScoreReview reviewScoreLines(const QStringList &lines, const TargetMap *targets)
{
    ScoreReview review;
    review.targetsChecked = targets != nullptr;
    if (targets)
        review.targets = *targets;
    review.lines.reserve(lines.size());

    QHash<qint64, int> lastLineOf; // target -> index of the last usable line giving it
    for (int i = 0; i < lines.size(); ++i) {
        ReviewLine line;
        line.number = i + 1;
        line.text = lines.at(i);
        if (i == 0 && isHeaderLine(line.text)) {
            line.verdict = ReviewLine::Verdict::Header;
            review.lines.append(line);
            continue;
        }
        line.error = parseResultLine(line.text, &line.record);
        if (line.error == ResultLineError::None && targets && !targets->contains(line.target()))
            line.error = ResultLineError::UnknownTarget;
        if (line.error != ResultLineError::None) {
            line.verdict = ReviewLine::Verdict::Refused;
            ++review.leftOut;
            review.lines.append(line);
            continue;
        }
        markValues(&line);
        line.extraFields = hasExtraFields(line.text);
        lastLineOf.insert(line.target(), review.lines.size());
        review.lines.append(line);
    }
    review.scores = lastLineOf.size();

    // Which competition and shoot each target written belongs to; the
    // competition most lines go to is the one the file is for.
    struct Tally
    {
        ReviewGroup group;
        int firstLine = 0;
    };
    QVector<Tally> tallies;
    QHash<qint64, int> linesOfCompetition;
    QHash<qint64, int> firstLineOfCompetition;
    for (int i = 0; i < review.lines.size(); ++i) {
        ReviewLine &line = review.lines[i];
        if (line.verdict != ReviewLine::Verdict::Usable)
            continue;
        const int last = lastLineOf.value(line.target());
        if (last != i)
            line.replacedBy = review.lines.at(last).number;
        if (!targets)
            continue;
        const TargetInfo &info = targets->find(line.target()).value();
        linesOfCompetition[info.competition] += 1;
        if (!firstLineOfCompetition.contains(info.competition))
            firstLineOfCompetition.insert(info.competition, i);
        if (last != i)
            continue; // each target counted once, where it is last given
        auto tally = std::find_if(tallies.begin(), tallies.end(), [&info](const Tally &t) {
            return t.group.competition == info.competition && t.group.shoot == info.shoot;
        });
        if (tally == tallies.end()) {
            tallies.append(Tally{ReviewGroup{info.competition, info.competitionLabel, info.shoot, 0}, i});
            tally = tallies.end() - 1;
        }
        ++tally->group.targets;
        tally->firstLine = qMin(tally->firstLine, i);
    }
    std::stable_sort(tallies.begin(), tallies.end(), [](const Tally &a, const Tally &b) {
        return a.group.targets != b.group.targets ? a.group.targets > b.group.targets : a.firstLine < b.firstLine;
    });
    for (const Tally &tally : qAsConst(tallies))
        review.groups.append(tally.group);

    if (!linesOfCompetition.isEmpty()) {
        qint64 main = 0;
        int most = -1;
        int firstOfMain = 0;
        for (auto it = linesOfCompetition.cbegin(); it != linesOfCompetition.cend(); ++it) {
            const int first = firstLineOfCompetition.value(it.key());
            if (it.value() > most || (it.value() == most && first < firstOfMain)) {
                main = it.key();
                most = it.value();
                firstOfMain = first;
            }
        }
        for (ReviewLine &line : review.lines) {
            if (line.verdict == ReviewLine::Verdict::Usable)
                line.otherCompetition = targets->value(line.target()).competition != main;
        }
    }

    for (const ReviewLine &line : qAsConst(review.lines)) {
        if (line.toCheck())
            ++review.toCheck;
    }
    return review;
}

QStringList reviewHeading(const ScoreReview &review)
{
    QStringList heading{writeScoresQuestion(review.scores)};
    if (!review.targetsChecked) {
        heading.append(targetsUncheckedText());
    } else {
        for (const ReviewGroup &group : review.groups)
            heading.append(competitionShootText(group.label, group.shoot, group.targets));
    }
    if (review.leftOut > 0)
        heading.append(linesLeftOutText(review.leftOut));
    if (review.toCheck > 0)
        heading.append(linesToCheckText(review.toCheck));
    return heading;
}

QString lineRemark(const ScoreReview &review, const ReviewLine &line)
{
    switch (line.verdict) {
    case ReviewLine::Verdict::Header:
        return headerRemark();
    case ReviewLine::Verdict::Refused:
        return resultLineBoxText(line.error) + shownText(line.text);
    case ReviewLine::Verdict::Usable:
        break;
    }
    QStringList remarks;
    if (line.replacedBy > 0)
        remarks.append(replacedRemark(line.replacedBy));
    if (line.negative)
        remarks.append(negativeRemark());
    if (line.improbable)
        remarks.append(improbableRemark());
    if (line.extraFields)
        remarks.append(extraFieldsRemark());
    if (line.otherCompetition)
        remarks.append(otherCompetitionRemark(review.targets.value(line.target()).competitionLabel));
    return joinedRemarks(remarks);
}

ReadBack compareReadBack(const ScoreReview &review, const QStringList &rows)
{
    // Every row Result'arc shows for the targets written, as read.
    QHash<qint64, const ReviewLine *> written;
    QVector<const ReviewLine *> order;
    for (const ReviewLine &line : review.lines) {
        if (line.verdict != ReviewLine::Verdict::Usable || line.replacedBy > 0)
            continue;
        written.insert(line.target(), &line);
        order.append(&line);
    }
    QHash<qint64, QVector<QVector<qint64>>> shown;
    for (const QString &row : rows) {
        const QVector<QStringRef> fields = row.splitRef(QLatin1Char(';'));
        qint64 id = 0;
        if (!readInteger64(fields.at(0), &id) || !written.contains(id))
            continue;
        QVector<qint64> values(7, 0);
        bool readable = fields.size() == 8;
        for (int i = 0; i < 7 && i + 1 < fields.size(); ++i)
            readable = readInteger64(fields.at(i + 1), &values[i]) && readable;
        if (!readable)
            values.append(0); // there, but not the seven values: never equal to a line
        shown[id].append(values);
    }

    ReadBack readBack;
    readBack.written = order.size();
    for (const ReviewLine *line : qAsConst(order)) {
        const ScoreRecord &r = line->record;
        const QVector<qint64> expected{r.total(), r.nb10, r.nb9, r.series[0], r.series[1], r.series[2], r.series[3]};
        const QVector<QVector<qint64>> found = shown.value(line->target());
        if (found.size() == 1 && found.first() == expected) {
            ++readBack.shown;
            continue;
        }
        ReadBackMismatch mismatch;
        mismatch.target = line->target();
        mismatch.writtenTotal = r.total();
        for (const QVector<qint64> &values : found)
            mismatch.readTotals.append(values.value(0));
        readBack.mismatches.append(mismatch);
    }
    return readBack;
}
