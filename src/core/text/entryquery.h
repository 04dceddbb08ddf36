#ifndef ENTRYQUERY_H
#define ENTRYQUERY_H

#include <QString>
#include <QStringList>

// Text rules of the entry export, kept free of any widget so they can be
// tested, fuzzed and measured on their own.

// The query that lists the competitions stored in Result'arc.
QString competitionQuery();

// The query that fetches the archers entered for one competition and shoot.
QString archerQuery(qint64 competitionId, int shoot);

// Splits a row delivered by the query helper into its fields (empty ones kept).
QStringList splitHelperRow(const QString &row);

// The list label of one competition row ("name place date"), or a null
// string when the row has fewer than four fields.
QString competitionLabel(const QString &row);

// Reads the competition identifier (first field) of a competition row, in
// 64 bits.
bool competitionIdentifier(const QString &row, qint64 *identifier);

// True when one of the competition query's rows names that competition.
bool competitionListed(const QStringList &rows, qint64 identifier);

// True when a row of the archer query's answer has its nine fields, the
// target, the licence and the shoot reading as integers; the shoot is
// counted from the end, so that a ";" inside a name or a club moves it not.
// A page of HTML, quoted fields or a byte-order mark in front are not rows.
bool isArcherRow(const QString &row);

#endif // ENTRYQUERY_H
