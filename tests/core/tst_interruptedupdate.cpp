// An update whose end nobody saw: the note it leaves while its script runs,
// and what the next start tells of it.

#include "interruptedupdate.h"
#include "scorereview.h"
#include "worklock.h"

#include "backuphistory.h"
#include "coretestsupport.h"
#include "fakeaccess.h"
#include "filesizecap.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <cerrno>

using Answer = ResultarcAccess::Answer;

class tst_InterruptedUpdate : public QObject
{
    Q_OBJECT

private slots:
    void told_data();
    void told();
    void nothingToTell_data();
    void nothingToTell();
    void cancelledReadWaits();
    void noteWholeOrNone();
};

void tst_InterruptedUpdate::told_data()
{
    QTest::addColumn<Answer>("readBack");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("details");

    const QString row12 = "12;356;30;5;90;88;91;87";
    const QString row13 = "13;18;1;2;3;4;5;6";
    QTest::newRow("every score there") << FakeAccess::rows({row13, row12}) << int(Notice::Kind::Information)
                                       << "Result'arc montre 2 des 2 scores écrits.";
    QTest::newRow("the script stopped half way")
        << FakeAccess::rows({row12, "13;1;1;0;0;0;0;1"}) << int(Notice::Kind::Warning)
        << "Result'arc montre 1 des 2 scores écrits. Vérifiez les scores dans Result'arc : la table d'avant est "
           "gardée dans Resultat-old.FIC et l'historique.";
    QTest::newRow("the table cannot be read")
        << FakeAccess::failed(4, "SQLSelect : table absente") << int(Notice::Kind::Warning)
        << "Ostrel n'a pas pu relire les scores (Code de sortie : 4 — SQLSelect : table absente) : vérifiez-les "
           "dans Result'arc.";
    QTest::newRow("an answer in another format") << FakeAccess::failed(0) << int(Notice::Kind::Warning)
                                                 << "Ostrel n'a pas pu relire les scores (réponse illisible) : "
                                                    "vérifiez-les dans Result'arc.";
}

// The note left by a program that ended during the write: the table is
// read back for the lines it names, told once, and the note goes.
void tst_InterruptedUpdate::told()
{
    QFETCH(Answer, readBack);
    QFETCH(int, kind);
    QFETCH(QString, details);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString resultarc = dir.path();
    const QDateTime before = QDateTime::currentDateTime().addSecs(-60);
    QVERIFY(InterruptedUpdate::writeNote(resultarc, {"12;30;5;90;88;91;87", "13,1,2,3,4,5,6"}));
    QVERIFY(InterruptedUpdate::isPending(resultarc));

    FakeAccess access;
    access.answers = {readBack};
    InterruptedUpdate check(&access);
    QSignalSpy finished(&check, &InterruptedUpdate::finished);
    check.check(resultarc);
    QCOMPARE(finished.count(), 0);
    QTRY_COMPARE(finished.count(), 1);
    const Notice notice = finished.first().first().value<Notice>();
    QCOMPARE(access.queries, QStringList{resultarc + "|" + readBackQuery()});
    QCOMPARE(int(notice.kind), kind);
    QCOMPARE(notice.title, QString("Mise à jour interrompue"));
    QVERIFY2(notice.text.startsWith("La mise à jour de 2 scores commencée le "), qPrintable(notice.text));
    QVERIFY(notice.text.endsWith(" n'a pas été vue jusqu'à son terme : Ostrel a été fermé pendant l'écriture."));
    // The time the note was written, to the minute.
    const QString minute = notice.text.section(" commencée le ", 1).section(" n'a pas", 0, 0);
    const QDateTime started = QDateTime::fromString(minute, "dd/MM/yyyy 'à' HH:mm");
    QVERIFY2(started.isValid() && started >= before.addSecs(-60) && started <= QDateTime::currentDateTime(),
             qPrintable(minute));
    QCOMPARE(notice.details, details);

    // Said once.
    QVERIFY(!QFile::exists(InterruptedUpdate::notePath(resultarc)));
    QVERIFY(!InterruptedUpdate::isPending(resultarc));
}

void tst_InterruptedUpdate::nothingToTell_data()
{
    QTest::addColumn<bool>("note");
    QTest::addColumn<bool>("held");
    QTest::newRow("no note") << false << false;
    // While a copy holds the folder, its write may still run.
    QTest::newRow("a note, the folder held by a running copy") << true << true;
}

// Nothing is read nor told, and a note stays for when the folder is free.
void tst_InterruptedUpdate::nothingToTell()
{
    QFETCH(bool, note);
    QFETCH(bool, held);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    if (note)
        QVERIFY(InterruptedUpdate::writeNote(dir.path(), {"12;30;5;90;88;91;87"}));
    WorkLock running(WorkLock::Place::Resultarc);
    if (held)
        QCOMPARE(running.lock(dir.path()), WorkLock::Result::Taken);
    QVERIFY(!InterruptedUpdate::isPending(dir.path()));

    FakeAccess access;
    InterruptedUpdate check(&access);
    QSignalSpy finished(&check, &InterruptedUpdate::finished);
    check.check(dir.path());
    QTRY_COMPARE(finished.count(), 1);
    QVERIFY(finished.first().first().value<Notice>().isNull());
    QVERIFY(access.queries.isEmpty());
    QCOMPARE(QFile::exists(InterruptedUpdate::notePath(dir.path())), note);
}

// Ended before the table answered (the window was closed): the wait ends,
// nothing is told, even by an answer already on its way, and the next start
// tells it.
void tst_InterruptedUpdate::cancelledReadWaits()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(InterruptedUpdate::writeNote(dir.path(), {"12;30;5;90;88;91;87"}));
    const Answer shown = FakeAccess::rows({"12;356;30;5;90;88;91;87"});

    FakeAccess access;
    access.holdQueries = true;
    InterruptedUpdate check(&access);
    QSignalSpy finished(&check, &InterruptedUpdate::finished);
    int asked = 0;
    QTimer::singleShot(0, &check, [&] {
        asked = access.queries.size();
        check.cancel();
        emit access.answered(shown);
    });
    QVERIFY(check.checkAndWait(dir.path()).isNull());
    QCOMPARE(asked, 1);
    QCOMPARE(access.cancels, 1);
    QCoreApplication::processEvents();
    QCOMPARE(finished.count(), 0);
    QVERIFY(InterruptedUpdate::isPending(dir.path()));

    access.holdQueries = false;
    access.answers = {shown};
    QCOMPARE(check.checkAndWait(dir.path()).title, QString("Mise à jour interrompue"));
    QCOMPARE(finished.count(), 1);
    QVERIFY(!InterruptedUpdate::isPending(dir.path()));
}

// A note that cannot be written whole is not written at all: an earlier
// note stays as it was, none is committed empty, and the system's reason
// is given.
void tst_InterruptedUpdate::noteWholeOrNone()
{
    QTemporaryDir resultarc;
    QVERIFY(QDir().mkpath(BackupHistory::folder()));
    const QString note = InterruptedUpdate::notePath(resultarc.path());
    QStringList lines;
    for (int target = 1; target <= 500; ++target)
        lines.append(QStringLiteral("%1;30;5;90;88;91;87").arg(target));

    QVERIFY(InterruptedUpdate::writeNote(resultarc.path(), {"12;30;5;90;88;91;87"}));
    const QByteArray earlier = readFile(note);
    QVERIFY(earlier.endsWith("\n12;30;5;90;88;91;87\n"));

    FileSizeCap cap;
    if (!cap.apply(earlier.size()))
        QSKIP("No way to fill the disk here");
    QString reason;
    const bool written = InterruptedUpdate::writeNote(resultarc.path(), lines, &reason);
    cap.release();
    QVERIFY(!written);
    QCOMPARE(reason, qt_error_string(EFBIG));
    QCOMPARE(readFile(note), earlier);
    QVERIFY(QFile::remove(note));
    // Nor is a temporary file left beside it.
    QCOMPARE(QDir(BackupHistory::folder()).entryList({QFileInfo(note).fileName() + '*'}, QDir::Files | QDir::Hidden),
             QStringList());
}

OSTREL_CORE_TEST_MAIN(tst_InterruptedUpdate)
#include "tst_interruptedupdate.moc"
