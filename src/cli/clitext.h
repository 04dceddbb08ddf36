#ifndef CLITEXT_H
#define CLITEXT_H

#include <QString>
#include <QStringList>

#include "scoreupdatejob.h"

// Text rules of the command line's reports, kept apart from the commands.

// "1 archer", "12 archers": French puts 0 and 1 in the singular.
QString countOf(int count, const QString &singular, const QString &plural);


// One line of the look before writing: number, target, archer, club, score
// now in Result'arc, total and remark, separated by tabs, each as a console
// may show it.
QString reviewLineText(const ScoreReview &review, const ReviewLine &line);

// The last line of check: what an update would write and leave out.
QString checkSummaryText(int usable, int refused);

#endif // CLITEXT_H
