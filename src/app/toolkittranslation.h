#ifndef TOOLKITTRANSLATION_H
#define TOOLKITTRANSLATION_H

#include <QString>
#include <QStringList>

QT_BEGIN_NAMESPACE
class QCoreApplication;
QT_END_NAMESPACE

// Qt's own texts (the buttons and labels of the standard file and folder
// dialogs, the command line parser's help) in French, whatever the system's
// language: Ostrel speaks French only. Ostrel's own texts are written in
// French in the code and are not translated.

// Where the French catalog is looked for, in this order: the folder
// "translations" beside the program (where the Windows package puts it),
// then the toolkit's own translations folder.
QStringList toolkitTranslationFolders();

// Installs the first French catalog of the toolkit's texts found in the
// folders, to be called once the application object exists and before any
// window is made. In each folder "qtbase_fr.qm" (the toolkit's catalog)
// comes first, then "qt_fr.qm" (the catalog windeployqt makes from the
// catalogs of the modules the program uses). Returns the file installed, or
// an empty string when none was found: the toolkit's texts then stay in
// English, and a diagnostic line says so.
QString installToolkitTranslation(QCoreApplication &app,
                                  const QStringList &folders = toolkitTranslationFolders());

#endif // TOOLKITTRANSLATION_H
