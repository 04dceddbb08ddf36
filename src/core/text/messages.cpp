#include "messages.h"

#include "scoreline.h"

QString scoreCountText(int written, int leftOut)
{
    QString text = written == 1 ? QStringLiteral("1 score écrit")
                                : QString::number(written) + QStringLiteral(" scores écrits");
    if (leftOut > 0) {
        text += leftOut == 1 ? QStringLiteral(", 1 ligne laissée de côté")
                             : QStringLiteral(", ") + QString::number(leftOut)
                + QStringLiteral(" lignes laissées de côté");
    }
    return text + QLatin1Char('.');
}

QString archerCountText(int archers)
{
    return archers == 1 ? QStringLiteral("1 archer enregistré.")
                        : QString::number(archers) + QStringLiteral(" archers enregistrés.");
}

QString helperEndText(const HelperEnd &end)
{
    QString text = end.timedOut ? helperTimedOutText()
        : end.crashed           ? QStringLiteral("Le programme s'est arrêté brutalement.")
                                : QStringLiteral("Code de sortie : ") + QString::number(end.exitCode);
    if (!end.errorLine.isEmpty())
        text += QLatin1Char('\n') + shownText(end.errorLine);
    return text;
}

QString helperTimedOutText()
{
    return QStringLiteral("Result'arc n'a pas répondu en 2 minutes.");
}

QString workFolderUnwritableText(const QString &folder)
{
    return QStringLiteral("Ostrel ne peut pas écrire dans le dossier de travail ") + folder
        + QStringLiteral(". Lancez Ostrel depuis un dossier où vous pouvez écrire (vos Documents, par exemple).");
}

QString folderBusyText(const QString &folder)
{
    return QStringLiteral("Une autre fenêtre d'Ostrel utilise le dossier ") + folder
        + QStringLiteral(". Attendez qu'elle ait fini, puis recommencez.");
}
