// While a helper runs, the dialog says what it waits for: one line of text
// and a bar that moves without an end, both gone when the helper ends.

#include "ostrel.h"

#include "modalanswerer.h"
#include "testsupport.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>

class tst_BusyLine : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void whileHelperRuns_data();
    void whileHelperRuns();
};

void tst_BusyLine::init()
{
    QSettings().clear();
    installFakeHelpers();
    for (const char *name : {"FAKE_HELPER_RECORD", "FAKE_HELPER_OUTPUT", "FAKE_HELPER_EXIT", "FAKE_HELPER_CRASH"})
        qunsetenv(name);
    qputenv("FAKE_HELPER_SLEEP_MS", "600");
}

void tst_BusyLine::cleanup()
{
    qunsetenv("FAKE_HELPER_SLEEP_MS");
    QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
}

void tst_BusyLine::whileHelperRuns_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("toPage2");
    QTest::addColumn<QStringList>("steps");

    QTest::newRow("competitions") << 1 << false
                                  << QStringList{QString::fromUtf8("Lecture des compétitions dans Result'arc…")};
    QTest::newRow("archers") << 1 << true << QStringList{QString::fromUtf8("Lecture des archers…")};
    QTest::newRow("score update") << 2 << false
                                  << QStringList{QString::fromUtf8("Vérification des cibles…"),
                                                 QString::fromUtf8("Écriture des scores dans Result'arc…")};
}

// Each helper the job starts shows its line with the bar, Suite grey; the
// line goes with the helper, before the box that tells the outcome.
void tst_BusyLine::whileHelperRuns()
{
    QFETCH(int, mode);
    QFETCH(bool, toPage2);
    QFETCH(QStringList, steps);

    QTemporaryDir root;
    const QString resultarc = root.path() + "/resultarc";
    makeResultarcDir(resultarc);
    QVERIFY(writeFile(resultarc + "/Resultat.FIC", "table"));
    QVERIFY(writeFile(resultarc + "/Resultat.ndx", "index"));
    CurrentDirGuard inRoot(root.path());
    qputenv("FAKE_HELPER_OUTPUT", "12;Championnat;Paris;2024-03-01\n");

    Ostrel owner(mode, {QStringLiteral("12;30;5;90;88;91;87")});
    Ostrel *dialog = &owner;
    dialog->show();
    ModalAnswerer answerer;
    auto *label = dialog->findChild<QLabel *>("busyLabel");
    auto *bar = dialog->findChild<QProgressBar *>("busyBar");
    auto *suite = dialog->findChild<QPushButton *>("okButton");
    QVERIFY(!label->isVisibleTo(dialog));
    QVERIFY(!bar->isVisibleTo(dialog));
    dialog->findChild<QLineEdit *>("lineEditFFTA")->setText(resultarc);

    if (toPage2) {
        qputenv("FAKE_HELPER_SLEEP_MS", "0");
        suite->click();
        QTRY_COMPARE(dialog->findChild<QListWidget *>("competitionListWidget")->count(), 1);
        QTRY_VERIFY(!label->isVisibleTo(dialog));
        dialog->findChild<QListWidget *>("competitionListWidget")->setCurrentRow(0);
        qputenv("FAKE_HELPER_SLEEP_MS", "600");
    }
    suite->click();
    for (const QString &step : steps) {
        QTRY_COMPARE(label->text(), step);
        QVERIFY(label->isVisibleTo(dialog));
        QVERIFY(bar->isVisibleTo(dialog));
        QCOMPARE(bar->minimum(), 0);
        QCOMPARE(bar->maximum(), 0); // no end: it only says that work goes on
        QVERIFY(!suite->isEnabled());
        QVERIFY(answerer.boxes.isEmpty());
    }
    // Gone once the helper has ended: page 2 shows, or the embedded dialog
    // closes with the archers or after the update's box.
    QTRY_VERIFY(!label->isVisibleTo(dialog));
    QVERIFY(!bar->isVisibleTo(dialog));
    QVERIFY(suite->isEnabled());
    dialog->close();
}

OSTREL_TEST_MAIN(tst_BusyLine)
#include "tst_busyline.moc"
