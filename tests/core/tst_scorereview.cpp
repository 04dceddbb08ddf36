// The look before writing and the read-back after: which lines are written,
// left out or worth a second look, what the heading says, and whether the
// rows Result'arc shows afterwards are the ones written.

#include "messages.h"
#include "scorereview.h"

#include "coretestsupport.h"

namespace {

// The label a target's competition is expected to carry: competition name, place and date from the
// target row, joined by single spaces. Hence "Vichy" twice in a row, once ending the name and once
// as the place.
const QString vichy = QStringLiteral("Concours salle de Vichy Vichy 2026-01-17");
const QString montlucon = QStringLiteral("Concours salle de Montluçon Montluçon 2025-12-06");
// Closes the details of each failed verification below, after the lines on the targets that
// differ. The cases append it to their expected text, so those lines must end with a line break of
// their own.
const QString beforeUpdate = QStringLiteral(
    "La table d'avant la mise à jour est dans Resultat-old.FIC et Resultat-old.ndx, "
    "et dans l'historique des sauvegardes.");

// The target query's answer on a small installation: targets 1 to 4 of
// Montluçon (4 shoots second), 65 to 70 of Vichy's first shoot, 104 and 105
// of its second, and 71, a duel's target of Vichy's first shoot. The header
// row is no target; Montluçon's rows lack the duel field, as an older
// query's answer does.
QStringList smallInstallation()
{
    // The column names come first, so the reader has to drop this row: the map built from the list
    // holds 13 targets out of 14 rows.
    QStringList rows{QStringLiteral("IDCibles;NOM;PRENOM;CIE;no_depart;IDCompetition;lb;lieu;date;TYPe_match")};
    const auto add = [&rows](int id, int shoot, const QString &competition) {
        // The first arg() fills each %1 at once, so target 65 becomes NOM65, Prénom65 and Club 65
        // and can be told apart in expected texts. The last argument brings several fields of its
        // own: four for Montluçon, making nine in the row, and five for Vichy, making ten.
        rows.append(QStringLiteral("%1;NOM%1;Prénom%1;Club %1;%2;%3").arg(id).arg(shoot).arg(competition));
    };
    // Target 4 alone is in the second shoot, which leaves three archers in Montluçon's first one.
    // A file giving targets 1, 2 and 3 therefore covers that shoot and its heading has no count of
    // archers without a score.
    for (int id = 1; id <= 4; ++id)
        add(id, id == 4 ? 2 : 1, QStringLiteral("1;Concours salle de Montluçon;Montluçon;2025-12-06"));
    // Six archers shoot in Vichy's first shoot. The expected counts of archers without a score
    // depend on it: a file giving n of these targets is expected to say without(6 - n), so adding
    // a target here changes many headings below.
    for (int id = 65; id <= 70; ++id)
        add(id, 1, QStringLiteral("2;Concours salle de Vichy;Vichy;2026-01-17;0"));
    // Two targets in Vichy's second shoot, same competition as 65 to 70. A file mixing both shoots
    // gets two groups but no remark about another competition.
    for (int id = 104; id <= 105; ++id)
        add(id, 2, QStringLiteral("2;Concours salle de Vichy;Vichy;2026-01-17;0"));
    // The last field is 1 here and 0 or absent in the other rows, which is what keeps this target
    // out of the archers missing a score. If it counted, a file giving 65 to 70 would still have
    // one archer missing.
    add(71, 1, QStringLiteral("2;Concours salle de Vichy;Vichy;2026-01-17;1"));
    return rows;
}

// "N archers du départ S n'ont pas de score dans ce fichier." as the
// heading counts them.
QString without(int archers, int shoot = 1)
{
    // The sentence comes from the same function the heading is expected to use, so cases built on
    // this helper check the count and the place of the line, not its wording. The wording itself
    // is spelled out in withoutScore().
    return withoutScoreCountText(archers, shoot);
}

// Expected when ten times the 10s plus nine times the 9s passes the sum of the four series. For
// "2;1;5;5;5;5" that is 29 against 20, so the line is marked, though it is still written.
const QString impossible = QStringLiteral("impossible : les 10 et les 9 valent plus que le total");

// A score line as a file gives it: target, 10s, 9s, four series. The default values add up to 128
// + 131 + 120 + 127 = 506, the total many expected texts quote, and their 10s and 9s are worth
// 264, so the line draws no remark of its own.
QString line(int id, const QString &values = QStringLiteral("12;16;128;131;120;127"))
{
    return QString::number(id) + QLatin1Char(';') + values;
}

// One remark for each line of the file, in the file's order. Lines with nothing to say give an
// empty string instead of being skipped, so that expected lists match by position.
QStringList remarksOf(const ScoreReview &review)
{
    QStringList remarks;
    for (const ReviewLine &reviewed : review.lines)
        remarks.append(lineRemark(review, reviewed));
    return remarks;
}

} // namespace

// Qt Test runs each private slot as a test and takes the slot of the same name ending in _data as
// its table: the test body runs once per row and fetches the columns by name. Column names and
// types in a pair must therefore agree. No state is kept between tests; each builds its own
// targets, review and table from text rows, so they can run alone or in any order.
class tst_ScoreReview : public QObject
{
    Q_OBJECT

private slots:
    void targetRows_data();
    void targetRows();
    void brokenRows_data();
    void brokenRows();
    void unreadableAnswers_data();
    void unreadableAnswers();
    void review_data();
    void review();
    void onlyHeader();
    void refusedCause_data();
    void refusedCause();
    void scoreNow_data();
    void scoreNow();
    void withoutScore();
    void lastExport_data();
    void lastExport();
    void warningsText_data();
    // Inside the class this name hides the free function warningsText, which is why the tests call
    // that one with a leading "::".
    void warningsText();
    void readBack_data();
    void readBack();
    void readBackAgainstBefore_data();
    void readBackAgainstBefore();
    void countTexts_data();
    void countTexts();
};

// Each case is a single row given to the reader on its own, with the fields it should yield. The
// interest is in rows whose field count differs from the usual nine or ten.
void tst_ScoreReview::targetRows_data()
{
    QTest::addColumn<QString>("row");
    // False for a row that gives no target although the answer as a whole is readable.
    QTest::addColumn<bool>("known");
    QTest::addColumn<QString>("archer");
    QTest::addColumn<QString>("club");
    QTest::addColumn<int>("shoot");
    QTest::addColumn<qint64>("competition");
    QTest::addColumn<QString>("label");

    // The full ten fields: target, name, first name, club, shoot, competition, competition name,
    // place, date and a last number compared with the target's match field.
    QTest::newRow("demo row")
        << QStringLiteral("65;VINCENT;François;Archers Clermontois;1;2;Concours salle de Vichy;Vichy;2026-01-17;0")
        << true << QStringLiteral("VINCENT François") << QStringLiteral("Archers Clermontois") << 1
        << qint64(2) << vichy;
    // The last field is 3 rather than 0. The target is read like the others, and the test finds
    // the 3 again in its match field.
    QTest::newRow("a duel's target")
        << QStringLiteral("131;VINCENT;François;Archers Clermontois;1;1;Salle;Montluçon;2025-12-06;3") << true
        << QStringLiteral("VINCENT François") << QStringLiteral("Archers Clermontois") << 1 << qint64(1)
        << QStringLiteral("Salle Montluçon 2025-12-06");
    // Both identifiers are just above 2^33: 8589934593 is 2^33 + 1 and 8589934594 is 2^33 + 2.
    // Kept in 32 bits they would turn into 1 and 2, which are ordinary targets and competitions,
    // so the mistake would not show as an error.
    QTest::newRow("64-bit identifiers")
        << QStringLiteral("8589934593;DURAND;Léa;Club;2;8589934594;Salle;Riom;2026-03-01") << true
        << QStringLiteral("DURAND Léa") << QStringLiteral("Club") << 2 << qint64(8589934594)
        << QStringLiteral("Salle Riom 2026-03-01");
    // With the first name empty the archer is the name alone, with no space left after it.
    QTest::newRow("no first name") << QStringLiteral("7;DURAND;;Club;1;3;Salle;Riom;2026-03-01") << true
                                   << QStringLiteral("DURAND") << QStringLiteral("Club") << 1 << qint64(3)
                                   << QStringLiteral("Salle Riom 2026-03-01");
    // A ";" inside a name, a club or a label moves no number: they are
    // counted from both ends, and the text split goes whole to the club or
    // the label.
    QTest::newRow("a \";\" in the club")
        << QStringLiteral("65;VINCENT;François;Archers;Clermontois;1;2;Concours salle de Vichy;Vichy;2026-01-17;0")
        << true << QStringLiteral("VINCENT François") << QStringLiteral("Archers;Clermontois") << 1 << qint64(2)
        << vichy;
    // Eleven fields. The last three are place, date and match, so the extra piece belongs to the
    // competition name, which keeps its ";" while place and date are still added with spaces.
    QTest::newRow("a \";\" in the label keeps the date")
        << QStringLiteral("65;VINCENT;François;Club;1;2;Concours;salle de Vichy;Vichy;2026-01-17;0") << true
        << QStringLiteral("VINCENT François") << QStringLiteral("Club") << 1 << qint64(2)
        << QStringLiteral("Concours;salle de Vichy Vichy 2026-01-17");
    // Twelve fields, one too many on each side of the numbers 2 and 3. The field count alone
    // cannot say where the extra pieces go; the two numbers side by side mark where the club ends
    // and the label starts.
    QTest::newRow("a \";\" in both")
        << QStringLiteral("66;DUBOIS;Benoît;1ère Cie;Riom;2;3;Salle;B;Riom;2026-02-07;1") << true
        << QStringLiteral("DUBOIS Benoît") << QStringLiteral("1ère Cie;Riom") << 2 << qint64(3)
        << QStringLiteral("Salle;B Riom 2026-02-07");
    // Three numbers follow one another: 1, 1, 2. Taking the first two would give club "Arc", shoot
    // 1 and competition 1, with the 2 pushed into the label. The pair next to the label is the
    // right one, so the first 1 stays with the club.
    QTest::newRow("a club split before a number")
        << QStringLiteral("67;LEFÈVRE;Hugo;Arc;1;1;2;Concours salle de Vichy;Vichy;2026-01-17;0") << true
        << QStringLiteral("LEFÈVRE Hugo") << QStringLiteral("Arc;1") << 1 << qint64(2) << vichy;
    // A first row whose identifier is no number is taken as column names. The empty strings and
    // zeros after false only fill the columns: the test returns before comparing them.
    QTest::newRow("header") << QStringLiteral("IDCibles;NOM;PRENOM;CIE;1;2;a;b;c") << false << QString()
                            << QString() << 0 << qint64(0) << QString();
    // An empty identifier in the first row is treated as the column names are: no target, and the
    // answer stays readable.
    QTest::newRow("blank identifier") << QStringLiteral(";NOM;PRENOM;CIE;1;2;a;b;c") << false << QString()
                                      << QString() << 0 << qint64(0) << QString();
}

void tst_ScoreReview::targetRows()
{
    QFETCH(QString, row);
    QFETCH(bool, known);

    // Starts false, so the check below passes only if the reader sets it.
    bool readable = false;
    const TargetMap targets = readTargetRows({row}, &readable);
    QVERIFY(readable);
    QCOMPARE(targets.size(), known ? 1 : 0);
    // The map is empty here, and reading its first entry would be invalid.
    if (!known)
        return;
    const TargetInfo info = targets.constBegin().value();
    // Takes the expected value from the row itself. In rows of nine fields the last one is the
    // date, and toInt() gives 0 for "2026-03-01", which is the value wanted when the field is
    // absent.
    QCOMPARE(info.match, row.section(QLatin1Char(';'), -1, -1).toInt());
    QVERIFY(!info.unreadable);
    QTEST(info.archer(), "archer");
    QTEST(info.club, "club");
    QTEST(info.shoot, "shoot");
    QTEST(info.competition, "competition");
    QTEST(info.competitionLabel, "label");
    // Compared as a 64-bit number, so an identifier cut to 32 bits fails here even when the other
    // fields are right.
    QCOMPARE(targets.constBegin().key(), row.section(QLatin1Char(';'), 0, 0).toLongLong());
}

// Target 66 is the broken one in each case, with whole rows for 65 and 67 around or before it. The
// neighbours must come out untouched whatever becomes of 66.
void tst_ScoreReview::brokenRows_data()
{
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("archers"); // of 65, 66 and 67; "?" for unreadable
    // Empty when target 66 cannot be read: an unreadable target has no competition to show.
    QTest::addColumn<QString>("label66");

    const QString t65 = QStringLiteral("65;VINCENT;François;Club;1;2;Concours salle de Vichy;Vichy;2026-01-17;0");
    const QString t67 = QStringLiteral("67;LEFÈVRE;Hugo;Club;1;2;Concours salle de Vichy;Vichy;2026-01-17;0");
    const QStringList fine{"VINCENT François", "DUBOIS Benoît", "LEFÈVRE Hugo"};
    // The row of 66 stops after its second field and the next one starts with a word, so the two
    // are joined. A space takes the place of the line break: "DUBOIS" and "MARTIN" give the name
    // "DUBOIS MARTIN".
    QTest::newRow("a line break in a name")
        << QStringList{t65, "66;DUBOIS", "MARTIN;Benoît;Club;1;2;Concours salle de Vichy;Vichy;2026-01-17;0", t67}
        << QStringList{"VINCENT François", "DUBOIS MARTIN Benoît", "LEFÈVRE Hugo"} << vichy;
    // The club is spread over three rows, so joining has to go on until the row is complete, not
    // stop after one piece.
    QTest::newRow("two line breaks")
        << QStringList{t65, "66;DUBOIS;Benoît;1ère Compagnie", "d'Arc", "de Riom;1;2;Concours salle de Vichy;Vichy;2026-01-17;0",
                       t67}
        << fine << vichy;
    // The break falls after the two numbers, when shoot and competition are already known. The row
    // is still short of its place and date, and the joined name must equal the label of the
    // neighbours or 66 would form a group of its own.
    QTest::newRow("a line break in a label")
        << QStringList{t65, "66;DUBOIS;Benoît;Club;1;2;Concours salle", "de Vichy;Vichy;2026-01-17;0", t67} << fine
        << vichy;
    // The rest of the row starts as a target would: nothing to join.
    QTest::newRow("the rest starts with a number")
        << QStringList{t65, "66;DUBOIS", "1;Club;1;2;Concours salle de Vichy;Vichy;2026-01-17;0", t67}
        << QStringList{"VINCENT François", "?", "LEFÈVRE Hugo"} << QString();
    // No row follows to complete this one, so the target is kept with its identifier only. It
    // comes last in the answer, but the test looks targets up by identifier, so the order of rows
    // does not matter.
    QTest::newRow("cut at the end") << QStringList{t65, t67, "66;DUBOIS;Benoît"}
                                    << QStringList{"VINCENT François", "?", "LEFÈVRE Hugo"} << QString();
}

// A row broken by a line break inside a field is joined again; when it
// cannot be, its target alone is unreadable, and only its lines are left
// out, named.
void tst_ScoreReview::brokenRows()
{
    QFETCH(QStringList, rows);
    QFETCH(QStringList, archers);
    QFETCH(QString, label66);

    bool readable = false;
    const TargetMap targets = readTargetRows(rows, &readable);
    // One broken row does not make the answer unreadable; compare unreadableAnswers(), where a row
    // that fits nowhere does.
    QVERIFY(readable);
    QStringList named;
    for (const qint64 target : {65, 66, 67}) {
        // Checked before the lookup because a missing key would give default values instead of a
        // failure, and the comparison below would then blame the name.
        QVERIFY(targets.contains(target));
        const TargetInfo &info = targets[target];
        named.append(info.unreadable ? QStringLiteral("?") : info.archer());
    }
    QCOMPARE(named, archers);
    QCOMPARE(targets.value(66).competitionLabel, label66);
    if (!label66.isEmpty())
        QCOMPARE(targets.value(66).shoot, 1);
    // The line break goes where the row is read: the club whole.
    if (QTest::currentDataTag() == QByteArray("two line breaks"))
        QCOMPARE(targets.value(66).club, QStringLiteral("1ère Compagnie d'Arc de Riom"));

    // The same three score lines in each case, so a difference in the outcome comes from the
    // target rows alone.
    const ScoreReview review = reviewScoreLines({line(65), line(66), line(67)}, &targets);
    // The expected list marks an unreadable target 66 with "?", and all the counts below follow
    // from that: two scores and one line left out, or three and none.
    const bool broken = archers.at(1) == QLatin1String("?");
    QCOMPARE(review.scores, broken ? 2 : 3);
    QCOMPARE(review.leftOut, broken ? 1 : 0);
    QCOMPARE(review.lines.at(1).verdict, broken ? ReviewLine::Verdict::Refused : ReviewLine::Verdict::Usable);
    QCOMPARE(review.lines.at(0).verdict, ReviewLine::Verdict::Usable);
    QCOMPARE(review.lines.at(2).verdict, ReviewLine::Verdict::Usable);
    if (broken) {
        // Its own error, distinct from an unknown target: Result'arc does have target 66, only its
        // row could not be understood.
        QCOMPARE(review.lines.at(1).error, ResultLineError::UnreadableTarget);
        QCOMPARE(lineRemark(review, review.lines.at(1)),
                 QStringLiteral("la cible 66 n'a pas pu être lue : retour à la ligne dans le nom ?"));
    }
    // No false other competition nor shoot 0 for the others.
    QCOMPARE(review.groups.size(), 1);
    // If the unreadable target still counted in the groups, its empty fields would add a second
    // group or change this shoot and label.
    QCOMPARE(review.groups.first().shoot, 1);
    QCOMPARE(review.groups.first().label, vichy);
    QCOMPARE(review.warnings.otherCompetition, 0);
}

// An answer in another format than the helper's rows is no answer: the
// targets are not taken as unknown, nor the scores as absent.
void tst_ScoreReview::unreadableAnswers_data()
{
    QTest::addColumn<QStringList>("rows");
    // Whether the reader of targets accepts the answer. False goes with an empty map, even when
    // some rows were good.
    QTest::addColumn<bool>("targetsRead");
    QTest::addColumn<int>("targets");
    QTest::addColumn<bool>("tableRead");
    QTest::addColumn<int>("scored");

    // Ten fields, so the reader of scores, which wants eight, turns it down.
    const QString target = QStringLiteral("65;VINCENT;François;Club;1;2;Salle;Vichy;2026-01-17;0");
    // The eight fields of a score row: target, total, 10s, 9s and the four series.
    const QString score = QStringLiteral("65;506;12;16;128;131;120;127");
    // An answer without rows is a valid one for both: nothing is there. It must stay apart from an
    // unreadable answer, or an empty table could not be told from a failed reading.
    QTest::newRow("no row") << QStringList() << true << 0 << true << 0;
    // Rows that are empty or hold only spaces are skipped, not taken as broken ones.
    QTest::newRow("blank rows") << QStringList{QString(), QStringLiteral("  ")} << true << 0 << true << 0;
    // The header is passed over by both readers; the scores' one then fails on the row after it.
    QTest::newRow("targets after their header")
        << QStringList{QStringLiteral("IDCibles;NOM;PRENOM;CIE;no_depart;IDCompetition;lb;lieu;date;type"), target}
        << true << 1 << false << 0;
    // Each row starts with an integer, which is enough to make it a target, so the reader of
    // targets finds 65 and 66 in an answer full of scores.
    QTest::newRow("scores after their header")
        << QStringList{QStringLiteral("IDCibles;score_total;nb10;nb9;s1;s2;s3;s4"), score,
                       QStringLiteral("66;480;4;19;121;118;121;120")}
        << true << 2 << true << 2;
    // Column names are accepted as the first row only. Here the row before is complete, so there
    // is nothing for this one to continue, and the good target read earlier is dropped with the
    // rest.
    QTest::newRow("a header later")
        << QStringList{target, QStringLiteral("IDCibles;NOM;PRENOM;CIE;no_depart;IDCompetition;lb;lieu;date;type")}
        << false << 0 << false << 0;
    // The row before is whole, so "x1;..." cannot be the end of a broken row as in brokenRows().
    // One such row makes the whole answer unreadable.
    QTest::newRow("a target that is no integer")
        << QStringList{target, QStringLiteral("x1;NOM;Prénom;Club;1;2;Salle;Vichy;2026-01-17")} << false << 0
        << false << 0;
    // Split at ";", each row is one long field that is no integer. The first could pass for column
    // names; the second cannot, and that is what gives the format away.
    QTest::newRow("commas") << QStringList{QStringLiteral("65,VINCENT,François,Club,1,2,Salle,Vichy,2026-01-17"),
                                           QStringLiteral("66,DUBOIS,Benoît,Club,1,2,Salle,Vichy,2026-01-17")}
                            << false << 0 << false << 0;
    // Alone, a row of another format passes for the targets' header.
    QTest::newRow("one row of commas") << QStringList{QStringLiteral("65,506,12,16,128,131,120,127")} << true << 0
                                       << false << 0;
    // A target whose archer cannot be named is a target all the same.
    QTest::newRow("a shoot that is no number")
        << QStringList{QStringLiteral("65;VINCENT;François;Club;un;2;Salle;Vichy;2026-01-17")} << true << 1
        << false << 0;
    // An identifier with nothing after it still proves that the target exists, so both count. As
    // scores they lack seven fields.
    QTest::newRow("targets alone") << QStringList{QStringLiteral("65"), QStringLiteral("66")} << true << 2 << false
                                   << 0;
    // The first row is good, yet no score is kept: a table read in part would make the scores of
    // the other targets look absent.
    QTest::newRow("a score row short of a field")
        << QStringList{score, QStringLiteral("66;480;4;19;121;118;121")} << true << 2 << false << 0;
    // Nine fields are refused as seven are. The count must be exactly eight, since an extra field
    // may mean that the others have moved.
    QTest::newRow("a score row with a field more")
        << QStringList{score, QStringLiteral("66;480;4;19;121;118;121;120;0")} << true << 2 << false << 0;
    // The field count is right, but each field has to be a number too: "cent" in the last series
    // is enough to refuse the answer.
    QTest::newRow("a score that is no number")
        << QStringList{score, QStringLiteral("66;480;4;19;121;118;121;cent")} << true << 2 << false << 0;
}

void tst_ScoreReview::unreadableAnswers()
{
    QFETCH(QStringList, rows);
    QFETCH(bool, targetsRead);

    // Starts as the opposite of what is expected, so a reader that leaves it alone fails in either
    // direction.
    bool readable = !targetsRead; // to be set either way
    const TargetMap targets = readTargetRows(rows, &readable);
    QCOMPARE(readable, targetsRead);
    QTEST(int(targets.size()), "targets");

    const TableSnapshot table = readTableSnapshot(rows);
    QTEST(table.read, "tableRead");
    QTEST(int(table.rows.size()), "scored");
    // The reason is filled in only when the table was not read; code that shows it can rely on it
    // being empty otherwise.
    QCOMPARE(table.failure, table.read ? QString() : QStringLiteral("réponse illisible"));
    // The reason is put between brackets in both sentences, the one before writing and the one
    // after. Neither depends on the case's rows.
    QCOMPARE(targetsNotCheckedText(unreadableAnswerText()),
             QStringLiteral("Les cibles n'ont pas pu être vérifiées (réponse illisible)"));
    QCOMPARE(readBackUncheckedText(unreadableAnswerText()),
             QStringLiteral("Le script a été passé à Result'arc, mais Ostrel n'a pas pu relire les scores (réponse "
                            "illisible) : vérifiez-les dans Result'arc."));

    // A read-back of such an answer says it could not be read: no score is
    // told absent.
    const ScoreReview review = reviewScoreLines({line(65)}, nullptr);
    // The same answer serves as the table before and the rows after, so both are readable or
    // neither is.
    const ReadBack readBack = compareReadBack(review, &table, rows);
    QCOMPARE(readBack.readable, table.read);
    // The read-back passes on the reason the reader of scores gives, unchanged, and that is what
    // ends up in the message.
    QCOMPARE(readBack.failure, table.failure);
    if (!readBack.readable)
        QVERIFY(readBack.mismatches.isEmpty());
}

// Each case gives the lines of a file and the two things shown before writing: the heading and one
// remark per line. Unless a case says otherwise, the lines carry the default values, so remarks
// come from the targets, the duplicates or the fields the case sets up.
void tst_ScoreReview::review_data()
{
    QTest::addColumn<QStringList>("lines");
    // False passes no targets at all, as when they could not be read; unknown targets can then not
    // be refused.
    QTest::addColumn<bool>("checked");
    // The lines keep one order throughout: the question, the groups or the note that targets were
    // not checked, the archers without a score, extra columns, lines left out, and last the lines
    // to check. Lines with nothing to say are absent, not empty.
    QTest::addColumn<QStringList>("heading");
    QTest::addColumn<QStringList>("remarks");

    // Start of the group line for Vichy's first shoot; the cases add the number of targets.
    const QString vichy1 = vichy + QStringLiteral(" — départ 1 : ");
    // Three of the six archers of the shoot are given, so 68, 69 and 70 are the three counted as
    // without a score. No remark and no line to check.
    QTest::newRow("good file") << QStringList{line(65), line(66), line(67)} << true
                               << QStringList{QStringLiteral("Écrire 3 scores dans Result'arc ?"),
                                              vichy1 + QStringLiteral("3 cibles"), without(3)}
                               << QStringList{QString(), QString(), QString()};
    // Singular forms in the question and in the group line; five archers of six remain.
    QTest::newRow("one line") << QStringList{line(65)} << true
                              << QStringList{QStringLiteral("Écrire 1 score dans Result'arc ?"),
                                             vichy1 + QStringLiteral("1 cible"), without(5)}
                              << QStringList{QString()};
    // A rank before the target: every field moves one place, the ranks read
    // as Montluçon's targets, the 10s are counted in tens and the last
    // series is left over. No round gives such lines.
    QTest::newRow("extra first column")
        << QStringList{QStringLiteral("1;65;12;16;128;131;120;127"), QStringLiteral("2;66;6;12;106;121;118;117"),
                       QStringLiteral("3;67;14;22;131;125;132;130")}
        << true
        << QStringList{QStringLiteral("Écrire 3 scores dans Result'arc ?"),
                       montlucon + QStringLiteral(" — départ 1 : 3 cibles"),
                       QStringLiteral("Une colonne de trop au début ? Les valeurs semblent décalées."),
                       QStringLiteral("Colonne en plus ignorée : 1 (la 8e)"), QStringLiteral("3 lignes à vérifier.")}
        << QStringList{impossible, impossible, impossible};
    // Impossible lines alone, or extra fields alone, are no shifted column;
    // nor are half the lines.
    QTest::newRow("impossible lines of seven fields")
        << QStringList{line(65, QStringLiteral("65;12;16;128;131;120")), line(66, QStringLiteral("66;6;12;106;121;118"))}
        << true
        << QStringList{QStringLiteral("Écrire 2 scores dans Result'arc ?"), vichy1 + QStringLiteral("2 cibles"),
                       without(4), QStringLiteral("2 lignes à vérifier.")}
        << QStringList{impossible, impossible};
    // The first line reads as target 1 with 65 tens and 12 nines, worth 758, against series of 16,
    // 128, 131 and 120, which make 395; its 127 is an eighth field. One line in two is not most of
    // them, so the heading does not suggest a shifted column. The competitions are tied as well,
    // and target 1 comes first, so Vichy's line is the one marked as foreign.
    QTest::newRow("half the lines shifted")
        << QStringList{QStringLiteral("1;65;12;16;128;131;120;127"), line(66)} << true
        << QStringList{QStringLiteral("Écrire 2 scores dans Result'arc ?"),
                       montlucon + QStringLiteral(" — départ 1 : 1 cible"), vichy1 + QStringLiteral("1 cible"),
                       without(2), QStringLiteral("Colonne en plus ignorée : 1 (la 8e)"),
                       QStringLiteral("2 lignes à vérifier.")}
        << QStringList{impossible, QStringLiteral("autre compétition : ") + vichy};
    // The file starts with target 104 of the second shoot, but the first shoot has two targets and
    // is listed first. Each shoot gets its own count of missing archers: four of six, and one of
    // two.
    QTest::newRow("two shoots, the larger first")
        << QStringList{line(104), line(65), line(66)} << true
        << QStringList{QStringLiteral("Écrire 3 scores dans Result'arc ?"), vichy1 + QStringLiteral("2 cibles"),
                       vichy + QStringLiteral(" — départ 2 : 1 cible"), without(4),
                       QStringLiteral("1 archer du départ 2 n'a pas de score dans ce fichier.")}
        << QStringList{QString(), QString(), QString()};
    // Both ends of a duplicate are marked: the line written and those it
    // replaces.
    QTest::newRow("a target given three times")
        << QStringList{line(65), line(66), line(65), line(65, QStringLiteral("0;0;1;1;1;1"))} << true
        << QStringList{QStringLiteral("Écrire 2 scores dans Result'arc ?"), vichy1 + QStringLiteral("2 cibles"),
                       without(4), QStringLiteral("3 lignes à vérifier.")}
        << QStringList{QStringLiteral("remplacée par la ligne 4"), QString(),
                       QStringLiteral("remplacée par la ligne 4"), QStringLiteral("écrite (remplace les lignes 1 et 3)")};
    // The 10s and 9s worth exactly the total are possible; one 9 more is
    // not. More than 144 of them is only unlikely when the total allows it.
    QTest::newRow("impossible, negative and improbable values, limits included")
        << QStringList{line(65, QStringLiteral("12;-1;128;131;120;127")),
                       line(66, QStringLiteral("12;16;128;721;120;127")),
                       line(67, QStringLiteral("100;45;720;720;0;0")),
                       line(68, QStringLiteral("100;44;720;720;720;720")),
                       line(69, QStringLiteral("2;0;5;5;5;5")),
                       line(70, QStringLiteral("2;1;5;5;5;5"))}
        << true
        << QStringList{QStringLiteral("Écrire 6 scores dans Result'arc ?"), vichy1 + QStringLiteral("6 cibles"),
                       QStringLiteral("4 lignes à vérifier.")}
        << QStringList{impossible + QStringLiteral(" ; valeur négative"), QStringLiteral("valeur improbable"),
                       QStringLiteral("valeur improbable"), QString(), QString(), impossible};
    // 10 × nb10 passes 32 bits.
    QTest::newRow("values past 32 bits")
        << QStringList{line(104, QStringLiteral("2147483647;2147483647;2147483647;2147483647;2147483647;2147483647")),
                       line(105, QStringLiteral("214748364;0;2147483647;2147483647;0;0"))}
        << true
        << QStringList{QStringLiteral("Écrire 2 scores dans Result'arc ?"),
                       vichy + QStringLiteral(" — départ 2 : 2 cibles"), QStringLiteral("2 lignes à vérifier.")}
        << QStringList{impossible, QStringLiteral("valeur improbable")};
    // Extra columns (a spreadsheet's Archer and Club) are said once, by the
    // most any line holds up to its last filled one; no line is to check
    // for them.
    QTest::newRow("extra fields, empty ones ignored silently")
        << QStringList{line(65, QStringLiteral("12;16;128;131;120;127;")),
                       line(66, QStringLiteral("12;16;128;131;120;127; ;")),
                       line(67, QStringLiteral("12;16;128;131;120;127;;x")),
                       QStringLiteral("68\t12\t16\t128\t131\t120\t127\t587")}
        << true
        << QStringList{QStringLiteral("Écrire 4 scores dans Result'arc ?"), vichy1 + QStringLiteral("4 cibles"),
                       without(2), QStringLiteral("Colonnes en plus ignorées : 2 (à partir de la 8e)")}
        << QStringList{QString(), QString(), QString(), QString()};
    // The ";" in "DUPONT; Jean" is inside quotes and splits nothing; otherwise that line would
    // have three extra fields instead of two. Doubled quotes inside a field do not end it, and the
    // quoted numbers are read as plain ones.
    QTest::newRow("quoted spreadsheet export with name and club")
        << QStringList{QStringLiteral("\"Cible\";\"Nb10\";\"Nb9\";\"S1\";\"S2\";\"S3\";\"S4\";\"Archer\";\"Club\""),
                       QStringLiteral("\"65\";\"12\";\"16\";\"128\";\"131\";\"120\";\"127\";\"DUPONT; Jean\";\"Vichy\""),
                       QStringLiteral("\"66\";\"6\";\"12\";\"106\";\"121\";\"118\";\"117\";\"MARTIN \"\"Jo\"\"\";\"\"")}
        << true
        << QStringList{QStringLiteral("Écrire 2 scores dans Result'arc ?"), vichy1 + QStringLiteral("2 cibles"),
                       without(4), QStringLiteral("Colonnes en plus ignorées : 2 (à partir de la 8e)")}
        << QStringList{QStringLiteral("en-tête, ignorée"), QString(), QString()};
    // The column names are neither refused nor counted as left out: the heading says nothing of
    // them, only the remark beside the line does.
    QTest::newRow("header line")
        << QStringList{QStringLiteral("Cible;Nb10;Nb9;Serie1;Serie2;Serie3;Serie4"), line(65), line(66)} << true
        << QStringList{QStringLiteral("Écrire 2 scores dans Result'arc ?"), vichy1 + QStringLiteral("2 cibles"),
                       without(4)}
        << QStringList{QStringLiteral("en-tête, ignorée"), QString(), QString()};
    // Two words are enough for column names. The line is not held to the seven values a score
    // needs, so it is not refused as too short.
    QTest::newRow("a short header, numbers after the seventh field")
        << QStringList{QStringLiteral("Cible;Total"), line(65)} << true
        << QStringList{QStringLiteral("Écrire 1 score dans Result'arc ?"), vichy1 + QStringLiteral("1 cible"),
                       without(5)}
        << QStringList{QStringLiteral("en-tête, ignorée"), QString()};
    // The same words as in the header case, but on the second line. Only the first line may hold
    // column names; here the line is refused on its identifier and counted as left out.
    QTest::newRow("header words later are refused")
        << QStringList{line(65), QStringLiteral("Cible;Nb10;Nb9;Serie1;Serie2;Serie3;Serie4")} << true
        << QStringList{QStringLiteral("Écrire 1 score dans Result'arc ?"), vichy1 + QStringLiteral("1 cible"),
                       without(5), QStringLiteral("1 ligne laissée de côté.")}
        << QStringList{QString(), QStringLiteral("Id illisible: Cible;Nb10;Nb9;Serie1;Serie2;Serie3;Serie4")};
    // A first line with numbers is a line of scores gone wrong, not the
    // columns' names: refused and told, like any other.
    QTest::newRow("a first line with numbers is refused")
        << QStringList{QStringLiteral("O65;12;16;128;131;120;127"), line(66)} << true
        << QStringList{QStringLiteral("Écrire 1 score dans Result'arc ?"), vichy1 + QStringLiteral("1 cible"),
                       without(5), QStringLiteral("1 ligne laissée de côté.")}
        << QStringList{QStringLiteral("Id illisible: O65;12;16;128;131;120;127"), QString()};
    // 12.5 cannot be a score, yet it is a number, and one number is enough for the first line not
    // to pass as column names. The user is told of the line instead of losing it without a word.
    QTest::newRow("a first line of words and one decimal is refused")
        << QStringList{QStringLiteral("Cible;Nb10;Nb9;Serie1;Serie2;Serie3;12.5"), line(65)} << true
        << QStringList{QStringLiteral("Écrire 1 score dans Result'arc ?"), vichy1 + QStringLiteral("1 cible"),
                       without(5), QStringLiteral("1 ligne laissée de côté.")}
        << QStringList{QStringLiteral("Id illisible: Cible;Nb10;Nb9;Serie1;Serie2;Serie3;12.5"), QString()};
    // Handed over by a host: no names, no header.
    QTest::newRow("a blank first line is refused")
        << QStringList{QString(), line(65)} << true
        << QStringList{QStringLiteral("Écrire 1 score dans Result'arc ?"), vichy1 + QStringLiteral("1 cible"),
                       without(5), QStringLiteral("1 ligne laissée de côté.")}
        << QStringList{QStringLiteral("Trop peu de valeurs: "), QString()};
    // The line has the right number of fields and six readable numbers; only its target is
    // unreadable, and a sign that is no letter does not make it a title.
    QTest::newRow("a first field without a letter is no header")
        << QStringList{QStringLiteral("#;1;2;3;4;5;6"), line(65)} << true
        << QStringList{QStringLiteral("Écrire 1 score dans Result'arc ?"), vichy1 + QStringLiteral("1 cible"),
                       without(5), QStringLiteral("1 ligne laissée de côté.")}
        << QStringList{QStringLiteral("Id illisible: #;1;2;3;4;5;6"), QString()};
    // Refused lines give no score: their archers are without one.
    QTest::newRow("refused lines and unknown targets")
        << QStringList{QStringLiteral("65;1;2"), line(66), line(999), line(67, QStringLiteral("1;2;3;4;5;x"))}
        << true
        << QStringList{QStringLiteral("Écrire 1 score dans Result'arc ?"), vichy1 + QStringLiteral("1 cible"),
                       without(5), QStringLiteral("3 lignes laissées de côté.")}
        << QStringList{QStringLiteral("Trop peu de valeurs: 65;1;2"), QString(),
                       QStringLiteral("Cible inconnue dans Result'arc: 999;12;16;128;131;120;127"),
                       QStringLiteral("score4 illisible: 67;1;2;3;4;5;x")};
    // Only the shoots of the competition most lines go to have archers
    // without a score.
    QTest::newRow("a target of another competition")
        << QStringList{line(65), line(1), line(66), line(67)} << true
        << QStringList{QStringLiteral("Écrire 4 scores dans Result'arc ?"), vichy1 + QStringLiteral("3 cibles"),
                       montlucon + QStringLiteral(" — départ 1 : 1 cible"), without(3),
                       QStringLiteral("1 ligne à vérifier.")}
        << QStringList{QString(), QStringLiteral("autre compétition : ") + montlucon, QString(), QString()};
    // One line each, so the count cannot decide and the first line does. Montluçon becomes the
    // file's competition: target 65 is marked, and the missing archers are the two left in
    // Montluçon's first shoot, not the five of Vichy's.
    QTest::newRow("as many lines each way: the first competition of the file")
        << QStringList{line(1), line(65)} << true
        << QStringList{QStringLiteral("Écrire 2 scores dans Result'arc ?"),
                       montlucon + QStringLiteral(" — départ 1 : 1 cible"), vichy1 + QStringLiteral("1 cible"),
                       without(2), QStringLiteral("1 ligne à vérifier.")}
        << QStringList{QString(), QStringLiteral("autre compétition : ") + vichy};
    // Without the targets, 999 is written like any other: nothing shows that it is unknown.
    // Duplicates and unreadable lines are still found, as they need the file alone. Groups and
    // missing archers are left out, and one note takes their place.
    QTest::newRow("targets not checked")
        << QStringList{line(65), line(999), line(65), QStringLiteral("x")} << false
        << QStringList{QStringLiteral("Écrire 2 scores dans Result'arc ?"),
                       QStringLiteral("Les cibles n'ont pas pu être vérifiées dans Result'arc."),
                       QStringLiteral("1 ligne laissée de côté."), QStringLiteral("2 lignes à vérifier.")}
        << QStringList{QStringLiteral("remplacée par la ligne 3"), QString(),
                       QStringLiteral("écrite (remplace la ligne 1)"), QStringLiteral("Trop peu de valeurs: x")};
}

void tst_ScoreReview::review()
{
    QFETCH(QStringList, lines);
    QFETCH(bool, checked);

    bool readable = false;
    const TargetMap targets = readTargetRows(smallInstallation(), &readable);
    QVERIFY(readable);
    // 4 + 6 + 2 + 1 targets. This guards the fixture: if a row were lost, the counts in the
    // expected headings would be wrong for a reason hard to see.
    QCOMPARE(targets.size(), 13);
    // A null pointer says that the targets are not known, which differs from an empty map, where
    // each target would be unknown.
    const ScoreReview review = reviewScoreLines(lines, checked ? &targets : nullptr);
    QTEST(reviewHeading(review), "heading");
    QTEST(remarksOf(review), "remarks");

    // The lines keep their numbers and order; what is left out is refused.
    QCOMPARE(review.lines.size(), lines.size());
    // Refused and ignored lines stay in the list. The numbers start at 1 and are the ones remarks
    // such as "remplacée par la ligne 4" refer to.
    for (int i = 0; i < lines.size(); ++i) {
        QCOMPARE(review.lines.at(i).number, i + 1);
        QCOMPARE(review.lines.at(i).text, lines.at(i));
        const bool refused = review.lines.at(i).verdict == ReviewLine::Verdict::Refused;
        // Holds both ways: a refused line has an error to show, and a line that is written or an
        // ignored header has none.
        QCOMPARE(refused, review.lines.at(i).error != ResultLineError::None);
    }
}

// A file of column names alone: nothing to write and nothing refused either.
void tst_ScoreReview::onlyHeader()
{
    const TargetMap targets = readTargetRows(smallInstallation());
    const ScoreReview review = reviewScoreLines({QStringLiteral("Cible;Nb10;Nb9")}, &targets);
    QCOMPARE(review.scores, 0);
    QCOMPARE(review.leftOut, 0);
    // The lines to write come out empty as well, so the ignored header does not slip in among
    // them.
    QVERIFY(review.usableLines().isEmpty());
    QVERIFY(!review.firstRefused()); // so the box tells no refused line
}

// What most refused lines share is said in words, and only then.
void tst_ScoreReview::refusedCause_data()
{
    // Only the refused lines count when looking for a cause; lines that read are left out of the
    // proportion.
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("cause");

    // The sentences are taken from the messages, so the cases check which cause is chosen and not
    // how it is worded.
    const QString quotes = quotedValuesText();
    const QString decimals = decimalValuesText();
    // Each line kept in one cell: the quotes hold every value at once.
    QTest::newRow("whole lines in quotes")
        << QStringList{QStringLiteral("\"65;12;16;128;131;120;127\""), QStringLiteral("\"66;6;12;106;121;118;117\""),
                       QStringLiteral("x;1;2;3;4;5;6")}
        << quotes;
    // Both causes fit this line. The decimal is the one told: a quoted "65" reads well, so taking
    // the quotes away would not help, while 12,5 would still be refused.
    QTest::newRow("quoted decimals are decimals first")
        << QStringList{QStringLiteral("\"65\";\"12,5\";16;128;131;120;127")} << decimals;
    // A decimal may be written with a comma or a point, and 118.0 counts as one though its value
    // is whole. Both lines are refused for the same cause, so it is told.
    QTest::newRow("decimals, commas in semicolons")
        << QStringList{QStringLiteral("65;12;16;128,5;131;120;127"), QStringLiteral("66;6;12;106;121;118.0;117")}
        << decimals;
    // One refused line in two is not most of them, so no cause is named.
    QTest::newRow("decimals in half the lines only")
        << QStringList{QStringLiteral("65;12;16;128,5;131;120;127"), QStringLiteral("abc;1;2;3;4;5;6")} << QString();
    // Three lines are refused and one of them holds quotes. The last line reads well and does not
    // enter the count.
    QTest::newRow("quotes in a minority")
        << QStringList{QStringLiteral("\"65;12\";16;128;131;120;127"), QStringLiteral("abc;1;2;3;4;5;6"),
                       QStringLiteral("x;1;2;3;4;5;6"), line(65)}
        << QString();
    QTest::newRow("letters, no visible cause") << QStringList{QStringLiteral("abc;1;2;3;4;5;6")} << QString();
    // The quoted line is read as a normal score, so the single refused line is "abc;...", which
    // holds no quotes.
    QTest::newRow("quoted lines that read are not refused")
        << QStringList{QStringLiteral("\"65\";\"12\";\"16\";\"128\";\"131\";\"120\";\"127\""),
                       QStringLiteral("abc;1;2;3;4;5;6")}
        << QString();
}

void tst_ScoreReview::refusedCause()
{
    QFETCH(QStringList, lines);
    // Without targets, so that no line is refused for an unknown one and the refusals come from
    // the text of the lines alone.
    const ScoreReview review = reviewScoreLines(lines, nullptr);
    QTEST(refusedLinesCause(review), "cause");

    // The box's first detail line, before the first refused line; the
    // console's line after the text.
    const Notice notice = noScoreNotice(review.firstRefused(), {}, refusedLinesCause(review));
    QFETCH(QString, cause);
    const QStringList details = notice.details.split(QLatin1Char('\n'));
    // Without a cause the details start at once with the first refused line, "Ligne ...". With
    // one, the cause comes before it.
    QCOMPARE(details.first().startsWith(QStringLiteral("Ligne ")), cause.isEmpty());
    if (!cause.isEmpty()) {
        QCOMPARE(details.first(), cause);
        // The console puts the cause last, where the box puts it first.
        QCOMPARE(notice.console.split(QLatin1Char('\n')).last(), cause);
    }
}

// With the table read first, each line knows the score there and what it
// does to it.
void tst_ScoreReview::scoreNow_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("table"); // the read-back query's answer before; null: not read
    // The score now, as a text: the stored totals, a dash when the table has no row for the
    // target, or empty when nothing can be said.
    QTest::addColumn<QStringList>("current");
    QTest::addColumn<QStringList>("remarks");
    QTest::addColumn<QStringList>("heading"); // after the groups' line
    QTest::addColumn<QString>("warnings");

    // The dash shown for a target without a score. It means that the table was read and holds
    // nothing, unlike an empty text.
    const QString none = QString(QChar(0x2014));
    // The stored totals are 506 with equal values, 520, 400 and none, against 506 written. Only 66
    // and 67 count as replaced: the unchanged 65 does not. Only 66 goes down and is to check. The
    // row of target 1 concerns no line of the file and changes nothing.
    QTest::newRow("new, unchanged, replaced, lower")
        << QStringList{line(65), line(66), line(67), line(68)}
        << QStringList{QStringLiteral("IDCibles;score_total;nb10;nb9;s1;s2;s3;s4"),
                       QStringLiteral("65;506;12;16;128;131;120;127"), QStringLiteral("66;520;13;19;132;132;125;131"),
                       QStringLiteral("67;400;2;10;100;100;100;100"), QStringLiteral("1;357;6;12;106;121;118;12")}
        << QStringList{QStringLiteral("506"), QStringLiteral("520"), QStringLiteral("400"), none}
        << QStringList{QStringLiteral("inchangé"), QStringLiteral("remplace 520 ; score en baisse (520 → 506)"),
                       QStringLiteral("remplace 400"), QStringLiteral("nouveau")}
        << QStringList{QStringLiteral("2 de ces cibles ont déjà un score dans Result'arc : il sera remplacé."),
                       without(2), QStringLiteral("1 ligne à vérifier.")}
        << QStringLiteral("1 score en baisse");
    // The total alone does not make a line unchanged.
    QTest::newRow("same total, other tens")
        << QStringList{line(65)} << QStringList{QStringLiteral("65;506;11;16;128;131;120;127")}
        << QStringList{QStringLiteral("506")} << QStringList{QStringLiteral("remplace 506")}
        << QStringList{QStringLiteral("1 de ces cibles a déjà un score dans Result'arc : il sera remplacé."),
                       without(5)}
        << QString();
    // The stored 507 is shown and compared as it stands, not recomputed from the series, which add
    // up to 506. Though the 10s, 9s and series are equal, the line is therefore no unchanged one
    // but a score going down.
    QTest::newRow("a stored total that is not the sum of the series")
        << QStringList{line(65)} << QStringList{QStringLiteral("65;507;12;16;128;131;120;127")}
        << QStringList{QStringLiteral("507")}
        << QStringList{QStringLiteral("remplace 507 ; score en baisse (507 → 506)")}
        << QStringList{QStringLiteral("1 de ces cibles a déjà un score dans Result'arc : il sera remplacé."),
                       without(5), QStringLiteral("1 ligne à vérifier.")}
        << QStringLiteral("1 score en baisse");
    // The line written says what it does; the one it replaces does nothing.
    QTest::newRow("a duplicate giving the values there")
        << QStringList{line(65), line(65, QStringLiteral("13;19;132;132;125;131"))}
        << QStringList{QStringLiteral("65;520;13;19;132;132;125;131")}
        << QStringList{QStringLiteral("520"), QStringLiteral("520")}
        << QStringList{QStringLiteral("remplacée par la ligne 2"),
                       QStringLiteral("inchangé ; écrite (remplace la ligne 1)")}
        << QStringList{without(5), QStringLiteral("2 lignes à vérifier.")}
        << QStringLiteral("1 cible donnée plusieurs fois");
    // Totals are told from the lowest, whichever row comes first. A drop is judged against the
    // highest: 506 is no drop from 480 and 506, but is one from 480 and 530. For 65 one row
    // already holds the very values, yet the line is not called unchanged because another row
    // differs.
    QTest::newRow("two rows for one target, in either order")
        << QStringList{line(65), line(66)}
        << QStringList{QStringLiteral("65;506;12;16;128;131;120;127"), QStringLiteral("65;480;4;19;121;118;121;120"),
                       QStringLiteral("66;480;4;19;121;118;121;120"), QStringLiteral("66;530;4;19;121;118;121;170")}
        << QStringList{QStringLiteral("480 et 506"), QStringLiteral("480 et 530")}
        << QStringList{QStringLiteral("remplace 480 et 506"),
                       QStringLiteral("remplace 480 et 530 ; score en baisse (530 → 506)")}
        << QStringList{QStringLiteral("2 de ces cibles ont déjà un score dans Result'arc : il sera remplacé."),
                       without(4), QStringLiteral("1 ligne à vérifier.")}
        << QStringLiteral("1 score en baisse");
    // The score now is empty and not a dash, and the remark does not say "nouveau": without the
    // table nobody knows whether a score was there.
    QTest::newRow("table not read")
        << QStringList{line(65), QStringLiteral("66;1;2")} << QStringList() << QStringList{QString(), QString()}
        << QStringList{QString(), QStringLiteral("Trop peu de valeurs: 66;1;2")}
        << QStringList{without(5), QStringLiteral("1 ligne laissée de côté.")} << QString();
    // The table does hold 520 for target 66, but its line is refused and nothing will replace that
    // score. So no score is shown beside it and the heading announces no replacement.
    QTest::newRow("a refused line has no score now")
        << QStringList{line(65), QStringLiteral("66;1;2")} << QStringList{QStringLiteral("66;520;13;19;132;132;125;131")}
        << QStringList{none, QString()}
        << QStringList{QStringLiteral("nouveau"), QStringLiteral("Trop peu de valeurs: 66;1;2")}
        << QStringList{without(5), QStringLiteral("1 ligne laissée de côté.")} << QString();
}

void tst_ScoreReview::scoreNow()
{
    QFETCH(QStringList, lines);
    QFETCH(QStringList, table);
    QFETCH(QStringList, heading);

    const TargetMap targets = readTargetRows(smallInstallation());
    TableSnapshot before;
    // An empty list stands for a table that was not read, so the snapshot keeps its default state.
    // Passing the list to the reader would give a table read and empty, and the lines would be
    // called new.
    if (!table.isEmpty()) {
        before = readTableSnapshot(table);
        QVERIFY(before.read);
    }
    const ScoreReview review = reviewScoreLines(lines, &targets, &before);
    QStringList current;
    for (const ReviewLine &reviewed : review.lines)
        current.append(currentScoreText(review, reviewed));
    QTEST(current, "current");
    QTEST(remarksOf(review), "remarks");
    // Skips the question and the single line of groups. The cases all write to Vichy's first
    // shoot; one with a second group would shift the rest of the heading.
    QCOMPARE(reviewHeading(review).mid(2), heading);
    QTEST(::warningsText(review.warnings), "warnings");
    // The flag that decides whether to ask and the text of the question must agree, or the user
    // would be asked about nothing or not asked at all.
    QCOMPARE(review.warnings.any(), !::warningsText(review.warnings).isEmpty());
}

// The archers of the shoot that no line gives, named under the table; the
// duels' targets are no archers missing.
void tst_ScoreReview::withoutScore()
{
    const TargetMap targets = readTargetRows(smallInstallation());
    // Targets 65 and 67 are missing from the first shoot and 105 from the second. The lines are
    // out of order on purpose of the comparison: the names must come in the order of the targets,
    // not of the file.
    const ScoreReview review = reviewScoreLines({line(66), line(104), line(68), line(70), line(69)}, &targets);
    QCOMPARE(withoutScoreLines(review),
             (QStringList{QStringLiteral("Sans score dans ce fichier : 2 archers du départ 1 — NOM65 Prénom65 "
                                         "(cible 65), NOM67 Prénom67 (cible 67)"),
                          QStringLiteral("Sans score dans ce fichier : 1 archer du départ 2 — NOM105 Prénom105 "
                                         "(cible 105)")}));
    // Skips the question and two group lines, as this file writes to two shoots.
    QCOMPARE(reviewHeading(review).mid(3),
             (QStringList{QStringLiteral("2 archers du départ 1 n'ont pas de score dans ce fichier."),
                          QStringLiteral("1 archer du départ 2 n'a pas de score dans ce fichier.")}));
    // Nothing is written for them.
    QCOMPARE(review.scores, 5);
    // The lines to write are as many as the scores counted: archers without a score add no line of
    // zeros.
    QCOMPARE(review.usableLines().size(), 5);

    // Every archer given, or the targets unknown: nobody is missing.
    QVERIFY(withoutScoreLines(reviewScoreLines({line(65), line(66), line(67), line(68), line(69), line(70)}, &targets))
                .isEmpty());
    // Without targets there is no list of archers to compare with, so nothing is told rather than
    // everyone being missing.
    QVERIFY(withoutScoreLines(reviewScoreLines({line(66)}, nullptr)).isEmpty());
    // With no name to show, the target is told by its number alone, without empty brackets.
    QCOMPARE(targetNamed(12, QString()), QStringLiteral("cible 12"));
}

// The shoot the file writes to, against the last export made for ZELKOR.
void tst_ScoreReview::lastExport_data()
{
    // Each case compares the shoot most lines write to with a remembered export. The expected line
    // names both, and the warnings say how many scores would land in a shoot other than the
    // exported one.
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("table"); // before; empty: not read
    QTest::addColumn<qint64>("competition"); // the last export's; shoot 0: none
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("shoot");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("told"); // the heading's line; empty: none
    QTest::addColumn<QString>("warnings");

    // Shown as 17/12/2026, day first, whereas the labels keep the date as the table gives it.
    const QDate made(2026, 12, 17);
    const QString montlucon1 = QStringLiteral(". Ce fichier écrit dans : ") + montlucon + QStringLiteral(", départ 1.");
    const QString vichy1 = QStringLiteral(". Ce fichier écrit dans : ") + vichy + QStringLiteral(", départ 1.");
    const QString lastWas = QStringLiteral("Le dernier export pour ZELKOR était : ");
    // Shoot 0 means that no export is remembered, so there is nothing to compare and no line in
    // the heading.
    QTest::newRow("none remembered") << QStringList{line(1), line(2)} << QStringList() << qint64(0) << QString() << 0
                                     << QDate() << QString() << QString();
    // Competition 2 and shoot 1 both match where the lines go, so neither a line nor a warning
    // appears, although an export is remembered.
    QTest::newRow("the same shoot") << QStringList{line(65), line(66)} << QStringList() << qint64(2) << vichy << 1
                                    << made << QString() << QString();
    // Montluçon's finished results, after the export of Vichy's first shoot.
    QTest::newRow("another competition")
        << QStringList{line(1), line(2), line(3)}
        << QStringList{QStringLiteral("1;520;13;19;132;132;125;131"), QStringLiteral("2;506;12;16;128;131;120;127")}
        << qint64(2) << QStringLiteral("Concours salle de Vichy") << 1 << made
        << lastWas + QStringLiteral("Concours salle de Vichy, départ 1 (17/12/2026)") + montlucon1
        << QStringLiteral("1 score en baisse, 1 score d'une autre compétition remplacé, "
                          "1 score pour une autre compétition");
    // Both targets go from 505 to 506. They count as replaced and not as new, and since the scores
    // rise there is no warning of a drop beside it.
    QTest::newRow("another competition, every score replaced")
        << QStringList{line(1), line(2)}
        << QStringList{QStringLiteral("1;505;12;16;128;131;120;126"), QStringLiteral("2;505;12;16;128;131;120;126")}
        << qint64(2) << vichy << 1 << made << lastWas + vichy + QStringLiteral(", départ 1 (17/12/2026)") + montlucon1
        << QStringLiteral("2 scores d'une autre compétition remplacés");
    // Exported from the command line: the label is Result'arc's.
    QTest::newRow("another shoot of the same competition")
        << QStringList{line(65), line(66)} << QStringList{QStringLiteral("104;1;0;0;1;0;0;0")} << qint64(2)
        << QString() << 2 << made << lastWas + vichy + QStringLiteral(", départ 2 (17/12/2026)") + vichy1
        << QStringLiteral("2 scores pour un autre départ");
    // Target 65 already holds the values to be written, so writing it changes nothing and it is
    // counted neither as replaced nor as new. Only 66, going from 505 to 506, is left.
    QTest::newRow("one score for another shoot, unchanged ones harm nothing")
        << QStringList{line(65), line(66)}
        << QStringList{QStringLiteral("65;506;12;16;128;131;120;127"), QStringLiteral("66;505;12;16;128;131;120;126")}
        << qint64(2) << QString() << 2 << made << lastWas + vichy + QStringLiteral(", départ 2 (17/12/2026)") + vichy1
        << QStringLiteral("1 score d'un autre départ remplacé");
    // Competition 9 is in no target row and the export has no label, so its number stands in. The
    // invalid date drops the brackets. With the table not read, the score counts as new and not as
    // replaced.
    QTest::newRow("a competition Result'arc no longer has, no date, table not read")
        << QStringList{line(65)} << QStringList() << qint64(9) << QString() << 1 << QDate()
        << lastWas + QStringLiteral("compétition 9, départ 1") + vichy1
        << QStringLiteral("1 score pour une autre compétition");
    // A line of another competition than the file's is told as such once.
    QTest::newRow("the export's shoot, a line of another competition")
        << QStringList{line(65), line(1), line(66)} << QStringList() << qint64(2) << vichy << 1 << made << QString()
        << QStringLiteral("1 ligne d'une autre compétition");
}

void tst_ScoreReview::lastExport()
{
    QFETCH(QStringList, lines);
    QFETCH(QStringList, table);
    QFETCH(QString, told);

    LastExport last;
    QFETCH(qint64, competition);
    last.competition = competition;
    QFETCH(QString, label);
    last.label = label;
    QFETCH(int, shoot);
    last.shoot = shoot;
    QFETCH(QDate, date);
    last.date = date;

    const TargetMap targets = readTargetRows(smallInstallation());
    // Stays unread when the case gives no rows, as in scoreNow(); an empty table would have to be
    // told apart by a column of its own.
    TableSnapshot before;
    if (!table.isEmpty())
        before = readTableSnapshot(table);
    const ScoreReview review = reviewScoreLines(lines, &targets, &before, &last);
    const QStringList heading = reviewHeading(review);
    const QStringList exportLines =
        heading.filter(QStringLiteral("Le dernier export pour ZELKOR"));
    // The whole filtered list is compared, so the line must appear exactly once when expected and
    // not at all otherwise.
    QCOMPARE(exportLines, told.isEmpty() ? QStringList() : QStringList{told});
    QTEST(::warningsText(review.warnings), "warnings");

    // Without a last export, the same file is not compared.
    const ScoreReview unremembered = reviewScoreLines(lines, &targets, &before, nullptr);
    QVERIFY(reviewHeading(unremembered).filter(QStringLiteral("Le dernier export")).isEmpty());
    // The counters have to be zero too, not just the heading: they take part in the question asked
    // before writing.
    QCOMPARE(unremembered.warnings.otherShootReplaced + unremembered.warnings.otherShootNew, 0);
}

// The question before writing past warnings names each kind with its count.
void tst_ScoreReview::warningsText_data()
{
    // The order of the six numbers is the one in which the test fills the fields; changing one
    // side without the other would test the wrong kinds.
    QTest::addColumn<QVector<int>>("counts"); // impossible, lower, duplicated, other competition, replaced, new
    QTest::addColumn<bool>("sameCompetition");
    QTest::addColumn<QString>("question");

    // Kinds with a count of zero are left out, so two of six remain. The same 39 lines may count
    // under more than one kind.
    QTest::newRow("the rank column after Vichy's export")
        << QVector<int>{39, 0, 0, 0, 39, 0} << false
        << QStringLiteral("Écrire quand même ? 39 lignes impossibles, 39 scores d'une autre compétition remplacés.");
    QTest::newRow("one of each")
        << QVector<int>{1, 1, 1, 1, 1, 1} << false
        << QStringLiteral("Écrire quand même ? 1 ligne impossible, 1 score en baisse, 1 cible donnée plusieurs fois, "
                          "1 ligne d'une autre compétition, 1 score d'une autre compétition remplacé, "
                          "1 score pour une autre compétition.");
    // The flag changes the wording of the last two kinds only, from "une autre compétition" to "un
    // autre départ". The fourth kind, lines foreign to the file's own competition, keeps its
    // words.
    QTest::newRow("several of each, another shoot")
        << QVector<int>{2, 3, 4, 5, 6, 7} << true
        << QStringLiteral("Écrire quand même ? 2 lignes impossibles, 3 scores en baisse, 4 cibles données plusieurs "
                          "fois, 5 lignes d'une autre compétition, 6 scores d'un autre départ remplacés, 7 scores pour "
                          "un autre départ.");
    QTest::newRow("lower scores alone") << QVector<int>{0, 2, 0, 0, 0, 0} << false
                                        << QStringLiteral("Écrire quand même ? 2 scores en baisse.");
}

void tst_ScoreReview::warningsText()
{
    QFETCH(QVector<int>, counts);
    QFETCH(bool, sameCompetition);

    // The counters start at zero, as the last check of this test confirms, so the fields set below
    // are all that counts.
    ReviewWarnings warnings;
    warnings.impossible = counts.at(0);
    warnings.lower = counts.at(1);
    warnings.duplicated = counts.at(2);
    warnings.otherCompetition = counts.at(3);
    warnings.otherShootReplaced = counts.at(4);
    warnings.otherShootNew = counts.at(5);
    warnings.otherShootSameCompetition = sameCompetition;
    QVERIFY(warnings.any());
    QTEST(writeAnywayQuestion(warnings), "question");

    // Where no one can be asked: nothing written, status 8's verdict.
    const Notice stopped = linesToCheckNotice(warnings);
    // With nobody to ask, the verdict stops the writing; the console text repeats the same
    // warnings and then says how to write anyway.
    QCOMPARE(stopped.verdict, Notice::Verdict::ToCheck);
    QCOMPARE(stopped.console,
             ::warningsText(warnings) + QStringLiteral(".\ndes lignes sont à vérifier : rien n'a été écrit ; "
                                                       "relancez avec --force pour écrire quand même"));
    QVERIFY(!ReviewWarnings().any());
}

// The read-back knows only the scores written here, without the table of before. Rows of other
// targets are therefore passed over.
void tst_ScoreReview::readBack_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("shownText");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("details");

    // 65 given twice: the later line's values are the ones to find, and the
    // targets are told in the order of the lines written last.
    const QStringList lines{line(65, QStringLiteral("1;1;1;1;1;1")), line(66), line(65), QStringLiteral("x;1")};
    const QString row65 = QStringLiteral("65;506;12;16;128;131;120;127");
    const QString row66 = QStringLiteral("66;506;12;16;128;131;120;127");
    // The rows come back in another order and with a target the file does not name. Neither
    // matters: scores are looked up by target.
    QTest::newRow("all there")
        << lines
        << QStringList{QStringLiteral("IDCibles;score_total;nb10;nb9;s1;s2;s3;s4"),
                       QStringLiteral("1;520;13;19;132;132;125;131"), row66, row65}
        << QStringLiteral("Result'arc montre 2 des 2 scores écrits.") << QString() << QString();
    // The answer is readable but lacks both targets, which is told as "absente" and not as a
    // reading failure.
    QTest::newRow("nothing written")
        << lines << QStringList{QStringLiteral("1;520;13;19;132;132;125;131")}
        << QStringLiteral("Result'arc montre 0 des 2 scores écrits.")
        << QStringLiteral("Result'arc ne montre pas les scores écrits pour 2 cibles.")
        << QStringLiteral("cible 66 : écrit 506, lu : absente\ncible 65 : écrit 506, lu : absente\n") + beforeUpdate;
    // The table holds 1;1;1;1;1;1 with a total of 4, the values of the first line for 65.
    // Accepting any line of the file would let this pass; only the last one counts.
    QTest::newRow("the replaced line's values")
        << lines << QStringList{QStringLiteral("65;4;1;1;1;1;1;1"), row66}
        << QStringLiteral("Result'arc montre 1 des 2 scores écrits.")
        << QStringLiteral("Result'arc ne montre pas les scores écrits pour 1 cible.")
        << QStringLiteral("cible 65 : écrit 506, lu 4\n") + beforeUpdate;
    // The totals agree, 506 and 506, but the 10s are 11 instead of 12. All the values are
    // compared, which explains a message with the same number on both sides.
    QTest::newRow("same total, other tens")
        << lines << QStringList{row65, QStringLiteral("66;506;11;16;128;131;120;127")}
        << QStringLiteral("Result'arc montre 1 des 2 scores écrits.")
        << QStringLiteral("Result'arc ne montre pas les scores écrits pour 1 cible.")
        << QStringLiteral("cible 66 : écrit 506, lu 506\n") + beforeUpdate;
    // Several rows of one target are told from the lowest total.
    QTest::newRow("two rows for one target")
        << lines << QStringList{row65, row66, QStringLiteral("66;480;4;19;121;118;121;120")}
        << QStringLiteral("Result'arc montre 1 des 2 scores écrits.")
        << QStringLiteral("Result'arc ne montre pas les scores écrits pour 1 cible.")
        << QStringLiteral("cible 66 : écrit 506, lu 480 et 506\n") + beforeUpdate;
    // Twice 2147483647 is 4294967294, which a signed 32-bit number would turn into -2. The total
    // computed from the line must match the one in the table.
    QTest::newRow("a total past 32 bits")
        << QStringList{line(65, QStringLiteral("0;0;2147483647;2147483647;0;0"))}
        << QStringList{QStringLiteral("65;4294967294;0;0;2147483647;2147483647;0;0")}
        << QStringLiteral("Result'arc montre 1 sur 1 score écrit.") << QString() << QString();

    QStringList many;
    QString details;
    // Twelve lines are written, but only the first ten enter the expected details, while the text
    // still counts 12.
    for (int id = 1; id <= 12; ++id) {
        many.append(line(id));
        if (id <= 10)
            details += QStringLiteral("cible %1 : écrit 506, lu : absente\n").arg(id);
    }
    QTest::newRow("ten targets told, not more")
        << many << QStringList() << QStringLiteral("Result'arc montre 0 des 12 scores écrits.")
        << QStringLiteral("Result'arc ne montre pas les scores écrits pour 12 cibles.") << details + beforeUpdate;
}

void tst_ScoreReview::readBack()
{
    QFETCH(QStringList, lines);
    QFETCH(QStringList, rows);
    QFETCH(QString, text);

    // The targets are not needed to read back: the lines to look for come from the file.
    const ScoreReview review = reviewScoreLines(lines, nullptr);
    const ReadBack readBack = compareReadBack(review, nullptr, rows);
    QVERIFY(readBack.readable);
    // The null pointer in the call above says that no table was kept, so no statement about other
    // targets may be made.
    QVERIFY(!readBack.beforeKnown);
    QCOMPARE(readBack.written, review.scores);
    QTEST(readBackShownText(readBack), "shownText");
    // An empty text in the case stands for a complete read-back; the box and its details are
    // compared only when there is something to tell.
    QCOMPARE(readBack.complete(), text.isEmpty());
    if (!readBack.complete()) {
        QCOMPARE(verificationText(readBack), text);
        QTEST(verificationDetails(readBack), "details");
    }
}

// With the table read before the update, every target the script did not
// write must be as it was; after a failed script, what the table holds.
void tst_ScoreReview::readBackAgainstBefore_data()
{
    QTest::addColumn<QStringList>("lines");
    // Needed as a column of its own because an empty table and an unread one are different cases
    // here, and both have an empty list of rows.
    QTest::addColumn<bool>("beforeRead");
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<QString>("text");    // the Vérification box's; empty: all as it should be
    QTest::addColumn<QString>("details");
    QTest::addColumn<QString>("holds");   // what a failed script leaves

    const QStringList lines{line(65), line(66)};
    const QString row1 = QStringLiteral("1;520;13;19;132;132;125;131");
    const QString row2 = QStringLiteral("2;480;4;19;121;118;121;120");
    const QString row3 = QStringLiteral("3;357;6;12;106;121;118;12");
    const QString row65 = QStringLiteral("65;506;12;16;128;131;120;127");
    const QString row66 = QStringLiteral("66;506;12;16;128;131;120;127");
    // Target 65 goes from 400 to 506 and 66 appears. Both were written, so these are not changes
    // to other targets; target 1 is the same in both tables, though at another place.
    QTest::newRow("the targets written changed, the others as they were")
        << lines << true << QStringList{row1, QStringLiteral("65;400;2;10;100;100;100;100")}
        << QStringList{row66, row1, row65} << QString() << QString()
        << QStringLiteral("Result'arc montre 2 des 2 scores écrits ; les autres cibles sont comme avant.");
    // A script helper that also deleted another target.
    QTest::newRow("another target removed")
        << lines << true << QStringList{row1, row2} << QStringList{row65, row66, row2}
        << QStringLiteral("Result'arc a aussi changé 1 autre cible : cible 1 (NOM1 Prénom1) supprimée")
        << beforeUpdate
        << QStringLiteral("Result'arc montre 2 des 2 scores écrits.\n"
                          "Result'arc a aussi changé 1 autre cible : cible 1 (NOM1 Prénom1) supprimée");
    // The others are told by rising target number, not by kind of change: 1, 3, 4, then 900.
    // Target 2 is equal in both tables and is not named. Target 900 is known but has no name, so
    // no brackets follow it.
    const QString four = QStringLiteral("Result'arc a aussi changé 4 autres cibles : cible 1 (NOM1 Prénom1) modifiée, "
                                        "cible 3 (NOM3 Prénom3) supprimée, cible 4 (NOM4 Prénom4) ajoutée, "
                                        "cible 900 ajoutée");
    // The missing score of 66 takes the text of the box and the other targets move to the details.
    // When all scores written are there, as in the case before, the other targets are the text
    // itself.
    QTest::newRow("added, changed, removed, and a score written missing")
        << lines << true << QStringList{row1, row2, row3}
        << QStringList{row65, QStringLiteral("1;519;13;19;132;132;125;130"), row2,
                       QStringLiteral("4;4;0;0;1;1;1;1"), QStringLiteral("900;0;0;0;0;0;0;0")}
        << QStringLiteral("Result'arc ne montre pas les scores écrits pour 1 cible.")
        << QStringLiteral("cible 66 : écrit 506, lu : absente\n") + four + QLatin1Char('\n') + beforeUpdate
        << QStringLiteral("Result'arc montre 1 des 2 scores écrits.\n") + four;
    // The two tables hold the same rows in another order, so nothing was changed, and that is said
    // in place of a count of scores.
    QTest::newRow("nothing changed")
        << lines << true << QStringList{row1, row2} << QStringList{row2, row1}
        << QStringLiteral("Result'arc ne montre pas les scores écrits pour 2 cibles.")
        << QStringLiteral("cible 65 : écrit 506, lu : absente\ncible 66 : écrit 506, lu : absente\n") + beforeUpdate
        << QStringLiteral("Rien n'a été changé dans Result'arc.");
    // The scores are all there, so the read-back is complete, and yet the table did not move.
    // After a failed script the second fact is the one to tell: the scores were there before it
    // ran.
    QTest::newRow("already there: the table as it was, every score shown")
        << lines << true << QStringList{row65, row66} << QStringList{row65, row66} << QString() << QString()
        << QStringLiteral("Rien n'a été changé dans Result'arc.");
    // The table of before was read and empty, so it can be said that the other targets are as
    // before; an unread one would not allow that.
    QTest::newRow("one score of one")
        << QStringList{line(65)} << true << QStringList() << QStringList{row65} << QString() << QString()
        << QStringLiteral("Result'arc montre 1 sur 1 score écrit ; les autres cibles sont comme avant.");
    QStringList twelve;
    QString tenNamed;
    // Targets 901 to 912 are in the table of before only, so they count as removed. They are in no
    // target row either, which leaves just the number to name them.
    for (int id = 901; id <= 912; ++id) {
        twelve.append(QString::number(id) + QStringLiteral(";0;0;0;0;0;0;0"));
        // Each name ends with a comma and a space, so that the ellipsis can follow the tenth one
        // directly.
        if (id <= 910)
            tenNamed += QStringLiteral("cible %1 supprimée, ").arg(id);
    }
    // The count stays 12 while ten are named. The same sentence serves the box and the text after
    // a failed script.
    QTest::newRow("ten others named, not more")
        << QStringList{line(65)} << true << twelve << QStringList{row65}
        << QStringLiteral("Result'arc a aussi changé 12 autres cibles : ") + tenNamed + QChar(0x2026) << beforeUpdate
        << QStringLiteral("Result'arc montre 1 sur 1 score écrit.\nResult'arc a aussi changé 12 autres cibles : ")
            + tenNamed + QChar(0x2026);
    // Without the table of before, only the scores written are compared.
    QTest::newRow("the table of before unread")
        << lines << false << QStringList() << QStringList{row65} << QStringLiteral("Result'arc ne montre pas les "
                                                                                   "scores écrits pour 1 cible.")
        << QStringLiteral("cible 66 : écrit 506, lu : absente\n") + beforeUpdate
        << QStringLiteral("Result'arc montre 1 des 2 scores écrits.");
}

void tst_ScoreReview::readBackAgainstBefore()
{
    QFETCH(QStringList, lines);
    QFETCH(bool, beforeRead);
    QFETCH(QStringList, before);
    QFETCH(QStringList, after);
    QFETCH(QString, text);

    // Adds a target with empty name, first name and club, in a competition of its own, for the
    // case where such a target is changed.
    const TargetMap targets = readTargetRows(smallInstallation()
                                             << QStringLiteral("900;;;;1;3;Autre;Riom;2026-03-01;0"));
    // Goes by the flag and not by the number of rows: an empty list with the flag set is a table
    // read and found empty.
    const TableSnapshot was = beforeRead ? readTableSnapshot(before) : TableSnapshot();
    QCOMPARE(was.read, beforeRead);
    const ScoreReview review = reviewScoreLines(lines, &targets, &was);
    const ReadBack readBack = compareReadBack(review, &was, after);
    QVERIFY(readBack.readable);
    QCOMPARE(readBack.beforeKnown, beforeRead);
    QCOMPARE(readBack.complete(), text.isEmpty());
    if (!text.isEmpty()) {
        QCOMPARE(verificationText(readBack), text);
        QTEST(verificationDetails(readBack), "details");
    }
    // Checked for complete read-backs as well, since a script may report a failure after having
    // written all its scores.
    QTEST(tableAfterFailureText(readBack), "holds");
}

void tst_ScoreReview::countTexts_data()
{
    QTest::addColumn<int>("written");
    QTest::addColumn<int>("leftOut");
    QTest::addColumn<QString>("text");

    // With no line left out, the sentence ends after the scores and does not mention zero lines.
    QTest::newRow("demo") << 39 << 0 << QStringLiteral("39 scores écrits et relus dans Result'arc.");
    // Both counts are singular, and so are the words that agree with them: "écrit et relu",
    // "laissée".
    QTest::newRow("one each") << 1 << 1
                              << QStringLiteral("1 score écrit et relu dans Result'arc, 1 ligne laissée de côté.");
    QTest::newRow("several left out")
        << 37 << 2 << QStringLiteral("37 scores écrits et relus dans Result'arc, 2 lignes laissées de côté.");
}

void tst_ScoreReview::countTexts()
{
    QFETCH(int, written);
    QFETCH(int, leftOut);
    QTEST(readBackCountText(written, leftOut), "text");
}

// The test class is declared in a .cpp file, so the output of moc has to be included after it;
// without that the code Q_OBJECT declares would have no definition and the program would not link.
OSTREL_CORE_TEST_MAIN(tst_ScoreReview)
#include "tst_scorereview.moc"
