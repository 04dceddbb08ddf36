#include "clitext.h"

#include "messages.h"
#include "scoreline.h"

#include <QDir>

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
        + resultLineBoxText(line.error) + consoleText(line.text);
}

QStringList refusedLinesReport(const QVector<ScoreUpdateJob::Line> &lines)
{
    QStringList report;
    int refused = 0;
    for (const ScoreUpdateJob::Line &line : lines) {
        if (line.error == ResultLineError::None)
            continue;
        if (++refused <= refusedLinesShown)
            report.append(refusedLineText(line));
    }
    const int more = refused - refusedLinesShown;
    if (more > 0) {
        report.append(QChar(0x2026) + QStringLiteral(" et ")
                      + countOf(more, QStringLiteral("autre ligne refusée"), QStringLiteral("autres lignes refusées"))
                      + QLatin1Char('.'));
    }
    return report;
}

QString lockRemovedText(const QString &lockPath, const QString &host, const QDateTime &since)
{
    QString text = QStringLiteral("Verrou retiré : ") + QDir::toNativeSeparators(lockPath);
    text += host.isEmpty() ? QStringLiteral(" (son propriétaire ne pouvait pas être lu")
                           : QStringLiteral(" (Ostrel sur l'ordinateur ") + host;
    if (since.isValid()) {
        text += QStringLiteral(", depuis le ") + since.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" à ")
            + since.toString(QStringLiteral("HH:mm"));
    }
    return text + QStringLiteral(").");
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
