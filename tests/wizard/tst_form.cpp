/*
 * Checks the Ostrel dialog from outside: its widgets, layouts, style sheet, bundled images and
 * keyboard behaviour. Data-driven tests pair a table of expected values with a body that runs once
 * per row. Each test of the form builds its own dialog on the stack and looks children up by
 * object name, so renaming a widget or layout in the form breaks the matching rows. The image
 * tests read the resource paths directly and need no dialog. After every run a shared check waits
 * until no top-level widget is left, so a window cannot leak into the next test.
 */
#include "ostrel.h"

#include "testsupport.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QBoxLayout>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>

// Qt Test runs the private slots as tests in declaration order, except cleanup() and the slots
// ending in _data, which it calls around them. A _data slot must keep the name of its test plus
// that suffix, or the test finds no rows to fetch.
class tst_Form : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void widgets_data();
    void widgets();
    void layouts_data();
    void layouts();
    void spinBoxRange_data();
    void spinBoxRange();
    void initialState();
    void window();
    void styleSheetRules();
    void resources_data();
    void resources();
    void trianglesMirror();
    void accessibleNames();
    void defaultButton();
    void tabOrder_data();
    void tabOrder();
};

// Qt Test calls this after each test function, and after each row of a data-driven one. The test's
// stack dialog is already destroyed by then; polling the event loop gives widgets awaiting
// deferred deletion time to go before the check fails.
void tst_Form::cleanup()
{
    QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
}

// A null QString() in the text column means that only the name and class are checked. An empty
// literal "" would not do the same: it becomes an empty but non-null string and would be compared.
// Leading and trailing spaces in the texts count, since the comparison is exact.
void tst_Form::widgets_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("text");

    QTest::newRow("stack") << "stackedWidget" << "QStackedWidget" << QString();
    QTest::newRow("page0") << "page0" << "QWidget" << QString();
    QTest::newRow("page1") << "page1" << "QWidget" << QString();
    QTest::newRow("page2") << "page2" << "QWidget" << QString();
    QTest::newRow("question") << "label_2" << "QLabel"
                              << QString::fromUtf8("Que voulez-vous faire avec la base de données de Result'arc ?");
    QTest::newRow("choice0") << "radioButton0" << "QRadioButton"
                             << QString::fromUtf8("Extraire la liste des engagés pour les importer dans ZELKOR  ");
    QTest::newRow("choice1") << "radioButton1" << "QRadioButton"
                             << QString::fromUtf8("Mettre à jour les scores exportés par ZELKOR  ");
    QTest::newRow("dir label") << "label" << "QLabel"
                               << QString::fromUtf8("Quel est le chemin vers le répertoire de Result'arc ? (par défaut c:/resultarc)");
    QTest::newRow("dir field") << "lineEditFFTA" << "QLineEdit" << "c:/resultarc";
    QTest::newRow("browse") << "chooseDirButton" << "QPushButton" << "  ...  ";
    QTest::newRow("competition label") << "label_3" << "QLabel"
                                       << QString::fromUtf8("Veuillez sélectionner la compétition et le départ à extraire:");
    QTest::newRow("list") << "competitionListWidget" << "QListWidget" << QString();
    QTest::newRow("shoot label") << "label_4" << "QLabel" << QString::fromUtf8("Quel départ ?");
    QTest::newRow("spinner") << "shootIdSpinner" << "QSpinBox" << QString();
    QTest::newRow("button bar") << "widget" << "QWidget" << QString();
    QTest::newRow("abort") << "abortButton" << "QPushButton" << "    Fermer    ";
    QTest::newRow("ok") << "okButton" << "QPushButton" << "      Suite >      ";
    QTest::newRow("back") << "backButton" << "QPushButton" << "Retour";
    QTest::newRow("choice2") << "radioButton2" << "QRadioButton"
                             << QString::fromUtf8("Remettre la table Resultat comme avant une mise à jour");
    QTest::newRow("page4") << "page4" << "QWidget" << QString();
    QTest::newRow("restore label") << "label_5" << "QLabel"
                                   << QString::fromUtf8("Quelle copie de la table Resultat remettre en place ?");
    QTest::newRow("copies") << "backupListWidget" << "QListWidget" << QString();
    QTest::newRow("busy text") << "busyLabel" << "QLabel" << QString();
    QTest::newRow("busy bar") << "busyBar" << "QProgressBar" << QString();
    for (const char *plain : {"widget_2", "widget_3", "widget_4", "widget_5", "widget_6"})
        QTest::newRow(plain) << plain << "QWidget" << QString();
}

// Finds the widget by name as a plain QWidget, so that a wrong class is reported by the class
// comparison and not as a missing widget. The text is then read through whichever base class
// offers it.
void tst_Form::widgets()
{
    QFETCH(QString, name);
    QFETCH(QString, className);
    QFETCH(QString, text);

    // A fresh settings store: the field shows the default.
    QSettings().clear();
    Ostrel dialog(0, {});
    QWidget *widget = dialog.findChild<QWidget *>(name);
    QVERIFY2(widget, qPrintable(name));
    // className() gives the most derived class known to the meta-object system, so replacing a
    // QLabel with a Q_OBJECT subclass fails here even though a cast would still succeed.
    QCOMPARE(QString::fromLatin1(widget->metaObject()->className()), className);
    if (text.isNull())
        return;
    if (auto *label = qobject_cast<QLabel *>(widget))
        QCOMPARE(label->text(), text);
    else if (auto *button = qobject_cast<QAbstractButton *>(widget))
        QCOMPARE(button->text(), text);
    else if (auto *edit = qobject_cast<QLineEdit *>(widget))
        QCOMPARE(edit->text(), text);
    else
        QFAIL("no text to compare");
}

// The owner column holds the object name of the widget the layout manages; for the outermost
// layout that is the dialog itself. One margin value stands for all four sides.
void tst_Form::layouts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("owner");
    QTest::addColumn<int>("spacing");
    QTest::addColumn<int>("margin");

    QTest::newRow("dialog") << "verticalLayout" << "Ostrel" << 6 << 11;
    QTest::newRow("page0") << "verticalLayout_3" << "page0" << 15 << 11;
    QTest::newRow("choices row") << "horizontalLayout_4" << "widget_5" << 0 << 0;
    QTest::newRow("choices") << "verticalLayout_4" << "widget_4" << 20 << 11;
    QTest::newRow("page1") << "verticalLayout_2" << "page1" << 6 << 11;
    QTest::newRow("dir row") << "horizontalLayout_2" << "widget_2" << 6 << 0;
    QTest::newRow("page2") << "verticalLayout_5" << "page2" << 6 << 11;
    QTest::newRow("list row") << "horizontalLayout_3" << "widget_3" << 12 << 0;
    QTest::newRow("shoot column") << "verticalLayout_6" << "widget_6" << 15 << 0;
    QTest::newRow("buttons") << "horizontalLayout" << "widget" << 15 << 0;
}

// Comparing the owner as well as the numbers catches a layout that kept its name and spacing but
// moved to another widget.
void tst_Form::layouts()
{
    QFETCH(QString, name);
    QFETCH(QString, owner);
    QFETCH(int, spacing);
    QFETCH(int, margin);

    Ostrel dialog(0, {});
    auto *layout = dialog.findChild<QBoxLayout *>(name);
    QVERIFY2(layout, qPrintable(name));
    QCOMPARE(layout->parentWidget()->objectName(), owner);
    QCOMPARE(layout->spacing(), spacing);
    QCOMPARE(layout->contentsMargins(), QMargins(margin, margin, margin, margin));
}

void tst_Form::spinBoxRange_data()
{
    QTest::addColumn<int>("typed");
    QTest::addColumn<int>("expected");

    QTest::newRow("zero refused") << 0 << 1;
    QTest::newRow("one") << 1 << 1;
    QTest::newRow("twenty-nine") << 29 << 29;
    QTest::newRow("thirty refused") << 30 << 29;
}

// Values are set from code, not by key presses, and QSpinBox clamps them to its range: 30 becomes
// 29 and 0 becomes 1. The starting value and both limits are checked first, so a failing row shows
// whether the range or the clamping changed.
void tst_Form::spinBoxRange()
{
    QFETCH(int, typed);
    QFETCH(int, expected);

    Ostrel dialog(1, {});
    auto *spinner = dialog.findChild<QSpinBox *>("shootIdSpinner");
    QVERIFY(spinner);
    QCOMPARE(spinner->value(), 1);
    QCOMPARE(spinner->minimum(), 1);
    QCOMPARE(spinner->maximum(), 29);
    spinner->setValue(typed);
    QCOMPARE(spinner->value(), expected);
}

void tst_Form::initialState()
{
    Ostrel dialog(0, {});
    QVERIFY(dialog.findChild<QRadioButton *>("radioButton0")->isChecked());
    QVERIFY(!dialog.findChild<QRadioButton *>("radioButton1")->isChecked());
    QCOMPARE(dialog.findChild<QListWidget *>("competitionListWidget")->count(), 0);
    // The last ones: the look before a score update writes, the copies to put back.
    QCOMPARE(dialog.findChild<QStackedWidget *>("stackedWidget")->count(), 5);
    QVERIFY(!dialog.findChild<QRadioButton *>("radioButton2")->isChecked());
    // The dialog has not been shown, so this is the size set during construction, before any
    // window manager can alter it.
    QCOMPARE(dialog.size(), QSize(692, 275));
    auto *label4 = dialog.findChild<QLabel *>("label_4");
    QCOMPARE(label4->sizePolicy().horizontalPolicy(), QSizePolicy::Preferred);
    // Maximum makes the size hint the upper limit, so the label does not take up spare height in
    // its column.
    QCOMPARE(label4->sizePolicy().verticalPolicy(), QSizePolicy::Maximum);
}

void tst_Form::window()
{
    Ostrel dialog(0, {});
    QCOMPARE(dialog.objectName(), QStringLiteral("Ostrel"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("  ZELKOR - Ostrel 1.7"));
    const Qt::WindowFlags flags = dialog.windowFlags();
    // The mask strips the hint bits and leaves the window type; without it, the close button hint
    // alone would make the comparison fail.
    QCOMPARE(flags & Qt::WindowType_Mask, Qt::Dialog);
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & Qt::WindowContextHelpButtonHint));
    QVERIFY(!dialog.parent());
    QVERIFY(dialog.minimumSize() != dialog.maximumSize()); // stays resizable
}

// Extracts the selectors by cutting the sheet at each closing brace and keeping the trimmed text
// before the opening one: "QLineEdit:hover { ... }" yields "QLineEdit:hover". Order and duplicates
// both matter, which is why QLineEdit is listed twice, and a comma-separated group stays one
// entry. A style sheet comment placed between rules would become part of the next selector and
// fail the comparison.
void tst_Form::styleSheetRules()
{
    Ostrel dialog(0, {});
    const QString sheet = dialog.styleSheet();
    // Selectors in the order the look depends on: later rules win.
    const QStringList selectors{
        "QWidget", "QPushButton", "QPushButton:hover", "QPushButton:pressed",
        "QComboBox", "QComboBox:hover", "QComboBox::down-arrow", "QComboBox::drop-down",
        "QComboBox QAbstractItemView", "QSpinBox", "QSpinBox::up-button", "QSpinBox::up-arrow",
        "QSpinBox::down-button", "QSpinBox::down-arrow", "QCheckBox", "QCheckBox:hover",
        "QCheckBox:checked", "QCheckBox::indicator", "QCheckBox::indicator:checked",
        "QRadioButton", "QRadioButton:hover", "QRadioButton::indicator", "QRadioButton:checked",
        "QRadioButton::indicator:checked", "QLineEdit", "QTableView", "QListWidget",
        "QScrollBar:horizontal, QScrollBar:vertical", "QHeaderView::section", "QTabWidget::pane",
        "QTabBar::tab", "QTabBar::tab:hover", "QTabBar::tab:selected", "QMenuBar::item:selected",
        "QMenuBar::item:pressed", "QMenu::item:selected", "QLineEdit", "QLineEdit:hover",
        "QPushButton:disabled"};
    QStringList found;
    for (const QString &chunk : sheet.split(QLatin1Char('}'), Qt::SkipEmptyParts)) {
        const int brace = chunk.indexOf(QLatin1Char('{'));
        // The whitespace after the last closing brace forms a chunk without an opening brace and
        // is dropped here.
        if (brace >= 0)
            found.append(chunk.left(brace).trimmed());
    }
    QCOMPARE(found, selectors);
    QVERIFY(sheet.contains("image: url(:/triangle-up.png)"));
    QVERIFY(sheet.contains("image: url(:/triangle-down.png)"));
    QVERIFY(sheet.contains("image: url(:/checkbox.png)"));
}

// A default QSize() is -1 by -1 and therefore invalid, which marks a resource that is not an
// image. QSize(0, 0) would count as valid and be compared.
void tst_Form::resources_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("size");

    QTest::newRow("check mark") << ":/checkbox.png" << QSize(31, 30);
    QTest::newRow("up") << ":/triangle-up.png" << QSize(72, 56);
    QTest::newRow("down") << ":/triangle-down.png" << QSize(72, 56);
    QTest::newRow("description") << ":/FFTA.wdd" << QSize();
}

// Every resource must open and hold some bytes; only rows with a valid size are also decoded as
// images. A file that fails to decode gives a null image of size 0 by 0, so the size comparison
// catches it.
void tst_Form::resources()
{
    QFETCH(QString, path);
    QFETCH(QSize, size);

    QFile file(path);
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
    QVERIFY(file.size() > 0);
    if (!size.isValid())
        return;
    const QImage image(path);
    QCOMPARE(image.size(), size);
    QVERIFY(image.hasAlphaChannel());
}

void tst_Form::trianglesMirror()
{
    // Both images are brought to one pixel format first, so that a difference in how the files are
    // stored does not count as a difference in the picture.
    const QImage up = QImage(":/triangle-up.png").convertToFormat(QImage::Format_ARGB32);
    const QImage down = QImage(":/triangle-down.png").convertToFormat(QImage::Format_ARGB32);
    QVERIFY(!up.isNull());
    QVERIFY(up != down); // not symmetric: a copy would pass the mirror check too
    // The arguments are horizontal, then vertical, so only top and bottom are swapped: with a
    // height of 56, row 0 of one image must equal row 55 of the other.
    QCOMPARE(down, up.mirrored(false, true));
}

// A screen reader names every widget the user can reach.
void tst_Form::accessibleNames()
{
    Ostrel dialog(0, {});
    const QList<QWidget *> widgets = dialog.findChildren<QWidget *>();
    int interactive = 0;
    for (QWidget *widget : widgets) {
        // This tests a single bit, so policies that combine Tab with click or wheel focus count
        // too. The qt_ prefix marks helper widgets that Qt creates itself.
        if (!(widget->focusPolicy() & Qt::TabFocus) || widget->objectName().startsWith("qt_"))
            continue;
        if (qobject_cast<QAbstractScrollArea *>(widget->parentWidget())
            || qobject_cast<QAbstractSpinBox *>(widget->parentWidget()))
            continue; // the inner parts of a list or a spin box
        ++interactive;
        QVERIFY2(!widget->accessibleName().trimmed().isEmpty(), qPrintable(widget->objectName()));
    }
    // Guards against filters that skip too much: without a lower limit the loop could check
    // nothing and still pass. Being a minimum, it leaves room for added widgets.
    QVERIFY(interactive >= 9);
}

// Suite is the dialog's default button; no other button is one by itself.
void tst_Form::defaultButton()
{
    Ostrel dialog(0, {});
    for (QPushButton *button : dialog.findChildren<QPushButton *>()) {
        const bool suite = button->objectName() == "okButton";
        // Compares in both directions: okButton must be the default and every other push button
        // must not be.
        QCOMPARE(button->isDefault(), suite);
        if (button->objectName() == "chooseDirButton")
            QVERIFY(!button->autoDefault());
    }
}

// The first name in each order is also the widget that must receive focus when the page appears.
// Page 0 lists one radio button because only the checked one of an exclusive group is a Tab stop;
// arrow keys reach the others. Page 1 appears twice because backButton is part of the chain in
// mode 0 but not in mode 1.
void tst_Form::tabOrder_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("page");
    QTest::addColumn<QStringList>("order");

    QTest::newRow("page 0") << 0 << 0 << QStringList{"radioButton0", "abortButton", "okButton"};
    QTest::newRow("page 1") << 0 << 1
                            << QStringList{"lineEditFFTA", "chooseDirButton", "abortButton", "backButton",
                                           "okButton"};
    QTest::newRow("page 1, embedded") << 1 << 1
                                      << QStringList{"lineEditFFTA", "chooseDirButton", "abortButton", "okButton"};
    QTest::newRow("page 2") << 1 << 2
                            << QStringList{"competitionListWidget", "shootIdSpinner", "abortButton", "backButton",
                                           "okButton"};
    QTest::newRow("page 4") << 0 << 4 << QStringList{"backupListWidget", "abortButton", "backButton", "okButton"};
}

// Tab follows the page from top to bottom, then the buttons from left to
// right, and comes back to the first.
void tst_Form::tabOrder()
{
    QFETCH(int, mode);
    QFETCH(int, page);
    QFETCH(QStringList, order);

    Ostrel dialog(mode, {});
    dialog.show();
    // Keyboard focus exists only in an active window; before that, focusWidget() can be null.
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    dialog.findChild<QStackedWidget *>("stackedWidget")->setCurrentIndex(page);
    // Focus may settle only after pending events are handled, so this polls; starting to press Tab
    // earlier could record the wrong first widget.
    QTRY_COMPARE(QApplication::focusWidget(), dialog.findChild<QWidget *>(order.first()));

    QStringList visited;
    // Runs once more than there are names, to record the return to the start: three names on page
    // 0 give four visits, the last being radioButton0 again. The name is recorded before Tab is
    // pressed, so the final key press has no effect on the result.
    for (int i = 0; i <= order.size(); ++i) {
        QWidget *focused = QApplication::focusWidget();
        QVERIFY(focused);
        visited.append(focused->objectName());
        QTest::keyClick(focused, Qt::Key_Tab);
    }
    QCOMPARE(visited, order + QStringList{order.first()});
}

// The moc output is included below because the Q_OBJECT class is defined in this source file, not
// in a header, and the generated code needs the full class definition above it.
OSTREL_TEST_MAIN(tst_Form)
#include "tst_form.moc"
