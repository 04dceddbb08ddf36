/*
 * Finds one French catalog for Qt's own texts and installs it in the application; the first file
 * that loads ends the search, and a failure only leaves a debug line.
 */
#include "toolkittranslation.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTranslator>

QStringList toolkitTranslationFolders()
{
    return {QCoreApplication::applicationDirPath() + QStringLiteral("/translations"),
            QLibraryInfo::location(QLibraryInfo::TranslationsPath)};
}

QString installToolkitTranslation(QCoreApplication &app, const QStringList &folders)
{
    static const char *const catalogs[] = {"qtbase_fr.qm", "qt_fr.qm"};
    for (const QString &folder : folders) {
        // QDir takes an empty path as the current directory, which would then be searched.
        if (folder.isEmpty())
            continue;
        // The folder's rank counts before the name's: "qt_fr.qm" in the first folder wins over
        // "qtbase_fr.qm" in the second.
        for (const char *catalog : catalogs) {
            const QString path = QDir(folder).absoluteFilePath(QLatin1String(catalog));
            // An exact name: QTranslator::load() would otherwise also try
            // names cut short at "_" and ".", such as "qtbase.qm".
            if (!QFileInfo(path).isFile())
                continue;
            // The application owns the translator, so an installed one outlives this function; one
            // that fails is deleted below and the search goes on.
            auto *translator = new QTranslator(&app);
            if (translator->load(path) && QCoreApplication::installTranslator(translator)) {
                qDebug() << "Toolkit texts in French from" << path;
                return path;
            }
            qDebug() << "Cannot load" << path;
            delete translator;
        }
    }
    qDebug() << "No French catalog of the toolkit's texts in" << folders
             << "- its dialogs stay in English";
    return QString();
}
