/*
 * Checks how one line of shooting results becomes a record and then a pair of SQL statements, or a
 * refusal with its two messages. Data tables feed the lower steps first (a number field, then the
 * cutting of a line into fields), then whole lines that must be accepted or refused. Whole lines
 * go through two routes, the one-pass parser and a split-then-read helper kept here, and both must
 * give the same outcome. A last table covers the text cleaned for display on a console.
 */
#include "ostrel.h"
#include "scoreline.h"

#include "testsupport.h"

#include <limits>

namespace {

// Expected deletion for the rows whose identifier reads as 12, however the line spells it: "+12",
// "012" or a quoted 12.
const char deleteOf12[] = "DELETE FROM Resultat WHERE Resultat.IDCibles = 12";

// Builds the expected insertion from the values alone, in column order: identifier, total, nb10,
// nb9, then the four series. The total is not a field of the line, so a row has to state it: 90,
// 88, 91 and 87 give 356. The comparison is on the exact text, spaces included.
QString insertOf(const QString &values)
{
    return QStringLiteral("INSERT INTO Resultat ( IDCibles, score_total, nb10, nb9, "
                          "Result_serie[1], Result_serie[2], Result_serie[3], "
                          "Result_serie[4]) VALUES (")
        + values + QLatin1Char(')');
}

// The same reading put together from the two public steps: parseResultLine
// reads the fields in place and must agree with it on every line.
ResultLineError splitThenRead(const QString &line, ScoreRecord *record)
{
    const QStringList fields = splitResultLine(line);
    // The count is tested before any field is read, so a short line is reported as too short even
    // when one of its fields is also unreadable. Fields past the seventh are not looked at.
    if (fields.size() < 7)
        return ResultLineError::TooFewValues;
    // The identifier has its own 64-bit reader, which is why it stays out of the loop over the six
    // 32-bit fields.
    if (!readIdentifierField(fields.at(0), &record->id))
        return ResultLineError::Id;
    int *const targets[6] = {&record->nb10, &record->nb9, &record->series[0],
                             &record->series[1], &record->series[2], &record->series[3]};
    // Runs parallel to targets: entry i of both arrays belongs to field i + 1 of the line.
    // Changing the order of one without the other would report the wrong field.
    const ResultLineError errors[6] = {ResultLineError::Nb10,
                                       ResultLineError::Nb9, ResultLineError::Score1,
                                       ResultLineError::Score2, ResultLineError::Score3,
                                       ResultLineError::Score4};
    // Stops at the first unreadable field, so the leftmost one names the refusal. Fields before it
    // have already been written to the record by then.
    for (int i = 0; i < 6; ++i) {
        if (!readIntegerField(fields.at(i + 1), targets[i]))
            return errors[i];
    }
    return ResultLineError::None;
}

} // namespace

// Lets the enum be stored in a test data column and fetched back by refusedLine.
Q_DECLARE_METATYPE(ResultLineError)

// Readable failure messages for QCOMPARE (found through argument lookup).
char *toString(ResultLineError error)
{
    // QTest::toString returns a newly allocated string, which QCOMPARE frees after printing it; a
    // pointer to a literal must not be returned here. None is named separately because it stands
    // for success and not for a refusal with a message.
    return QTest::toString(error == ResultLineError::None ? QStringLiteral("None")
                                                          : resultLineDiagnostic(error));
}

// Qt Test pairs the slots by name: the _data slot fills a table first, then the slot of the same
// name runs once per row. The column names and types declared in the one must match the QFETCH
// calls in the other.
class tst_ScoreLine : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void integerField_data();
    void integerField();
    void identifierField_data();
    void identifierField();
    void split_data();
    void split();
    void acceptedLine_data();
    void acceptedLine();
    void refusedLine_data();
    void refusedLine();
    void consoleText_data();
    void consoleText();
};

void tst_ScoreLine::cleanup()
{
    // Runs after each test row and waits for top-level widgets to disappear, so a window left
    // behind by one row fails there and does not disturb the next.
    QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
}

void tst_ScoreLine::integerField_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<int>("value");

    QTest::newRow("digits") << "356" << true << 356;
    QTest::newRow("zero") << "0" << true << 0;
    // Guards against base detection, under which a leading zero means octal and "010" would read
    // as 8.
    QTest::newRow("leading zeros stay decimal") << "010" << true << 10;
    QTest::newRow("plus sign") << "+7" << true << 7;
    QTest::newRow("minus sign") << "-7" << true << -7;
    QTest::newRow("blanks around") << "  42  " << true << 42;
    QTest::newRow("tabs around a sign") << "\t-42\t" << true << -42;
    QTest::newRow("32-bit maximum") << "2147483647" << true << 2147483647;
    // Written as a subtraction because 2147483648 does not fit an int before the minus sign is
    // applied, and the column needs exactly an int.
    QTest::newRow("32-bit minimum") << "-2147483648" << true << int(-2147483647 - 1);

    QTest::newRow("empty") << "" << false << 0;
    QTest::newRow("blanks only") << "   " << false << 0;
    QTest::newRow("sign only") << "-" << false << 0;
    QTest::newRow("two signs") << "+-7" << false << 0;
    QTest::newRow("one past the maximum") << "2147483648" << false << 0;
    QTest::newRow("one past the minimum") << "-2147483649" << false << 0;
    // Twenty digits overflow even a 64-bit accumulator, so a reader that only checks the 32-bit
    // range at the end could wrap round and accept it.
    QTest::newRow("past 64 bits") << "99999999999999999999" << false << 0;
    QTest::newRow("decimal point") << "90.5" << false << 0;
    QTest::newRow("decimal point, no fraction") << "90." << false << 0;
    QTest::newRow("thousands separator") << "1,000" << false << 0;
    QTest::newRow("blank as thousands separator") << "1 000" << false << 0;
    QTest::newRow("letters") << "abc" << false << 0;
    // The second character is the capital letter O, not a zero.
    QTest::newRow("trailing letter") << "9O" << false << 0;
    QTest::newRow("exponent") << "1e2" << false << 0;
    QTest::newRow("hexadecimal") << "0x10" << false << 0;
}

void tst_ScoreLine::integerField()
{
    QFETCH(QString, field);
    QFETCH(bool, readable);
    QFETCH(int, value);

    // A starting value that no row expects, so a reader that returns true without storing anything
    // is caught.
    int read = 123456;
    QCOMPARE(readIntegerField(field, &read), readable);
    if (readable)
        QCOMPARE(read, value);
}

// Identifiers are read as the other fields, in 64 bits.
void tst_ScoreLine::identifierField_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<qint64>("value");

    // The qint64 casts are needed: Qt Test checks the type of each value against its column, and a
    // plain 12 would be an int.
    QTest::newRow("small") << " +12 " << true << qint64(12);
    QTest::newRow("one past the 32-bit maximum") << "2147483648" << true << qint64(2147483648LL);
    QTest::newRow("three thousand million") << "3000000000" << true << qint64(3000000000LL);
    QTest::newRow("one past the 32-bit minimum") << "-2147483649" << true << qint64(-2147483649LL);
    QTest::newRow("64-bit maximum") << "9223372036854775807" << true << std::numeric_limits<qint64>::max();
    QTest::newRow("64-bit minimum") << "-9223372036854775808" << true << std::numeric_limits<qint64>::min();
    QTest::newRow("one past the 64-bit maximum") << "9223372036854775808" << false << qint64(0);
    QTest::newRow("decimal point") << "3000000000.0" << false << qint64(0);
    QTest::newRow("blank inside") << "3 000000000" << false << qint64(0);
    QTest::newRow("empty") << "" << false << qint64(0);
}

void tst_ScoreLine::identifierField()
{
    QFETCH(QString, field);
    QFETCH(bool, readable);
    QFETCH(qint64, value);

    qint64 read = 123456;
    QCOMPARE(readIdentifierField(field, &read), readable);
    // On refusal the output must keep what it held before the call, here 123456.
    QCOMPARE(read, readable ? value : qint64(123456));
}

void tst_ScoreLine::split_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("fields");

    QTest::newRow("semicolons") << "12;30;5" << QStringList{"12", "30", "5"};
    QTest::newRow("commas") << "12,30,5" << QStringList{"12", "30", "5"};
    // Once a semicolon separates the fields, a comma is ordinary text: "30,5" stays one field, and
    // it is then up to the number readers to refuse it.
    QTest::newRow("one semicolon wins over commas")
        << "12;30,5;90" << QStringList{"12", "30,5", "90"};
    // Three separators make four fields; leading, adjacent and trailing ones are not merged or
    // dropped. The seven-field count depends on this.
    QTest::newRow("empty fields count")
        << ";;a;" << QStringList{"", "", "a", ""};
    QTest::newRow("empty fields between commas")
        << ",1,," << QStringList{"", "1", "", ""};
    QTest::newRow("no separator") << "12" << QStringList{"12"};
    QTest::newRow("empty line") << "" << QStringList{""};
    // Splitting does not trim; the number readers are the ones that accept blanks around the
    // digits.
    QTest::newRow("blanks kept") << " 1 ; 2 " << QStringList{" 1 ", " 2 "};
    // A spreadsheet's quoted fields: their content, separators and doubled
    // quotes inside read as written.
    QTest::newRow("quoted fields") << "\"65\";\"12\";16" << QStringList{"65", "12", "16"};
    QTest::newRow("separator inside quotes") << "\"1;2\";3" << QStringList{"1;2", "3"};
    QTest::newRow("doubled quote") << "\"a\"\"b\";\"\"" << QStringList{"a\"b", ""};
    QTest::newRow("quoted, commas") << "\"DUPONT, Jean\",5" << QStringList{"DUPONT, Jean", "5"};
    // Text that follows a closing quote is joined to the same field, so the quoted 1 and the bare
    // 2 give "12".
    QTest::newRow("text after the closing quote") << "\"1\"2;3" << QStringList{"12", "3"};
    // A quote opens a quoted field only at the field's start; further in it is an ordinary
    // character and is kept.
    QTest::newRow("quote inside an unquoted field") << "1\"2;\"3\"" << QStringList{"1\"2", "3"};
    QTest::newRow("quoted field last, empty") << "1;\"\"" << QStringList{"1", ""};
    // With no closing quote the quoting rules are dropped for the line: it is cut at each
    // separator and the stray quote stays in the first field. Read as a result line, that field is
    // then refused as the identifier.
    QTest::newRow("quote left open: plain split")
        << "\"65;12;16" << QStringList{"\"65", "12", "16"};
}

void tst_ScoreLine::split()
{
    QFETCH(QString, line);
    QFETCH(QStringList, fields);
    QCOMPARE(splitResultLine(line), fields);
}

void tst_ScoreLine::acceptedLine_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("deletion");
    QTest::addColumn<QString>("insertion");

    QTest::newRow("semicolons")
        << "12;30;5;90;88;91;87" << deleteOf12
        << insertOf("12, 356, 30, 5, 90, 88, 91, 87");
    QTest::newRow("commas")
        << "12,30,5,90,88,91,87" << deleteOf12
        << insertOf("12, 356, 30, 5, 90, 88, 91, 87");
    // Extra fields need not be readable: "oops", an empty field and "x" leave the result
    // unchanged.
    QTest::newRow("eighth and later fields ignored")
        << "12;30;5;90;88;91;87;oops;;x" << deleteOf12
        << insertOf("12, 356, 30, 5, 90, 88, 91, 87");
    QTest::newRow("empty eighth field ignored")
        << "12;30;5;90;88;91;87;" << deleteOf12
        << insertOf("12, 356, 30, 5, 90, 88, 91, 87");
    QTest::newRow("blanks around the digits")
        << " 12 ;\t30; 5 ;90 ; 88;91 ;  87  " << deleteOf12
        << insertOf("12, 356, 30, 5, 90, 88, 91, 87");
    // The total follows the signs: -90 + 88 + 91 - 87 = 2. A plus sign is accepted on reading and
    // does not appear in the SQL.
    QTest::newRow("signs")
        << "+12;+30;-5;-90;+88;91;-87" << deleteOf12
        << insertOf("12, 2, 30, -5, -90, 88, 91, -87");
    QTest::newRow("negative identifier")
        << "-3;0;0;0;0;0;0"
        << "DELETE FROM Resultat WHERE Resultat.IDCibles = -3"
        << insertOf("-3, 0, 0, 0, 0, 0, 0, 0");
    QTest::newRow("leading zeros")
        << "012;030;05;090;088;091;087" << deleteOf12
        << insertOf("12, 356, 30, 5, 90, 88, 91, 87");
    QTest::newRow("32-bit limits")
        << "2147483647;-2147483648;2147483647;0;0;0;0"
        << "DELETE FROM Resultat WHERE Resultat.IDCibles = 2147483647"
        << insertOf("2147483647, 0, -2147483648, 2147483647, 0, 0, 0, 0");
    // Four series may add up past the 32-bit range: the total is the true sum.
    QTest::newRow("total past the 32-bit maximum")
        << "1;0;0;2147483647;2147483647;2147483647;2147483647"
        << "DELETE FROM Resultat WHERE Resultat.IDCibles = 1"
        << insertOf("1, 8589934588, 0, 0, 2147483647, 2147483647, 2147483647, 2147483647");
    // The smallest overflow: 2147483647 + 1 = 2147483648, which a 32-bit sum would turn negative.
    QTest::newRow("total just past the 32-bit maximum")
        << "1;0;0;2147483647;1;0;0"
        << "DELETE FROM Resultat WHERE Resultat.IDCibles = 1"
        << insertOf("1, 2147483648, 0, 0, 2147483647, 1, 0, 0");
    // Identifiers are 64-bit; the statements keep their shape.
    QTest::newRow("identifier past the 32-bit maximum")
        << "3000000000;30;5;90;88;91;87"
        << "DELETE FROM Resultat WHERE Resultat.IDCibles = 3000000000"
        << insertOf("3000000000, 356, 30, 5, 90, 88, 91, 87");
    QTest::newRow("64-bit identifier limit")
        << "9223372036854775807;0;0;0;0;0;1"
        << "DELETE FROM Resultat WHERE Resultat.IDCibles = 9223372036854775807"
        << insertOf("9223372036854775807, 1, 0, 0, 0, 0, 0, 1");
    QTest::newRow("total past the 32-bit minimum")
        << "1;0;0;-2147483648;-2147483648;-2147483648;-2147483648"
        << "DELETE FROM Resultat WHERE Resultat.IDCibles = 1"
        << insertOf("1, -8589934592, 0, 0, -2147483648, -2147483648, -2147483648, -2147483648");
    // As a spreadsheet saves text columns: every field between quotes.
    QTest::newRow("every field quoted")
        << "\"12\";\"30\";\"5\";\"90\";\"88\";\"91\";\"87\"" << deleteOf12
        << insertOf("12, 356, 30, 5, 90, 88, 91, 87");
    // Quoted and bare fields mix in one line, and the comma inside the quoted name does not
    // separate. The name falls in the eighth field, so it is ignored.
    QTest::newRow("quoted, commas, quoted name after")
        << "\"12\",\"30\",5,90,88,\"91\",87,\"DUPONT, Jean\"" << deleteOf12
        << insertOf("12, 356, 30, 5, 90, 88, 91, 87");
    QTest::newRow("quoted blanks and sign")
        << "\" 12 \";\"+30\";5;90;88;91;87" << deleteOf12
        << insertOf("12, 356, 30, 5, 90, 88, 91, 87");
}

void tst_ScoreLine::acceptedLine()
{
    QFETCH(QString, line);
    QFETCH(QString, deletion);
    QFETCH(QString, insertion);

    ScoreRecord record;
    QCOMPARE(parseResultLine(line, &record), ResultLineError::None);
    QCOMPARE(deleteStatement(record), deletion);
    QCOMPARE(insertStatement(record), insertion);

    // The second route fills a record of its own. The insertion text holds the identifier, the
    // total and the six other numbers, so comparing it checks the whole record.
    ScoreRecord reference;
    QCOMPARE(splitThenRead(line, &reference), ResultLineError::None);
    QCOMPARE(insertStatement(reference), insertion);
}

void tst_ScoreLine::refusedLine_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<ResultLineError>("error");
    QTest::addColumn<QString>("diagnostic");
    QTest::addColumn<QString>("boxText");

    const auto tooFew = [](const char *name, const char *line) {
        QTest::newRow(name) << line << ResultLineError::TooFewValues
                            << "Too few values. I need 7" << "Trop peu de valeurs: ";
    };
    // The comma does not count as a separator here, so there are six fields; cutting at both signs
    // would give seven and hide the fault in the line.
    tooFew("six fields, commas inside semicolons", "12;30,5;90;88;91;87");
    tooFew("six fields", "12;30;5;90;88;91");
    tooFew("six commas fields", "12,30,5,90,88,91");
    tooFew("single field", "12");
    // A host may hand over a blank line: it is one empty field.
    tooFew("empty line", "");

    // An empty field in each position: that field's own refusal.
    const struct
    {
        // The table is indexed by position in the line, 0 for the identifier to 6 for the fourth
        // series. Both the loop below and the refused helper rely on that order.
        ResultLineError error;
        const char *name;
        const char *diagnostic;
        const char *boxText;
    } fields[7] = {
        {ResultLineError::Id, "id", "Error while parsing id", "Id illisible: "},
        {ResultLineError::Nb10, "nb10", "Error while parsing nb10", "nb10 illisible: "},
        {ResultLineError::Nb9, "nb9", "Error while parsing nb9", "nb9 illisible: "},
        {ResultLineError::Score1, "score1", "Error while parsing score1", "score1 illisible: "},
        {ResultLineError::Score2, "score2", "Error while parsing score2", "score2 illisible: "},
        {ResultLineError::Score3, "score3", "Error while parsing score3", "score3 illisible: "},
        {ResultLineError::Score4, "score4", "Error while parsing score4", "score4 illisible: "},
    };
    const QStringList good{"12", "30", "5", "90", "88", "91", "87"};
    // Two rows per position, fourteen in all: an empty field between semicolons and a blank one
    // between commas. Each starts from a fresh copy of the good values, so only one field is bad
    // at a time.
    for (int i = 0; i < 7; ++i) {
        QStringList values = good;
        values[i] = QString();
        QTest::addRow("empty %s", fields[i].name)
            << values.join(';') << fields[i].error << fields[i].diagnostic << fields[i].boxText;
        values = good;
        values[i] = QStringLiteral("  ");
        QTest::addRow("blank %s, commas", fields[i].name)
            << values.join(',') << fields[i].error << fields[i].diagnostic << fields[i].boxText;
    }

    // The last argument is the position of the field expected to be blamed, counted from 0; the
    // error and both texts come from the table.
    const auto refused = [&fields](const char *name, const char *line, int field) {
        QTest::newRow(name) << line << fields[field].error << fields[field].diagnostic
                            << fields[field].boxText;
    };
    refused("decimal point", "12;30;5;90.5;88;91;87", 3);
    refused("comma inside the last field", "12;30;5;90;88;91;87,5", 6);
    refused("thousands separator", "12;30;5;90;88;1,091;87", 5);
    refused("letter O for zero", "12;3O;5;90;88;91;87", 1);
    refused("letters", "abc;30;5;90;88;91;87", 0);
    refused("identifier past the 64-bit maximum", "9223372036854775808;30;5;90;88;91;87", 0);
    // The identifier 3000000000 is accepted because it is 64-bit, so the refusal falls on nb10,
    // which is one past the 32-bit maximum.
    refused("nb10 past the 32-bit maximum", "3000000000;2147483648;5;90;88;91;87", 1);
    refused("series past the 32-bit minimum", "12;30;5;90;88;91;-2147483649", 6);
    refused("blank inside the digits", "12;30;5;9 0;88;91;87", 3);
    refused("two signs", "12;30;--5;90;88;91;87", 2);
    // The first field that does not read names the refusal.
    refused("first of several bad fields", "12;30;x;90;;91;y", 2);
    // The line ends with a separator, so it does have seven fields, the last one empty. The count
    // passes and the x in nb10 is met first.
    refused("bad field before a missing one", "12;x;5;90;88;91;", 1);
    // Quotes read away, what they hold must still be a number.
    refused("quoted decimal", "\"12\";\"30\";\"5\";\"90,5\";88;91;87", 3);
    refused("quoted empty field", "12;30;\"\";90;88;91;87", 2);
    refused("quote left open", "\"12;30;5;90;88;91;87", 0);
    tooFew("whole line in one quoted cell", "\"12;30;5;90;88;91;87\"");
    // The quoted "12;30" is a single field, which leaves six in the line.
    tooFew("separators inside quotes", "\"12;30\";5;90;88;91;87");
}

void tst_ScoreLine::refusedLine()
{
    QFETCH(QString, line);
    QFETCH(ResultLineError, error);
    QFETCH(QString, diagnostic);
    QFETCH(QString, boxText);

    ScoreRecord record;
    QCOMPARE(parseResultLine(line, &record), error);
    ScoreRecord reference;
    // Both routes must agree on the reason for the refusal, not merely on refusing.
    QCOMPARE(splitThenRead(line, &reference), error);
    QCOMPARE(resultLineDiagnostic(error), diagnostic);
    QCOMPARE(resultLineBoxText(error), boxText);
}

// Text from a file as the console shows it: nothing that a terminal acts
// on, nothing longer than a box shows.
void tst_ScoreLine::consoleText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");

    const QString ellipsis(QChar(0x2026));
    QTest::newRow("plain line") << "12;30;5;90;88;91;87" << "12;30;5;90;88;91;87";
    QTest::newRow("tab kept") << "12\t30" << "12\t30";
    QTest::newRow("accents kept") << QString::fromUtf8("Évry;Sœur") << QString::fromUtf8("Évry;Sœur");
    QTest::newRow("clear screen and colour")
        << "\x1b[2J\x1b[31mOK" << "\\x1B[2J\\x1B[31mOK";
    // The literal is cut into pieces because a hex escape takes as many hex digits as follow:
    // "\x07b" would be the single character 0x7B.
    QTest::newRow("bell, backspace, carriage return")
        << QString("a\x07" "b\x08" "c\rd") << "a\\x07b\\x08c\\x0Dd";
    // The length is given because the text contains a NUL, which would otherwise end it after the
    // first letter.
    QTest::newRow("NUL and DEL") << QString::fromLatin1("a\0b\x7f", 4) << "a\\x00b\\x7F";
    // U+009B does the work of ESC followed by a bracket in one character, so escaping only the
    // codes below 32 would let it through.
    QTest::newRow("C1 control sequence introducer") << QString(QChar(0x9b)) + "2J" << "\\x9B2J";
    QTest::newRow("lone surrogate") << QString(QChar(0xd800)) + "x" << QString(QChar(0xfffd)) + "x";
    QTest::newRow("200 characters, whole") << QString(200, 'a') << QString(200, 'a');
    QTest::newRow("300 characters, cut") << QString(300, 'a') << QString(200, 'a') + ellipsis;
    // A replacement is never cut in two, and counts for what it prints.
    QTest::newRow("escape at the cut")
        << QString(198, 'a') + "\x1b" + "bbb" << QString(198, 'a') + ellipsis;
    // Fifty replacements of four characters fill the 200 exactly; the ellipsis comes on top of the
    // limit.
    QTest::newRow("controls only")
        << QString(100, QChar(0x1b)) << QString("\\x1B").repeated(50) + ellipsis;
    // The last character takes two UTF-16 units, so 199 + 2 is one too many; cutting at 200 would
    // leave half a surrogate pair.
    QTest::newRow("character beyond 16 bits at the cut")
        << QString(199, 'a') + QString::fromUtf8("\xF0\x9F\x8E\xAF") << QString(199, 'a') + ellipsis;
}

void tst_ScoreLine::consoleText()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    // The leading :: is required: inside this class the plain name finds the test slot itself,
    // which takes no argument.
    QCOMPARE(::consoleText(text), shown);
}

// The moc output included below needs the full class definition, since the Q_OBJECT class lives in
// this source file and not in a header.
OSTREL_TEST_MAIN(tst_ScoreLine)
#include "tst_scoreline.moc"
