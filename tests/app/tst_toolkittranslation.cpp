#include "ostrel.h"
#include "toolkittranslation.h"

#include "modalanswerer.h"
#include "testsupport.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLibraryInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTranslator>

namespace {

QString toolkitFolder()
{
    return QLibraryInfo::location(QLibraryInfo::TranslationsPath);
}

QString toolkitCatalog()
{
    return toolkitFolder() + QStringLiteral("/qtbase_fr.qm");
}

// The folder the program looks in first: translations/ beside this test.
QString besideProgram()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/translations");
}

void removeToolkitTranslations()
{
    const auto translators =
        qApp->findChildren<QTranslator *>(QString(), Qt::FindDirectChildrenOnly);
    for (QTranslator *translator : translators)
        delete translator; // uninstalls itself
}

// What the save dialog's accept button reads: the toolkit's text, French
// once its catalog is in.
QString saveButtonText()
{
    return QCoreApplication::translate("QFileDialog", "&Save");
}

// Every text the wizard's own widgets show.
QStringList wizardTexts()
{
    Ostrel dialog(0, {});
    QStringList texts{dialog.windowTitle()};
    for (const QLabel *label : dialog.findChildren<QLabel *>())
        texts.append(label->text());
    for (const QAbstractButton *button : dialog.findChildren<QAbstractButton *>())
        texts.append(button->text());
    return texts;
}

enum class StandardDialog { ResultarcFolder, ResultsFile, ExportFile };

} // namespace

Q_DECLARE_METATYPE(StandardDialog)

class tst_ToolkitTranslation : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void catalogFolders_data();
    void catalogFolders();
    void programFolderFirst_data();
    void programFolderFirst();
    void standardDialogsInFrench_data();
    void standardDialogsInFrench();
    void wizardTextsUnchanged();
};

void tst_ToolkitTranslation::initTestCase()
{
    QVERIFY2(QFile::exists(toolkitCatalog()),
             qPrintable(toolkitCatalog() + " is missing (Debian package qttranslations5-l10n)"));
    QCOMPARE(saveButtonText(), QStringLiteral("&Save"));
}

void tst_ToolkitTranslation::init()
{
    QSettings().clear();
    QDir(besideProgram()).removeRecursively();
}

void tst_ToolkitTranslation::cleanup()
{
    removeToolkitTranslations();
    QDir(besideProgram()).removeRecursively();
    QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
}

void tst_ToolkitTranslation::catalogFolders_data()
{
    // Files laid out in a scratch folder ("folder/name"; "!" before the name
    // makes it a damaged catalog, otherwise it is a copy of the toolkit's),
    // the folders handed over ("<toolkit>" is the toolkit's own), and the
    // file that must be installed (empty: none).
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<QString>("installed");

    const QString toolkit = QStringLiteral("<toolkit>");
    QTest::newRow("toolkit's folder")
        << QStringList{} << QStringList{"missing", toolkit} << toolkit + "/qtbase_fr.qm";
    QTest::newRow("first folder that has it")
        << QStringList{"a/qtbase_fr.qm"} << QStringList{"a", toolkit} << "a/qtbase_fr.qm";
    QTest::newRow("windeployqt's catalog")
        << QStringList{"a/qt_fr.qm"} << QStringList{"a", toolkit} << "a/qt_fr.qm";
    QTest::newRow("qtbase_fr before qt_fr")
        << QStringList{"a/qt_fr.qm", "a/qtbase_fr.qm"} << QStringList{"a"} << "a/qtbase_fr.qm";
    QTest::newRow("damaged catalog passed over")
        << QStringList{"a/!qtbase_fr.qm", "b/qtbase_fr.qm"} << QStringList{"a", "b"}
        << "b/qtbase_fr.qm";
    QTest::newRow("only another language")
        << QStringList{"a/qtbase_de.qm", "a/qtbase.qm"} << QStringList{"a"} << QString();
    QTest::newRow("nowhere") << QStringList{} << QStringList{"a", "missing", ""} << QString();
}

// The first French catalog found is installed, and only then does the
// toolkit speak French; without one the program goes on in English and says so.
void tst_ToolkitTranslation::catalogFolders()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, folders);
    QFETCH(QString, installed);

    QTemporaryDir scratch;
    QVERIFY(QDir(scratch.path()).mkdir("a"));
    for (QString file : qAsConst(files)) {
        const bool damaged = file.contains('!');
        file.remove('!');
        const QString path = scratch.filePath(file);
        QDir().mkpath(QFileInfo(path).path());
        if (damaged)
            QVERIFY(writeFile(path, "not a catalog"));
        else
            QVERIFY(QFile::copy(toolkitCatalog(), path));
    }
    const auto absolute = [&](const QString &name) {
        if (name.isEmpty())
            return name;
        QString path = name;
        path.replace("<toolkit>", toolkitFolder());
        return QDir(scratch.path()).filePath(path);
    };
    QStringList searched;
    for (const QString &folder : qAsConst(folders))
        searched.append(absolute(folder));

    if (installed.isEmpty())
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^No French catalog"));
    if (files.join(' ').contains('!'))
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^Cannot load"));

    QCOMPARE(installToolkitTranslation(*qApp, searched), absolute(installed));
    QCOMPARE(saveButtonText(), installed.isEmpty() ? QStringLiteral("&Save")
                                                   : QStringLiteral("&Enregistrer"));
    QCOMPARE(qApp->findChildren<QTranslator *>(QString(), Qt::FindDirectChildrenOnly).size(),
             installed.isEmpty() ? 0 : 1);
}

void tst_ToolkitTranslation::programFolderFirst_data()
{
    QTest::addColumn<QString>("besideCatalog");

    QTest::newRow("none beside the program") << QString();
    QTest::newRow("qtbase_fr beside the program") << "qtbase_fr.qm";
    QTest::newRow("windeployqt's beside the program") << "qt_fr.qm";
}

// As the program calls it: translations/ beside the program (the Windows
// package) before the toolkit's own folder (Debian's package).
void tst_ToolkitTranslation::programFolderFirst()
{
    QFETCH(QString, besideCatalog);

    QString expected = toolkitCatalog();
    if (!besideCatalog.isEmpty()) {
        expected = besideProgram() + '/' + besideCatalog;
        QVERIFY(QDir().mkpath(besideProgram()));
        QVERIFY(QFile::copy(toolkitCatalog(), expected));
    }
    QCOMPARE(installToolkitTranslation(*qApp), expected);
    QCOMPARE(saveButtonText(), QStringLiteral("&Enregistrer"));
}

void tst_ToolkitTranslation::standardDialogsInFrench_data()
{
    QTest::addColumn<StandardDialog>("which");
    QTest::addColumn<QString>("accept");
    QTest::addColumn<QString>("fileName");

    QTest::newRow("Result'arc folder (page 1)")
        << StandardDialog::ResultarcFolder << "&Choisir" << "Dossier :";
    QTest::newRow("results file (score update)")
        << StandardDialog::ResultsFile << "&Ouvrir" << "&Nom de fichier :";
    QTest::newRow("export file (entry export)")
        << StandardDialog::ExportFile << "&Enregistrer" << "&Nom de fichier :";
}

// Each standard dialog the wizard opens, with the toolkit's catalog loaded
// as the program loads it, reads in French.
void tst_ToolkitTranslation::standardDialogsInFrench()
{
    QFETCH(StandardDialog, which);
    QFETCH(QString, accept);
    QFETCH(QString, fileName);

    QVERIFY(!installToolkitTranslation(*qApp).isEmpty());
    Ostrel dialog(0, {});
    dialog.show();
    ModalAnswerer answerer;
    auto *suite = dialog.findChild<QPushButton *>("okButton");

    switch (which) {
    case StandardDialog::ResultarcFolder:
        suite->click();
        dialog.findChild<QPushButton *>("chooseDirButton")->click();
        break;
    case StandardDialog::ResultsFile:
        dialog.findChild<QRadioButton *>("radioButton1")->setChecked(true);
        suite->click();
        suite->click(); // the results file is asked for first
        break;
    case StandardDialog::ExportFile:
        // The archers as the query runner hands them over.
        dialog.processSQLArcherResult({"12;2;SHCL;MARTIN;Jeanne;Club;1;3A;0"});
        QCOMPARE(answerer.boxSummaries(),
                 QStringList{QString::fromUtf8("Erreur fichier|Le nom de fichier sélectionné est vide.")});
        break;
    }

    QCOMPARE(answerer.fileDialogs.size(), 1);
    const QMap<QFileDialog::DialogLabel, QString> labels = answerer.fileDialogs.first().labels;
    QCOMPARE(labels.value(QFileDialog::Accept), accept);
    QCOMPARE(labels.value(QFileDialog::Reject), QStringLiteral("Annuler"));
    QCOMPARE(labels.value(QFileDialog::LookIn), QStringLiteral("Voir dans :"));
    QCOMPARE(labels.value(QFileDialog::FileName), fileName);
    QCOMPARE(labels.value(QFileDialog::FileType), QStringLiteral("Fichiers de type :"));
}

// The toolkit's catalog holds none of the wizard's own texts: they read the
// same with it as without.
void tst_ToolkitTranslation::wizardTextsUnchanged()
{
    const QStringList asWritten = wizardTexts();
    QVERIFY(asWritten.contains(QStringLiteral("    Fermer    ")));
    QVERIFY(!installToolkitTranslation(*qApp).isEmpty());
    QCOMPARE(wizardTexts(), asWritten);
}

OSTREL_TEST_MAIN(tst_ToolkitTranslation)
#include "tst_toolkittranslation.moc"
