#include "scorereview.h"

#include "entryquery.h"
#include "messages.h"

#include <QHash>

#include <algorithm>
#include <tuple>
#include <utility>
#include <vector>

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

// How many fields after the seventh the line has, up to the last that
// holds more than blanks.
int extraColumnsOf(const QString &line)
{
    if (line.contains(QLatin1Char('"'))) {
        const QStringList fields = splitResultLine(line);
        for (int last = fields.size(); last > 7; --last) {
            if (!fields.at(last - 1).trimmed().isEmpty())
                return last - 7;
        }
        return 0;
    }
    const QChar separator = separatorOf(line);
    int at = -1;
    for (int i = 0; i < 7; ++i) {
        at = line.indexOf(separator, at + 1);
        if (at < 0)
            return 0;
    }
    int columns = 0;
    int field = 1; // the eighth, from the seventh separator on
    for (int i = at + 1; i < line.size(); ++i) {
        if (line.at(i) == separator)
            ++field;
        else if (!line.at(i).isSpace())
            columns = field;
    }
    return columns;
}

void markValues(ReviewLine *line)
{
    const ScoreRecord &r = line->record;
    const qint64 values[6] = {r.nb10, r.nb9, r.series[0], r.series[1], r.series[2], r.series[3]};
    for (qint64 value : values) {
        if (value < 0)
            line->negative = true;
    }
    // Each 10 is worth 10 points and each 9 nine: together never more than
    // the total.
    line->impossible = r.nb10 < 0 || r.nb9 < 0 || 10 * qint64(r.nb10) + 9 * qint64(r.nb9) > r.total();
    if (line->impossible)
        return; // worse than unlikely: said once
    for (int i = 0; i < 4; ++i) {
        if (r.series[i] > mostPerSeries)
            line->improbable = true;
    }
    if (qint64(r.nb10) + r.nb9 > mostTensAndNines)
        line->improbable = true;
}

// A field a spreadsheet holds as a number: an integer, or digits with a
// decimal point.
bool readsAsNumber(const QString &field)
{
    qint64 integer = 0;
    if (readIdentifierField(field, &integer))
        return true;
    bool ok = false;
    field.toDouble(&ok);
    return ok && std::any_of(field.cbegin(), field.cend(), [](QChar c) { return c.isDigit(); });
}

// Reads one row of the read-back query: the target and its seven values.
bool readResultRow(const QVector<QStringRef> &fields, qint64 *target, ResultRow *row)
{
    if (fields.size() != 8)
        return false;
    qint64 values[8];
    for (int i = 0; i < 8; ++i) {
        if (!readInteger64(fields.at(i), &values[i]))
            return false;
    }
    *target = values[0];
    row->total = values[1];
    row->nb10 = values[2];
    row->nb9 = values[3];
    for (int i = 0; i < 4; ++i)
        row->series[i] = values[4 + i];
    return true;
}

bool rowBefore(const ResultRow &a, const ResultRow &b)
{
    const auto key = [](const ResultRow &r) {
        return std::make_tuple(r.total, r.nb10, r.nb9, r.series[0], r.series[1], r.series[2], r.series[3]);
    };
    return key(a) < key(b);
}

// The target query's fields: the target first; from the end the duel's
// mark, the competition's date, place, label and identifier, then the
// shoot. The archer and the club lie between the target and the shoot, the
// label between the competition and its place: a ";" inside any of them
// moves none of the numbers, counted from both ends.
constexpr int targetFields = 10;

// Where the shoot is in a row of more fields than the query's: the last
// place from which the shoot and the competition read as integers, the
// duel's mark at the end reading too; -1 when there is none.
int shootField(const QStringList &fields)
{
    const int extra = fields.size() - targetFields;
    int number = 0;
    qint64 competition = 0;
    if (extra < 0 || !readIntegerField(fields.constLast(), &number))
        return -1;
    for (int at = 4 + extra; at >= 4; --at) {
        if (readIntegerField(fields.at(at), &number) && readInteger64(QStringRef(&fields.at(at + 1)), &competition))
            return at;
    }
    return -1;
}

QString joinedFields(const QStringList &fields, int first, int last)
{
    return first > last ? QString() : QStringList(fields.mid(first, last - first + 1)).join(QLatin1Char(';'));
}

QVector<qint64> totalsOf(const QVector<ResultRow> &rows)
{
    QVector<qint64> totals;
    totals.reserve(rows.size());
    for (const ResultRow &row : rows)
        totals.append(row.total);
    return totals;
}

} // namespace

QString targetQuery()
{
    return QStringLiteral(
        "SELECT Cibles.IDCibles, NOM, PRENOM, CIE, Engagement.no_depart, Competition.IDCompetition, "
        "lb_competition, Lieu_competition, date_debut_competition, Cibles.TYPe_match FROM Cibles, Engagement, Licence, "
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

TargetMap readTargetRows(const QStringList &rows, bool *readable)
{
    TargetMap targets;
    bool first = true;
    // The targets of one competition come together: its label is made once
    // and shared.
    QStringList labelFields;
    QString label;
    // Rows of the query's format (an older one lacks the duel's mark): one
    // cut short is a row broken by a line break inside a field (a name, a
    // club, a label).
    const bool whole = std::any_of(rows.cbegin(), rows.cend(), [](const QString &row) {
        return row.count(QLatin1Char(';')) >= targetFields - 2;
    });
    const auto startsTarget = [](const QString &row) {
        const int end = row.indexOf(QLatin1Char(';'));
        qint64 id = 0;
        return readInteger64(end < 0 ? QStringRef(&row) : QStringRef(&row).left(end), &id);
    };
    for (int i = 0; i < rows.size(); ++i) {
        QString row = rows.at(i);
        if (row.trimmed().isEmpty())
            continue;
        QStringList fields = splitHelperRow(row);
        const bool header = std::exchange(first, false);
        qint64 id = 0;
        if (!readInteger64(QStringRef(&fields.at(0)), &id)) {
            if (header)
                continue; // the columns' names
            targets.clear();
            if (readable)
                *readable = false;
            return targets;
        }
        TargetInfo info;
        if (whole && fields.size() < targetFields) {
            // Its following rows that start with no target are the rest of
            // it: joined again, the line break read as a blank.
            while (fields.size() < targetFields && i + 1 < rows.size() && !startsTarget(rows.at(i + 1))) {
                row += QLatin1Char(' ') + rows.at(++i).trimmed();
                fields = splitHelperRow(row);
            }
            if (fields.size() < targetFields - 1) {
                // Known, but whose it is cannot be told: no line is
                // written for it.
                info.unreadable = true;
                targets.insert(id, info);
                continue;
            }
        }
        // What follows the target is read as far as it goes: a target
        // whose archer cannot be named is a target all the same.
        const int shoot = shootField(fields);
        if (shoot >= 0) {
            // Counted from both ends; what a ";" split goes to the club and
            // to the label, whole.
            const int last = fields.size() - 1;
            info.name = fields.at(1);
            info.firstName = fields.at(2);
            info.club = joinedFields(fields, 3, shoot - 1);
            readIntegerField(fields.at(shoot), &info.shoot);
            readInteger64(QStringRef(&fields.at(shoot + 1)), &info.competition);
            const QStringList competition = fields.mid(shoot + 1, last - shoot - 1);
            if (competition != labelFields) {
                labelFields = competition;
                label = joinedFields(fields, shoot + 2, last - 3) + QLatin1Char(' ') + fields.at(last - 2)
                    + QLatin1Char(' ') + fields.at(last - 1);
            }
            info.competitionLabel = label;
            readIntegerField(fields.at(last), &info.match);
            targets.insert(id, info);
            continue;
        }
        info.name = fields.value(1);
        info.firstName = fields.value(2);
        info.club = fields.value(3);
        readIntegerField(fields.value(4), &info.shoot);
        if (fields.size() > 5)
            readInteger64(QStringRef(&fields.at(5)), &info.competition);
        if (fields.size() >= 9) {
            const QStringList competition = fields.mid(5, 4);
            if (competition != labelFields) {
                labelFields = competition;
                label = competitionLabel(competition.join(QLatin1Char(';')));
            }
            info.competitionLabel = label;
        }
        if (fields.size() > 9)
            readIntegerField(fields.at(9), &info.match);
        targets.insert(id, info);
    }
    if (readable)
        *readable = true;
    return targets;
}

ResultRow ResultRow::of(const ScoreRecord &record)
{
    ResultRow row;
    row.total = record.total();
    row.nb10 = record.nb10;
    row.nb9 = record.nb9;
    for (int i = 0; i < 4; ++i)
        row.series[i] = record.series[i];
    return row;
}

bool ResultRow::operator==(const ResultRow &other) const
{
    return total == other.total && nb10 == other.nb10 && nb9 == other.nb9 && series[0] == other.series[0]
        && series[1] == other.series[1] && series[2] == other.series[2] && series[3] == other.series[3];
}

TableSnapshot readTableSnapshot(const QStringList &rows)
{
    TableSnapshot snapshot;
    bool first = true;
    for (const QString &row : rows) {
        if (row.trimmed().isEmpty())
            continue;
        const QVector<QStringRef> fields = row.splitRef(QLatin1Char(';'));
        const bool header = std::exchange(first, false);
        qint64 target = 0;
        ResultRow values;
        if (readResultRow(fields, &target, &values)) {
            snapshot.rows[target].append(values);
            continue;
        }
        if (header && fields.size() == 8 && !readInteger64(fields.at(0), &target))
            continue; // the columns' names
        snapshot.rows.clear();
        snapshot.failure = unreadableAnswerText();
        return snapshot;
    }
    // Several rows of one target compare the same in whatever order they came.
    for (QVector<ResultRow> &targetRows : snapshot.rows) {
        if (targetRows.size() > 1)
            std::sort(targetRows.begin(), targetRows.end(), rowBefore);
    }
    snapshot.read = true;
    return snapshot;
}

bool isHeaderLine(const QString &line)
{
    const QStringList fields = splitResultLine(line);
    for (int i = 0; i < fields.size() && i < 7; ++i) {
        if (readsAsNumber(fields.at(i)))
            return false;
    }
    // Names, not a blank line nor a line of signs.
    return std::any_of(line.cbegin(), line.cend(), [](QChar c) { return c.isLetter(); });
}

bool ReviewLine::toCheck() const
{
    return verdict == Verdict::Usable
        && (replacedBy > 0 || !replaces.isEmpty() || negative || improbable || impossible || lower
            || otherCompetition);
}

bool ReviewLine::warns() const
{
    return verdict == Verdict::Usable
        && (impossible || lower || replacedBy > 0 || !replaces.isEmpty() || otherCompetition);
}

bool ReviewWarnings::any() const
{
    return impossible > 0 || lower > 0 || duplicated > 0 || otherCompetition > 0 || otherShootReplaced > 0
        || otherShootNew > 0;
}

const ReviewLine *ScoreReview::firstRefused() const
{
    for (const ReviewLine &line : lines) {
        if (line.verdict == ReviewLine::Verdict::Refused)
            return &line;
    }
    return nullptr;
}

bool ScoreReview::changesNothing() const
{
    if (!beforeRead || scores == 0)
        return false;
    return std::all_of(lines.cbegin(), lines.cend(), [](const ReviewLine &line) {
        return !line.written() || line.change == ReviewLine::Change::Unchanged;
    });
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

ScoreReview reviewScoreLines(const QStringList &lines, const TargetMap *targets, const TableSnapshot *before,
                             const LastExport *lastExport)
{
    ScoreReview review;
    review.targetsChecked = targets != nullptr;
    if (targets)
        review.targets = *targets;
    // Each line is judged where it stays.
    review.lines.resize(lines.size());
    ReviewLine *const judged = review.lines.data();

    // The target and index of every usable line, sorted: the lines giving
    // one target come together, in file order.
    std::vector<std::pair<qint64, int>> byTarget;
    byTarget.reserve(size_t(lines.size()));
    // Who each usable line's target is, when the targets are known.
    std::vector<const TargetInfo *> infoOf(targets ? size_t(lines.size()) : 0, nullptr);
    int usable = 0;
    int impossible = 0;
    int extraFields = 0;
    for (int i = 0; i < lines.size(); ++i) {
        ReviewLine &line = judged[i];
        line.number = i + 1;
        line.text = lines.at(i);
        if (i == 0 && isHeaderLine(line.text)) {
            line.verdict = ReviewLine::Verdict::Header;
            continue;
        }
        line.error = parseResultLine(line.text, &line.record);
        if (line.error == ResultLineError::None && targets) {
            const auto known = targets->find(line.target());
            if (known == targets->cend())
                line.error = ResultLineError::UnknownTarget;
            else if (known->unreadable)
                line.error = ResultLineError::UnreadableTarget;
            else
                infoOf[size_t(i)] = &known.value();
        }
        if (line.error != ResultLineError::None) {
            line.verdict = ReviewLine::Verdict::Refused;
            ++review.leftOut;
            continue;
        }
        markValues(&line);
        const int extraColumns = extraColumnsOf(line.text);
        line.extraFields = extraColumns > 0;
        review.extraColumns = qMax(review.extraColumns, extraColumns);
        ++usable;
        impossible += line.impossible ? 1 : 0;
        extraFields += line.extraFields ? 1 : 0;
        byTarget.emplace_back(line.target(), i);
    }
    std::sort(byTarget.begin(), byTarget.end());
    const auto given = [&byTarget](qint64 target) {
        const auto found = std::lower_bound(byTarget.cbegin(), byTarget.cend(), target,
                                            [](const std::pair<qint64, int> &a, qint64 b) { return a.first < b; });
        return found != byTarget.cend() && found->first == target;
    };

    // The last line giving a target is the one written; the earlier ones
    // are replaced by it.
    for (size_t first = 0; first < byTarget.size();) {
        size_t end = first + 1;
        while (end < byTarget.size() && byTarget[end].first == byTarget[first].first)
            ++end;
        ++review.scores;
        ReviewLine &last = judged[byTarget[end - 1].second];
        for (size_t k = first; k + 1 < end; ++k) {
            ReviewLine &earlier = judged[byTarget[k].second];
            earlier.replacedBy = last.number;
            last.replaces.append(earlier.number);
        }
        first = end;
    }
    review.columnsShifted = impossible * 2 > usable && extraFields * 2 > usable;

    // What each line written does to the score Result'arc holds now.
    review.beforeRead = before && before->read;
    if (review.beforeRead) {
        for (ReviewLine &line : review.lines) {
            if (line.verdict != ReviewLine::Verdict::Usable)
                continue;
            const QVector<ResultRow> now = before->rows.value(line.target());
            line.currentTotals = totalsOf(now);
            if (line.replacedBy != 0)
                continue; // it is not written
            if (now.isEmpty())
                line.change = ReviewLine::Change::New;
            else if (now.size() == 1 && now.first() == ResultRow::of(line.record))
                line.change = ReviewLine::Change::Unchanged;
            else
                line.change = ReviewLine::Change::Replaces;
            if (line.change == ReviewLine::Change::Replaces)
                line.lower = line.record.total() < *std::max_element(line.currentTotals.cbegin(), line.currentTotals.cend());
        }
    }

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
        const ReviewLine &line = judged[i];
        if (line.verdict != ReviewLine::Verdict::Usable)
            continue;
        if (!targets)
            continue;
        const TargetInfo &info = *infoOf[size_t(i)];
        linesOfCompetition[info.competition] += 1;
        if (!firstLineOfCompetition.contains(info.competition))
            firstLineOfCompetition.insert(info.competition, i);
        if (line.replacedBy != 0)
            continue; // each target counted once, where it is last given
        auto tally = std::find_if(tallies.begin(), tallies.end(), [&info](const Tally &t) {
            return t.group.competition == info.competition && t.group.shoot == info.shoot;
        });
        if (tally == tallies.end()) {
            tallies.append(Tally{ReviewGroup{info.competition, info.competitionLabel, info.shoot, 0, {}}, i});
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
        for (int i = 0; i < review.lines.size(); ++i) {
            if (judged[i].verdict == ReviewLine::Verdict::Usable)
                judged[i].otherCompetition = infoOf[size_t(i)]->competition != main;
        }
        // The archers of the shoots the file is for that it gives no score:
        // their qualification targets, duels aside.
        for (ReviewGroup &group : review.groups) {
            if (group.competition != main)
                continue;
            for (auto it = targets->cbegin(); it != targets->cend(); ++it) {
                const TargetInfo &info = it.value();
                if (info.competition == main && info.shoot == group.shoot && info.match == 0
                    && !given(it.key()))
                    group.withoutScore.append(it.key());
            }
        }
    }

    // The shoot the last export was for, against the one the file writes.
    if (lastExport && !lastExport->isNull()) {
        review.lastExport = *lastExport;
        if (!review.groups.isEmpty()) {
            const ReviewGroup &main = review.groups.first();
            review.otherThanLastExport = main.competition != lastExport->competition || main.shoot != lastExport->shoot;
        }
    }

    // A score that would change in another shoot than the last export's is
    // asked about, whether the file is for that shoot or only some of its
    // lines are. The lines counted are all of the competition most lines
    // go to (the others are told as such).
    ReviewWarnings &warnings = review.warnings;
    const bool exportKnown = !review.lastExport.isNull() && !review.groups.isEmpty();
    warnings.otherShootSameCompetition =
        exportKnown && review.groups.first().competition == review.lastExport.competition;
    for (int i = 0; i < review.lines.size(); ++i) {
        const ReviewLine &line = judged[i];
        if (line.verdict != ReviewLine::Verdict::Usable)
            continue;
        warnings.impossible += line.impossible ? 1 : 0;
        warnings.otherCompetition += line.otherCompetition ? 1 : 0;
        if (!line.written())
            continue;
        if (line.change == ReviewLine::Change::Replaces)
            ++review.replaced;
        warnings.lower += line.lower ? 1 : 0;
        warnings.duplicated += line.replaces.isEmpty() ? 0 : 1;
        if (!exportKnown || line.otherCompetition)
            continue; // a line of another competition is told as such
        const TargetInfo &info = *infoOf[size_t(i)];
        if (info.competition == review.lastExport.competition && info.shoot == review.lastExport.shoot)
            continue;
        if (line.change == ReviewLine::Change::Replaces)
            ++warnings.otherShootReplaced;
        else if (line.change != ReviewLine::Change::Unchanged)
            ++warnings.otherShootNew;
    }

    for (const ReviewLine &line : qAsConst(review.lines)) {
        if (line.toCheck())
            ++review.toCheck;
    }
    return review;
}

QStringList reviewHeading(const ScoreReview &review)
{
    QStringList heading{review.changesNothing() ? nothingToWriteText(review.scores)
                                                : writeScoresQuestion(review.scores)};
    if (!review.targetsChecked) {
        heading.append(targetsUncheckedText());
    } else {
        for (const ReviewGroup &group : review.groups)
            heading.append(competitionShootText(group.label, group.shoot, group.targets));
    }
    if (review.otherThanLastExport) {
        const ReviewGroup &main = review.groups.first();
        // The export's label as the list showed it, else as Result'arc names
        // the competition now.
        QString exported = review.lastExport.label;
        for (auto it = review.targets.cbegin(); exported.isEmpty() && it != review.targets.cend(); ++it) {
            if (it->competition == review.lastExport.competition)
                exported = it->competitionLabel;
        }
        heading.append(lastExportText(review.lastExport, exported, main.label, main.shoot));
    }
    if (review.replaced > 0)
        heading.append(replacedScoresText(review.replaced));
    for (const ReviewGroup &group : review.groups) {
        if (!group.withoutScore.isEmpty())
            heading.append(withoutScoreCountText(group.withoutScore.size(), group.shoot));
    }
    if (review.columnsShifted)
        heading.append(columnsShiftedText());
    if (review.extraColumns > 0)
        heading.append(extraColumnsText(review.extraColumns));
    if (review.leftOut > 0)
        heading.append(linesLeftOutText(review.leftOut));
    if (review.toCheck > 0)
        heading.append(linesToCheckText(review.toCheck));
    return heading;
}

QString currentScoreText(const ScoreReview &review, const ReviewLine &line)
{
    if (!review.beforeRead || line.verdict != ReviewLine::Verdict::Usable)
        return QString();
    return currentTotalsText(line.currentTotals);
}

QString lineChangeText(const ReviewLine &line)
{
    if (!line.written())
        return QString();
    switch (line.change) {
    case ReviewLine::Change::Unknown:
        break;
    case ReviewLine::Change::New:
        return newScoreText();
    case ReviewLine::Change::Unchanged:
        return unchangedScoreText();
    case ReviewLine::Change::Replaces:
        return replacesScoreText(line.currentTotals);
    }
    return QString();
}

QString lineRemark(const ScoreReview &review, const ReviewLine &line)
{
    switch (line.verdict) {
    case ReviewLine::Verdict::Header:
        return headerRemark();
    case ReviewLine::Verdict::Refused:
        if (line.error == ResultLineError::UnreadableTarget)
            return unreadableTargetText(line.target());
        return resultLineBoxText(line.error) + shownText(line.text);
    case ReviewLine::Verdict::Usable:
        break;
    }
    QStringList remarks;
    const QString change = lineChangeText(line);
    if (!change.isEmpty())
        remarks.append(change);
    if (line.replacedBy > 0)
        remarks.append(replacedRemark(line.replacedBy));
    if (!line.replaces.isEmpty())
        remarks.append(writtenOverRemark(line.replaces));
    if (line.impossible)
        remarks.append(impossibleRemark());
    if (line.lower) {
        remarks.append(lowerScoreRemark(
            *std::max_element(line.currentTotals.cbegin(), line.currentTotals.cend()), line.record.total()));
    }
    if (line.negative)
        remarks.append(negativeRemark());
    if (line.improbable)
        remarks.append(improbableRemark());
    if (line.otherCompetition)
        remarks.append(otherCompetitionRemark(review.targets.value(line.target()).competitionLabel));
    return joinedRemarks(remarks);
}

QString refusedLinesCause(const ScoreReview &review)
{
    // A decimal number: digits, one point or comma, digits.
    const auto decimal = [](const QString &field) {
        const QString value = field.trimmed();
        const int mark = std::max(value.indexOf(QLatin1Char(',')), value.indexOf(QLatin1Char('.')));
        const auto digits = [](const QStringRef &part) {
            return !part.isEmpty() && std::all_of(part.cbegin(), part.cend(), [](QChar c) { return c.isDigit(); });
        };
        const int start = value.startsWith(QLatin1Char('-')) || value.startsWith(QLatin1Char('+')) ? 1 : 0;
        return mark > start && digits(value.midRef(start, mark - start)) && digits(value.midRef(mark + 1));
    };
    int refused = 0;
    int quoted = 0;
    int decimals = 0;
    for (const ReviewLine &line : review.lines) {
        if (line.verdict != ReviewLine::Verdict::Refused)
            continue;
        ++refused;
        if (line.text.contains(QLatin1Char('"')))
            ++quoted;
        const QStringList fields = splitResultLine(line.text);
        if (std::any_of(fields.cbegin(), fields.cbegin() + qMin(7, fields.size()), decimal))
            ++decimals;
    }
    // Decimals between quotes are decimals first: the quotes are read away.
    if (decimals * 2 > refused)
        return decimalValuesText();
    if (quoted * 2 > refused)
        return quotedValuesText();
    return QString();
}

QStringList withoutScoreLines(const ScoreReview &review, bool forConsole)
{
    QStringList lines;
    for (const ReviewGroup &group : review.groups) {
        if (group.withoutScore.isEmpty())
            continue;
        QStringList archers;
        for (qint64 target : group.withoutScore) {
            const QString archer = review.targets.value(target).archer();
            archers.append(targetNamed(target, forConsole ? consoleText(archer) : archer));
        }
        lines.append(withoutScoreText(group.shoot, archers));
    }
    return lines;
}

ReadBack compareReadBack(const ScoreReview &review, const TableSnapshot *before, const QStringList &rows)
{
    // The last line given for each target written, in file order.
    QHash<qint64, const ReviewLine *> written;
    QVector<const ReviewLine *> order;
    for (const ReviewLine &line : review.lines) {
        if (!line.written())
            continue;
        written.insert(line.target(), &line);
        order.append(&line);
    }

    ReadBack readBack;
    readBack.written = order.size();
    const TableSnapshot after = readTableSnapshot(rows);
    if (!after.read) {
        readBack.readable = false;
        readBack.failure = after.failure;
        return readBack;
    }
    for (const ReviewLine *line : qAsConst(order)) {
        const QVector<ResultRow> found = after.rows.value(line->target());
        if (found.size() == 1 && found.first() == ResultRow::of(line->record)) {
            ++readBack.shown;
            continue;
        }
        ReadBackMismatch mismatch;
        mismatch.target = line->target();
        mismatch.writtenTotal = line->record.total();
        mismatch.readTotals = totalsOf(found);
        readBack.mismatches.append(mismatch);
    }

    if (!before || !before->read)
        return readBack;
    // Every other target as it was: none added, changed or removed.
    readBack.beforeKnown = true;
    readBack.sameAsBefore = after.rows == before->rows;
    QList<qint64> targets = before->rows.keys() + after.rows.keys();
    std::sort(targets.begin(), targets.end());
    targets.erase(std::unique(targets.begin(), targets.end()), targets.end());
    for (qint64 target : qAsConst(targets)) {
        if (written.contains(target))
            continue;
        const QVector<ResultRow> was = before->rows.value(target);
        const QVector<ResultRow> is = after.rows.value(target);
        if (was == is)
            continue;
        ReadBackChange change;
        change.target = target;
        change.archer = review.targets.value(target).archer();
        change.kind = was.isEmpty() ? ReadBackChange::Kind::Added
            : is.isEmpty()          ? ReadBackChange::Kind::Removed
                                    : ReadBackChange::Kind::Changed;
        readBack.others.append(change);
    }
    return readBack;
}
