// Renders each page of the wizard, as the user sees it, into PNG files for
// the user's guide:
//
//     ostrel-shots OUTPUT_DIR [RESULTARC_DIR]
//
// With a Result'arc installation (the demo one), page 2 is shown filled with
// its competitions, through the helpers beside this program.

#include "ostrel.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTextStream>

static bool save(QWidget *widget, const QString &path)
{
    QApplication::processEvents();
    const bool ok = widget->grab().save(path);
    QTextStream(stdout) << (ok ? "wrote " : "could not write ") << path << '\n';
    return ok;
}

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("ZELKOR"));
    QApplication::setOrganizationDomain(QStringLiteral("zelkor.fr"));
    QApplication::setApplicationName(QStringLiteral("Ostrel"));

    const QStringList args = QApplication::arguments();
    if (args.size() < 2) {
        QTextStream(stderr) << "usage: ostrel-shots OUTPUT_DIR [RESULTARC_DIR]\n";
        return 2;
    }
    const QString out = args.at(1);
    QDir().mkpath(out);

    Ostrel dialog(0, {});
    dialog.show();
    auto *pages = dialog.findChild<QStackedWidget *>(QStringLiteral("stackedWidget"));
    auto *suite = dialog.findChild<QPushButton *>(QStringLiteral("okButton"));
    bool ok = save(&dialog, out + QStringLiteral("/page0.png"));

    suite->click();
    if (args.size() > 2)
        dialog.findChild<QLineEdit *>(QStringLiteral("lineEditFFTA"))->setText(args.at(2));
    ok = save(&dialog, out + QStringLiteral("/page1.png")) && ok;

    if (args.size() > 2) {
        suite->click();
        QElapsedTimer waited;
        waited.start();
        while (pages->currentIndex() != 2 && waited.elapsed() < 30000)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
        if (pages->currentIndex() != 2) {
            QTextStream(stderr) << "the competitions did not arrive\n";
            return 1;
        }
        dialog.findChild<QListWidget *>(QStringLiteral("competitionListWidget"))->setCurrentRow(0);
        ok = save(&dialog, out + QStringLiteral("/page2.png")) && ok;
    }
    return ok ? 0 : 1;
}
