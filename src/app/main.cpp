/*
 * Starts the dialog and returns the event loop's exit status; Qt's French texts are installed
 * before the dialog is built.
 */
#include "ostrel.h"
#include "toolkittranslation.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("ZELKOR"));
    QApplication::setOrganizationDomain(QStringLiteral("zelkor.fr"));
    QApplication::setApplicationName(QStringLiteral("Ostrel"));
    installToolkitTranslation(app);

    Ostrel dialog(0, {});
    dialog.show();
    return app.exec();
}
