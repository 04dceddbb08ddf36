// Results files as ZELKOR and spreadsheet programs really write them, read by
// the standalone wizard: each either gives exactly the right statements or is
// refused line by line. No encoding may ever turn into a wrong score.

#include "ostrel.h"

#include "modalanswerer.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdlib>

namespace {

// The fake helpers answer no query: the script is applied, but its scores
// cannot be read back, which is said, and the process ends with 1.
const QString unreadBox = QString::fromUtf8(
    "Scores à vérifier|Le script a été passé à Result'arc, mais Ostrel n'a pas pu relire les scores (réponse "
    "illisible) : vérifiez-les dans Result'arc.");
const QString noScoreBox = QString::fromUtf8(
    "Aucun score|Aucune ligne ne donne de score : rien n'a été changé dans Result'arc.");

// The exit status of a child whose dialog stayed open after telling the
// user that nothing was changed.
const int stayedOpen = 94;

const QString header = QStringLiteral("IDCibles;nb10;nb9;serie1;serie2;serie3;serie4");
const QString line12 = QStringLiteral("12;30;5;90;88;91;87");
const QString line13 = QStringLiteral("13,8,12,140,139,141,150");

const QByteArray statements12 =
    "DELETE FROM Resultat WHERE Resultat.IDCibles = 12\n"
    "INSERT INTO Resultat ( IDCibles, score_total, nb10, nb9, Result_serie[1], Result_serie[2], "
    "Result_serie[3], Result_serie[4]) VALUES (12, 356, 30, 5, 90, 88, 91, 87)\n";
const QByteArray statements13 =
    "DELETE FROM Resultat WHERE Resultat.IDCibles = 13\n"
    "INSERT INTO Resultat ( IDCibles, score_total, nb10, nb9, Result_serie[1], Result_serie[2], "
    "Result_serie[3], Result_serie[4]) VALUES (13, 570, 8, 12, 140, 139, 141, 150)\n";

QByteArray utf16be(const QString &text)
{
    QByteArray bytes("\xfe\xff", 2);
    for (const QChar c : text) {
        bytes.append(char(c.unicode() >> 8));
        bytes.append(char(c.unicode() & 0xff));
    }
    return bytes;
}

} // namespace

// The standalone score update with the results file picked in the open dialog.
OSTREL_CHILD_SCENARIO(readResultsFile)
{
    childAnswerer()->answerFileDialog(qEnvironmentVariable("OSTREL_TEST_RESULTS"));

    Ostrel dialog(0, {});
    dialog.show();
    dialog.findChild<QRadioButton *>("radioButton1")->click();
    dialog.findChild<QPushButton *>("okButton")->click();
    dialog.findChild<QLineEdit *>("lineEditFFTA")->setText(qEnvironmentVariable("OSTREL_TEST_RESULTARC"));
    dialog.findChild<QPushButton *>("okButton")->click();
    QTimer::singleShot(60000, qApp, &QCoreApplication::quit);
    // A file that gives no score ends nothing: the dialog stays, and so
    // this child ends once it has said so.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [] {
        for (const ModalAnswerer::Box &box : qAsConst(childAnswerer()->boxes)) {
            if (box.title == QString::fromUtf8("Aucun score"))
                QCoreApplication::exit(stayedOpen);
        }
    });
    poll.start(20);
    return QApplication::exec() == stayedOpen ? stayedOpen : 93; // 93: the dialog was to end the process
}

class tst_Encodings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void resultsFile_data();
    void resultsFile();
    void utf16WithoutMark_data();
    void utf16WithoutMark();

private:
    QString run(const QByteArray &content, QStringList *boxes, QByteArray *script, int *exitCode = nullptr);
};

void tst_Encodings::initTestCase()
{
    installFakeHelpers();
}

void tst_Encodings::cleanupTestCase()
{
    removeHelpers();
}

void tst_Encodings::init()
{
    QSettings().clear();
}

void tst_Encodings::resultsFile_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QByteArray>("script");

    const QString both = line12 + "\n" + line13 + "\n";
    const QString bothCrLf = line12 + "\r\n" + line13 + "\r\n";
    const QByteArray expected = statements12 + statements13;

    QTest::newRow("UTF-8") << both.toUtf8() << expected;
    QTest::newRow("UTF-8 with byte-order mark")
        << QByteArray("\xef\xbb\xbf") + both.toUtf8() << expected;
    QTest::newRow("CR LF") << bothCrLf.toUtf8() << expected;
    QTest::newRow("CR LF, no line end at the end")
        << (line12 + "\r\n" + line13).toUtf8() << expected;
    QTest::newRow("UTF-16 LE with byte-order mark, CR LF")
        << utf16le(bothCrLf, true) << expected;
    QTest::newRow("UTF-16 BE with byte-order mark") << utf16be(both) << expected;
    QTest::newRow("trailing separator")
        << (line12 + ";\n" + line13 + ",\n").toUtf8() << expected;
    QTest::newRow("header line")
        << ("\xef\xbb\xbf" + header + "\r\n" + bothCrLf).toUtf8() << expected;
    QTest::newRow("header line, UTF-16 LE")
        << utf16le(header + "\r\n" + bothCrLf, true) << expected;
    // Spreadsheet "Unicode text" separates with tabs: read as the same scores.
    const QString tabbed = QString(line12).replace(';', '\t');
    const QString tabbed13 = QString(line13).replace(',', '\t');
    QTest::newRow("UTF-16 LE with byte-order mark, tabs")
        << utf16le(tabbed + "\r\n" + tabbed13 + "\r\n", true) << expected;
    // A spreadsheet's "CSV (Macintosh)": a lone CR ends each line.
    QTest::newRow("CR alone") << (line12 + "\r" + line13 + "\r").toUtf8() << expected;
    // Decimal comma from a French spreadsheet: refused, never rounded.
    QTest::newRow("decimal comma")
        << QByteArray("12;30;5;90,5;88;91;87\n") + line13.toUtf8() << statements13;
}

void tst_Encodings::resultsFile()
{
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, script);

    QStringList boxes;
    QByteArray written;
    const QString failure = run(content, &boxes, &written);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    // The header and refused lines are told in the look before writing: no
    // box per line follows it.
    QCOMPARE(boxes, QStringList{unreadBox});
    QCOMPARE(written, textModeBytes(script));
}

void tst_Encodings::utf16WithoutMark_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("dataLines");

    const QString bothCrLf = line12 + "\r\n" + line13 + "\r\n";
    QTest::newRow("CR LF") << utf16le(bothCrLf, false) << 2;
    QTest::newRow("LF") << utf16le(line12 + "\n" + line13 + "\n", false) << 2;
    QTest::newRow("header line, CR LF") << utf16le(header + "\r\n" + bothCrLf, false) << 3;
    QTest::newRow("one digit fields")
        << utf16le("1;2;3;4;5;6;7\r\n2,3,4,5,6,7,8\r\n", false) << 2;
}

// Without its byte-order mark UTF-16 is read as 8-bit text: every character
// comes with a NUL. No line may then pass for a result, and a file that gives
// none changes nothing: one box says so, no script is written.
void tst_Encodings::utf16WithoutMark()
{
    QFETCH(QByteArray, content);
    QFETCH(int, dataLines);
    QVERIFY(dataLines > 0);

    QStringList boxes;
    QByteArray written;
    int exitCode = 0;
    const QString failure = run(content, &boxes, &written, &exitCode);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QCOMPARE(exitCode, stayedOpen);
    QCOMPARE(written, QByteArray());
    QCOMPARE(boxes, QStringList{noScoreBox});
}

// Runs the standalone score update on the content in a child process with
// fake helpers; an empty text when the child ended as a finished job whose
// scores could not be read back does.
QString tst_Encodings::run(const QByteArray &content, QStringList *boxes, QByteArray *script, int *exitCode)
{
    QTemporaryDir root;
    const QString resultarc = root.path() + "/resultarc";
    const QString work = root.path() + "/work";
    makeResultarcDir(resultarc);
    QDir().mkpath(work);
    if (!writeFile(resultarc + "/Resultat.FIC", "table") || !writeFile(resultarc + "/Resultat.ndx", "index"))
        return "cannot lay out the Result'arc folder";
    const QString results = root.path() + "/zelkor-results.csv";
    if (!writeFile(results, content))
        return "cannot write the results file";
    const QString boxesFile = root.path() + "/boxes.txt";

    const ChildResult child = runChild("readResultsFile", work,
                                       {"OSTREL_TEST_RESULTARC=" + resultarc,
                                        "OSTREL_TEST_RESULTS=" + results,
                                        "OSTREL_TEST_BOXES=" + boxesFile});
    if (exitCode)
        *exitCode = child.exitCode;
    const bool ended = child.exitCode == 1 || (exitCode && child.exitCode == stayedOpen);
    if (!child.finished || child.exitStatus != QProcess::NormalExit || !ended)
        return QString("child ended with %1\n").arg(child.exitCode)
            + QString::fromLocal8Bit(child.standardError.right(3000));
    // Box texts may hold NULs: the whole byte array, not up to the first NUL.
    const QByteArray seen = readFile(boxesFile);
    *boxes = QString::fromUtf8(seen.constData(), seen.size()).split('\n');
    *script = readFile(work + "/zelkor.sql");
    return QString();
}

OSTREL_TEST_MAIN(tst_Encodings)
#include "tst_encodings.moc"
