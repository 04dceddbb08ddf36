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

QString helperEndText(int exitCode, QProcess::ExitStatus exitStatus, const QString &errorLine)
{
    QString text = exitStatus == QProcess::CrashExit
        ? QStringLiteral("Le programme s'est arrêté brutalement.")
        : QStringLiteral("Code de sortie : ") + QString::number(exitCode);
    if (!errorLine.isEmpty())
        text += QLatin1Char('\n') + shownText(errorLine);
    return text;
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
