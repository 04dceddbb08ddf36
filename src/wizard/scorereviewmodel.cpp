/*
 * Serves one score review to Qt views as a read-only table. setReview() keeps a copy of the review
 * and derives two lists from it, the split fields and the remarks, both indexed by row like the
 * review's lines. For display and sorting, data() asks value() for the typed content of a cell;
 * the other roles are answered from the line's verdict and its toCheck(). A new review replaces
 * everything at once, so nothing is updated row by row.
 */
#include "scorereviewmodel.h"

#include <QApplication>
#include <QBrush>
#include <QStyle>

// The style is asked for the icon once, here, so a QApplication must exist before the model is
// built.
ScoreReviewModel::ScoreReviewModel(QObject *parent)
    : QAbstractTableModel(parent)
    , warning(QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning))
{
}

void ScoreReviewModel::setReview(const ScoreReview &review)
{
    beginResetModel();
    current = review;
    fields.clear();
    remarks.clear();
    fields.reserve(review.lines.size());
    remarks.reserve(review.lines.size());
    // One entry per line, refused ones included: value() uses the same row number in all three
    // lists. An empty review leaves no rows.
    for (const ReviewLine &line : qAsConst(current.lines)) {
        fields.append(splitResultLine(line.text));
        remarks.append(lineRemark(current, line));
    }
    endResetModel();
}

int ScoreReviewModel::rowCount(const QModelIndex &parent) const
{
    // Cells have no children, so a valid parent counts zero rows.
    return parent.isValid() ? 0 : current.lines.size();
}

int ScoreReviewModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ScoreReviewModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case Line:
        return tr("Ligne");
    case Target:
        return tr("Cible");
    case Archer:
        return tr("Archer");
    case Club:
        return tr("Club");
    case Shoot:
        return tr("Départ");
    case Current:
        return tr("Actuel");
    case Total:
        return tr("Total");
    case Tens:
        return QStringLiteral("10");
    case Nines:
        return QStringLiteral("9");
    case Series1:
    case Series2:
    case Series3:
    case Series4:
        // Relies on the four series being consecutive in Column: Series3 - Series1 + 1 gives
        // "Série 3".
        return tr("Série %1").arg(section - Series1 + 1);
    case Remark:
        return tr("Remarque");
    default:
        return QVariant();
    }
}

// What a cell holds: a number where the line was read, else the field as the
// file gives it.
QVariant ScoreReviewModel::value(int row, int column) const
{
    const ReviewLine &line = current.lines.at(row);
    if (column == Line)
        return line.number;
    if (column == Remark)
        return remarks.at(row);
    // The record is used only for a usable line; any other shows its raw text.
    if (line.verdict != ReviewLine::Verdict::Usable) {
        // Fields 1 to 7 of the line stand under the columns they would fill.
        static const int fieldOf[ColumnCount] = {-1, 0, -1, -1, -1, -1, -1, 1, 2, 3, 4, 5, 6, -1};
        // The table follows the order of Column: Tens, column 7, takes field 1, and Series4,
        // column 12, takes field 6. A line with too few fields yields an empty string, not an
        // out-of-range access.
        const int field = fieldOf[column];
        return field < 0 ? QVariant() : QVariant(shownText(fields.at(row).value(field)));
    }
    const ScoreRecord &r = line.record;
    const auto target = current.targets.constFind(line.target());
    // The iterator may be dereferenced only when this is true.
    const bool known = current.targetsChecked && target != current.targets.constEnd();
    switch (column) {
    case Target:
        return line.target();
    case Archer:
        return known ? QVariant(shownText(target->archer())) : QVariant();
    case Club:
        return known ? QVariant(shownText(target->club)) : QVariant();
    case Shoot:
        return known ? QVariant(target->shoot) : QVariant();
    case Current: {
        // Sorted by the total there; none before any.
        const QString shown = currentScoreText(current, line);
        if (shown.isEmpty())
            return QVariant();
        if (line.currentTotals.isEmpty())
            return shown;
        // A single total goes out as a number, so it sorts as one; several go out as their joint
        // text.
        return line.currentTotals.size() == 1 ? QVariant(line.currentTotals.first()) : QVariant(shown);
    }
    case Total:
        return r.total();
    case Tens:
        return r.nb10;
    case Nines:
        return r.nb9;
    case Series1:
    case Series2:
    case Series3:
    case Series4:
        return r.series[column - Series1];
    default:
        return QVariant();
    }
}

QVariant ScoreReviewModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= current.lines.size())
        return QVariant();
    const ReviewLine &line = current.lines.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case SortRole: {
        const QVariant shown = value(index.row(), index.column());
        // Sorting needs the raw number, and an empty cell must stay invalid rather than become an
        // empty string.
        if (role == SortRole || !shown.isValid())
            return shown;
        return shown.toString();
    }
    case ToCheckRole:
        // showReview() looks for the first "oui" to choose the current row.
        return line.toCheck() || line.verdict == ReviewLine::Verdict::Refused ? QStringLiteral("oui")
                                                                              : QStringLiteral("non");
    case Qt::ForegroundRole:
        if (line.verdict != ReviewLine::Verdict::Usable)
            return QBrush(Qt::gray);
        return QVariant();
    case Qt::DecorationRole:
        if (index.column() == Remark && line.toCheck())
            return warning;
        return QVariant();
    case Qt::TextAlignmentRole:
        if (index.column() != Archer && index.column() != Club && index.column() != Remark)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant();
    default:
        return QVariant();
    }
}
