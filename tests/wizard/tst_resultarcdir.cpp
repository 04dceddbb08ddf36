/*
 * Checks how the dialog accepts a Result'arc folder: what checkResultarcDir returns, shows and
 * stores for a typed path, and what the folder button puts in the field. Each check row builds an
 * installation under a temporary folder, types a path, runs the check with a ModalAnswerer
 * recording the boxes, then compares result, setting and FFTA.wdd. The setting seeded by init
 * shows whether a test stored anything. Two things outlive a row unless undone, the embedded
 * description being dropped and the folder being read-only, so check restores both itself.
 */
#include "ostrel.h"

#include "modalanswerer.h"
#include "permissionsguard.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>

namespace {

// Seeded before each test, so a refused or unchecked folder can be told from a stored one: the
// setting must still hold this value.
const char earlierSetting[] = "/earlier/resultarc";

enum Layout {
    NoInstallation,   // an empty folder
    WithoutWdd,       // ffta.exe only
    WithWdd,          // ffta.exe and a description of its own
    // ffta.exe only, in a folder made unwritable so that the copy of FFTA.wdd fails.
    ReadOnlyWithoutWdd,
    WithoutWddNorDescription // ffta.exe only, and a program built without a description
};

} // namespace

// Lets QFETCH and addColumn carry a Layout; the macro has to stand at global scope, after the
// enum.
Q_DECLARE_METATYPE(Layout)

// The embedded description, as a build given none lacks it.
static void dropDescription()
{
    // Qt's resource macros cannot be used inside a namespace, hence static functions here rather
    // than in the anonymous one.
    Q_CLEANUP_RESOURCE(ostrelstandindescription);
}

static void restoreDescription()
{
    Q_INIT_RESOURCE(ostrelstandindescription);
}

class tst_ResultarcDir : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void check_data();
    void check();
    void copiedOnceNeverReplaced();
    void chooseDir_data();
    void chooseDir();
};

void tst_ResultarcDir::init()
{
    QSettings().clear();
    QSettings().setValue("resultarcpath", QString::fromLatin1(earlierSetting));
}

void tst_ResultarcDir::cleanup()
{
    // Top-level widgets include hidden ones, so a box still closing gets time to go and cannot
    // leak into the next test.
    QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
}

void tst_ResultarcDir::check_data()
{
    QTest::addColumn<Layout>("layout");
    QTest::addColumn<QString>("typed");    // "@" stands for the installation folder
    QTest::addColumn<bool>("succeeds");
    QTest::addColumn<QStringList>("boxes");

    const QStringList noFfta{"Fichier ffta.exe introuvable|Ce dossier ne semble pas contenir Resultarc."};
    QTest::newRow("no ffta.exe") << NoInstallation << "@" << false << noFfta;
    // The installation is complete, yet an empty field is refused with the same box as a folder
    // without ffta.exe.
    QTest::newRow("empty field") << WithWdd << "" << false << noFfta;
    QTest::newRow("wdd copied in") << WithoutWdd << "@" << true << QStringList();
    QTest::newRow("own wdd kept") << WithWdd << "@" << true << QStringList();
    QTest::newRow("ffta.exe itself") << WithWdd << "@/ffta.exe" << true << QStringList();
    QTest::newRow("steps resolved") << WithWdd << "@/../install/./" << true << QStringList();
    QTest::newRow("copy fails")
        << ReadOnlyWithoutWdd << "@" << false
        << QStringList{"Copie impossible|Impossible de copier le fichier FFTA.wdd dans @/FFTA.wdd"};
    // "#": the installation folder with the system's separators.
    QTest::newRow("no description to copy")
        << WithoutWddNorDescription << "@" << false
        << QStringList{"Fichier FFTA.wdd introuvable|FFTA.wdd introuvable dans # : ce dossier ne semble pas "
                       "être une installation complète de Result'arc."};
}

void tst_ResultarcDir::check()
{
    QFETCH(Layout, layout);
    QFETCH(QString, typed);
    QFETCH(bool, succeeds);
    QFETCH(QStringList, boxes);

    QTemporaryDir root;
    const QString install = root.path() + "/install";
    QDir().mkpath(install);
    // The second argument decides whether FFTA.wdd is laid too; NoInstallation keeps the bare
    // folder.
    if (layout != NoInstallation)
        makeResultarcDir(install, layout == WithWdd);
    // The tests carry the stand-in's description; here the program has none.
    const bool withoutDescription = layout == WithoutWddNorDescription;
    if (withoutDescription)
        dropDescription();
    // A failed QCOMPARE or a skip returns early; the guard still puts the description back, which
    // later rows and copiedOnceNeverReplaced need.
    const auto restored = qScopeGuard([withoutDescription] {
        if (withoutDescription)
            restoreDescription();
    });
    // Proves the setup took effect before the dialog relies on it.
    QCOMPARE(QFile::exists(":/FFTA.wdd"), layout != WithoutWddNorDescription);
    if (layout == ReadOnlyWithoutWdd) {
        SKIP_WITHOUT_PERMISSION_BITS();
        QFile::setPermissions(install, QFile::ReadOwner | QFile::ExeOwner);
    }

    typed.replace("@", install);
    // Expected boxes are "title|text"; with install at /tmp/a/install, "dans @/FFTA.wdd" becomes
    // "dans /tmp/a/install/FFTA.wdd".
    for (QString &box : boxes)
        box.replace("@", install).replace("#", QDir::toNativeSeparators(install));
    const QByteArray wddBefore = readFile(install + "/FFTA.wdd");

    Ostrel dialog(1, {});
    dialog.show();
    dialog.findChild<QLineEdit *>("lineEditFFTA")->setText(typed);
    ModalAnswerer answerer;
    const QString result = dialog.checkResultarcDir();
    // Before any comparison can return: without write permission the temporary folder could not be
    // emptied.
    QFile::setPermissions(install, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QCOMPARE(answerer.boxSummaries(), boxes);
    for (const ModalAnswerer::Box &box : qAsConst(answerer.boxes))
        QCOMPARE(box.icon, QMessageBox::Critical);
    const QString setting = QSettings().value("resultarcpath").toString();
    if (!succeeds) {
        QVERIFY(result.isEmpty());
        // The failed attempt must not leave an empty or partial FFTA.wdd behind.
        if (layout == WithoutWddNorDescription)
            QCOMPARE(QDir(install).entryList(QDir::Files | QDir::Hidden), QStringList{"ffta.exe"});
        QCOMPARE(setting, QString::fromLatin1(earlierSetting));
        return;
    }

    // For "@/ffta.exe" the result is the install folder, while the setting below keeps the path
    // ending in /ffta.exe.
    QCOMPARE(result, QFileInfo(install).canonicalFilePath());
    QCOMPARE(setting, typed); // as typed, not normalised

    QFile embedded(":/FFTA.wdd");
    QVERIFY(embedded.open(QIODevice::ReadOnly));
    const QByteArray wddAfter = readFile(install + "/FFTA.wdd");
    if (layout == WithoutWdd) {
        QCOMPARE(wddAfter, embedded.readAll());
        // Qt resource files are read-only and the copy is expected to be so too.
        QVERIFY(!(QFile::permissions(install + "/FFTA.wdd") & QFile::WriteOwner));
    } else {
        QCOMPARE(wddAfter, wddBefore);
    }
}

// The embedded description goes in once; whatever the installation then
// holds is never replaced.
void tst_ResultarcDir::copiedOnceNeverReplaced()
{
    QTemporaryDir root;
    makeResultarcDir(root.path(), false);
    Ostrel dialog(1, {});
    dialog.findChild<QLineEdit *>("lineEditFFTA")->setText(root.path());
    ModalAnswerer answerer;

    QVERIFY(!dialog.checkResultarcDir().isEmpty());
    const QString wdd = root.path() + "/FFTA.wdd";
    QVERIFY(QFile::exists(wdd));
    // The copied file lacks write permission, so the edit below needs it added first.
    QFile::setPermissions(wdd, QFile::ReadOwner | QFile::WriteOwner);
    QVERIFY(writeFile(wdd, "edited by Result'arc"));

    QVERIFY(!dialog.checkResultarcDir().isEmpty());
    QCOMPARE(readFile(wdd), QByteArray("edited by Result'arc"));
    QVERIFY(answerer.boxes.isEmpty());
}

void tst_ResultarcDir::chooseDir_data()
{
    QTest::addColumn<bool>("answer");
    QTest::newRow("chosen") << true;
    QTest::newRow("cancelled") << false;
}

void tst_ResultarcDir::chooseDir()
{
    QFETCH(bool, answer);

    QTemporaryDir chosen;
    Ostrel dialog(1, {});
    dialog.show();
    auto *field = dialog.findChild<QLineEdit *>("lineEditFFTA");
    field->setText("typed before");
    ModalAnswerer answerer;
    // The answer is prepared before the click, which opens the file dialog.
    if (answer)
        answerer.answerFileDialog(chosen.path());
    else
        answerer.cancelFileDialog();
    dialog.findChild<QPushButton *>("chooseDirButton")->click();

    QCOMPARE(answerer.fileDialogs.size(), 1);
    const ModalAnswerer::FileDialogSeen &seen = answerer.fileDialogs.first();
    QCOMPARE(seen.caption, QString::fromUtf8("Où est le répertoire de Result'Arc ?"));
    QVERIFY(seen.options & QFileDialog::ShowDirsOnly);
    QVERIFY(seen.options & QFileDialog::DontResolveSymlinks);
    QCOMPARE(field->text(), answer ? chosen.path() : QStringLiteral("typed before"));
    // Choosing is not checking: nothing is stored yet.
    QCOMPARE(QSettings().value("resultarcpath").toString(), QString::fromLatin1(earlierSetting));
    // The chosen folder is empty and would fail the check, so no box confirms that none was run.
    QVERIFY(answerer.boxes.isEmpty());
}

OSTREL_TEST_MAIN(tst_ResultarcDir)
#include "tst_resultarcdir.moc"
