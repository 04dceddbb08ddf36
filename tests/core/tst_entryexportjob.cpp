// The entry export's work without any window nor helper program: a
// QCoreApplication and Result'arc in process.

#include "entryexportjob.h"
#include "lastexport.h"

#include "entryquery.h"
#include "messages.h"

#include "coretestsupport.h"
#include "fakeaccess.h"
#include "filesizecap.h"
#include "permissionsguard.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

namespace {

using Answer = ResultarcAccess::Answer;
using Verdict = Notice::Verdict;

// What holds the working folder when the query starts.
enum class Holder { Nobody, OtherWindow, OtherComputer, ReadOnly };

// A lock file as another computer's Ostrel leaves it, dated.
bool writeForeignLock(const QString &path)
{
    // The lock names its holder on the third line, the name the expected notice quotes. The date
    // in that notice, 14/03/2026 à 09:26, comes from the file's modification time and not from its
    // content. The flush has to come before setFileTime(): bytes still buffered would be written
    // at close and stamp the file with the present time.
    QFile file(path);
    const QByteArray content("4242\nostrel.exe\nPOSTE-GREFFE-2\n");
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size() && file.flush()
        && file.setFileTime(QDateTime(QDate(2026, 3, 14), QTime(9, 26, 53)), QFileDevice::FileModificationTime);
}

// The notice with its placeholders filled in.
Notice filled(Notice notice, const QMap<QString, QString> &values)
{
    // Works on its own copy, so the row's notice keeps its placeholders. Only text and details are
    // filled: a placeholder put in a title or a note would be compared as it stands.
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        notice.text.replace(it.key(), it.value());
        notice.details.replace(it.key(), it.value());
    }
    return notice;
}

// Compares field by field so that a failure names the field that differs. The enumerations go
// through int to be printed as numbers. A failed QCOMPARE returns from this helper alone: the test
// is marked as failed, but its caller goes on with the lines that follow.
void compareNotices(const Notice &notice, const Notice &expected)
{
    QCOMPARE(int(notice.kind), int(expected.kind));
    QCOMPARE(int(notice.verdict), int(expected.verdict));
    QCOMPARE(notice.title, expected.title);
    QCOMPARE(notice.text, expected.text);
    QCOMPARE(notice.details, expected.details);
    QCOMPARE(notice.notes, expected.notes);
    QCOMPARE(notice.console, expected.console);
}

} // namespace

// Lets a Holder travel in a QVariant, which addColumn() and QFETCH need. The macro has to stand at
// global scope, hence its place after the unnamed namespace that holds the type.
Q_DECLARE_METATYPE(Holder)

class tst_EntryExportJob : public QObject
{
    Q_OBJECT

private slots:
    // QtTest finds the tests by their slot names: outcomes_data() fills the table and outcomes()
    // then runs once for each row. Renaming one of a pair without the other leaves the test
    // without its data.
    void outcomes_data();
    void outcomes();
    void missingHelper_data();
    void missingHelper();
    void cancel();
    void emptyShoot_data();
    void emptyShoot();
    void saveExport_data();
    void saveExport();
    void streamed_data();
    void streamed();
};


void tst_EntryExportJob::outcomes_data()
{
    // What goes in: which query is run, what the fake helper answers and who holds the folder.
    // What must come out: the stage, the rows passed on, whether the helper was asked at all, and
    // the notice. The stage is stored as an int, so each row casts it.
    QTest::addColumn<bool>("archers");
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<Holder>("holder");
    QTest::addColumn<int>("stage");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<bool>("asked");
    // @folder: the working folder; @lock: its lock file; @program: the helper.
    QTest::addColumn<Notice>("notice");

    // Well-formed archer rows have nine fields. The bad answers below are made from these same
    // rows, so that each differs from a good one by a single defect.
    const QStringList rows{"12;2;SHCL;MARTIN;Jeanne;Club;1;3A;0", "13;2;SHCL;DURAND;Paul;Club;1;3B;0"};
    const QString noCompetition = QString::fromUtf8("Aucune compétition");
    const QString noneFound = QString::fromUtf8("Aucune compétition n'a été trouvée dans Result'arc");
    // Shared by the two rows where no helper ran, whether its start failed or was not tried: the
    // user reads the same words, and only the stage tells them apart.
    const Notice launchFailed = Notice::error(Verdict::HelperFailed, "Erreur de lancement",
                                              "Impossible de lancer le programme @program");
    QTest::newRow("competitions") << false << FakeAccess::rows({"1;Salle;Vichy;2026-01-17"}) << Holder::Nobody
                                  << int(EntryExportJob::Stage::Done) << QStringList{"1;Salle;Vichy;2026-01-17"}
                                  << true << Notice();
    // An empty list is still a successful query: the stage is Done while the notice is an error
    // with the verdict NothingToDo. The failed query below shows the same title and text, so a
    // caller must go by stage or verdict and not by the words.
    QTest::newRow("no competition: an answer, empty")
        << false << FakeAccess::rows({}) << Holder::Nobody << int(EntryExportJob::Stage::Done) << QStringList{}
        << true << Notice::error(Verdict::NothingToDo, noCompetition, noneFound);
    // The box for none, told by how the helper ended.
    QTest::newRow("competitions query failed")
        << false << FakeAccess::failed(255) << Holder::Nobody << int(EntryExportJob::Stage::QueryFailed)
        << QStringList{} << true
        << Notice::error(Verdict::HelperFailed, noCompetition, noneFound, "Code de sortie : 255");
    QTest::newRow("archers") << true << FakeAccess::rows(rows) << Holder::Nobody << int(EntryExportJob::Stage::Done)
                             << rows << true << Notice();
    QTest::newRow("no archer: an answer, empty")
        << true << FakeAccess::rows({}) << Holder::Nobody << int(EntryExportJob::Stage::Done) << QStringList{}
        << true
        << Notice::warning(Verdict::NothingToDo, "Aucun archer",
                           QString::fromUtf8("Aucun archer n'est engagé sur ce départ : aucun fichier n'a été écrit."));
    // The details join the exit code and the helper's error line, each on its own line. Without an
    // error line, as with code 255 above, the exit code stands alone.
    QTest::newRow("query failed")
        << true << FakeAccess::failed(3, "SQLSelect : erreur") << Holder::Nobody
        << int(EntryExportJob::Stage::QueryFailed) << QStringList{} << true
        << Notice::error(Verdict::HelperFailed, "Erreur Result'arc",
                         QString::fromUtf8("La liste des archers n'a pas pu être lue dans Result'arc."),
                         "Code de sortie : 3\nSQLSelect : erreur");
    // Rows that are not the archer query's: no answer, nothing passed on.
    const Notice unreadable = Notice::error(Verdict::HelperFailed, "Erreur Result'arc",
                                            QString::fromUtf8("La liste des archers n'a pas pu être lue dans "
                                                              "Result'arc."),
                                            QString::fromUtf8("réponse illisible"));
    // The helper itself succeeds here; it is the content that is refused. The stage must then be
    // QueryFailed as for a failed run, with an empty list of rows.
    QTest::newRow("archers: a page of HTML")
        << true << FakeAccess::rows({"<!DOCTYPE html>", "<html><body>Erreur 500</body></html>"}) << Holder::Nobody
        << int(EntryExportJob::Stage::QueryFailed) << QStringList{} << true << unreadable;
    // This row has the nine fields wanted, so counting fields would let it through. The quotes
    // inside the numeric fields are what must get it refused.
    QTest::newRow("archers: quoted fields")
        << true
        << FakeAccess::rows({"\"12\";\"2\";\"SHCL\";\"MARTIN\";\"Jeanne\";\"Club\";\"1\";\"3A\";\"0\""})
        << Holder::Nobody << int(EntryExportJob::Stage::QueryFailed) << QStringList{} << true << unreadable;
    // The mark is invisible when printed, and the second row is good. One bad row is enough to
    // refuse the whole answer: the good one must not be passed on alone.
    QTest::newRow("archers: a byte-order mark in the first field")
        << true << FakeAccess::rows({QString(QChar(0xFEFF)) + rows.at(0), rows.at(1)}) << Holder::Nobody
        << int(EntryExportJob::Stage::QueryFailed) << QStringList{} << true << unreadable;
    // The second row stops after seven fields. The first is complete, yet the expected list is
    // empty, since a shortened list of archers would look like a full one.
    QTest::newRow("archers: a row short of fields")
        << true << FakeAccess::rows({rows.at(0), "13;2;SHCL;DURAND;Paul;Club;1"}) << Holder::Nobody
        << int(EntryExportJob::Stage::QueryFailed) << QStringList{} << true << unreadable;
    // A ";" in a club moves no number: the shoot is counted from the end.
    const QStringList clubWithSemicolon{rows.at(0), "13;2;SHCL;DURAND;Paul;Arc;Club;1;3B;0"};
    // The extra separator gives the second row ten fields instead of nine, while its last three
    // still read 1, 3B and 0. The rows must come out unchanged, with the club left split as it
    // was.
    QTest::newRow("archers: a \";\" inside a club") << true << FakeAccess::rows(clubWithSemicolon) << Holder::Nobody
                                                 << int(EntryExportJob::Stage::Done) << clubWithSemicolon << true
                                                 << Notice();
    // A failure with exit code 0: the code would explain nothing, so the details say that the
    // answer is unreadable instead of giving "Code de sortie : 0".
    QTest::newRow("archers: the output could not be read")
        << true << FakeAccess::failed(0) << Holder::Nobody << int(EntryExportJob::Stage::QueryFailed)
        << QStringList{} << true << unreadable;
    QTest::newRow("helper not started") << false << FakeAccess::notStarted() << Holder::Nobody
                                        << int(EntryExportJob::Stage::HelperNotStarted) << QStringList{} << true
                                        << launchFailed;
    // A default Answer stands for a helper that was not run. It must not be taken for an empty
    // list, which would end in Done.
    QTest::newRow("nothing run") << true << Answer() << Holder::Nobody << int(EntryExportJob::Stage::NotRun)
                                 << QStringList{} << true << launchFailed;
    // The fake has good rows ready in this row and the two that follow, but asked is false and the
    // expected list is empty: a folder that can't be taken has to stop the job before the query.
    QTest::newRow("working folder busy")
        << true << FakeAccess::rows(rows) << Holder::OtherWindow << int(EntryExportJob::Stage::FolderBusy)
        << QStringList{} << false
        << Notice::error(Verdict::Busy, QString::fromUtf8("Ostrel est déjà au travail"),
                         QString::fromUtf8("Une autre fenêtre ou commande d'Ostrel utilise le dossier @folder. "
                                           "Attendez qu'elle ait fini, puis recommencez."));
    QTest::newRow("working folder held by another computer")
        << false << FakeAccess::rows(rows) << Holder::OtherComputer << int(EntryExportJob::Stage::FolderElsewhere)
        << QStringList{} << false
        << Notice::error(Verdict::Busy, "Dossier pris par un autre ordinateur",
                         QString::fromUtf8("Le dossier @folder est pris par Ostrel sur l'ordinateur POSTE-GREFFE-2 "
                                           "depuis le 14/03/2026 à 09:26."),
                         QString::fromUtf8("Si Ostrel ne fonctionne plus sur cet ordinateur, supprimez le fichier "
                                           "@lock (ou lancez « ostrel-cli unlock »), puis recommencez."));
    QTest::newRow("working folder read-only")
        << true << FakeAccess::rows(rows) << Holder::ReadOnly << int(EntryExportJob::Stage::WorkFolder)
        << QStringList{} << false
        << Notice::error(Verdict::WriteFailed, "Dossier de travail",
                         QString::fromUtf8("Ostrel ne peut pas écrire dans le dossier de travail @folder. Lancez "
                                           "Ostrel depuis un dossier où vous pouvez écrire (vos Documents, par "
                                           "exemple)."));
}

// Each query ends in one finished() from the event loop that carries all of
// it, with its words; the working folder is as it was afterwards.
void tst_EntryExportJob::outcomes()
{
    QFETCH(bool, archers);
    QFETCH(Answer, answer);
    QFETCH(Holder, holder);
    QFETCH(int, stage);
    QFETCH(QStringList, rows);
    QFETCH(bool, asked);
    QFETCH(Notice, notice);

    // The job is given no working folder: it uses the current directory, so the test moves into a
    // temporary one. The order of these locals matters, as they are destroyed in reverse: the
    // guards go before the folder they act on is removed.
    QTemporaryDir root;
    CurrentDirGuard cwd(root.path());
    const QString lockPath = root.path() + "/ostrel-travail.lck";
    WorkLock other(WorkLock::Place::WorkFolder);
    // Held by pointer because it is set up for one holder only and must be dropped before the end
    // of the test, when the folder has to be writable again.
    std::unique_ptr<PermissionsGuard> readOnly;
    switch (holder) {
    case Holder::Nobody:
        break;
    case Holder::OtherWindow:
        // The lock is taken by this same process, and the job must still find the folder busy. Two
        // windows of one program are thus kept apart like two programs.
        QCOMPARE(other.lock(root.path()), WorkLock::Result::Taken);
        break;
    case Holder::OtherComputer:
        QVERIFY(writeForeignLock(lockPath));
        break;
    case Holder::ReadOnly:
        SKIP_WITHOUT_PERMISSION_BITS();
        readOnly.reset(new PermissionsGuard(root.path(), PermissionsGuard::readOnlyFolder()));
        QVERIFY(readOnly->isApplied());
        break;
    }

    FakeAccess access;
    // With synchronous set, the fake gives its answer during the call that asks for it. This is
    // the hardest case for the promise checked below, that finished() waits for the event loop.
    access.answers = {answer};
    access.synchronous = true;
    EntryExportJob job(&access);
    QSignalSpy finished(&job, &EntryExportJob::finished);
    QSignalSpy steps(&job, &EntryExportJob::step);
    if (archers)
        job.start("/resultarc", 2, 1);
    else
        job.competitions("/resultarc");
    // No signal may come from inside start() or competitions(): a caller that sets itself up just
    // after the call would miss it. QTRY_COMPARE then runs the event loop until the signal
    // arrives.
    QCOMPARE(finished.count(), 0);
    QTRY_COMPARE(finished.count(), 1);
    QVERIFY(!job.isRunning());
    // Both obstacles are lifted only now, once the job has met them, and before the last check,
    // which needs a folder that is free and writable.
    other.unlock();
    readOnly.reset();

    const auto outcome = finished.first().first().value<EntryExportJob::Outcome>();
    // This must hold at each stage, failures included, since a receiver tells from it which of the
    // two queries has ended.
    QCOMPARE(outcome.query, archers ? EntryExportJob::Query::Archers : EntryExportJob::Query::Competitions);
    QCOMPARE(int(outcome.stage), stage);
    QCOMPARE(outcome.rows, rows);
    // The helper's result is handed on as it came. Where no helper ran, the outcome must carry the
    // same exit code and error line as a plain answer with rows.
    QCOMPARE(outcome.helper.exitCode, answer.helper.exitCode);
    QCOMPARE(outcome.helper.errorLine, answer.helper.errorLine);
    // The program is named only when it could not be launched; at the other stages the field must
    // stay empty.
    const bool namesProgram = outcome.stage == EntryExportJob::Stage::HelperNotStarted
        || outcome.stage == EntryExportJob::Stage::NotRun;
    QCOMPARE(outcome.program, namesProgram ? access.queryProgram() : QString());
    // The folder is checked only where it was the obstacle, which is also where the notice quotes
    // it.
    if (holder != Holder::Nobody)
        QCOMPARE(outcome.folder, root.path());
    compareNotices(outcome.notice, filled(notice, {{"@folder", root.path()},
                                                   {"@lock", QDir::toNativeSeparators(lockPath)},
                                                   {"@program", access.queryProgram()}}));
    // The fake records each request as the folder, a bar and the SQL, for example
    // "/resultarc|SELECT ...". Comparing the whole list also catches a query sent twice.
    const QString sql = archers ? archerQuery(2, 1) : competitionQuery();
    QCOMPARE(access.queries, asked ? QStringList{"/resultarc|" + sql} : QStringList{});
    QCOMPARE(steps.count(), asked ? 1 : 0);
    // Another computer's lock is never taken over.
    if (holder == Holder::OtherComputer)
        QCOMPARE(other.lock(root.path()), WorkLock::Result::Elsewhere);
    else
        QCOMPARE(other.lock(root.path()), WorkLock::Result::Taken);
}

void tst_EntryExportJob::missingHelper_data()
{
    QTest::addColumn<bool>("archers");
    QTest::addColumn<QStringList>("absent");
    QTest::addColumn<QString>("text"); // empty: the query runs

    // Built through QFileInfo because "/fake" is not absolute on Windows, where a drive letter is
    // put in front. The separators are the platform's, as in the message shown to the user.
    const QString missing = "SQLSelect.exe est introuvable dans " + QDir::toNativeSeparators(QFileInfo("/fake").absoluteFilePath())
        + ". Copiez-y les programmes SQLSelect.exe et SQLScript.exe fournis avec Result'arc, avec les fichiers qui sont à côté d'eux (voir "
          "LISEZMOI.txt dans ce dossier), puis recommencez.";
    // The message names both programs to copy, even though only SQLSelect.exe is absent and needed
    // here.
    QTest::newRow("competitions, no query helper") << false << QStringList{"SQLSelect.exe"} << missing;
    QTest::newRow("archers, no query helper") << true << QStringList{"SQLSelect.exe"} << missing;
    QTest::newRow("no script helper: not needed to read") << false << QStringList{"SQLScript.exe"} << QString();
}

// Without the query helper in its folder, a query stops before it takes the
// working folder: nothing is asked nor written there, and the outcome says
// which program goes where.
void tst_EntryExportJob::missingHelper()
{
    QFETCH(bool, archers);
    QFETCH(QStringList, absent);
    QFETCH(QString, text);

    QTemporaryDir root;
    CurrentDirGuard cwd(root.path());
    FakeAccess access;
    access.absent = absent;
    access.answers = {FakeAccess::rows({"1;Salle;Vichy;2026-01-17"})};
    EntryExportJob job(&access);
    QSignalSpy finished(&job, &EntryExportJob::finished);
    QSignalSpy steps(&job, &EntryExportJob::step);
    // Created now but not locked: it serves further down as a probe, to see from outside whether
    // the job holds the folder.
    WorkLock held(WorkLock::Place::WorkFolder);
    if (archers)
        job.start("/resultarc", 2, 1);
    else
        job.competitions("/resultarc");
    // Checked before the event loop has run, so the job must have taken the lock within the call
    // itself and not at some later turn.
    if (text.isEmpty()) {
        // The query runs, and holds the working folder until it is answered.
        QCOMPARE(held.lock(root.path()), WorkLock::Result::Busy);
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(finished.first().first().value<EntryExportJob::Outcome>().stage, EntryExportJob::Stage::Done);
        QCOMPARE(access.queries.size(), 1);
        return;
    }
    // Hidden entries are listed too, so that a lock file left behind would show up. This has to
    // come before the probe takes the lock, which writes in the folder.
    QCOMPARE(QDir(root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{});
    // A failure known from the start is still reported through the event loop, like an answer, and
    // not from inside the call.
    QCOMPARE(finished.count(), 0);
    QTRY_COMPARE(finished.count(), 1);
    const auto outcome = finished.first().first().value<EntryExportJob::Outcome>();
    QCOMPARE(outcome.stage, EntryExportJob::Stage::HelpersMissing);
    QCOMPARE(outcome.notice.kind, Notice::Kind::Error);
    QCOMPARE(outcome.notice.verdict, Notice::Verdict::HelperFailed);
    QCOMPARE(outcome.notice.text, text);
    QVERIFY(access.queries.isEmpty());
    QCOMPARE(steps.count(), 0);
    QVERIFY(!job.isRunning());
    QCOMPARE(held.lock(root.path()), WorkLock::Result::Taken);
}

// Cancelled, a query ends at once, frees the working folder and reports
// nothing.
void tst_EntryExportJob::cancel()
{
    QTemporaryDir root;
    CurrentDirGuard cwd(root.path());
    FakeAccess access;
    // Keeps the answer back until answerNow(), so that the query is surely under way when it is
    // cancelled.
    access.holdQueries = true;
    access.answers = {FakeAccess::rows({"1;a;b;c"})};
    EntryExportJob job(&access);
    QSignalSpy finished(&job, &EntryExportJob::finished);
    job.competitions("/resultarc");
    QVERIFY(job.isRunning());

    job.cancel();
    QVERIFY(!job.isRunning());
    // The cancel has to reach the access as well, once: clearing the job's own state would leave
    // the helper at work.
    QCOMPARE(access.cancels, 1);
    WorkLock other(WorkLock::Place::WorkFolder);
    // No event has been processed since cancel(), so the folder must be freed within that call. A
    // new query can then start at once.
    QCOMPARE(other.lock(root.path()), WorkLock::Result::Taken);
    // An answer that comes after the cancel must be dropped. The events are processed twice so
    // that a signal queued while handling the first batch would be delivered too, and be counted
    // below.
    access.answerNow();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QCOMPARE(finished.count(), 0);
}

void tst_EntryExportJob::emptyShoot_data()
{
    QTest::addColumn<QStringList>("competitions");
    QTest::addColumn<Notice>("notice");

    const Notice noArcher = Notice::warning(
        Verdict::NothingToDo, "Aucun archer",
        QString::fromUtf8("Aucun archer n'est engagé sur ce départ : aucun fichier n'a été écrit."));
    // The identifier is input from the user, so an unknown one is BadInput, where a known
    // competition without archers is NothingToDo.
    const Notice unknown = Notice::error(Verdict::BadInput, QString(),
                                         QString::fromUtf8("La compétition 2 n'existe pas dans Result'arc."));
    // The notice is asked for competition 2, which is the second row here: the search has to go
    // past the first. The other two lists lack it and must give the same error.
    QTest::newRow("competition listed") << QStringList{"1;Salle;Vichy;2026-01-17", "2;Salle;Moulins;2026-02-07"}
                                        << noArcher;
    QTest::newRow("another competition only") << QStringList{"1;Salle;Vichy;2026-01-17"} << unknown;
    QTest::newRow("no competition at all") << QStringList{} << unknown;
}

// A shoot without archer: the competition is there, or it is not.
void tst_EntryExportJob::emptyShoot()
{
    QFETCH(QStringList, competitions);
    QFETCH(Notice, notice);

    compareNotices(EntryExportJob::emptyShootNotice(2, competitions), notice);
}

void tst_EntryExportJob::saveExport_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("full"); // no room left for the rows
    QTest::addColumn<Notice>("notice"); // @path: the file

    // The count in the details comes from the rows written, 2 here, and has nothing to do with the
    // 29 handed over with the export's description.
    QTest::newRow("written") << QStringLiteral("export.csv") << false
                             << Notice::information(
                                    "Liste des archers",
                                    QString::fromUtf8("La liste des archers a été enregistrée dans le fichier @path"),
                                    QString::fromUtf8("2 archers enregistrés."));
    // The missing folder is not created: the export fails on opening, with other words than a
    // failure on writing.
    QTest::newRow("folder missing") << QStringLiteral("gone/export.csv") << false
                                    << Notice::error(Verdict::WriteFailed, "Erreur fichier",
                                                     QString::fromUtf8("Erreur durant l'ouverture de @path"));
    QTest::newRow("no room left") << QStringLiteral("export.csv") << true
                                  << Notice::error(Verdict::WriteFailed, "Erreur fichier",
                                                   QString::fromUtf8("Erreur durant l'écriture de @path"));
}

// Saved whole, with the count, and remembered as the last export; or not
// at all: an earlier export then stays as it was, and the last one too.
void tst_EntryExportJob::saveExport()
{
    QFETCH(QString, name);
    QFETCH(bool, full);
    QFETCH(Notice, notice);

    QTemporaryDir root;
    const QString path = root.path() + '/' + name;
    // The first row has blanks at both ends and a letter outside ASCII, to show that rows are
    // trimmed and converted when written.
    const QStringList rows{QString::fromUtf8("  65;2;SHCL;VINCENT;François;Archers Clermontois;1;1A;0 "),
                           QStringLiteral("102;1;VFCL;RICHARD;Eloise;Vichy;1;10B;1")};
    const QByteArray earlier("1;an earlier export\n");
    // An export made earlier stays the last one unless this one is saved.
    const LastExport earlierExport =
        LastExport::madeNow(root.path(), 1, QStringLiteral("Concours salle de Montluçon"), 2);
    QVERIFY(earlierExport.save());
    FileSizeCap cap;
    // The cap is set to the size of the earlier file, 20 bytes, so that file fits while the new
    // rows can't. The file must be written first, as the cap would hold for it too.
    if (full) {
        QVERIFY(writeFile(path, earlier));
        if (!cap.apply(earlier.size()))
            QSKIP("No way to fill the disk here");
    }
    // The identifier is 2^33 + 2, which would be cut to 2 if it passed through 32 bits on its way
    // to the saved record and back.
    const LastExport made =
        LastExport::madeNow(root.path(), 8589934594, QString::fromUtf8("Concours salle de Vichy Vichy 2026-01-17"),
                            29);
    const Notice saved = EntryExportJob::saveExport(path, rows, made);
    // Released right after the call under test, before anything else has to write, the test's own
    // output included.
    cap.release();
    compareNotices(saved, filled(notice, {{"@path", path}}));
    const LastExport remembered = LastExport::load();
    // A failed save must leave the record of the earlier export, whose competition, label and
    // shoot all differ from the new one's.
    const LastExport &expected = saved.verdict == Verdict::Done ? made : earlierExport;
    QCOMPARE(remembered.directory, expected.directory);
    QCOMPARE(remembered.competition, expected.competition);
    QCOMPARE(remembered.label, expected.label);
    QCOMPARE(remembered.shoot, expected.shoot);
    QCOMPARE(remembered.date, QDate::currentDate());
    // The old content is intact byte for byte, and the listing, hidden files included, shows that
    // no partial file was left beside it.
    if (full) {
        QCOMPARE(readFile(path), earlier);
        QCOMPARE(QDir(root.path()).entryList(QDir::Files | QDir::Hidden), QStringList{name});
        return;
    }
    if (saved.verdict != Verdict::Done) {
        QVERIFY(!QFile::exists(path));
        return;
    }
#ifdef Q_OS_WIN
    // Lines end as the platform's text files do, so the expected bytes differ on Windows.
    const QByteArray eol("\r\n");
#else
    const QByteArray eol("\n");
#endif
    // The file is in the local 8-bit encoding, so the expected text takes the same conversion. The
    // last row has its line end too.
    QCOMPARE(readFile(path), QString::fromUtf8("65;2;SHCL;VINCENT;François;Archers Clermontois;1;1A;0")
                                     .toLocal8Bit()
                                 + eol + "102;1;VFCL;RICHARD;Eloise;Vichy;1;10B;1" + eol);
}

void tst_EntryExportJob::streamed_data()
{
    QTest::addColumn<bool>("written");
    QTest::addColumn<int>("archers");
    QTest::addColumn<Notice>("notice");

    // One archer takes the singular, "1 archer écrit", and 39 the plural. In the failed case the
    // count is passed as well but must not appear.
    QTest::newRow("one archer") << true << 1
                                << Notice::information("Liste des archers",
                                                       QString::fromUtf8("1 archer écrit sur la sortie standard"));
    QTest::newRow("archers") << true << 39
                             << Notice::information("Liste des archers",
                                                    QString::fromUtf8("39 archers écrits sur la sortie standard"));
    QTest::newRow("not written") << false << 39
                                 << Notice::error(Verdict::WriteFailed, "Erreur fichier",
                                                  QString::fromUtf8("Erreur durant l'écriture de la sortie standard"));
}

// The archers handed to the standard output instead of a file.
void tst_EntryExportJob::streamed()
{
    QFETCH(bool, written);
    QFETCH(int, archers);
    QFETCH(Notice, notice);

    compareNotices(exportStreamedNotice(written, archers), notice);
}

// The class is declared in this source and not in a header, so its moc output has to be included
// at the end, after the class.
OSTREL_CORE_TEST_MAIN(tst_EntryExportJob)
#include "tst_entryexportjob.moc"
