// Renders each page of the wizard, as the user sees it, into PNG files for
// the user's guide:
//
//     ostrel-shots OUTPUT_DIR [RESULTARC_DIR]
//
// With a Result'arc installation (the demo one), page 2 is shown filled with
// its competitions, through the helpers beside this program, and then the
// save dialog of the export, with Qt's texts in French as the program shows
// them (save-dialog.png), the look before a score update writes the
// demo's results (page3.png), and the restore page with the copies kept
// (page4.png).

#include "backuphistory.h"
#include "entrypurpose.h"
#include "ostrel.h"
#include "toolkittranslation.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTextStream>
#include <QThread>
#include <QTimer>

static bool save(QWidget *widget, const QString &path)
{
    QApplication::processEvents();
    const bool ok = widget->grab().save(path);
    QTextStream(stdout) << (ok ? "wrote " : "could not write ") << path << '\n';
    return ok;
}

// Presses Suite on page 2 and saves a picture of the save dialog that the
// archers' arrival opens, once it shows the folder's files; then cancels it
// and answers the box that follows.
static bool saveExportDialog(QPushButton *suite, const QString &path)
{
    bool seen = false;
    bool saved = false;
    QElapsedTimer waited;
    waited.start();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            // "Le nom de fichier sélectionné est vide."
            if (QAbstractButton *ok = box->button(QMessageBox::Ok))
                ok->click();
            else
                box->reject();
            return;
        }
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        if (!dialog || seen)
            return;
        auto *files = dialog->findChild<QAbstractItemView *>(QStringLiteral("treeView"));
        if (files && files->model()->rowCount(files->rootIndex()) == 0 && waited.elapsed() < 10000)
            return; // the folder is still being read
        seen = true;
        saved = save(dialog, path);
        dialog->reject();
    });
    poll.start(20);
    suite->click();
    while (!seen && waited.elapsed() < 30000)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    if (!seen)
        QTextStream(stderr) << "the save dialog did not open\n";
    return saved;
}

// An embedded update of the demo's results, shown up to the look before
// writing; Retour then leaves everything as it was.
static bool saveLook(const QString &resultarc, const QString &path)
{
    QFile file(resultarc + QStringLiteral("/zelkor-results.csv"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QStringList lines;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (!line.trimmed().isEmpty())
            lines.append(QString::fromUtf8(line.trimmed()));
    }
    Ostrel dialog(2, lines);
    dialog.show();
    dialog.findChild<QLineEdit *>(QStringLiteral("lineEditFFTA"))->setText(resultarc);
    dialog.findChild<QPushButton *>(QStringLiteral("okButton"))->click();
    auto *pages = dialog.findChild<QStackedWidget *>(QStringLiteral("stackedWidget"));
    QElapsedTimer waited;
    waited.start();
    while (pages->currentIndex() != 3 && waited.elapsed() < 30000)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    if (pages->currentIndex() != 3) {
        QTextStream(stderr) << "the look before writing did not show\n";
        return false;
    }
    const bool ok = save(&dialog, path);
    dialog.findChild<QPushButton *>(QStringLiteral("backButton"))->click();
    return ok;
}

// The restore page as after two updates of the demo: the pair beside the
// table and two entries of the history (the shots keep their own history).
// Retour leads back to page 0, where the third choice is taken.
static bool saveRestorePage(Ostrel &dialog, const QString &resultarc, const QString &path)
{
    const QString dir = QFileInfo(resultarc).canonicalFilePath();
    const QString data = dir + QStringLiteral("/Resultat.FIC");
    const QString index = dir + QStringLiteral("/Resultat.ndx");
    QString error;
    // An update of the demo's results, then a copy put back, a second apart.
    QString entry;
    QDateTime firstMade;
    for (int i = 0; i < 2; ++i) {
        entry = BackupHistory::record(data, index, dir, &error);
        if (entry.isEmpty()) {
            QTextStream(stderr) << "no history entry: " << error << '\n';
            return false;
        }
        const BackupHistory::Entry made = BackupHistory::entry(entry);
        const EntryPurpose purpose = i == 0
            ? EntryPurpose::update(QStringLiteral("zelkor-results.csv"),
                                   QStringLiteral("Concours salle de Vichy Vichy 2026-01-17"), 1, 39)
            : EntryPurpose::restore(firstMade);
        if (i == 0)
            firstMade = made.made;
        purpose.write(made.path);
        QThread::sleep(1);
    }
    QFile::remove(dir + QStringLiteral("/Resultat-old.FIC"));
    QFile::remove(dir + QStringLiteral("/Resultat-old.ndx"));
    if (!QFile::copy(data, dir + QStringLiteral("/Resultat-old.FIC"))
        || !QFile::copy(index, dir + QStringLiteral("/Resultat-old.ndx"))) {
        QTextStream(stderr) << "no Resultat-old pair in " << dir << '\n';
        return false;
    }
    BackupHistory::noteOldPair(dir, BackupHistory::entry(entry).made, entry);

    auto *back = dialog.findChild<QPushButton *>(QStringLiteral("backButton"));
    auto *pages = dialog.findChild<QStackedWidget *>(QStringLiteral("stackedWidget"));
    while (pages->currentIndex() != 0 && back->isVisible())
        back->click();
    dialog.findChild<QRadioButton *>(QStringLiteral("radioButton2"))->setChecked(true);
    auto *suite = dialog.findChild<QPushButton *>(QStringLiteral("okButton"));
    suite->click();
    suite->click();
    if (pages->currentIndex() != 4) {
        QTextStream(stderr) << "the restore page did not show\n";
        return false;
    }
    // Drawn as on a laptop's screen of 1280 pixels, wider than the
    // offscreen one this tool runs on.
    dialog.resize(1240, dialog.height());
    return save(&dialog, path);
}

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("ZELKOR"));
    QApplication::setOrganizationDomain(QStringLiteral("zelkor.fr"));
    QApplication::setApplicationName(QStringLiteral("Ostrel"));
    installToolkitTranslation(app);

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
        ok = saveExportDialog(suite, out + QStringLiteral("/save-dialog.png")) && ok;
        ok = saveLook(args.at(2), out + QStringLiteral("/page3.png")) && ok;
        ok = saveRestorePage(dialog, args.at(2), out + QStringLiteral("/page4.png")) && ok;
    }
    return ok ? 0 : 1;
}
