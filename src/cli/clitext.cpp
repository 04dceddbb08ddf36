#include "clitext.h"

#include "messages.h"
#include "scoreline.h"

QString countOf(int count, const QString &singular, const QString &plural)
{
    return QString::number(count) + QLatin1Char(' ') + (count > 1 ? plural : singular);
}

QString archersSavedText(int count, const QString &fileName)
{
    // The dialog's count, its full stop giving way to the file's name.
    QString text = archerCountText(count);
    text.chop(1);
    return text + QStringLiteral(" dans ") + fileName;
}

QString refusedLineText(const ScoreUpdateJob::Line &line)
{
    return QStringLiteral("ligne ") + QString::number(line.number) + QStringLiteral(" : ")
        + resultLineBoxText(line.error) + line.text;
}

static QString leftOut(int refused)
{
    return countOf(refused, QStringLiteral("ligne laissée de côté"), QStringLiteral("lignes laissées de côté"));
}

QString checkSummaryText(int usable, int refused)
{
    return countOf(usable, QStringLiteral("score à écrire"), QStringLiteral("scores à écrire"))
        + QStringLiteral(", ") + leftOut(refused) + QLatin1Char('.');
}
