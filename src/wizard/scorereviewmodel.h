#ifndef SCOREREVIEWMODEL_H
#define SCOREREVIEWMODEL_H

#include <QAbstractTableModel>
#include <QIcon>

#include "scorereview.h"

// The look before writing as a table: one row per line of the results file,
// in file order, with the target's score in Result'arc beside the new one. Refused lines and the header are greyed; a line worth a
// second look carries a warning icon beside its remark. SortRole gives each
// cell's value to sort by (numbers as numbers).
class ScoreReviewModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { Line, Target, Archer, Club, Shoot, Current, Total, Tens, Nines, Series1, Series2, Series3, Series4,
                  Remark, ColumnCount };
    static constexpr int SortRole = Qt::UserRole;
    // "oui" for a line worth a second look or left out, "non" otherwise.
    static constexpr int ToCheckRole = Qt::UserRole + 1;

    explicit ScoreReviewModel(QObject *parent = nullptr);

    void setReview(const ScoreReview &review);
    const ScoreReview &review() const { return current; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QVariant value(int row, int column) const;

    ScoreReview current;
    QVector<QStringList> fields; // each line split as the update splits it
    QStringList remarks;
    QIcon warning;
};

#endif // SCOREREVIEWMODEL_H
