// The restore job: each copy checked against what was recorded when it was
// made, a damaged one refused, an unverifiable one asked about, the lock
// told as the update tells it, and a swap cut short seen through by the
// next start.

#include "restorejob.h"

#include "coretestsupport.h"
#include "entrypurpose.h"
#include "restorejournal.h"
#include "scoreupdatejob.h"
#include "tablepair.h"
#include "tablerestore.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

const QByteArray firstData("first FIC\0\r\n", 12);
const QByteArray firstIndex("first ndx\n");
const QByteArray laterData("later FIC, a little longer\0\x01", 28);
const QByteArray laterIndex("later ndx\n");

// A lock file as another computer's Ostrel leaves it.
bool writeForeignLock(const QString &path)
{
    return writeFile(path, "4242\nostrel.exe\nPOSTE-GREFFE-2\n");
}

// The table files and the old pair of a directory, in one piece.
QList<QByteArray> tablePairBytes(const QString &dir)
{
    QList<QByteArray> bytes;
    for (const char *name : {"Resultat.FIC", "Resultat.ndx", "Resultat-old.FIC", "Resultat-old.ndx"})
        bytes.append(readFile(dir + '/' + name));
    return bytes;
}

} // namespace

class tst_RestoreJob : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void states_data();
    void states();
    void plans_data();
    void plans();
    void putsBackByteForByte();
    void foreignLockIsNamed();
    void newestFirstWhateverTheClock();
    void interruptedSwapIsFinished_data();
    void interruptedSwapIsFinished();
    void strangeFilesAreLeftAlone();
    void listSaysWhatEachCopyIs();
    void purposeKeepsAnyName();
    void offeredCopyOrNothing_data();
    void offeredCopyOrNothing();

private:
    QString file(const QString &name) const { return resultarc->path() + '/' + name; }
    // A score update's backup of the table as it is now: Resultat-old and
    // the history entry made with it.
    QString backUp();
    RestoreJob::Plan planFor(const RestoreJob::Choice &choice, bool force = false);
    // What befalls a copy after the backup: the entry's files or the old
    // pair changed or gone, or what links them forgotten. False when the
    // fixture itself fails.
    bool harm(const QString &damage, const QString &entry);

    QTemporaryDir data;
    QScopedPointer<QTemporaryDir> resultarc;
};

void tst_RestoreJob::init()
{
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
    QDir(BackupHistory::folder()).removeRecursively();
    QVERIFY(historyIsTheTestsOwn(data.path()));
    resultarc.reset(new QTemporaryDir);
    QVERIFY(writeFile(file("Resultat.FIC"), firstData));
    QVERIFY(writeFile(file("Resultat.ndx"), firstIndex));
}

QString tst_RestoreJob::backUp()
{
    if (ScoreUpdateJob::backUpTable(resultarc->path()) != ScoreUpdateJob::BackupFailure::None)
        return QString();
    return BackupHistory::oldPair(QDir(resultarc->path()).canonicalPath()).entry;
}

RestoreJob::Plan tst_RestoreJob::planFor(const RestoreJob::Choice &choice, bool force)
{
    RestoreJob job;
    QSignalSpy prepared(&job, &RestoreJob::prepared);
    job.prepare(resultarc->path(), choice, force);
    if (!prepared.wait(5000))
        return RestoreJob::Plan();
    return prepared.first().first().value<RestoreJob::Plan>();
}

bool tst_RestoreJob::harm(const QString &damage, const QString &entry)
{
    const QString entryPath = BackupHistory::folder() + '/' + entry;
    if (damage == "entry index")
        return writeFile(entryPath + "/Resultat.ndx", "other ndx\n");
    if (damage == "entry data gone")
        return QFile::remove(entryPath + "/Resultat.FIC");
    if (damage == "entry manifest gone")
        return QFile::remove(entryPath + "/contenu.txt");
    if (damage == "entry removed")
        return QDir(entryPath).removeRecursively();
    if (damage == "old data")
        return writeFile(file("Resultat-old.FIC"), laterData);
    if (damage == "old index gone")
        return QFile::remove(file("Resultat-old.ndx"));
    if (damage == "old pair not noted")
        return QFile::remove(BackupHistory::folder() + "/ancienne-paire.txt");
    return damage.isEmpty();
}

// What the list says of each copy, by what happened to it since it was made.
void tst_RestoreJob::states_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<bool>("oldPair");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("mark");

    const int intact = int(RestoreJob::State::Intact);
    const int unverifiable = int(RestoreJob::State::Unverifiable);
    const int damaged = int(RestoreJob::State::Damaged);
    QTest::newRow("entry as made") << "" << false << intact << "";
    QTest::newRow("entry's index changed")
        << "entry index" << false << damaged << "abîmée : Resultat.ndx a changé depuis qu'elle a été faite";
    QTest::newRow("entry's data missing") << "entry data gone" << false << damaged << "abîmée : Resultat.FIC manque";
    QTest::newRow("entry without manifest")
        << "entry manifest gone" << false << unverifiable << "non vérifiable : elle n'a pas d'empreinte (contenu.txt)";
    QTest::newRow("old pair as made") << "" << true << intact << "";
    QTest::newRow("old pair's data changed")
        << "old data" << true << damaged
        << "abîmée : Resultat-old.FIC ne correspond plus à la sauvegarde %1 faite en même temps";
    QTest::newRow("old pair of an earlier version")
        << "old pair not noted" << true << unverifiable
        << "non vérifiable : aucune sauvegarde de l'historique n'a été faite avec elle";
    // The pair is checked against what was recorded with the entry, not
    // against the entry's files.
    QTest::newRow("old pair whose entry was damaged since")
        << "entry index" << true << intact << "";
    QTest::newRow("old pair whose entry has no manifest")
        << "entry manifest gone" << true << unverifiable
        << "non vérifiable : la sauvegarde %1 faite avec elle n'a pas d'empreinte (contenu.txt)";
    QTest::newRow("old pair whose entry is gone")
        << "entry removed" << true << unverifiable
        << "non vérifiable : la sauvegarde %1 faite avec elle n'est plus dans l'historique";
}

void tst_RestoreJob::states()
{
    QFETCH(QString, damage);
    QFETCH(bool, oldPair);
    QFETCH(int, state);
    QFETCH(QString, mark);

    const QString entry = backUp();
    QVERIFY(!entry.isEmpty());
    QVERIFY(harm(damage, entry));

    const QVector<RestoreJob::Choice> choices = RestoreJob::choices(QDir(resultarc->path()).canonicalPath());
    const auto found = std::find_if(choices.cbegin(), choices.cend(), [&](const RestoreJob::Choice &choice) {
        return choice.isOldPair() == oldPair;
    });
    QVERIFY(found != choices.cend());
    QCOMPARE(int(found->state), state);
    if (oldPair && state == int(RestoreJob::State::Intact)) {
        // Named by the entry that holds the same files, and whether that
        // entry is still whole.
        const QString same = ", la même que la sauvegarde " + entry;
        QVERIFY2(found->text.endsWith(damage.isEmpty() ? same : same + " (abîmée depuis dans l'historique)"),
                 qPrintable(found->text));
    }
    if (mark.isEmpty())
        QVERIFY2(!found->text.contains(" — "), qPrintable(found->text));
    else
        QVERIFY2(found->text.endsWith(" — " + mark.arg(entry)), qPrintable(found->text));
}

// What the plan says of a choice, before anything is touched.
void tst_RestoreJob::plans_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<bool>("force");
    QTest::addColumn<bool>("ready");
    QTest::addColumn<QString>("said");

    QTest::newRow("intact") << "" << false << true << "";
    QTest::newRow("damaged") << "old data" << false << false
                             << "Copie abîmée|Cette copie ne peut pas être remise : Resultat-old.FIC ne correspond "
                                "plus à la sauvegarde %1 faite en même temps. Result'arc ne pourrait plus ouvrir sa "
                                "table. Rien n'a été changé.|Choisissez une autre copie dans la liste.";
    QTest::newRow("damaged, forced") << "old data" << true << true
                                     << "La copie Resultat-old.FIC et Resultat-old.ndx est abîmée (Resultat-old.FIC ne "
                                        "correspond plus à la sauvegarde %1 faite en même temps) : elle est remise "
                                        "quand même, telle quelle.";
    QTest::newRow("unverifiable") << "old pair not noted" << false << true
                                  << "Cette copie ne peut pas être contrôlée (aucune sauvegarde de l'historique n'a "
                                     "été faite avec elle). La remettre quand même ?";
    QTest::newRow("missing") << "old index gone" << false << false
                             << "Remise en place impossible|Rien n'a été changé : il manque Resultat.FIC ou "
                                "Resultat.ndx dans %2|";
}

void tst_RestoreJob::plans()
{
    QFETCH(QString, damage);
    QFETCH(bool, force);
    QFETCH(bool, ready);
    QFETCH(QString, said);

    const QString entry = backUp();
    QVERIFY(!entry.isEmpty());
    QVERIFY(harm(damage, entry));

    const QString dir = QDir(resultarc->path()).canonicalPath();
    const RestoreJob::Plan plan = planFor(RestoreJob::oldPairChoice(dir), force);
    QCOMPARE(plan.isReady(), ready);
    QString told;
    if (!plan.isReady())
        told = plan.refusal.title + '|' + plan.refusal.text + '|' + plan.refusal.details;
    else if (!plan.forced.isNull())
        told = plan.forced.text;
    else
        told = plan.question;
    QCOMPARE(told, QString(said).replace("%1", entry).replace("%2", resultarc->path()));
    // Nothing was touched by the plan, nor left behind.
    QCOMPARE(readFile(file("Resultat.FIC")), firstData);
    QVERIFY(!QFile::exists(file(WorkLock::fileName(WorkLock::Place::Resultarc))));
}

// The history entry goes back byte for byte, and the table it replaces is
// kept as a new entry that puts it back again.
void tst_RestoreJob::putsBackByteForByte()
{
    const QString first = backUp();
    QVERIFY(!first.isEmpty());
    QVERIFY(writeFile(file("Resultat.FIC"), laterData));
    QVERIFY(writeFile(file("Resultat.ndx"), laterIndex));

    RestoreJob job;
    QSignalSpy finished(&job, &RestoreJob::finished);
    const RestoreJob::Plan plan = planFor(RestoreJob::entryChoice(BackupHistory::entry(first)));
    QVERIFY(plan.isReady());
    QVERIFY(plan.question.isEmpty());
    job.apply(plan);
    QVERIFY(finished.wait(5000));
    const RestoreJob::Outcome outcome = finished.first().first().value<RestoreJob::Outcome>();
    QVERIFY(outcome.restored);
    QCOMPARE(readFile(file("Resultat.FIC")), firstData);
    QCOMPARE(readFile(file("Resultat.ndx")), firstIndex);
    QCOMPARE(outcome.notice.kind, Notice::Kind::Information);
    QCOMPARE(outcome.notice.text, "La table Resultat a été remise en place depuis la sauvegarde " + first + '.');
    QCOMPARE(readFile(BackupHistory::folder() + '/' + outcome.savedEntry + "/Resultat.FIC"), laterData);
    QVERIFY(!QFile::exists(RestoreJournal::path(resultarc->path())));
    QVERIFY(!QFile::exists(file(WorkLock::fileName(WorkLock::Place::Resultarc))));
}

// Another computer's lock is told with the update's words: the computer,
// the lock file, ostrel-cli unlock; nothing is put back.
void tst_RestoreJob::foreignLockIsNamed()
{
    QVERIFY(!backUp().isEmpty());
    QVERIFY(writeFile(file("Resultat.FIC"), laterData));
    const QString lockPath = file(WorkLock::fileName(WorkLock::Place::Resultarc));
    QVERIFY(writeForeignLock(lockPath));

    const QString dir = QDir(resultarc->path()).canonicalPath();
    const RestoreJob::Plan plan = planFor(RestoreJob::oldPairChoice(dir));
    QVERIFY(!plan.isReady());
    QCOMPARE(plan.refusal.verdict, Notice::Verdict::Busy);
    QVERIFY2(plan.refusal.text.contains("POSTE-GREFFE-2"), qPrintable(plan.refusal.text));
    QVERIFY2(plan.refusal.details.contains("ostrel-cli unlock"), qPrintable(plan.refusal.details));
    QVERIFY2(plan.refusal.details.contains(QDir::toNativeSeparators(dir)) || plan.refusal.details.contains(dir),
             qPrintable(plan.refusal.details));

    // The lock may be taken between the plan and the swap.
    QVERIFY(QFile::remove(lockPath));
    const RestoreJob::Plan ready = planFor(RestoreJob::oldPairChoice(dir));
    QVERIFY(ready.isReady());
    QVERIFY(writeForeignLock(lockPath));
    RestoreJob job;
    QSignalSpy finished(&job, &RestoreJob::finished);
    job.apply(ready);
    QVERIFY(finished.wait(5000));
    const RestoreJob::Outcome outcome = finished.first().first().value<RestoreJob::Outcome>();
    QVERIFY(!outcome.restored);
    QVERIFY(outcome.notice.text.contains("POSTE-GREFFE-2"));
    QCOMPARE(readFile(file("Resultat.FIC")), laterData);
}

// Entries dated ahead of the clock (a laptop set wrong) neither push
// today's entries out of the history nor out of the top of the list.
void tst_RestoreJob::newestFirstWhateverTheClock()
{
    QDir root(BackupHistory::folder());
    QVERIFY(root.mkpath("."));
    const QString dir = QDir(resultarc->path()).canonicalPath();
    for (int n = 0; n < 31; ++n) {
        const QString name = QStringLiteral("20991231-1200%1").arg(n, 2, 10, QLatin1Char('0'));
        QVERIFY(root.mkdir(name));
        QVERIFY(writeFile(root.filePath(name) + "/Resultat.FIC", firstData));
        QVERIFY(writeFile(root.filePath(name) + "/Resultat.ndx", firstIndex));
        QVERIFY(writeFile(root.filePath(name) + "/origine.txt", dir.toUtf8() + '\n'));
    }
    const QString first = backUp();
    QVERIFY(writeFile(file("Resultat.FIC"), laterData));
    const QString second = backUp();
    QVERIFY(!first.isEmpty());
    QVERIFY(!second.isEmpty());
    QVERIFY(root.exists(first));
    QVERIFY(root.exists(second));
    QCOMPARE(BackupHistory::entries().size(), 33);

    const QVector<RestoreJob::Choice> choices = RestoreJob::choices(dir);
    QCOMPARE(choices.size(), 34);
    QVERIFY(choices.at(0).isOldPair());
    QCOMPARE(choices.at(1).entry.name, second);
    QCOMPARE(choices.at(2).entry.name, first);
    // The old pair's date is when the update made it, not its files' time.
    QVERIFY(choices.at(0).made.isValid());
    QVERIFY(qAbs(choices.at(0).made.secsTo(QDateTime::currentDateTime())) < 120);
}

// A restore cut short after any of its steps: the next start puts the new
// pair in place, removes what was moved aside, and says so once.
void tst_RestoreJob::interruptedSwapIsFinished_data()
{
    QTest::addColumn<int>("renames");
    QTest::addColumn<bool>("asideRemoved");
    for (int renames = 0; renames <= 4; ++renames)
        QTest::addRow("%d renames", renames) << renames << false;
    QTest::newRow("4 renames, data aside removed") << 4 << true;
}

void tst_RestoreJob::interruptedSwapIsFinished()
{
    QFETCH(int, renames);
    QFETCH(bool, asideRemoved);

    const QString dir = QDir(resultarc->path()).canonicalPath();
    QString error;
    const QString saved = BackupHistory::record(file("Resultat.FIC"), file("Resultat.ndx"), dir, &error);
    QVERIFY2(!saved.isEmpty(), qPrintable(error));
    const TablePair table = TablePair::in(dir);
    const TablePair pending = table.withSuffix(TableRestore::pendingSuffix());
    const TablePair previous = table.withSuffix(TableRestore::previousSuffix());
    QVERIFY(writeFile(pending.data(), laterData));
    QVERIFY(writeFile(pending.index(), laterIndex));
    RestoreJournal journal;
    journal.directory = dir;
    journal.source = "la sauvegarde 20261217-101500";
    journal.savedEntry = saved;
    journal.started = QDateTime(QDate(2026, 12, 17), QTime(10, 15));
    journal.dataSize = laterData.size();
    journal.indexSize = laterIndex.size();
    QVERIFY(journal.write());

    // The renames in the order the swap makes them.
    const QPair<QString, QString> steps[] = {{table.data(), previous.data()},
                                             {table.index(), previous.index()},
                                             {pending.data(), table.data()},
                                             {pending.index(), table.index()}};
    for (int i = 0; i < renames; ++i)
        QVERIFY(QFile::rename(steps[i].first, steps[i].second));
    if (asideRemoved)
        QVERIFY(QFile::remove(previous.data()));

    const Notice told = RestoreJob::finishInterrupted(dir);
    QCOMPARE(told.kind, Notice::Kind::Information);
    QCOMPARE(told.text, "Une remise en place interrompue a été terminée : la table Resultat de " + dir
                            + " a été remise en place depuis la sauvegarde 20261217-101500 (commencée le "
                              "17/12/2026 à 10:15).");
    QCOMPARE(told.details, "La table remplacée est gardée dans la sauvegarde " + saved + '.');
    QCOMPARE(readFile(table.data()), laterData);
    QCOMPARE(readFile(table.index()), laterIndex);
    QCOMPARE(QDir(dir).entryList(QDir::Files), QStringList({"Resultat.FIC", "Resultat.ndx"}));
    // The table that was in place is still in the history.
    QCOMPARE(readFile(BackupHistory::folder() + '/' + saved + "/Resultat.FIC"), firstData);
    // Said once.
    QVERIFY(RestoreJob::finishInterrupted(dir).isNull());
}

// Files in no state the swap leaves are not touched, and the journal stays
// for the next look.
void tst_RestoreJob::strangeFilesAreLeftAlone()
{
    const QString dir = QDir(resultarc->path()).canonicalPath();
    RestoreJournal journal;
    journal.directory = dir;
    journal.source = "Resultat-old.FIC et Resultat-old.ndx";
    journal.started = QDateTime::currentDateTime();
    journal.dataSize = laterData.size();
    journal.indexSize = laterIndex.size();
    QVERIFY(journal.write());
    // Neither file waits beside the table, and the table is not the new one.
    const Notice told = RestoreJob::finishInterrupted(dir);
    QCOMPARE(told.kind, Notice::Kind::Error);
    QVERIFY2(told.text.startsWith("Une remise en place interrompue (Resultat-old.FIC et Resultat-old.ndx, "
                                  "commencée le "),
             qPrintable(told.text));
    QCOMPARE(readFile(file("Resultat.FIC")), firstData);
    QCOMPARE(readFile(file("Resultat.ndx")), firstIndex);
    QVERIFY(QFile::exists(RestoreJournal::path(dir)));
}

// Each copy of the list says what it was taken before; the sizes only
// where they tell it apart, and Resultat-old names the entry it matches.
void tst_RestoreJob::listSaysWhatEachCopyIs()
{
    const QString dir = QDir(resultarc->path()).canonicalPath();
    const QDateTime restored(QDate(2026, 12, 18), QTime(10, 15, 26));
    QCOMPARE(ScoreUpdateJob::backUpTable(
                 dir, nullptr, nullptr, EntryPurpose::update("/club/tir/zelkor-results.csv", "Montluçon", 1, 39)),
             ScoreUpdateJob::BackupFailure::None);
    QCOMPARE(ScoreUpdateJob::backUpTable(dir, nullptr, nullptr, EntryPurpose::update(QString(), "Montluçon", 2, 1)),
             ScoreUpdateJob::BackupFailure::None);
    QVERIFY(writeFile(file("Resultat.FIC"), laterData));
    QCOMPARE(ScoreUpdateJob::backUpTable(dir, nullptr, nullptr, EntryPurpose::restore(restored)),
             ScoreUpdateJob::BackupFailure::None);
    const QString newest = BackupHistory::oldPair(dir).entry;

    const QVector<RestoreJob::Choice> choices = RestoreJob::choices(dir);
    QCOMPARE(choices.size(), 4);
    QVERIFY(choices.at(0).isOldPair());
    QVERIFY2(choices.at(0).text.endsWith(", la même que la sauvegarde " + newest), qPrintable(choices.at(0).text));
    QCOMPARE(choices.at(1).entry.name, newest);
    QVERIFY2(choices.at(1).text.endsWith(" : avant la remise en place de la copie du 18/12/2026 10:15:26 ; "
                                         "Resultat.FIC 28 octets, Resultat.ndx 10 octets"),
             qPrintable(choices.at(1).text));
    QVERIFY2(choices.at(2).text.endsWith(" : avant la mise à jour de 1 score (Montluçon, départ 2)"),
             qPrintable(choices.at(2).text));
    QVERIFY2(choices.at(3).text.endsWith(" : avant la mise à jour de zelkor-results.csv (Montluçon, départ 1, "
                                         "39 scores)"),
             qPrintable(choices.at(3).text));

    // A copy put back records what the table it replaced was kept before.
    RestoreJob job;
    QSignalSpy finished(&job, &RestoreJob::finished);
    job.apply(planFor(choices.at(3)));
    QVERIFY(finished.wait(5000));
    const auto outcome = finished.first().first().value<RestoreJob::Outcome>();
    QVERIFY(outcome.restored);
    QCOMPARE(EntryPurpose::read(BackupHistory::entry(outcome.savedEntry).path),
             EntryPurpose::restore(choices.at(3).made));
}

void tst_RestoreJob::purposeKeepsAnyName()
{
    QTemporaryDir entry;
    const EntryPurpose written =
        EntryPurpose::update("/tir/a\tb\nc=%;.csv", "Salle ; 18 m\nfinale", 3, 2);
    QCOMPARE(written.resultsFile, QString("a\tb\nc=%;.csv"));
    QVERIFY(written.write(entry.path()));
    QCOMPARE(EntryPurpose::read(entry.path()), written);
    // None recorded: nothing is made up.
    QVERIFY(QFile::remove(entry.path() + "/" + EntryPurpose::fileName()));
    QCOMPARE(int(EntryPurpose::read(entry.path()).kind), int(EntryPurpose::Kind::Unknown));
    QVERIFY(EntryPurpose::read(entry.path()).text().isEmpty());
}

void tst_RestoreJob::offeredCopyOrNothing_data()
{
    QTest::addColumn<bool>("beforeThePlan"); // else between the plan and the swap
    QTest::newRow("replaced while the list was shown") << true;
    QTest::newRow("replaced after the question") << false;
}

// The list offered Resultat-old as the first update left it; another
// update then made a new pair under the same name. The restore refuses,
// dated by that update, and changes nothing: the table, the pair and the
// history are as the other update left them.
void tst_RestoreJob::offeredCopyOrNothing()
{
    QFETCH(bool, beforeThePlan);
    const QString dir = QDir(resultarc->path()).canonicalPath();
    QVERIFY(!backUp().isEmpty());
    QVERIFY(writeFile(file("Resultat.FIC"), laterData));
    QVERIFY(writeFile(file("Resultat.ndx"), laterIndex));
    // Shown a minute ago.
    RestoreJob::Choice offered = RestoreJob::choices(dir).value(0);
    QVERIFY(offered.isOldPair());
    QVERIFY(!offered.digest.isEmpty());
    offered.made = offered.made.addSecs(-60);
    RestoreJob::Plan plan;
    if (!beforeThePlan) {
        plan = planFor(offered);
        QVERIFY(plan.isReady());
        plan.choice.made = offered.made;
    }

    // The other update: its own backup of the table as it is now.
    QVERIFY(!backUp().isEmpty());
    const QDateTime replaced = BackupHistory::oldPair(dir).made;
    QVERIFY(replaced.isValid());
    const auto table = tablePairBytes(dir);
    const auto history = BackupHistory::entries().size();

    Notice told;
    if (beforeThePlan) {
        plan = planFor(offered);
        QVERIFY(!plan.isReady());
        told = plan.refusal;
    } else {
        RestoreJob job;
        QSignalSpy finished(&job, &RestoreJob::finished);
        job.apply(plan);
        QVERIFY(finished.wait(5000));
        const RestoreJob::Outcome outcome = finished.first().first().value<RestoreJob::Outcome>();
        QVERIFY(!outcome.restored);
        QVERIFY(outcome.savedEntry.isEmpty());
        told = outcome.notice;
    }
    QCOMPARE(told.kind, Notice::Kind::Error);
    QCOMPARE(told.verdict, Notice::Verdict::Changed);
    QCOMPARE(told.text, "La copie proposée a changé depuis : une autre mise à jour l'a remplacée à "
                            + replaced.toString("HH:mm:ss") + ". Rien n'a été changé.");
    QCOMPARE(tablePairBytes(dir), table);
    QCOMPARE(BackupHistory::entries().size(), history);
    QVERIFY(!QFile::exists(file(WorkLock::fileName(WorkLock::Place::Resultarc))));

    // The copy as it is now is offered, and goes back.
    const RestoreJob::Plan now = planFor(RestoreJob::choices(dir).value(0));
    QVERIFY(now.isReady());
    RestoreJob job;
    QSignalSpy finished(&job, &RestoreJob::finished);
    job.apply(now);
    QVERIFY(finished.wait(5000));
    QVERIFY(finished.first().first().value<RestoreJob::Outcome>().restored);
}


QTEST_GUILESS_MAIN(tst_RestoreJob)
#include "tst_restorejob.moc"
