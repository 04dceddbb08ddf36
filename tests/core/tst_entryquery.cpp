/*
 * Pins down the SQL sent to Result'arc and the reading of the rows that come back as fields
 * separated by semicolons. The competition query asks for the identifier first, then name, place
 * and date; the label and identifier tests rely on that order. Most tests take their cases from a
 * table, and the functions they call work on plain strings, with no database behind them. What
 * can't be read must be reported as such, by a null label or a false result, and not replaced with
 * a likely value.
 */
#include "ostrel.h"

#include "entryquery.h"
#include "expectedsql.h"
#include "testsupport.h"

#include <climits>

class tst_EntryQuery : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void competitionQueryText();
    void archerQueryText_data();
    void archerQueryText();
    void label_data();
    void label();
    void labelsKeepOrderAndSkipShortRows();
    void identifier_data();
    void identifier();
};

void tst_EntryQuery::cleanup()
{
    // Runs after each test, and after each row of a table. The check is retried with the event
    // loop running, since a window closed with a deferred delete is still listed for a moment.
    QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
}

void tst_EntryQuery::competitionQueryText()
{
    // Compared to the letter because the order of the columns is a contract: the first becomes the
    // identifier and the next three the label.
    QCOMPARE(competitionQuery(),
             QString("SELECT IDCompetition, lb_competition, Lieu_competition, "
                     "date_debut_competition FROM Competition"));
}

void tst_EntryQuery::archerQueryText_data()
{
    QTest::addColumn<qint64>("competitionId");
    QTest::addColumn<int>("shoot");
    QTest::addColumn<QString>("idText");
    QTest::addColumn<QString>("shootText");

    QTest::newRow("ordinary") << qint64(12) << 1 << "12" << "1";
    QTest::newRow("last shoot") << qint64(4) << 29 << "4" << "29";
    QTest::newRow("zero") << qint64(0) << 3 << "0" << "3";
    QTest::newRow("negative identifier") << qint64(-5) << 2 << "-5" << "2";
    QTest::newRow("largest identifier") << qint64(INT_MAX) << 7 << "2147483647" << "7";
    QTest::newRow("smallest identifier") << qint64(INT_MIN) << 7 << "-2147483648" << "7";
    // 3000000000 is above 2147483647, so an identifier narrowed to int on the way would come out
    // negative.
    QTest::newRow("identifier past 32 bits") << qint64(3000000000LL) << 7 << "3000000000" << "7";
    // Same digits in both places: each value must land in its own slot.
    QTest::newRow("identifier looks like a shoot") << qint64(1) << 10 << "1" << "10";
}

void tst_EntryQuery::archerQueryText()
{
    QFETCH(qint64, competitionId);
    QFETCH(int, shoot);
    QFETCH(QString, idText);
    QFETCH(QString, shootText);

    const QString sql = archerQuery(competitionId, shoot);
    QCOMPARE(sql, expectedArcherQuery(idText, shootText));
    // The exact comparison covers these already; they tell which part is wrong when it fails. The
    // " AND" and the closing bracket mark the end of each number, so 1 can't pass for 10. A "%"
    // left over would be a placeholder not filled in.
    QVERIFY(!sql.startsWith(QLatin1Char(' ')));
    QVERIFY(sql.endsWith("Engagement.no_depart=" + shootText + ")"));
    QVERIFY(sql.contains("Engagement.IDCompetition=" + idText + " AND"));
    QVERIFY(!sql.contains(QLatin1Char('%')));
}

void tst_EntryQuery::label_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<bool>("labelled");
    QTest::addColumn<QString>("label");

    QTest::newRow("four fields") << "12;Championnat;Paris;2024-03-01" << true
                                 << "Championnat Paris 2024-03-01";
    QTest::newRow("extra fields ignored") << "1;Coupe;Lyon;2024-05-02;x;y" << true
                                          << "Coupe Lyon 2024-05-02";
    // Three empty fields joined by single spaces give two spaces. Such a label is blank but
    // present, unlike that of a row with fewer than four fields.
    QTest::newRow("empty fields kept") << "5;;;" << true << "  ";
    QTest::newRow("empty place") << "5;Open;;2024" << true << "Open  2024";
    QTest::newRow("fields not trimmed") << "7; Salle ; Rennes ;2024" << true
                                        << " Salle   Rennes  2024";
    QTest::newRow("header line") << "IDCompetition;lb_competition;Lieu_competition;date" << true
                                 << "lb_competition Lieu_competition date";
    QTest::newRow("three fields") << "12;Championnat;Paris" << false << QString();
    QTest::newRow("three empty fields") << ";;" << false << QString();
    QTest::newRow("one field") << "12" << false << QString();
    QTest::newRow("empty row") << "" << false << QString();
    QTest::newRow("comma separated") << "12,Championnat,Paris,2024" << false << QString();
}

void tst_EntryQuery::label()
{
    QFETCH(QString, row);
    QFETCH(bool, labelled);
    QFETCH(QString, label);

    const QString got = competitionLabel(row);
    // A null string means no label. The list version must agree with it row by row: a row without
    // label is left out and does not become an empty entry.
    QCOMPARE(!got.isNull(), labelled);
    if (labelled) {
        QCOMPARE(got, label);
        QCOMPARE(Ostrel::competitionLabels({row}), QStringList{label});
    } else {
        QCOMPARE(Ostrel::competitionLabels({row}), QStringList());
    }
}

void tst_EntryQuery::labelsKeepOrderAndSkipShortRows()
{
    // Six rows give four labels, so a label's position is not its row's: "Open Brest 2023" is the
    // second label but the fourth row.
    const QStringList rows{"3;Coupe;Lyon;2024-05-02", "4;Sans lieu", "", "1;Open;Brest;2023",
                           "9;;;", "2;Salle;Nantes;2022"};
    QCOMPARE(Ostrel::competitionLabels(rows),
             (QStringList{"Coupe Lyon 2024-05-02", "Open Brest 2023", "  ", "Salle Nantes 2022"}));
    QCOMPARE(Ostrel::competitionLabels({}), QStringList());
}

void tst_EntryQuery::identifier_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<qint64>("identifier");

    QTest::newRow("plain") << "12;Championnat;Paris;2024" << true << qint64(12);
    QTest::newRow("only field") << "42" << true << qint64(42);
    QTest::newRow("blanks around") << " 7 ;Coupe;Lyon;2024" << true << qint64(7);
    QTest::newRow("plus sign") << "+8;a;b;c" << true << qint64(8);
    QTest::newRow("negative") << "-3;a;b;c" << true << qint64(-3);
    QTest::newRow("leading zeros") << "007;a;b;c" << true << qint64(7);
    QTest::newRow("largest") << "2147483647;a;b;c" << true << qint64(INT_MAX);
    QTest::newRow("smallest") << "-2147483648;a;b;c" << true << qint64(INT_MIN);
    QTest::newRow("past 32 bits") << "2147483648;a;b;c" << true << qint64(2147483648LL);
    QTest::newRow("three thousand million") << "3000000000;a;b;c" << true << qint64(3000000000LL);
    // This is 2^63, one more than a qint64 can hold: it must be refused and not wrapped to a
    // negative number.
    QTest::newRow("too large") << "9223372036854775808;a;b;c" << false << qint64(0);
    QTest::newRow("header") << "IDCompetition;lb_competition;Lieu_competition;date" << false << qint64(0);
    QTest::newRow("empty first field") << ";a;b;c" << false << qint64(0);
    QTest::newRow("blank first field") << "  ;a;b;c" << false << qint64(0);
    QTest::newRow("empty row") << "" << false << qint64(0);
    QTest::newRow("decimal") << "1.0;a;b;c" << false << qint64(0);
    // Blanks are accepted around the number, as in " 7 ", but not inside it.
    QTest::newRow("thousands") << "1 000;a;b;c" << false << qint64(0);
    QTest::newRow("hexadecimal") << "0x1A;a;b;c" << false << qint64(0);
    QTest::newRow("trailing letter") << "12a;a;b;c" << false << qint64(0);
    QTest::newRow("two signs") << "--3;a;b;c" << false << qint64(0);
    QTest::newRow("comma separated") << "12,a,b,c" << false << qint64(0);
}

void tst_EntryQuery::identifier()
{
    QFETCH(QString, row);
    QFETCH(bool, readable);
    QFETCH(qint64, identifier);

    // No row expects -999, so a call that returns true without storing a number is caught. For an
    // unreadable row the stored value is left unchecked: callers must go by the result.
    qint64 got = -999;
    QCOMPARE(competitionIdentifier(row, &got), readable);
    if (readable)
        QCOMPARE(got, identifier);
}

OSTREL_TEST_MAIN(tst_EntryQuery)
#include "tst_entryquery.moc"
