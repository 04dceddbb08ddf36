// Fuzz target for the reading of one ZELKOR result line and the two
// statements written for it.
//
// Every input is read as text three ways (see textoracle::decodings). For
// each text, parseResultLine must agree with a reference reading of the
// line: either it reports the error of the first field that does not read,
// with that field's box text, or it accepts the line and both statements are
// the fixed templates with plain decimal integers in the value places, so no
// line can add a quote, a separator, a comment or any other text to the SQL.
// Before the first input, every UTF-16 code unit goes through the same
// checks once (sweepCodeUnits).

#include "scoreline.h"
#include "textoracle.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using namespace textoracle;

namespace {

const char *const kTarget = "fuzz_resultline";

const std::string kDeletePattern = "DELETE FROM Resultat WHERE Resultat.IDCibles = %0";
const std::string kInsertPattern =
    "INSERT INTO Resultat ( IDCibles, score_total, nb10, nb9, Result_serie[1], "
    "Result_serie[2], Result_serie[3], Result_serie[4]) VALUES (%0, %1, %2, %3, %4, %5, %6, %7)";

// Box text of the line's error, by the index of the first unreadable field.
const char *const kFieldBoxTexts[7] = {"Id illisible: ",     "nb10 illisible: ",
                                       "nb9 illisible: ",    "score1 illisible: ",
                                       "score2 illisible: ", "score3 illisible: ",
                                       "score4 illisible: "};
const char *const kTooFewBoxText = "Trop peu de valeurs: ";

struct Expected
{
    // -1: fewer than seven fields; 0..6: first unreadable field; 7: line accepted.
    int firstBadField = 7;
    int64_t values[7] = {0, 0, 0, 0, 0, 0, 0}; // id (64 bits), nb10, nb9, four series (32 bits)
};

Expected referenceReading(const Units &line)
{
    Expected expected;
    const char16_t separator = line.find(u';') != Units::npos ? u';'
        : line.find(u',') != Units::npos                    ? u','
                                                           : u'\t';
    const std::vector<Units> fields = splitQuoted(line, separator);
    if (fields.size() < 7) {
        expected.firstBadField = -1;
        return expected;
    }
    if (!readInt64(fields[0], &expected.values[0])) {
        expected.firstBadField = 0;
        return expected;
    }
    for (int i = 1; i < 7; ++i) {
        int32_t value = 0;
        if (!readInt32(fields[size_t(i)], &value)) {
            expected.firstBadField = i;
            return expected;
        }
        expected.values[i] = value;
    }
    return expected;
}

// The reference reading of one field against readIntegerField and
// readIdentifierField.
void checkField(const QString &line, const QString &field)
{
    int64_t wideReference = 0;
    qint64 wide = 0;
    const bool wideReferenceReads = readInt64(units(field), &wideReference);
    const bool wideReads = readIdentifierField(field, &wide);
    if (wideReferenceReads != wideReads || (wideReads && wide != wideReference))
        breach(kTarget, line,
               "readIdentifierField(\"" + printable(field) + "\") = "
                   + (wideReads ? std::to_string(wide) : std::string("refused")) + ", reference = "
                   + (wideReferenceReads ? std::to_string(wideReference) : std::string("refused")));

    int32_t reference = 0;
    int product = 0;
    const bool referenceReads = readInt32(units(field), &reference);
    const bool productReads = readIntegerField(field, &product);
    if (referenceReads != productReads || (productReads && product != reference)) {
        bool toolkitOk = false;
        const int toolkit = field.toInt(&toolkitOk, 10);
        breach(kTarget, line,
               "readIntegerField(\"" + printable(field) + "\") = "
                   + (productReads ? std::to_string(product) : std::string("refused"))
                   + ", reference = "
                   + (referenceReads ? std::to_string(reference) : std::string("refused"))
                   + ", QString::toInt = "
                   + (toolkitOk ? std::to_string(toolkit) : std::string("refused")));
    }
}

void checkSplit(const QString &line)
{
    const Units text = units(line);
    const char16_t separator = text.find(u';') != Units::npos ? u';'
        : text.find(u',') != Units::npos                    ? u','
                                                           : u'\t';
    const std::vector<Units> expected = splitQuoted(text, separator);
    const QStringList fields = splitResultLine(line);
    if (size_t(fields.size()) != expected.size())
        breach(kTarget, line, "splitResultLine gives " + std::to_string(fields.size())
                                  + " fields, expected " + std::to_string(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) {
        if (!equal(units(fields.at(int(i))), expected[i]))
            breach(kTarget, line, "splitResultLine field " + std::to_string(i) + " is \""
                                      + printable(fields.at(int(i))) + "\", expected \""
                                      + printable(expected[i]) + "\"");
    }
    // Every field, not just the first seven, is held to the reference reading
    // of an integer, so a disagreement anywhere in the line shows up.
    for (const QString &field : fields)
        checkField(line, field);
}

void checkStatements(const QString &line, const ScoreRecord &record, const Expected &expected)
{
    // The record holds exactly the reference values.
    const int64_t got[7] = {record.id, record.nb10, record.nb9, record.series[0],
                            record.series[1], record.series[2], record.series[3]};
    for (int i = 0; i < 7; ++i) {
        if (got[i] != expected.values[i])
            breach(kTarget, line, "record value " + std::to_string(i) + " is "
                                      + std::to_string(got[i]) + ", expected "
                                      + std::to_string(expected.values[i]));
    }
    const int64_t sum = int64_t(expected.values[3]) + int64_t(expected.values[4])
        + int64_t(expected.values[5]) + int64_t(expected.values[6]);
    if (record.total() != sum)
        breach(kTarget, line, "total() is " + std::to_string(record.total()) + ", expected "
                                  + std::to_string(sum));

    // Shape first, from the statements alone: the template, with nothing but
    // decimal integers of the right range in the value places.
    const QString deleteSql = deleteStatement(record);
    const QString insertSql = insertStatement(record);
    std::vector<int64_t> deleteNumbers;
    std::vector<int64_t> insertNumbers;
    if (!matchNumberPattern(kDeletePattern, units(deleteSql), &deleteNumbers))
        breach(kTarget, line, "delete statement off its template: \"" + printable(deleteSql) + "\"");
    if (!matchNumberPattern(kInsertPattern, units(insertSql), &insertNumbers))
        breach(kTarget, line, "insert statement off its template: \"" + printable(insertSql) + "\"");
    for (size_t i = 0; i < insertNumbers.size(); ++i) {
        if (i > 1 && (insertNumbers[i] < INT32_MIN || insertNumbers[i] > INT32_MAX))
            breach(kTarget, line, "insert value " + std::to_string(i) + " outside 32 bits: \""
                                      + printable(insertSql) + "\"");
    }
    if (insertNumbers[1] != insertNumbers[4] + insertNumbers[5] + insertNumbers[6] + insertNumbers[7])
        breach(kTarget, line, "score_total is not the sum of the series: \"" + printable(insertSql) + "\"");
    if (deleteNumbers[0] != insertNumbers[0])
        breach(kTarget, line, "the two statements name different targets");

    // Then the exact text for the reference values.
    const std::vector<int64_t> values = {expected.values[0], sum, expected.values[1],
                                         expected.values[2], expected.values[3], expected.values[4],
                                         expected.values[5], expected.values[6]};
    const std::string deleteText = fillNumberPattern(kDeletePattern, {expected.values[0]});
    const std::string insertText = fillNumberPattern(kInsertPattern, values);
    if (!equal(units(deleteSql), widen(deleteText)))
        breach(kTarget, line, "delete statement \"" + printable(deleteSql) + "\", expected \""
                                  + deleteText + "\"");
    if (!equal(units(insertSql), widen(insertText)))
        breach(kTarget, line, "insert statement \"" + printable(insertSql) + "\", expected \""
                                  + insertText + "\"");
    if (!resultLineBoxText(ResultLineError::None).isEmpty()
        || !resultLineDiagnostic(ResultLineError::None).isEmpty())
        breach(kTarget, line, "an accepted line has an error text");
}

void checkLine(const QString &line, bool withSplit = true)
{
    if (withSplit)
        checkSplit(line);

    const Expected expected = referenceReading(units(line));
    ScoreRecord record;
    const ResultLineError error = parseResultLine(line, &record);

    if (expected.firstBadField == 7) {
        if (error != ResultLineError::None)
            breach(kTarget, line, "line refused with box text \""
                                      + latin(resultLineBoxText(error))
                                      + "\", the reference reading accepts it");
        checkStatements(line, record, expected);
        return;
    }

    const char *const boxText = expected.firstBadField < 0
        ? kTooFewBoxText
        : kFieldBoxTexts[expected.firstBadField];
    if (error == ResultLineError::None)
        breach(kTarget, line, std::string("line accepted, the reference reading refuses it with \"")
                                  + boxText + "\"");
    const QString got = resultLineBoxText(error);
    if (units(got) != widen(boxText))
        breach(kTarget, line, "box text \"" + printable(got) + "\", expected \"" + boxText + "\"");
    if (resultLineDiagnostic(error).isEmpty())
        breach(kTarget, line, "refused line without a diagnostic");
}

// Mutations rarely produce the two bytes of a given code unit in the right
// place, and the toolkit's number reading is not instrumented to guide them,
// so each run first puts every UTF-16 code unit through the checks in the
// places a stray character takes in a field: before the number, after it,
// inside it, after its sign, before a sign and alone; then through whole
// lines, in the first field and in the last one (read up to the end of the
// line).
void sweepCodeUnits()
{
    const auto checkAlone = [](const QString &field) { checkField(field, field); };
    const QString ones = QStringLiteral("1;1;1;1;1;1;");
    for (uint32_t unit = 0; unit <= 0xFFFF; ++unit) {
        const QString c{QChar(char16_t(unit))};
        checkAlone(c + QLatin1Char('5'));
        checkAlone(QLatin1Char('5') + c);
        checkAlone(QLatin1Char('1') + c + QLatin1Char('1'));
        checkAlone(QLatin1Char('-') + c + QLatin1Char('5'));
        checkAlone(c + QLatin1String("-5"));
        checkAlone(c);
        checkLine(c + QLatin1String("5;1;1;1;1;1;1"), false);
        checkLine(ones + QLatin1Char('5') + c, false);
        checkLine(ones + QLatin1Char('-') + c + QLatin1Char('5'), false);
        // Inside and after a quoted field.
        checkLine(QLatin1Char('"') + c + QLatin1String("5\";1;1;1;1;1;1"), false);
        checkLine(ones + QLatin1String("\"5\"") + c, false);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    sweepCodeUnits();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    for (const QString &line : decodings(data, size))
        checkLine(line);
    return 0;
}
