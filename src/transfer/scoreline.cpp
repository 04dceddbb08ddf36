/*
 * Turns one line of a results file into a record of seven integers, and that record into the SQL
 * that replaces a target's row in Resultat. The line is split into fields, and each is read in
 * turn until one fails; the error code returned then selects either an English diagnostic or a
 * French box text. For one record the delete statement has to run before the insert, since it
 * matches on the target alone and would otherwise remove the new row too.
 */
#include "scoreline.h"

bool readIntegerField(const QString &field, int *value)
{
    bool ok = false;
    // Text that is no integer, or one too large for an int, clears ok, and *value then keeps what
    // it held.
    const int read = field.toInt(&ok, 10);
    if (ok)
        *value = read;
    return ok;
}

QStringList splitResultLine(const QString &line)
{
    // A single semicolon anywhere makes it the separator, so "1,2;3" gives "1,2" and "3", and the
    // first then fails as an integer.
    const QChar separator = line.contains(QLatin1Char(';')) ? QLatin1Char(';')
                                                            : QLatin1Char(',');
    // Empty fields keep their place: "12;;5" gives three fields, so a missing value is reported as
    // itself instead of moving the later ones.
    return line.split(separator, Qt::KeepEmptyParts);
}

qint64 ScoreRecord::total() const
{
    // Widening the first term makes the whole sum 64-bit; four series of 2147483647 give
    // 8589934588 without overflow.
    return qint64(series[0]) + series[1] + series[2] + series[3];
}

ResultLineError parseResultLine(const QString &line, ScoreRecord *record)
{
    const QStringList fields = splitResultLine(line);
    // Seven is a minimum: fields after the seventh are never read.
    if (fields.size() < 7)
        return ResultLineError::TooFewValues;

    // The column order of the file; errors[] below must follow the same order, as one index serves
    // both.
    int *const targets[7] = {&record->id, &record->nb10, &record->nb9,
                             &record->series[0], &record->series[1],
                             &record->series[2], &record->series[3]};
    static const ResultLineError errors[7] = {
        ResultLineError::Id, ResultLineError::Nb10, ResultLineError::Nb9,
        ResultLineError::Score1, ResultLineError::Score2,
        ResultLineError::Score3, ResultLineError::Score4};
    for (int i = 0; i < 7; ++i) {
        // Only the format is checked, so negative values pass. On failure the record is partly
        // filled: "12;3;x;0;0;0;0" sets id and nb10, then returns Nb9, so the record counts only
        // when the result is None.
        if (!readIntegerField(fields.at(i), targets[i]))
            return errors[i];
    }
    return ResultLineError::None;
}

QString resultLineDiagnostic(ResultLineError error)
{
    switch (error) {
    case ResultLineError::None:
        break;
    case ResultLineError::TooFewValues:
        return QStringLiteral("Too few values. I need 7");
    case ResultLineError::Id:
        return QStringLiteral("Error while parsing id");
    case ResultLineError::Nb10:
        return QStringLiteral("Error while parsing nb10");
    case ResultLineError::Nb9:
        return QStringLiteral("Error while parsing nb9");
    case ResultLineError::Score1:
        return QStringLiteral("Error while parsing score1");
    case ResultLineError::Score2:
        return QStringLiteral("Error while parsing score2");
    case ResultLineError::Score3:
        return QStringLiteral("Error while parsing score3");
    case ResultLineError::Score4:
        return QStringLiteral("Error while parsing score4");
    }
    return QString();
}

QString resultLineBoxText(ResultLineError error)
{
    switch (error) {
    case ResultLineError::None:
        break;
    case ResultLineError::TooFewValues:
        return QStringLiteral("Trop peu de valeurs: ");
    case ResultLineError::Id:
        return QStringLiteral("Id illisible: ");
    case ResultLineError::Nb10:
        return QStringLiteral("nb10 illisible: ");
    case ResultLineError::Nb9:
        return QStringLiteral("nb9 illisible: ");
    case ResultLineError::Score1:
        return QStringLiteral("score1 illisible: ");
    case ResultLineError::Score2:
        return QStringLiteral("score2 illisible: ");
    case ResultLineError::Score3:
        return QStringLiteral("score3 illisible: ");
    case ResultLineError::Score4:
        return QStringLiteral("score4 illisible: ");
    }
    return QString();
}

QString deleteStatement(const ScoreRecord &record)
{
    // Removes every row of the target, duplicates included, and matches nothing when it has none.
    return QStringLiteral("DELETE FROM Resultat WHERE Resultat.IDCibles = %0").arg(record.id);
}

QString insertStatement(const ScoreRecord &record)
{
    // The total is computed from the four series, not read from the line. The arguments follow the
    // column list, and all are passed as strings in one arg() call.
    return QStringLiteral("INSERT INTO Resultat ( IDCibles, score_total, nb10, nb9, "
                          "Result_serie[1], Result_serie[2], Result_serie[3], "
                          "Result_serie[4]) VALUES (%0, %1, %2, %3, %4, %5, %6, %7)")
        .arg(QString::number(record.id), QString::number(record.total()),
             QString::number(record.nb10), QString::number(record.nb9),
             QString::number(record.series[0]), QString::number(record.series[1]),
             QString::number(record.series[2]), QString::number(record.series[3]));
}
