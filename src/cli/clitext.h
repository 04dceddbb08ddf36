#ifndef CLITEXT_H
#define CLITEXT_H

#include <QString>
#include <QStringList>

#include "scoreupdatejob.h"

// Text rules of the command line's reports, kept apart from the commands.

// "1 archer", "12 archers": French puts 0 and 1 in the singular.
QString countOf(int count, const QString &singular, const QString &plural);

// The report of one refused result line: "ligne N : " and the reason the
// dialog shows, followed by the line as a console may show it (see
// consoleText()).
QString refusedLineText(const ScoreUpdateJob::Line &line);

// The reports of the refused lines among these, one per line, at most
// refusedLinesShown of them, then "… et N autres lignes refusées.".
constexpr int refusedLinesShown = 20;
QStringList refusedLinesReport(const QVector<ScoreUpdateJob::Line> &lines);
// "… et N autres lignes refusées." ("1 autre ligne refusée").
QString moreRefusedText(int more);

// One line of the look before writing: number, target, archer, club, score
// now in Result'arc, total and remark, separated by tabs, each as a console
// may show it.
QString reviewLineText(const ScoreReview &review, const ReviewLine &line);

// The last line of check: what an update would write and leave out.
QString checkSummaryText(int usable, int refused);

#endif // CLITEXT_H
