// The score update's work without any window nor helper program: a
// QCoreApplication and Result'arc in process.

#include "backuphistory.h"
#include "interruptedupdate.h"
#include "scoreupdatejob.h"

#include "coretestsupport.h"
#include "fakeaccess.h"
#include "filesizecap.h"
#include "lastexport.h"
#include "permissionsguard.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <cerrno>
#include <memory>

namespace {

#ifdef Q_OS_WIN
// writeScript() compares the script byte for byte, so the expected text has to end its lines as
// the platform's text files do: CR LF here, a lone LF elsewhere.
const QByteArray eol("\r\n");
#else
const QByteArray eol("\n");
#endif

using Refusal = QPair<int, int>; // line number, ResultLineError

// Keeps the refused lines, in the order they were given, as number and error. The error becomes an
// int so that the pairs compare and print plainly. Header and usable lines are dropped, so an
// empty result says that nothing was refused, not that nothing was read.
QVector<Refusal> refusalsOf(const QVector<ScoreUpdateJob::Line> &lines)
{
    QVector<Refusal> refusals;
    for (const ScoreUpdateJob::Line &line : lines) {
        if (line.verdict == ScoreUpdateJob::Line::Verdict::Refused)
            refusals.append({line.number, int(line.error)});
    }
    return refusals;
}

} // namespace

// Qt Test stores a column and checks its type at QFETCH through the meta-type system. The macro
// has to stand outside any namespace and before the first addColumn or QFETCH that names this
// type.
Q_DECLARE_METATYPE(QVector<Refusal>)

class tst_ScoreUpdateJob : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs these private slots in the order declared. One ending in _data is no test of
    // its own: it fills the table for the slot of the same name, which then runs once per row. The
    // two names must be changed together, or the test loses its rows.
    void classify_data();
    void classify();
    void readResultsFile_data();
    void readResultsFile();
    void backUpTable_data();
    void backUpTable();
    void writeScript();
    void scriptDiagnostics();
    void scriptCannotBeCreated();
    void plans_data();
    void plans();
    void outcomes_data();
    void outcomes();
    void applyWithoutScore();
    void missingHelpers_data();
    void missingHelpers();
    void cancel();
    void readBack_data();
    void readBack();
    void nothingRunUnlessWritten_data();
    void nothingRunUnlessWritten();
    void linkedTableRefused_data();
    void linkedTableRefused();
    void lastExportNamed_data();
    void lastExportNamed();
    void tableChangedSinceLook_data();
    void tableChangedSinceLook();
};

// Each row gives the raw lines, the refusals expected from them and the number of usable lines.
// Refusals are numbered from one and the header counts, so they match the line numbers a user sees
// in the file.
void tst_ScoreUpdateJob::classify_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QVector<Refusal>>("refused");
    QTest::addColumn<int>("usable");

    QTest::newRow("good lines, both separators")
        << QStringList{"12;30;5;90;88;91;87", "13,1,2,3,4,5,6"} << QVector<Refusal>{} << 2;
    QTest::newRow("header line and a short line among good ones")
        << QStringList{"IDCibles;nb10;nb9;s1;s2;s3;s4", "12;30;5;90;88;91;87", "12;30,5;90;88;91;87",
                       "14;1;2;3;4;5;x"}
        << QVector<Refusal>{{3, int(ResultLineError::TooFewValues)}, {4, int(ResultLineError::Score4)}} << 1;
    // Only a first line can be a header; a later one is refused as any other.
    QTest::newRow("column names on a later line")
        << QStringList{"12;30;5;90;88;91;87", "IDCibles;nb10;nb9;s1;s2;s3;s4"}
        << QVector<Refusal>{{2, int(ResultLineError::Id)}} << 1;
    // readResultsFile() drops blank lines, but classify() can be handed lines from elsewhere.
    // There a blank one is judged and refused rather than skipped, which keeps one verdict per
    // line given.
    QTest::newRow("blank line from a host") << QStringList{""}
                                            << QVector<Refusal>{{1, int(ResultLineError::TooFewValues)}} << 0;
    QTest::newRow("no lines") << QStringList{} << QVector<Refusal>{} << 0;
}

void tst_ScoreUpdateJob::classify()
{
    QFETCH(QStringList, lines);
    QFETCH(QVector<Refusal>, refused);
    QFETCH(int, usable);

    const QVector<ScoreUpdateJob::Line> judged = ScoreUpdateJob::classify(lines);
    // One verdict per line, whatever it is. The loops below index both lists with the same i, so
    // the sizes have to be known equal first.
    QCOMPARE(judged.size(), lines.size());
    QCOMPARE(refusalsOf(judged), refused);
    // Two booleans are compared, so the check fails on a header that was missed as well as on one
    // seen where there is none. The name IDCibles is just what these rows use: a row of
    // plans_data() has a header without it.
    for (int i = 0; i < judged.size(); ++i)
        QCOMPARE(judged.at(i).verdict == ScoreUpdateJob::Line::Verdict::Header,
                 i == 0 && lines.at(i).startsWith("IDCibles"));
    int good = 0;
    for (int i = 0; i < judged.size(); ++i) {
        QCOMPARE(judged.at(i).text, lines.at(i));
        // A usable line must carry no error, and its record must come from that same line.
        if (judged.at(i).verdict == ScoreUpdateJob::Line::Verdict::Usable) {
            QCOMPARE(judged.at(i).error, ResultLineError::None);
            ++good;
            // The id is the first field under either separator: 12 from "12;30;5;90;88;91;87" and
            // 13 from "13,1,2,3,4,5,6". A record shifted by one line or one field would show here.
            QCOMPARE(judged.at(i).record.id, lines.at(i).section(QRegularExpression("[;,]"), 0, 0).toLongLong());
        }
    }
    QCOMPARE(good, usable);
}

void tst_ScoreUpdateJob::readResultsFile_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<int>("failure");
    QTest::addColumn<QStringList>("lines");

    // Four lines on disk give two. The one holding just CR LF and the one of blanks and a tab
    // disappear, and the blanks around the first score go too. Line numbers given later by
    // classify() therefore count the lines kept, not those of the file.
    QTest::newRow("blank lines and blanks around lines")
        << QByteArray("  12;30;5;90;88;91;87 \r\n\r\n \t \n13,1,2,3,4,5,6\n") << true
        << int(ScoreUpdateJob::ReadFailure::None) << QStringList{"12;30;5;90;88;91;87", "13,1,2,3,4,5,6"};
    // The literal is cut in two after the mark because a hexadecimal escape takes in every hex
    // digit that follows: the 1 and 2 of the target would become part of \xbf. A mark left in the
    // text would spoil the first id.
    QTest::newRow("UTF-8 byte-order mark") << QByteArray("\xef\xbb\xbf" "12;30;5;90;88;91;87\n") << true
                                           << int(ScoreUpdateJob::ReadFailure::None)
                                           << QStringList{"12;30;5;90;88;91;87"};
    // An empty file is a successful read of no lines: the caller's "kept" is replaced by an empty
    // list, unlike in the failures below, where it stays.
    QTest::newRow("empty file") << QByteArray() << true << int(ScoreUpdateJob::ReadFailure::None)
                                << QStringList{};
    QTest::newRow("unreadable") << QByteArray("12;30;5;90;88;91;87\n") << false
                                << int(ScoreUpdateJob::ReadFailure::Unreadable) << QStringList{"kept"};

    // A file picked by mistake is refused on its first lines; a results
    // file whose first score comes late enough is read whole.
    QByteArray notes;
    QStringList noteLines;
    // The loop starts at 1 and stops before the limit, so it makes notResultsLines - 1 lines
    // without a score. The next line added is the last one on which a first score still counts.
    for (int i = 1; i < ScoreUpdateJob::notResultsLines; ++i) {
        notes += "note " + QByteArray::number(i) + '\n';
        noteLines << "note " + QString::number(i);
    }
    // The score stands exactly on line notResultsLines, so the file is accepted and read whole,
    // the "note" after the score included.
    QTest::newRow("a score among the first lines")
        << notes + "12;30;5;90;88;91;87\nnote\n" << true << int(ScoreUpdateJob::ReadFailure::None)
        << noteLines + QStringList{"12;30;5;90;88;91;87", "note"};
    // One more note pushes the score to line notResultsLines + 1, one too late. With the row
    // above, this pins the limit from both sides.
    QTest::newRow("no score in the first lines")
        << notes + "note\n12;30;5;90;88;91;87\n" << true << int(ScoreUpdateJob::ReadFailure::NotResults)
        << QStringList{"kept"};
    // A single line ten characters longer than the limit: the search gives up within it, and the
    // good score on the second line does not save the file.
    QTest::newRow("no line end in the first characters")
        << QByteArray(int(ScoreUpdateJob::notResultsCharacters) + 10, 'x') + "\n12;30;5;90;88;91;87\n" << true
        << int(ScoreUpdateJob::ReadFailure::NotResults) << QStringList{"kept"};
}

void tst_ScoreUpdateJob::readResultsFile()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, readable);
    QFETCH(int, failure);
    QFETCH(QStringList, lines);

    QTemporaryDir root;
    const QString path = root.path() + "/results.csv";
    QVERIFY(writeFile(path, content));
    // Declared after the temporary directory and so destroyed before it: the permissions are dealt
    // with while the file still exists. The file has to be written first, since the guard then
    // takes away the right to open it.
    std::unique_ptr<PermissionsGuard> guard;
    if (!readable) {
        SKIP_WITHOUT_PERMISSION_BITS();
        guard = std::make_unique<PermissionsGuard>(path, PermissionsGuard::none());
        // If the permissions did not take, the read would succeed and the row would fail for a
        // reason that has nothing to do with the reader.
        QVERIFY(guard->isApplied());
    }

    QStringList read{"kept"}; // a failed read leaves the caller's lines alone
    QCOMPARE(int(ScoreUpdateJob::readResultsFile(path, &read)), failure);
    QCOMPARE(read, lines);

    // A file that does not exist is told apart from one that cannot be opened, so the two can be
    // worded differently. It comes last because the list read above has already been compared.
    QCOMPARE(int(ScoreUpdateJob::readResultsFile(root.path() + "/gone.csv", &read)),
             int(ScoreUpdateJob::ReadFailure::Missing));
}

// The data file and its index are backed up as a pair. A missing data file and a missing index
// give two different failures, since the user has to look for a different file.
void tst_ScoreUpdateJob::backUpTable_data()
{
    QTest::addColumn<bool>("withData");
    QTest::addColumn<bool>("withIndex");
    QTest::addColumn<int>("failure");

    QTest::newRow("both files") << true << true << int(ScoreUpdateJob::BackupFailure::None);
    QTest::newRow("no Resultat.FIC") << false << true << int(ScoreUpdateJob::BackupFailure::DataMissing);
    QTest::newRow("no Resultat.ndx") << true << false << int(ScoreUpdateJob::BackupFailure::IndexCopy);
}

void tst_ScoreUpdateJob::backUpTable()
{
    QFETCH(bool, withData);
    QFETCH(bool, withIndex);
    QFETCH(int, failure);

    QTemporaryDir root;
    const QString dir = root.path();
    const QByteArray data("FIC\0\r\n\x01\xfe data", 14);
    const QByteArray index("NDX\0\n\r\xff index", 15);
    if (withData)
        QVERIFY(writeFile(dir + "/Resultat.FIC", data));
    if (withIndex)
        QVERIFY(writeFile(dir + "/Resultat.ndx", index));
    // An earlier pair of backups is there in every row, so that a failed copy has something to
    // lose. Without it, a half-replaced pair would go unnoticed.
    QVERIFY(writeFile(dir + "/Resultat-old.FIC", "earlier backup"));
    QVERIFY(writeFile(dir + "/Resultat-old.ndx", "earlier backup"));

    QCOMPARE(int(ScoreUpdateJob::backUpTable(dir)), failure);
    switch (ScoreUpdateJob::BackupFailure(failure)) {
    case ScoreUpdateJob::BackupFailure::None:
        // Compared byte for byte: the contents hold a NUL and both CR and LF, which a copy made as
        // text, or through C strings, would alter.
        QCOMPARE(readFile(dir + "/Resultat-old.FIC"), data);
        QCOMPARE(readFile(dir + "/Resultat-old.ndx"), index);
        break;
    default: // the earlier pair stays as it was, and no temporary is left
        QCOMPARE(readFile(dir + "/Resultat-old.FIC"), QByteArray("earlier backup"));
        QCOMPARE(readFile(dir + "/Resultat-old.ndx"), QByteArray("earlier backup"));
        break;
    }
    // The two backups are expected in every row, either replaced or as they were. The table files
    // are added according to the row, since the backup must neither create nor remove them.
    QStringList expectedFiles{"Resultat-old.FIC", "Resultat-old.ndx"};
    if (withData)
        expectedFiles << "Resultat.FIC";
    if (withIndex)
        expectedFiles << "Resultat.ndx";
    expectedFiles.sort();
    // The whole listing is compared, hidden files included, so a temporary file left by a stopped
    // copy shows under whatever name it has. Both sides are in name order, where '-' comes before
    // '.': Resultat-old.FIC stands ahead of Resultat.FIC.
    QCOMPARE(QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name), expectedFiles);
}

void tst_ScoreUpdateJob::writeScript()
{
    QTemporaryDir root;
    const QString path = root.path() + "/zelkor.sql";
    // The script takes the place of an earlier one. Since the whole file is compared below, a
    // script added to the end of the old text would fail.
    QVERIFY(writeFile(path, "an earlier script\n"));

    const auto script = ScoreUpdateJob::writeScript(
        path, ScoreUpdateJob::classify({"12;30;5;90;88;91;87", "bad", "13,1,2,3,4,5,6,extra", "14;1;2;3;4;5;"}));
    QCOMPARE(int(script.failure), int(ScoreUpdateJob::ScriptFailure::None));
    QCOMPARE(script.fileName, path);
    QCOMPARE(script.written, 2);
    QCOMPARE(script.refused.size(), 2);
    QCOMPARE(script.refused.at(0).number, 2);
    QCOMPARE(script.refused.at(0).text, QStringLiteral("bad"));
    QCOMPARE(script.refused.at(0).error, ResultLineError::TooFewValues);
    QCOMPARE(script.refused.at(1).number, 4);
    QCOMPARE(script.refused.at(1).error, ResultLineError::Score4);

    const QByteArray insert("INSERT INTO Resultat ( IDCibles, score_total, nb10, nb9, Result_serie[1], "
                            "Result_serie[2], Result_serie[3], Result_serie[4]) VALUES (");
    // The total is not in the results file: it is the sum of the four series, 90 + 88 + 91 + 87 =
    // 356 for target 12 and 3 + 4 + 5 + 6 = 18 for target 13. The DELETE ahead of each INSERT
    // makes the new score replace a row the target may already have, instead of adding a second
    // one.
    QCOMPARE(readFile(path),
             "DELETE FROM Resultat WHERE Resultat.IDCibles = 12" + eol + insert
                 + "12, 356, 30, 5, 90, 88, 91, 87)" + eol
                 + "DELETE FROM Resultat WHERE Resultat.IDCibles = 13" + eol + insert
                 + "13, 18, 1, 2, 3, 4, 5, 6)" + eol);
}

namespace {

// Global because a Qt message handler is a plain function and can capture nothing. The test
// empties it before installing the handler.
QStringList jobDiagnostics;

// Keeps the debug messages of the category ostrel.jobs. Anything else that arrives while it is
// installed is dropped, not passed on, so it should be in place as briefly as possible.
void keepJobDiagnostic(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtDebugMsg && qstrcmp(context.category, "ostrel.jobs") == 0)
        jobDiagnostics.append(message);
}

// A text as the debug stream writes it.
QString streamed(const QString &text)
{
    QString line;
    // The temporary QDebug writes into the string and is gone when the statement ends. By default
    // it puts a space after each item, and that single space is taken off below; blanks inside the
    // quoted text stay.
    QDebug(&line) << text;
    return line.endsWith(' ') ? line.chopped(1) : line;
}

} // namespace

// The developer's lines of a script: each result line as read, then its
// statements or why it was refused, quoted as the debug stream quotes them,
// escapes included.
void tst_ScoreUpdateJob::scriptDiagnostics()
{
    QTemporaryDir root;
    const QString path = root.path() + "/zelkor.sql";
    // The second line has seven values, but the first series is no number, so it is refused. Its
    // quotes, accent, backslash and tab give the debug stream something to escape.
    const QStringList lines{"12;30;5;90;88;91;87", QString::fromUtf8("13;1;2;\"é\"\\\t;4;5;6")};
    jobDiagnostics.clear();
    const QtMessageHandler previous = qInstallMessageHandler(keepJobDiagnostic);
    const auto script = ScoreUpdateJob::writeScript(path, ScoreUpdateJob::classify(lines));
    // The former handler is put back before the first check: a QCOMPARE that fails returns at
    // once, and the rest of the tests would run with their messages swallowed.
    qInstallMessageHandler(previous);
    QCOMPARE(script.written, 1);

    const QString insert("INSERT INTO Resultat ( IDCibles, score_total, nb10, nb9, Result_serie[1], "
                         "Result_serie[2], Result_serie[3], Result_serie[4]) VALUES (12, 356, 30, 5, 90, 88, 91, 87)");
    const QStringList expected{
        "Output to " + streamed(path),
        streamed(lines.at(0)),
        streamed("DELETE FROM Resultat WHERE Resultat.IDCibles = 12"),
        streamed(insert),
        streamed(lines.at(1)),
        resultLineDiagnostic(script.refused.value(0).error),
    };
    // The order is part of the check: the script's path, then for each line its text followed by
    // what came of it, two statements for the first and one reason for the second.
    QCOMPARE(jobDiagnostics, expected);
    // Index 4 is the refused line, after the path, the first line and its two statements. The
    // comparison above has already made sure the list is that long.
    QVERIFY(jobDiagnostics.at(4).contains("\\\"")); // the quote escaped
}

void tst_ScoreUpdateJob::scriptCannotBeCreated()
{
    QTemporaryDir root;
    // The folder "gone" does not exist and writeScript() is expected not to create it, so opening
    // the file fails.
    const QString path = root.path() + "/gone/zelkor.sql";
    const auto script = ScoreUpdateJob::writeScript(path, ScoreUpdateJob::classify({"bad"}));
    QCOMPARE(int(script.failure), int(ScoreUpdateJob::ScriptFailure::Open));
    QVERIFY(script.refused.isEmpty()); // nothing was judged aloud: the caller says only this
    QVERIFY(!QFile::exists(path));
}

namespace {

// The two scores that most tests below write, one with each separator. Their totals are 356 and
// 18, so the table shows them as "12;356;30;5;90;88;91;87" and "13;18;1;2;3;4;5;6".
const QString line12 = QStringLiteral("12;30;5;90;88;91;87");
const QString line13 = QStringLiteral("13,1,2,3,4,5,6");

using Answer = ResultarcAccess::Answer;

// A working folder and a Result'arc directory with its table, the current
// folder for the test's lifetime.
struct UpdateFixture
{
    // The order of the members matters. The two paths are built from root, so it comes first. The
    // guard of the current folder comes last and is destroyed first, so the process has left the
    // work folder before root is removed.
    QTemporaryDir root;
    QString work = root.path() + "/work";
    QString resultarc = root.path() + "/resultarc";
    std::unique_ptr<CurrentDirGuard> cwd;

    // Returns false when a folder or a wanted file could not be made, so callers wrap it in
    // QVERIFY. A file that is not wanted counts as done, which lets a test start from a table
    // without its data or without its index.
    bool make(bool withData = true, bool withIndex = true)
    {
        if (!QDir().mkpath(work) || !QDir().mkpath(resultarc))
            return false;
        cwd = std::make_unique<CurrentDirGuard>(work);
        return (!withData || writeFile(resultarc + "/Resultat.FIC", "table data"))
            && (!withIndex || writeFile(resultarc + "/Resultat.ndx", "table index"));
    }
    // True when another copy could take the folder now.
    static bool isFree(const QString &folder, WorkLock::Place place = WorkLock::Place::WorkFolder)
    {
        // A second lock object in this process stands for another copy of the program, so a lock
        // held by the job must turn it away even here. It lives for this call alone: asking does
        // not keep the folder.
        WorkLock other(place);
        return other.lock(folder) == WorkLock::Result::Taken;
    }
    bool locksFree() const { return isFree(work) && isFree(resultarc, WorkLock::Place::Resultarc); }
};

} // namespace


// The answers are given in the order the queries are made: first the known targets, then the
// scores now in the table. The column usable counts lines, while scores counts distinct targets,
// and the two differ when a target is given twice.
void tst_ScoreUpdateJob::plans_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QList<Answer>>("answers");
    QTest::addColumn<bool>("workFolderBusy");
    QTest::addColumn<int>("stage");
    QTest::addColumn<QVector<Refusal>>("refused");
    QTest::addColumn<int>("usable");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<int>("scores"); // the look's count: each target once

    const int done = int(ScoreUpdateJob::Stage::Done);
    const int unknown = int(ResultLineError::UnknownTarget);
    QTest::newRow("every target known") << QStringList{line12, line13}
                                        << QList<Answer>{FakeAccess::rows({"12", "13", "40"})} << false << done
                                        << QVector<Refusal>{} << 2 << true << true << 2;
    QTest::newRow("a target unknown, a header row, a bad line")
        << QStringList{line12, "bad", line13} << QList<Answer>{FakeAccess::rows({"IDCibles", "13"})} << false
        << done << QVector<Refusal>{{1, unknown}, {2, int(ResultLineError::TooFewValues)}} << 1 << true << true << 1;
    QTest::newRow("no target known") << QStringList{line12, line13} << QList<Answer>{FakeAccess::rows({"99"})}
                                     << false << int(ScoreUpdateJob::Stage::UnknownTargets)
                                     << QVector<Refusal>{{1, unknown}, {2, unknown}} << 0 << true << true << 0;
    // Without a list of targets no line can be called unknown. The lines stay usable and the plan
    // is still ready, but checked is false so that the review can say the comparison was not made.
    QTest::newRow("target query failed: lines not compared")
        << QStringList{line12} << QList<Answer>{FakeAccess::failed(3, "SQLSelect : erreur")} << false << done
        << QVector<Refusal>{} << 1 << true << false << 1;
    QTest::newRow("query helper not started: lines not compared")
        << QStringList{line12} << QList<Answer>{FakeAccess::notStarted()} << false << done << QVector<Refusal>{}
        << 1 << true << false << 1;
    // The lines are judged before anything is asked. With none usable there is no reason to start
    // a helper, so both asked and checked are false.
    QTest::newRow("no usable line: nothing asked")
        << QStringList{"12;x", "bad"} << QList<Answer>{}
        << false << int(ScoreUpdateJob::Stage::NothingToDo)
        << QVector<Refusal>{{1, int(ResultLineError::TooFewValues)}, {2, int(ResultLineError::TooFewValues)}}
        << 0 << false << false << 0;
    QTest::newRow("no line at all") << QStringList{} << QList<Answer>{} << false
                                    << int(ScoreUpdateJob::Stage::NothingToDo) << QVector<Refusal>{} << 0 << false
                                    << false << 0;
    // The answer is ready but must go unused: a folder held by another copy stops the plan before
    // the first query. The line has been judged by then, hence one usable line and one score.
    QTest::newRow("working folder busy: nothing asked")
        << QStringList{line12} << QList<Answer>{FakeAccess::rows({"12"})} << true
        << int(ScoreUpdateJob::Stage::FolderBusy) << QVector<Refusal>{} << 1 << false << false << 1;
    QTest::newRow("a header, a target given twice")
        << QStringList{"IDCibles;nb10;nb9;s1;s2;s3;s4", line12, line13, "12;1;1;1;1;1;1"}
        << QList<Answer>{FakeAccess::rows({"12", "13"})} << false << done << QVector<Refusal>{} << 3 << true << true
        << 2;
    // A header is known by having no numbers in it, whatever its columns are called. It is not a
    // refused line either, so nothing is reported as left out.
    QTest::newRow("only a header") << QStringList{"Cible;Dix;Neuf;S1;S2;S3;S4"} << QList<Answer>{} << false
                                   << int(ScoreUpdateJob::Stage::NothingToDo) << QVector<Refusal>{} << 0 << false
                                   << false << 0;
    // Columns named by numbers make a first line like any other.
    QTest::newRow("only names, two of them numbers")
        << QStringList{"Cible;10;9;S1;S2;S3;S4"} << QList<Answer>{} << false
        << int(ScoreUpdateJob::Stage::NothingToDo) << QVector<Refusal>{{1, int(ResultLineError::Id)}} << 0 << false
        << false << 0;
    // Every target already holds the values given (the total as Result'arc
    // keeps it): nothing to write. One value off is a score to write.
    const QString table12 = QStringLiteral("12;356;30;5;90;88;91;87");
    // The second answer gives the table row by row: target, total, tens, nines, then the four
    // series. Both rows equal what the lines would write, so the plan stops there. The refused
    // "bad" is still reported and does not count as something to write.
    QTest::newRow("every score already there")
        << QStringList{line12, line13, "bad"}
        << QList<Answer>{FakeAccess::rows({"12", "13"}), FakeAccess::rows({table12, "13;18;1;2;3;4;5;6"})} << false
        << int(ScoreUpdateJob::Stage::NothingToWrite) << QVector<Refusal>{{3, int(ResultLineError::TooFewValues)}}
        << 2 << true << true << 2;
    // The table has 7 where the file has 6 in the last series, with the same total of 18.
    // Comparing totals alone would miss it, so each value has to be looked at.
    QTest::newRow("one score changed")
        << QStringList{line12, line13}
        << QList<Answer>{FakeAccess::rows({"12", "13"}), FakeAccess::rows({table12, "13;18;1;2;3;4;5;7"})} << false
        << done << QVector<Refusal>{} << 2 << true << true << 2;
    // The later line of a target is the one that counts. The first line here, all ones, differs
    // from the table, but line12 overrides it and equals the table's row: two usable lines, one
    // score, nothing to write.
    QTest::newRow("a target given twice, the last line already there")
        << QStringList{"12;1;1;1;1;1;1", line12}
        << QList<Answer>{FakeAccess::rows({"12"}), FakeAccess::rows({table12})} << false
        << int(ScoreUpdateJob::Stage::NothingToWrite) << QVector<Refusal>{} << 2 << true << true << 1;
    // A query helper its system ends before it runs: no other query.
    Answer unloadable = FakeAccess::failed(11);
    // A crash and no output at all, taken together, mean that the program could not load. This is
    // unlike a query that ran and failed, after which the plan goes on without the comparison.
    unloadable.helper.crashed = true;
    unloadable.helper.wroteNothing = true;
    QTest::newRow("query helper cannot load")
        << QStringList{line12} << QList<Answer>{unloadable} << false << int(ScoreUpdateJob::Stage::HelperIncomplete)
        << QVector<Refusal>{} << 1 << true << false << 1;
}

// The first phase: every line judged, Result'arc asked once, one prepared()
// from the event loop. Only a plan ready to apply keeps the working folder.
void tst_ScoreUpdateJob::plans()
{
    QFETCH(QStringList, lines);
    QFETCH(QList<Answer>, answers);
    QFETCH(bool, workFolderBusy);
    QFETCH(int, stage);
    QFETCH(QVector<Refusal>, refused);
    QFETCH(int, usable);
    QFETCH(bool, asked);
    QFETCH(bool, checked);
    QFETCH(int, scores);

    UpdateFixture f;
    QVERIFY(f.make());
    // The test's own lock plays the other copy. It has to be taken before prepare(), which tries
    // for the working folder itself.
    WorkLock other(WorkLock::Place::WorkFolder);
    if (workFolderBusy)
        QCOMPARE(other.lock(f.work), WorkLock::Result::Taken);

    FakeAccess access;
    access.answers = answers;
    access.synchronous = true; // the job still answers from the event loop
    ScoreUpdateJob job(&access);
    QSignalSpy prepared(&job, &ScoreUpdateJob::prepared);
    QSignalSpy steps(&job, &ScoreUpdateJob::step);
    job.prepare(f.resultarc, lines);
    // Nothing may be emitted from inside prepare(), even with an answer given on the spot: a
    // caller may connect or set its state just after the call.
    QCOMPARE(prepared.count(), 0);
    QTRY_COMPARE(prepared.count(), 1);

    const auto plan = prepared.first().first().value<ScoreUpdateJob::Plan>();
    QCOMPARE(int(plan.stage), stage);
    QCOMPARE(plan.directory, f.resultarc);
    QCOMPARE(plan.review.lines.size(), lines.size());
    // The plan keeps each line, refused ones included, with its text and its number from one, so
    // the review can show the file as it was read.
    for (int i = 0; i < lines.size(); ++i) {
        QCOMPARE(plan.review.lines.at(i).number, i + 1);
        QCOMPARE(plan.review.lines.at(i).text, lines.at(i));
    }
    QCOMPARE(refusalsOf(plan.review.lines), refused);
    QCOMPARE(plan.usable, usable);
    QCOMPARE(plan.refused, refused.size());
    QCOMPARE(plan.targets.checked, checked);
    QCOMPARE(plan.review.targetsChecked, checked);
    QCOMPARE(plan.review.scores, scores);
    QCOMPARE(plan.review.leftOut, refused.size());
    // The targets, then, unless no line can be written, the scores now.
    QStringList queries;
    if (asked)
        queries.append(f.resultarc + "|" + targetQuery());
    // The table's scores are asked for as long as some line can still be written, so also after a
    // failed target query. Plans stopped by unknown targets or a helper that cannot load end after
    // the first query.
    if (asked && (stage == int(ScoreUpdateJob::Stage::Done) || stage == int(ScoreUpdateJob::Stage::NothingToWrite)))
        queries.append(f.resultarc + "|" + readBackQuery());
    QCOMPARE(access.queries, queries);
    if (plan.stage == ScoreUpdateJob::Stage::NothingToWrite) {
        const Notice told = Notice::information(
            "Rien à écrire",
            scores == 1 ? "Rien à écrire : le score est déjà dans Result'arc."
                        : QString("Rien à écrire : les %1 scores sont déjà dans Result'arc.").arg(scores),
            refused.isEmpty() ? QString() : QString("%1 ligne laissée de côté.").arg(refused.size()));
        // Text and details are joined into one string so that a failure shows both at once. The
        // rows that reach this have at most one refused line, so the singular wording is enough.
        QCOMPARE(plan.notice.text + "|" + plan.notice.details, told.text + "|" + told.details);
        QCOMPARE(int(plan.notice.verdict), int(Notice::Verdict::Done));
        QCOMPARE(plan.notice.notes.size(), refused.size());
    }
    if (plan.stage == ScoreUpdateJob::Stage::HelperIncomplete) {
        QCOMPARE(plan.notice.title, QString("Programme incomplet"));
        // The notice names the folder the helper was started from, in the platform's own
        // separators, since that is where the user has to copy the files.
        QCOMPARE(plan.notice.text,
                 "SQLSelect.exe n'a pas pu démarrer : il lui manque sans doute des fichiers fournis avec Result'arc. "
                 "Copiez tout le dossier des programmes de Result'arc dans "
                     + QDir::toNativeSeparators(QFileInfo("/fake/SQLSelect.exe").absolutePath()) + ", puis recommencez.");
        QCOMPARE(int(plan.notice.verdict), int(Notice::Verdict::HelperFailed));
    }
    // One step is told per query, so a plan stopped before asking tells none.
    QCOMPARE(steps.count(), queries.size());
    if (workFolderBusy)
        QCOMPARE(plan.folder, f.work);

    // The test's lock goes first: in the busy row it would otherwise make the folder look held by
    // the job.
    other.unlock();
    // A ready plan keeps the working folder locked until it is applied or cancelled, so that no
    // other copy slips in while the user reads the review. A plan that stopped has to give it back
    // at once.
    QCOMPARE(UpdateFixture::isFree(f.work), plan.stage != ScoreUpdateJob::Stage::Done);
    job.cancel();
    QVERIFY(f.locksFree());
    // The first phase only looks. Whatever the row, it must leave no backup beside the table and
    // no script in the working folder.
    QVERIFY(!QFile::exists(f.resultarc + "/Resultat-old.FIC"));
    QVERIFY(!QFile::exists(f.work + "/zelkor.sql"));
}

// backedUp says whether the copies beside the table were made before the update stopped, and
// scriptRun whether the helper was asked to run the script. Together they give the order: the
// backup, then the note and the script, then the helper.
void tst_ScoreUpdateJob::outcomes_data()
{
    QTest::addColumn<bool>("withData");
    QTest::addColumn<bool>("withIndex");
    QTest::addColumn<QString>("lockedFolder"); // "resultarc" when another copy holds it
    QTest::addColumn<bool>("scriptBlocked");   // a folder stands where the script goes
    QTest::addColumn<bool>("historyBlocked");  // a file stands where the history goes
    QTest::addColumn<HelperEnd>("helperEnd");
    QTest::addColumn<int>("stage");
    QTest::addColumn<bool>("backedUp");
    QTest::addColumn<bool>("scriptRun");

    // The fields are started, crashed, exit code and error line. A default HelperEnd, used below,
    // stands for a helper that never started.
    const HelperEnd ok{true, false, 0, QString()};
    QTest::newRow("done") << true << true << QString() << false << false << ok << int(ScoreUpdateJob::Stage::Done) << true
                          << true;
    QTest::newRow("helper failed") << true << true << QString() << false << false
                                   << HelperEnd{true, false, 3, "SQLScript : table Resultat incohérente"}
                                   << int(ScoreUpdateJob::Stage::HelperFailed) << true << true;
    QTest::newRow("helper crashed") << true << true << QString() << false << false << HelperEnd{true, true, 0, QString()}
                                    << int(ScoreUpdateJob::Stage::HelperFailed) << true << true;
    QTest::newRow("helper not started") << true << true << QString() << false << false << HelperEnd()
                                        << int(ScoreUpdateJob::Stage::HelperNotStarted) << true << true;
    QTest::newRow("Result'arc folder busy") << true << true << QString("resultarc") << false << false << ok
                                            << int(ScoreUpdateJob::Stage::FolderBusy) << false << false;
    QTest::newRow("no Resultat.FIC") << false << true << QString() << false << false << ok
                                     << int(ScoreUpdateJob::Stage::DataMissing) << false << false;
    // The data file is there and could be copied, yet backedUp is false: without the index no half
    // of the pair is put in place.
    QTest::newRow("no Resultat.ndx") << true << false << QString() << false << false << ok
                                     << int(ScoreUpdateJob::Stage::IndexBackup) << false << false;
    // Nor can the note of the running update beside it: the helper never runs.
    QTest::newRow("history cannot be written") << true << true << QString() << false << true << ok
                                               << int(ScoreUpdateJob::Stage::NoteWrite) << true << false;
    QTest::newRow("script cannot be created") << true << true << QString() << true << false << ok
                                              << int(ScoreUpdateJob::Stage::ScriptOpen) << true << false;
}

// The second phase: each stage that can stop it, and its end. The backups
// and the script are on disk exactly as far as the update went, and no
// lock is left behind.
void tst_ScoreUpdateJob::outcomes()
{
    QFETCH(bool, withData);
    QFETCH(bool, withIndex);
    QFETCH(QString, lockedFolder);
    QFETCH(bool, scriptBlocked);
    QFETCH(bool, historyBlocked);
    QFETCH(HelperEnd, helperEnd);
    QFETCH(int, stage);
    QFETCH(bool, backedUp);
    QFETCH(bool, scriptRun);

    UpdateFixture f;
    QVERIFY(f.make(withData, withIndex));
    // The history is not inside the fixture's temporary folder, so entries of the row before would
    // still be there and upset the counts at the end.
    QDir(BackupHistory::folder()).removeRecursively();
    // A folder under the script's name makes opening the file for writing fail, on any platform
    // and without touching permissions.
    if (scriptBlocked)
        QVERIFY(QDir().mkpath(f.work + "/zelkor.sql"));
    QFile blocker(BackupHistory::folder());
    // A plain file where the history folder should go prevents the folder from being created. Its
    // parent has to exist first, or the file itself could not be made.
    if (historyBlocked) {
        QVERIFY(QDir().mkpath(QFileInfo(BackupHistory::folder()).path()));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
    }
    // A failed check returns from the middle of the test. The scope guard still removes the file,
    // which would otherwise stop the history in the rows after this one.
    const auto unblock = qScopeGuard([&] { blocker.remove(); });

    FakeAccess access;
    // The targets, the scores now (none), the same again before writing,
    // the scores after.
    access.answers = {FakeAccess::rows({"12", "13"}), FakeAccess::rows({}), FakeAccess::rows({}),
                      FakeAccess::rows({"12;356;30;5;90;88;91;87", "13;18;1;2;3;4;5;6"})};
    access.scriptEnd = helperEnd;
    ScoreUpdateJob job(&access);
    QSignalSpy prepared(&job, &ScoreUpdateJob::prepared);
    QSignalSpy finished(&job, &ScoreUpdateJob::finished);
    QSignalSpy steps(&job, &ScoreUpdateJob::step);
    job.prepare(f.resultarc, {line12, "bad", line13});
    QTRY_COMPARE(prepared.count(), 1);
    const auto plan = prepared.first().first().value<ScoreUpdateJob::Plan>();
    // The plan is ready in every row, even with a table file missing or the script's place taken:
    // the first phase does not look at these, so they can only stop the second.
    QCOMPARE(int(plan.stage), int(ScoreUpdateJob::Stage::Done));

    // Taken after the plan is ready, as another copy might do while the user is reading the
    // review. The job holds the working folder at this point but not yet the Result'arc one.
    WorkLock other(WorkLock::Place::Resultarc);
    if (!lockedFolder.isEmpty())
        QCOMPARE(other.lock(f.resultarc), WorkLock::Result::Taken);
    job.apply(plan);
    // As with prepare(), the end comes from the event loop and not from inside apply().
    QCOMPARE(finished.count(), 0);
    QTRY_COMPARE(finished.count(), 1);
    QVERIFY(!job.isApplying());
    other.unlock();

    const auto outcome = finished.first().first().value<ScoreUpdateJob::Outcome>();
    QCOMPARE(int(outcome.stage), stage);
    QCOMPARE(outcome.directory, f.resultarc);
    QCOMPARE(access.scripts.size(), scriptRun ? 1 : 0);
    // The targets and the scores now; once both folders are held, the
    // scores again; the script, then the read-back once a helper has run.
    QCOMPARE(steps.count(), 2 + (lockedFolder.isEmpty() ? 1 : 0) + (!scriptRun ? 0 : helperEnd.started ? 2 : 1));
    if (scriptRun) {
        // The helper gets the Result'arc folder and the full path of the script, so it does not
        // depend on the current folder.
        QCOMPARE(access.scripts.first(), f.resultarc + "|" + f.work + "/zelkor.sql");
        QCOMPARE(outcome.scriptFile, f.work + "/zelkor.sql");
        QVERIFY(access.scriptContents.first().startsWith("DELETE FROM Resultat WHERE Resultat.IDCibles = 12"));
        QCOMPARE(access.scriptContents.first().count("INSERT INTO"), 2);
        QCOMPARE(outcome.written, 2);
        QCOMPARE(outcome.leftOut, 1);
        QCOMPARE(refusalsOf(outcome.refused), (QVector<Refusal>{{2, int(ResultLineError::TooFewValues)}}));
        QCOMPARE(outcome.helper.started, helperEnd.started);
        QCOMPARE(outcome.helper.crashed, helperEnd.crashed);
        QCOMPARE(outcome.helper.exitCode, helperEnd.exitCode);
        QCOMPARE(outcome.helper.errorLine, helperEnd.errorLine);
    }
    // The program is named just for a helper that could not be started, where the user needs its
    // path; in the other stages it stays empty.
    QCOMPARE(outcome.program,
             stage == int(ScoreUpdateJob::Stage::HelperNotStarted) ? access.scriptProgram() : QString());
    if (!lockedFolder.isEmpty())
        QCOMPARE(outcome.folder, f.resultarc);

    QCOMPARE(QFile::exists(f.resultarc + "/Resultat-old.FIC"), backedUp);
    // Every stage is told, in the core's words.
    QVERIFY(!outcome.notice.isNull());
    // Every way of stopping short gives something other than an information notice, so a failure
    // cannot be read as a success.
    QCOMPARE(outcome.notice.kind == Notice::Kind::Information, stage == int(ScoreUpdateJob::Stage::Done));
    if (stage == int(ScoreUpdateJob::Stage::Done)) {
        // Where the table of before is kept: in both places, or only one.
        QCOMPARE(outcome.notice.details.section('\n', -1),
                 historyBlocked ? "La table d'avant est gardée dans Resultat-old.FIC seulement : l'historique n'a "
                                  "pas pu être écrit (impossible de créer le dossier "
                                      + QDir::toNativeSeparators(BackupHistory::folder()) + ")."
                                : QString("La table d'avant est gardée (Resultat-old.FIC et l'historique)."));
    }
    if (backedUp) {
        QCOMPARE(readFile(f.resultarc + "/Resultat-old.FIC"), QByteArray("table data"));
        QCOMPARE(readFile(f.resultarc + "/Resultat-old.ndx"), QByteArray("table index"));
        // The history is a second place for the same backup. When it cannot be written, the copies
        // beside the table are made all the same, which is why backedUp is true in that row with
        // no entry here.
        QCOMPARE(BackupHistory::entries().size(), historyBlocked ? 0 : 1);
    } else {
        QVERIFY(!QFile::exists(f.resultarc + "/Resultat-old.ndx"));
        QVERIFY(BackupHistory::entries().isEmpty());
    }
    QVERIFY(f.locksFree());
}

// A plan that is not ready changes nothing when applied, and says why.
void tst_ScoreUpdateJob::applyWithoutScore()
{
    UpdateFixture f;
    QVERIFY(f.make());
    FakeAccess access;
    ScoreUpdateJob job(&access);
    QSignalSpy finished(&job, &ScoreUpdateJob::finished);
    // The plan comes straight from the static function, without prepare(), so no lock is held and
    // nothing was asked. The one line is refused, and apply() still has to end with finished(), or
    // a caller would wait for good.
    job.apply(ScoreUpdateJob::plan(f.resultarc, {"bad"}));
    QTRY_COMPARE(finished.count(), 1);
    QCOMPARE(int(finished.first().first().value<ScoreUpdateJob::Outcome>().stage),
             int(ScoreUpdateJob::Stage::NothingToDo));
    QVERIFY(access.scripts.isEmpty());
    QVERIFY(!QFile::exists(f.resultarc + "/Resultat-old.FIC"));
    QVERIFY(!QFile::exists(f.work + "/zelkor.sql"));
}

void tst_ScoreUpdateJob::missingHelpers_data()
{
    QTest::addColumn<QStringList>("absent");
    QTest::addColumn<bool>("goneAfterLook"); // the helpers were there when the plan was made
    QTest::addColumn<QString>("text");

    // The path goes through absoluteFilePath() because on Windows "/fake" gets a drive letter. The
    // message must name the folder in the form the user can open.
    const QString where = " dans " + QDir::toNativeSeparators(QFileInfo("/fake").absoluteFilePath())
        + ". Copiez-y les programmes SQLSelect.exe et SQLScript.exe fournis avec Result'arc, avec les fichiers qui sont à côté d'eux (voir "
          "LISEZMOI.txt dans ce dossier), puis recommencez.";
    QTest::newRow("no query helper") << QStringList{"SQLSelect.exe"} << false
                                     << "SQLSelect.exe est introuvable" + where;
    QTest::newRow("no script helper") << QStringList{"SQLScript.exe"} << false
                                      << "SQLScript.exe est introuvable" + where;
    // The programs are listed here with the script helper first, but the sentence names
    // SQLSelect.exe first: its order does not follow the list, and its verb turns plural.
    QTest::newRow("neither") << QStringList{"SQLScript.exe", "SQLSelect.exe"} << false
                             << "SQLSelect.exe et SQLScript.exe sont introuvables" + where;
    QTest::newRow("script helper gone after the look") << QStringList{"SQLScript.exe"} << true
                                                       << "SQLScript.exe est introuvable" + where;
}

// A helper missing from its folder stops the update before anything is
// locked, backed up or written, in either phase; the plan or the outcome
// says which program goes where.
void tst_ScoreUpdateJob::missingHelpers()
{
    QFETCH(QStringList, absent);
    QFETCH(bool, goneAfterLook);
    QFETCH(QString, text);

    UpdateFixture f;
    QVERIFY(f.make());
    QDir(BackupHistory::folder()).removeRecursively();
    FakeAccess access;
    access.answers = {FakeAccess::rows({"12", "13"})};
    // Absent from the start in most rows; in the last one they disappear between the two phases,
    // so a look that went well does not spare apply() its own check.
    if (!goneAfterLook)
        access.absent = absent;
    ScoreUpdateJob job(&access);
    QSignalSpy prepared(&job, &ScoreUpdateJob::prepared);
    QSignalSpy finished(&job, &ScoreUpdateJob::finished);
    job.prepare(f.resultarc, {line12, line13});
    QTRY_COMPARE(prepared.count(), 1);
    const auto plan = prepared.first().first().value<ScoreUpdateJob::Plan>();
    // With the helpers present the look makes its two queries, targets then scores. With one
    // missing it makes none, even when the missing one is the script helper, which a look does not
    // need.
    QCOMPARE(access.queries.size(), goneAfterLook ? 2 : 0);
    if (goneAfterLook) {
        QCOMPARE(plan.stage, ScoreUpdateJob::Stage::Done);
        access.absent = absent;
    } else {
        QCOMPARE(plan.stage, ScoreUpdateJob::Stage::HelpersMissing);
        QCOMPARE(plan.notice.text, text);
        QCOMPARE(plan.notice.verdict, Notice::Verdict::HelperFailed);
        QVERIFY(f.locksFree());
    }

    // Applied in every row, also when the plan itself already says that a helper is missing. The
    // outcome then repeats the same stage and words rather than going ahead.
    job.apply(plan);
    QTRY_COMPARE(finished.count(), 1);
    const auto outcome = finished.first().first().value<ScoreUpdateJob::Outcome>();
    QCOMPARE(outcome.stage, ScoreUpdateJob::Stage::HelpersMissing);
    QCOMPARE(outcome.notice.kind, Notice::Kind::Error);
    QCOMPARE(outcome.notice.verdict, Notice::Verdict::HelperFailed);
    QCOMPARE(outcome.notice.text, text);
    QVERIFY(access.scripts.isEmpty());
    const QStringList untouched{"Resultat.FIC", "Resultat.ndx"};
    QCOMPARE(QDir(f.resultarc).entryList(QDir::Files | QDir::Hidden, QDir::Name), untouched);
    // Everything is listed, hidden files and folders too. In the last row the working folder was
    // locked during the look, and that must leave no trace either.
    QCOMPARE(QDir(f.work).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{});
    QVERIFY(BackupHistory::entries().isEmpty());
    QVERIFY(f.locksFree());
}

// Cancelled while Result'arc is asked: the query ends and the working
// folder is free at once. Cancelled once the answer is in but before the
// plan is out: nothing follows either.
void tst_ScoreUpdateJob::cancel()
{
    UpdateFixture f;
    QVERIFY(f.make());
    FakeAccess access;
    // The fake keeps the query open, so the job can be examined between the question and its
    // answer.
    access.holdQueries = true;
    ScoreUpdateJob job(&access);
    QSignalSpy prepared(&job, &ScoreUpdateJob::prepared);
    job.prepare(f.resultarc, {line12});
    QVERIFY(job.isPreparing());
    QVERIFY(!UpdateFixture::isFree(f.work));
    job.cancel();
    QVERIFY(!job.isPreparing());
    // The job has to cancel the helper's query as well as forget it: otherwise the program would
    // go on running after its folder was given back.
    QCOMPARE(access.cancels, 1);
    QVERIFY(f.locksFree());

    access.holdQueries = false;
    // Now the answer is already in when prepare() returns, and the plan is waiting for the event
    // loop. Cancelling here has to stop a signal that is on its way, not a query.
    access.synchronous = true;
    access.answers = {FakeAccess::rows({"12"})};
    job.prepare(f.resultarc, {line12});
    job.cancel();
    QVERIFY(f.locksFree());
    // Two turns of the event loop, so that a call queued during the first one also gets its chance
    // to emit. The count covers both cancellations.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QCOMPARE(prepared.count(), 0);

    // The job is as good as new.
    access.answers = {FakeAccess::rows({"12"}), FakeAccess::rows({})};
    job.prepare(f.resultarc, {line12});
    QTRY_COMPARE(prepared.count(), 1);

    // Cancelled while the table is read again before writing: nothing was
    // written, both folders are free and nothing follows.
    QSignalSpy finished(&job, &ScoreUpdateJob::finished);
    // Held again after the plan is ready, so that apply() stops at its first query, the second
    // reading of the table.
    access.holdQueries = true;
    job.apply(prepared.first().first().value<ScoreUpdateJob::Plan>());
    // During this reading the job still counts as preparing although apply() was called: nothing
    // is written yet, so it can be cancelled without leaving anything behind.
    QVERIFY(job.isPreparing());
    QVERIFY(!UpdateFixture::isFree(f.resultarc, WorkLock::Place::Resultarc));
    job.cancel();
    QCOMPARE(access.cancels, 2);
    QVERIFY(f.locksFree());
    // The answer arrives after the cancellation. It must be ignored: taken for a current one, it
    // would start the backup and the script with no lock held.
    access.answerNow();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QCOMPARE(finished.count(), 0);
    QVERIFY(!QFile::exists(f.resultarc + "/Resultat-old.FIC"));
    QVERIFY(!QFile::exists(f.work + "/zelkor.sql"));
}

namespace {
// Kept as int, the type of the stage column, and shared by the data and the test, which looks up
// the expected words by stage.
const int done = int(ScoreUpdateJob::Stage::Done);
const int differs = int(ScoreUpdateJob::Stage::ReadBackDiffers);
} // namespace

// readBack is the table as found after the script, read says whether that answer could be used,
// and shown counts the written scores found there exactly as written, out of two.
void tst_ScoreUpdateJob::readBack_data()
{
    QTest::addColumn<HelperEnd>("helperEnd");
    QTest::addColumn<Answer>("readBack");
    QTest::addColumn<int>("stage");
    QTest::addColumn<bool>("read");
    QTest::addColumn<int>("shown");
    QTest::addColumn<QString>("failure");

    const HelperEnd ok{true, false, 0, QString()};
    const QString row12 = "12;356;30;5;90;88;91;87";
    const QString row13 = "13;18;1;2;3;4;5;6";
    // The rows come in another order than the lines were written, with target 40 unchanged among
    // them. Neither matters: rows are matched by target.
    QTest::newRow("every score there") << ok << FakeAccess::rows({row13, "40;1;1;0;0;0;0;1", row12}) << done << true
                                       << 2 << QString();
    QTest::newRow("a target absent") << ok << FakeAccess::rows({row12}) << differs << true << 1 << QString();
    // The last two series are swapped: 3 + 4 + 6 + 5 is still 18, so the total agrees and the
    // values themselves have to be compared.
    QTest::newRow("a value other than written")
        << ok << FakeAccess::rows({row12, "13;18;1;2;3;4;6;5"}) << differs << true << 1 << QString();
    // Both rows of target 13 hold the right values, but a target found twice does not count as
    // shown, hence 1 of 2. Result'arc would have two scores for one archer.
    QTest::newRow("a target twice in the table")
        << ok << FakeAccess::rows({row12, row13, row13}) << differs << true << 1 << QString();
    // Target 40 was there before the update; the script did not write it.
    QTest::newRow("another target deleted")
        << ok << FakeAccess::rows({row13, row12}) << differs << true << 2 << QString();
    // The table is read back even after a failure, because an exit code does not say how much of
    // the script went through. The stage stays the helper's failure, and the reading adds what is
    // really there.
    QTest::newRow("helper refused, nothing written")
        << HelperEnd{true, false, 3, "SQLScript : refus"} << FakeAccess::rows({"40;1;1;0;0;0;0;1"})
        << int(ScoreUpdateJob::Stage::HelperFailed) << true << 0 << QString();
    QTest::newRow("helper failed half way")
        << HelperEnd{true, false, 3, "SQLScript : refus"} << FakeAccess::rows({row12, "40;1;1;0;0;0;0;1"})
        << int(ScoreUpdateJob::Stage::HelperFailed) << true << 1 << QString();
    // The script went through but nobody saw what it did: no success.
    const int unread = int(ScoreUpdateJob::Stage::NotReadBack);
    QTest::newRow("read-back query failed")
        << ok << FakeAccess::failed(4, "SQLSelect : table absente") << unread << false << 0
        << "Code de sortie : 4 — SQLSelect : table absente";
    // The exit code is 0, so there is no failure to quote from the program; the reason given is
    // that its answer could not be understood.
    QTest::newRow("read-back answer unreadable") << ok << FakeAccess::failed(0) << unread << false << 0
                                                << "réponse illisible";
    QTest::newRow("query helper not started") << ok << FakeAccess::notStarted() << unread << false << 0
                                             << "Impossible de lancer le programme /fake/SQLSelect.exe";
}

// Once the script helper has ended, whatever its end, the table is read
// back and compared with the last line written for each target; only then
// does the update end, with its locks.
void tst_ScoreUpdateJob::readBack()
{
    QFETCH(HelperEnd, helperEnd);
    QFETCH(Answer, readBack);
    QFETCH(int, stage);
    QFETCH(bool, read);
    QFETCH(int, shown);
    QFETCH(QString, failure);

    UpdateFixture f;
    QVERIFY(f.make());
    FakeAccess access;
    // In order: the targets, the table for the look, the same table just before writing, and the
    // row's own answer. The second and third must agree, or the job would stop because the table
    // had changed and never reach the read-back.
    access.answers = {FakeAccess::rows({"12", "13"}), FakeAccess::rows({"40;1;1;0;0;0;0;1"}),
                      FakeAccess::rows({"40;1;1;0;0;0;0;1"}), readBack};
    access.scriptEnd = helperEnd;
    ScoreUpdateJob job(&access);
    QSignalSpy prepared(&job, &ScoreUpdateJob::prepared);
    QSignalSpy finished(&job, &ScoreUpdateJob::finished);
    // Target 12 given twice: the later line is the one written.
    job.prepare(f.resultarc, {"12;1;1;1;1;1;1", line12, "bad", line13});
    QTRY_COMPARE(prepared.count(), 1);
    job.apply(prepared.first().first().value<ScoreUpdateJob::Plan>());
    QTRY_COMPARE(finished.count(), 1);

    const auto outcome = finished.first().first().value<ScoreUpdateJob::Outcome>();
    QCOMPARE(int(outcome.stage), stage);
    // One query for the targets, then the same table query three times: at the look, before
    // writing and after the script. Using one query throughout makes the readings comparable.
    QCOMPARE(access.queries, (QStringList{f.resultarc + "|" + targetQuery(), f.resultarc + "|" + readBackQuery(),
                                          f.resultarc + "|" + readBackQuery(), f.resultarc + "|" + readBackQuery()}));
    // Three lines are usable but two scores are written, since the first line of target 12 gives
    // way to the later one. Only "bad" counts as left out: the replaced line does not.
    QCOMPARE(outcome.written, 2);
    QCOMPARE(outcome.leftOut, 1);
    QVERIFY(outcome.readBack.asked);
    QCOMPARE(outcome.readBack.read, read);
    QCOMPARE(outcome.readBack.failure, failure);
    if (read) {
        QCOMPARE(outcome.readBack.found.written, 2);
        QCOMPARE(outcome.readBack.found.shown, shown);
        // A written score is either shown or a mismatch, so the two add up to 2: with target 13
        // absent, one is shown and one is in the mismatches.
        QCOMPARE(outcome.readBack.found.mismatches.size(), 2 - shown);
    }
    // The words follow the stage: a success only when every score was seen.
    const QMap<int, QPair<Notice::Kind, QString>> told{
        {done, {Notice::Kind::Information, "Mise à jour des scores"}},
        {differs, {Notice::Kind::Error, "Vérification"}},
        {int(ScoreUpdateJob::Stage::HelperFailed), {Notice::Kind::Error, "Erreur mise à jour"}},
        {int(ScoreUpdateJob::Stage::NotReadBack), {Notice::Kind::Warning, "Scores à vérifier"}},
    };
    QCOMPARE(outcome.notice.kind, told.value(stage).first);
    QCOMPARE(outcome.notice.title, told.value(stage).second);
    if (!read) {
        QCOMPARE(outcome.notice.text, "Le script a été passé à Result'arc, mais Ostrel n'a pas pu relire les scores ("
                                          + failure + ") : vérifiez-les dans Result'arc.");
    }
    if (stage == done)
        QCOMPARE(outcome.notice.details, "2 scores écrits et relus dans Result'arc, 1 ligne laissée de côté.\n"
                                         "La table d'avant est gardée (Resultat-old.FIC et l'historique).");
    // "bad" is the third line given, and it keeps that number although the first line was set
    // aside for the second.
    QCOMPARE(outcome.notice.notes, QStringList{"ligne 3 : Trop peu de valeurs: bad"});
    // What else changed, and what a failed script left, said against the
    // table as it was before.
    const QString tag = QTest::currentDataTag();
    // Target 40 was there at the look and is gone afterwards. Both written scores are right, yet
    // the update is not a success, because the script was not meant to touch that target.
    if (tag == "another target deleted")
        QCOMPARE(outcome.notice.text, "Result'arc a aussi changé 1 autre cible : cible 40 supprimée");
    if (tag == "helper refused, nothing written")
        QCOMPARE(outcome.notice.details.section('\n', -1), "Rien n'a été changé dans Result'arc.");
    if (tag == "helper failed half way")
        QCOMPARE(outcome.notice.details.section('\n', -1),
                 "Result'arc montre 1 des 2 scores écrits ; les autres cibles sont comme avant.");
    // The note of the running update goes with it.
    QVERIFY(!QFile::exists(InterruptedUpdate::notePath(f.resultarc)));
    QVERIFY(!job.isApplying());
    QVERIFY(f.locksFree());
}

// The script helper runs only a script that is on disk whole, as it was
// written, and only once the note of the running update is written:
// otherwise the update stops with the system's reason and Result'arc is
// never asked to run anything.
void tst_ScoreUpdateJob::nothingRunUnlessWritten_data()
{
    // The fault chooses what the test does further down, so its text has to match the comparisons
    // there.
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("stage");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");   // @script, @note: their paths
    QTest::addColumn<QString>("reason"); // the details after "Raison donnée par le système : "

    const QString scriptBox = QStringLiteral("Erreur ouverture fichier");
    const QString cannotCreate = QStringLiteral("Impossible de créer le fichier @script");
    // The disk is filled by capping the size a file may have, so the system's reason is "file too
    // large" and not "no space left".
    QTest::newRow("disk full while the script is written")
        << "full disk" << int(ScoreUpdateJob::Stage::ScriptWrite) << scriptBox << cannotCreate
        << qt_error_string(EFBIG);
    QTest::newRow("script cut short once written")
        << "cut script" << int(ScoreUpdateJob::Stage::ScriptWrite) << scriptBox << cannotCreate
        << "le fichier relu sur le disque a 100 octets au lieu de @size";
    // The size is the same as written, so measuring the file would find nothing: its contents have
    // to be read again and compared.
    QTest::newRow("script changed once written, same size")
        << "changed script" << int(ScoreUpdateJob::Stage::ScriptWrite) << scriptBox << cannotCreate
        << "le fichier relu sur le disque n'est pas celui qui a été écrit";
    QTest::newRow("history folder read-only: no note")
        << "read-only history" << int(ScoreUpdateJob::Stage::NoteWrite)
        << QStringLiteral("Mise à jour non commencée")
        << QStringLiteral("Ostrel n'a pas pu écrire sa note de mise à jour en cours (@note) : sans elle, une mise à "
                          "jour interrompue ne serait pas signalée. Rien n'a été changé dans Result'arc.")
        << qt_error_string(EACCES);
}

void tst_ScoreUpdateJob::nothingRunUnlessWritten()
{
    QFETCH(QString, fault);
    QFETCH(int, stage);

    UpdateFixture f;
    QVERIFY(f.make());
    QDir(BackupHistory::folder()).removeRecursively();
    // The folder has to exist beforehand, since one row makes it read-only, and it is emptied just
    // above so that no earlier entry is in the way.
    QVERIFY(QDir().mkpath(BackupHistory::folder()));
    // Enough lines for a script of some 60 kB, far past the disk's room.
    QStringList lines;
    QStringList targets;
    // Targets 1 to 300, all with the same score; the list of known targets is filled alongside, so
    // no line is refused as unknown.
    for (int target = 1; target <= 300; ++target) {
        lines.append(QStringLiteral("%1;30;5;90;88;91;87").arg(target));
        targets.append(QString::number(target));
    }
    FakeAccess access;
    // The targets, the table for the look, the same table again just
    // before writing.
    access.answers = {FakeAccess::rows(targets), FakeAccess::rows({}), FakeAccess::rows({})};
    ScoreUpdateJob job(&access);
    QSignalSpy prepared(&job, &ScoreUpdateJob::prepared);
    QSignalSpy finished(&job, &ScoreUpdateJob::finished);
    job.prepare(f.resultarc, lines);
    QTRY_COMPARE(prepared.count(), 1);
    const auto plan = prepared.first().first().value<ScoreUpdateJob::Plan>();
    QCOMPARE(int(plan.stage), int(ScoreUpdateJob::Stage::Done));

    const QString script = f.work + "/zelkor.sql";
    qint64 size = 0;
    if (fault == "full disk") {
        FileSizeCap cap;
        if (!cap.apply(16 * 1024))
            QSKIP("No way to fill the disk here");
        // Full until the update has ended: the script is written once the
        // table has been read again.
        job.apply(plan);
        // The wait belongs inside this block: apply() returns before the script is written, and
        // the cap must still hold when that happens. It is released before the checks that follow.
        QTRY_COMPARE(finished.count(), 1);
        cap.release();
    } else if (fault == "read-only history") {
        SKIP_WITHOUT_PERMISSION_BITS();
        // The guard lasts until the end of this block, so the update has to be waited for here
        // too. Past the brace the folder would no longer be read-only.
        PermissionsGuard readOnly(BackupHistory::folder(), PermissionsGuard::readOnlyFolder());
        QVERIFY(readOnly.isApplied());
        job.apply(plan);
        QTRY_COMPARE(finished.count(), 1);
    } else {
        // The two halves of the second phase are called one by one here, which opens the gap the
        // row needs: the files are written and found good, then the script is altered before
        // runScript() gets to it.
        const auto written = job.writeFiles(plan);
        QCOMPARE(int(written.stage), int(ScoreUpdateJob::Stage::Done));
        QByteArray bytes = readFile(script);
        size = bytes.size();
        // Cut to 100 bytes, the script is betrayed by its size. In the other row one digit
        // changes, so that a DELETE meant for target 102 would hit 103 while the length stays the
        // same.
        if (fault == "cut script")
            bytes.truncate(100);
        else
            bytes.replace("IDCibles = 102", "IDCibles = 103");
        QVERIFY(writeFile(script, bytes));
        // Has to read the file again and compare it before starting the helper. The error goes out
        // through finished(), like those of apply().
        job.runScript();
    }
    QTRY_COMPARE(finished.count(), 1);

    const auto outcome = finished.first().first().value<ScoreUpdateJob::Outcome>();
    QCOMPARE(int(outcome.stage), stage);
    QVERIFY(access.scripts.isEmpty());
    QCOMPARE(int(outcome.notice.kind), int(Notice::Kind::Error));
    QCOMPARE(int(outcome.notice.verdict), int(Notice::Verdict::WriteFailed));
    QTEST(outcome.notice.title, "title");
    QFETCH(QString, text);
    // The script's path appears in the message as it is used, the note's with the platform's
    // separators. The paths differ on each run, so the data holds placeholders.
    text.replace("@script", script).replace("@note", QDir::toNativeSeparators(InterruptedUpdate::notePath(f.resultarc)));
    QCOMPARE(outcome.notice.text, text);
    QFETCH(QString, reason);
    // The real size is known just in the rows that altered the script; the other reasons have no
    // @size, so the 0 left there goes unused.
    reason.replace("@size", QString::number(size));
    QCOMPARE(outcome.notice.details, "Raison donnée par le système : " + reason);
    // A script that could not be written whole is removed, so that nobody finds a partial one and
    // runs it by hand.
    if (fault == "full disk")
        QVERIFY(!QFile::exists(script));
    // No note is left behind, committed empty or not.
    QVERIFY(!QFile::exists(InterruptedUpdate::notePath(f.resultarc)));
    QVERIFY(f.locksFree());
}

// A table file or backup that is a link (into another Result'arc folder,
// say) stops the update before anything is written anywhere.
void tst_ScoreUpdateJob::linkedTableRefused_data()
{
    // All four names are tried: the two table files, which the helper would write through, and the
    // two backups, which the copy would replace.
    QTest::addColumn<QString>("linked");
    QTest::newRow("Resultat.FIC") << "Resultat.FIC";
    QTest::newRow("Resultat.ndx") << "Resultat.ndx";
    QTest::newRow("Resultat-old.FIC") << "Resultat-old.FIC";
    QTest::newRow("Resultat-old.ndx") << "Resultat-old.ndx";
}

void tst_ScoreUpdateJob::linkedTableRefused()
{
#ifdef Q_OS_WIN
    QSKIP("QFile::link makes shortcuts on Windows, not links");
#endif
    QFETCH(QString, linked);
    UpdateFixture f;
    QVERIFY(f.make());
    QDir(BackupHistory::folder()).removeRecursively();
    const QString other = f.root.path() + "/autre-resultarc";
    QVERIFY(QDir().mkpath(other));
    // The folder the links lead to has all four files with contents of their own, so no link is
    // broken and anything written through one shows up as a difference.
    const QMap<QString, QByteArray> otherFiles{{"Resultat.FIC", "other data"},
                                               {"Resultat.ndx", "other index"},
                                               {"Resultat-old.FIC", "other old data"},
                                               {"Resultat-old.ndx", "other old index"}};
    for (auto it = otherFiles.cbegin(); it != otherFiles.cend(); ++it)
        QVERIFY(writeFile(other + '/' + it.key(), it.value()));
    // A link cannot be made over an existing file, so the fixture's own goes first. For the two
    // backups there is nothing to remove, and the result is not checked for that reason.
    QFile::remove(f.resultarc + '/' + linked);
    QVERIFY(QFile::link(other + '/' + linked, f.resultarc + '/' + linked));

    FakeAccess access;
    access.answers = {FakeAccess::rows({"12", "13"}), FakeAccess::rows({})};
    ScoreUpdateJob job(&access);
    QSignalSpy prepared(&job, &ScoreUpdateJob::prepared);
    QSignalSpy finished(&job, &ScoreUpdateJob::finished);
    // The look goes through with the link in place, since it writes nothing; the refusal belongs
    // to apply().
    job.prepare(f.resultarc, {line12, line13});
    QTRY_COMPARE(prepared.count(), 1);
    job.apply(prepared.first().first().value<ScoreUpdateJob::Plan>());
    QTRY_COMPARE(finished.count(), 1);

    const auto outcome = finished.first().first().value<ScoreUpdateJob::Outcome>();
    QCOMPARE(int(outcome.stage), int(ScoreUpdateJob::Stage::LinkedTable));
    QCOMPARE(outcome.notice.title, QStringLiteral("Copie impossible"));
    QCOMPARE(outcome.notice.text, "Le fichier " + linked + " du dossier " + QDir::toNativeSeparators(f.resultarc)
                                      + " est un lien vers un autre fichier : Ostrel n'écrit pas à travers un lien.");
    QCOMPARE(outcome.notice.details, QStringLiteral("Remplacez le lien par le fichier lui-même, puis recommencez. "
                                                    "Rien n'a été changé dans Result'arc."));
    QCOMPARE(int(outcome.notice.verdict), int(Notice::Verdict::BadInput));
    QVERIFY(access.scripts.isEmpty());
    for (auto it = otherFiles.cbegin(); it != otherFiles.cend(); ++it)
        QCOMPARE(readFile(other + '/' + it.key()), it.value());
    // The contents were compared above; the count adds that no new file, such as a temporary, has
    // appeared beside them.
    QCOMPARE(QDir(other).entryList(QDir::Files | QDir::Hidden).size(), otherFiles.size());
    QStringList here = QDir(f.resultarc).entryList(QDir::Files | QDir::System | QDir::Hidden);
    // The link itself is taken out of the listing, leaving what the update might have added. With
    // Resultat.FIC linked, Resultat.ndx remains; with a linked backup both table files remain, and
    // the same removal below finds nothing to take out.
    here.removeOne(linked);
    QStringList tableFiles{"Resultat.FIC", "Resultat.ndx"};
    tableFiles.removeOne(linked);
    QCOMPARE(here, tableFiles);
    QVERIFY(!QFile::exists(f.work + "/zelkor.sql"));
    QVERIFY(BackupHistory::entries().isEmpty());
    QVERIFY(f.locksFree());
}

// The look tells a results file against the last export only when that
// export can name its competition rightly: made from this Result'arc
// folder, with its label. An export of another installation, one without
// its label, or one an earlier version remembered without its folder names
// nothing.
void tst_ScoreUpdateJob::lastExportNamed_data()
{
    // Where the remembered export came from. Of the four rows only one has both the right folder
    // and a label, so each condition is also tested failing on its own.
    QTest::addColumn<QString>("exportedFrom"); // "here", "elsewhere", "settings": an earlier version's
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("told");

    const QString montlucon = QStringLiteral("Concours salle de Montluçon");
    QTest::newRow("this folder, with its label") << "here" << montlucon << true;
    QTest::newRow("this folder, without a label") << "here" << QString() << false;
    QTest::newRow("another Result'arc folder") << "elsewhere" << montlucon << false;
    QTest::newRow("remembered by an earlier version") << "settings" << montlucon << false;
}

void tst_ScoreUpdateJob::lastExportNamed()
{
    QFETCH(QString, exportedFrom);
    QFETCH(QString, label);
    QFETCH(bool, told);

    UpdateFixture f;
    QVERIFY(f.make());
    QDir(BackupHistory::folder()).removeRecursively();
    // The settings outlast a row, so the export remembered by the one before must go first; in
    // particular its folder must not remain beside the values set by hand below.
    QSettings().remove("lastExport");
    // The values are written key by key with no folder among them, which save() could not be made
    // to leave out.
    if (exportedFrom == "settings") {
        QSettings settings;
        settings.setValue("lastExport/competition", "1");
        settings.setValue("lastExport/label", label);
        settings.setValue("lastExport/shoot", 1);
        settings.setValue("lastExport/date", QDate::currentDate().toString(Qt::ISODate));
    } else {
        const QString folder = exportedFrom == "here" ? f.resultarc : f.root.path() + "/autre-resultarc";
        QVERIFY(LastExport::madeNow(folder, 1, label, 1).save());
    }
    // An export is remembered in every row. When nothing is told, the reason is therefore the
    // job's choice and not that there was no export to speak of.
    QCOMPARE(LastExport::load().competition, qint64(1));

    FakeAccess access;
    // Target 65 belongs to competition 2, in Vichy, while the export was for competition 1, in
    // Montluçon. The file given below holds target 65 alone, so it writes elsewhere than the
    // export.
    access.answers = {FakeAccess::rows({"IDCibles;NOM;PRENOM;CIE;no_depart;IDCompetition;lb;lieu;date;TYPe_match",
                                        "1;NOM1;Prénom1;Club 1;1;1;Concours salle de Montluçon;Montluçon;2025-12-06;0",
                                        "65;NOM65;Prénom65;Club 65;1;2;Concours salle de Vichy;Vichy;2026-01-17;0"}),
                      FakeAccess::rows({})};
    ScoreUpdateJob job(&access);
    QSignalSpy prepared(&job, &ScoreUpdateJob::prepared);
    job.prepare(f.resultarc, {"65;30;5;90;88;91;87"});
    QTRY_COMPARE(prepared.count(), 1);
    const auto plan = prepared.first().first().value<ScoreUpdateJob::Plan>();
    QCOMPARE(int(plan.stage), int(ScoreUpdateJob::Stage::Done));
    // The heading has other lines too; they are filtered so that just the sentence about the
    // export is compared, and an empty list means it was not said.
    const QStringList heading = reviewHeading(plan.review).filter("Le dernier export pour ZELKOR");
    QCOMPARE(plan.review.otherThanLastExport, told);
    if (told)
        QCOMPARE(heading, QStringList{"Le dernier export pour ZELKOR était : Concours salle de Montluçon, départ 1 ("
                                      + QDate::currentDate().toString("dd/MM/yyyy")
                                      + "). Ce fichier écrit dans : Concours salle de Vichy Vichy 2026-01-17, départ 1."});
    else
        QCOMPARE(heading, QStringList());
    // The plan was ready and still holds the working folder, which goes back here.
    job.cancel();
}

void tst_ScoreUpdateJob::tableChangedSinceLook_data()
{
    QTest::addColumn<Answer>("again"); // the table read just before writing
    QTest::addColumn<int>("changed");  // 0: written

    // The same two rows as the look's answer in tableChangedSinceLook(). They have to be changed
    // together, or every row would count differences that nobody made.
    const QStringList before{"40;1;1;0;0;0;0;1", "41;20;2;0;100;98;0;2"};
    QStringList seventeen = before;
    // Targets 100 to 116, which makes 17 new ones; 40 and 41 stay as they were and are not
    // counted.
    for (int target = 100; target < 117; ++target)
        seventeen.append(QString::number(target) + ";10;1;0;2;3;4;1");
    QTest::newRow("another desk wrote 17 targets") << FakeAccess::rows(seventeen) << 17;
    QTest::newRow("one score replaced") << FakeAccess::rows({"40;1;1;0;0;0;0;1", "41;21;2;0;100;98;0;3"}) << 1;
    // Target 40 is gone and 42 is new. The number of rows is still two, but both targets count as
    // changed.
    QTest::newRow("one row removed, another added") << FakeAccess::rows({"41;20;2;0;100;98;0;2", "42;1;0;0;1;0;0;0"})
                                                    << 2;
    // Target 40 comes back with identical values. A second row for a target is a change all the
    // same, counted once.
    QTest::newRow("a row given twice") << FakeAccess::rows(before + QStringList{"40;1;1;0;0;0;0;1"}) << 1;
    // Even the very scores this file writes: nobody here has seen them.
    QTest::newRow("this file's scores written by another desk")
        << FakeAccess::rows(before + QStringList{"12;356;30;5;90;88;91;87", "13;18;1;2;3;4;5;6"}) << 2;
    // Neither a header row nor the order of the rows is a difference: the readings are compared by
    // target.
    QTest::newRow("the same rows in another order, under their names")
        << FakeAccess::rows({"IDCibles;total;nb10;nb9;s1;s2;s3;s4", before.at(1), before.at(0)}) << 0;
    // Nothing to compare with: written, and read back against the look's.
    QTest::newRow("the table cannot be read again") << FakeAccess::failed(3, "SQLSelect : erreur") << 0;
}

// Just before writing, with both folders held, the table is read again: a
// table another desk changed since the look is not written to at all (no
// backup, no script, no note) and the words count the targets it changed;
// an unchanged one is written and read back as usual.
void tst_ScoreUpdateJob::tableChangedSinceLook()
{
    QFETCH(Answer, again);
    QFETCH(int, changed);

    UpdateFixture f;
    QVERIFY(f.make());
    QDir(BackupHistory::folder()).removeRecursively();
    FakeAccess access;
    // Targets, the table at the look, the table just before writing, and the read-back. The last
    // one is used when the update goes ahead, and has 40 and 41 untouched beside the two new
    // scores.
    access.answers = {FakeAccess::rows({"12", "13", "40", "41"}),
                      FakeAccess::rows({"40;1;1;0;0;0;0;1", "41;20;2;0;100;98;0;2"}), again,
                      FakeAccess::rows({"41;20;2;0;100;98;0;2", "12;356;30;5;90;88;91;87", "13;18;1;2;3;4;5;6",
                                        "40;1;1;0;0;0;0;1"})};
    ScoreUpdateJob job(&access);
    QSignalSpy prepared(&job, &ScoreUpdateJob::prepared);
    QSignalSpy finished(&job, &ScoreUpdateJob::finished);
    job.prepare(f.resultarc, {line12, line13});
    QTRY_COMPARE(prepared.count(), 1);
    const auto plan = prepared.first().first().value<ScoreUpdateJob::Plan>();
    // The comparison before writing needs the look's own reading. Without it nothing could be
    // found changed, and the rows expecting a refusal would fail for the wrong reason.
    QVERIFY(plan.before.read);

    access.holdQueries = true;
    job.apply(plan);
    // Read under the locks: no other copy can write between this reading
    // and the script.
    QVERIFY(job.isPreparing());
    QVERIFY(!UpdateFixture::isFree(f.resultarc, WorkLock::Place::Resultarc));
    QVERIFY(!UpdateFixture::isFree(f.work));
    // Two queries for the look and one for this reading. Nothing has been backed up yet, since a
    // table found changed must be left exactly as it is.
    QCOMPARE(access.queries.size(), 3);
    QCOMPARE(access.queries.last(), f.resultarc + "|" + readBackQuery());
    QVERIFY(!QFile::exists(f.resultarc + "/Resultat-old.FIC"));
    // The hold is lifted before the answer is given: the read-back that follows a written script
    // would otherwise be held as well, and the update would not end.
    access.holdQueries = false;
    access.answerNow();
    QTRY_COMPARE(finished.count(), 1);

    const auto outcome = finished.first().first().value<ScoreUpdateJob::Outcome>();
    QVERIFY(f.locksFree());
    QVERIFY(!QFile::exists(InterruptedUpdate::notePath(f.resultarc)));
    if (changed == 0) {
        QCOMPARE(outcome.stage, ScoreUpdateJob::Stage::Done);
        QCOMPARE(access.scripts.size(), 1);
        QCOMPARE(access.queries.size(), 4);
        // The first line of the details is enough here, as the one about the backups is checked in
        // readBack(). No line was refused, so the sentence mentions none left out.
        QCOMPARE(outcome.notice.details.section('\n', 0, 0),
                 QString("2 scores écrits et relus dans Result'arc."));
        return;
    }
    QCOMPARE(outcome.stage, ScoreUpdateJob::Stage::TableChanged);
    QCOMPARE(outcome.changedSinceLook, changed);
    QCOMPARE(outcome.notice.kind, Notice::Kind::Warning);
    QCOMPARE(outcome.notice.verdict, Notice::Verdict::Changed);
    QCOMPARE(outcome.notice.title, QString("Result'arc a changé"));
    QCOMPARE(outcome.notice.text, changed == 1 ? QString("Result'arc a changé depuis la vue : 1 cible modifiée par "
                                                         "une autre mise à jour")
                                               : QString("Result'arc a changé depuis la vue : %1 cibles modifiées par "
                                                         "une autre mise à jour")
                                                     .arg(changed));
    QVERIFY(outcome.notice.details.startsWith("Rien n'a été écrit dans Result'arc"));
    // No fourth query: nothing was written, so there is nothing to read back.
    QCOMPARE(access.queries.size(), 3);
    QVERIFY(access.scripts.isEmpty());
    const QStringList untouched{"Resultat.FIC", "Resultat.ndx"};
    QCOMPARE(QDir(f.resultarc).entryList(QDir::Files | QDir::Hidden, QDir::Name), untouched);
    QVERIFY(!QFile::exists(f.work + "/zelkor.sql"));
    QVERIFY(BackupHistory::entries().isEmpty());

    // The same lines, prepared again, see the table as it is now.
    access.answers = {FakeAccess::rows({"12", "13", "40", "41"}), again};
    // The same job is used again after its refusal, with the same lines. A second prepare() has to
    // start over, from the targets on.
    job.prepare(f.resultarc, {line12, line13});
    QTRY_COMPARE(prepared.count(), 2);
    const auto fresh = prepared.last().first().value<ScoreUpdateJob::Plan>();
    // The plan must hold the table as it was just read and not the first look's copy, or applying
    // it would be refused again for the same change.
    QCOMPARE(fresh.before.rows, readTableSnapshot(again.rows).rows);
    job.cancel();
}


OSTREL_CORE_TEST_MAIN(tst_ScoreUpdateJob)
#include "tst_scoreupdatejob.moc"
