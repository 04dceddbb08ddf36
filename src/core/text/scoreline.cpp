#include "scoreline.h"

#include <charconv>
#include <cstring>

bool readIntegerField(const QString &field, int *value)
{
    bool ok = false;
    const int read = field.toInt(&ok, 10);
    if (ok)
        *value = read;
    return ok;
}

bool readIdentifierField(const QString &field, qint64 *value)
{
    bool ok = false;
    const qint64 read = field.toLongLong(&ok, 10);
    if (ok)
        *value = read;
    return ok;
}

namespace {

QChar resultLineSeparator(const QString &line)
{
    if (line.contains(QLatin1Char(';')))
        return QLatin1Char(';');
    if (line.contains(QLatin1Char(',')))
        return QLatin1Char(',');
    return QLatin1Char('\t');
}

// Splits the line at the separator, each field that begins with a quote
// read up to its closing quote. False when a quote is left open.
bool splitQuoted(const QString &line, QChar separator, QStringList *fields)
{
    const QChar quote = QLatin1Char('"');
    const int size = line.size();
    int at = 0;
    for (;;) {
        QString field;
        if (at < size && line.at(at) == quote) {
            for (++at;; ++at) {
                if (at == size)
                    return false;
                if (line.at(at) != quote) {
                    field += line.at(at);
                } else if (at + 1 < size && line.at(at + 1) == quote) {
                    field += quote;
                    ++at;
                } else {
                    ++at;
                    break;
                }
            }
        }
        const int end = line.indexOf(separator, at);
        field += line.midRef(at, (end < 0 ? size : end) - at);
        fields->append(field);
        if (end < 0)
            return true;
        at = end + 1;
    }
}

// Reads a field of ASCII digits alone, maybe after a "-", of at most
// mostDigits digits: too few to overflow, and read by the toolkit as by
// this loop. Any other field (blanks, "+", other digits, more digits) gives
// false and is left to the toolkit's reading.
template <typename Integer>
bool readPlainNumber(const QStringRef &field, int mostDigits, Integer *value)
{
    const QChar *at = field.constData();
    const QChar *const end = at + field.size();
    const bool negative = at != end && *at == QLatin1Char('-');
    if (negative)
        ++at;
    if (at == end || end - at > mostDigits)
        return false;
    Integer read = 0;
    for (; at != end; ++at) {
        const unsigned digit = unsigned(at->unicode()) - unsigned('0');
        if (digit > 9)
            return false;
        read = read * 10 + Integer(digit);
    }
    *value = negative ? -read : read;
    return true;
}

// The statements' fixed words, and room for the longest of each: every
// value a 64-bit number of at most 20 characters ("-" included).
const char deleteWords[] = "DELETE FROM Resultat WHERE Resultat.IDCibles = ";
const char insertWords[] = "INSERT INTO Resultat ( IDCibles, score_total, nb10, nb9, "
                           "Result_serie[1], Result_serie[2], Result_serie[3], "
                           "Result_serie[4]) VALUES (";
constexpr int numberRoom = 20;
constexpr int deleteRoom = int(sizeof deleteWords) - 1 + numberRoom;
constexpr int insertRoom = int(sizeof insertWords) - 1 + 8 * numberRoom + 7 * 2 + 1;

// Copies the words without their final NUL; returns the end.
template <std::size_t N>
char *putWords(char *out, const char (&words)[N])
{
    std::memcpy(out, words, N - 1);
    return out + N - 1;
}

// Writes the number as QString::number() writes it (decimal, "-" before a
// negative one); returns the end.
char *putNumber(char *out, qint64 number)
{
    return std::to_chars(out, out + numberRoom, number).ptr;
}

char *putDelete(char *out, const ScoreRecord &record)
{
    return putNumber(putWords(out, deleteWords), record.id);
}

char *putInsert(char *out, const ScoreRecord &record)
{
    out = putWords(out, insertWords);
    const qint64 values[8] = {record.id, record.total(), record.nb10, record.nb9,
                              record.series[0], record.series[1],
                              record.series[2], record.series[3]};
    for (int i = 0; i < 8; ++i) {
        if (i > 0) {
            *out++ = ',';
            *out++ = ' ';
        }
        out = putNumber(out, values[i]);
    }
    *out++ = ')';
    return out;
}

// Appends what put() writes, given room enough for its longest text.
template <int Room, typename Put>
void appendPut(QByteArray &script, Put put)
{
    char text[Room];
    script.append(text, int(put(text) - text));
}

// The error of each of the six fields after the identifier, in order.
const ResultLineError countErrors[6] = {ResultLineError::Nb10,   ResultLineError::Nb9,
                                       ResultLineError::Score1, ResultLineError::Score2,
                                       ResultLineError::Score3, ResultLineError::Score4};

// Reads the first seven of the fields as parseResultLine() reads a line.
ResultLineError parseResultFields(const QStringList &fields, ScoreRecord *record)
{
    if (fields.size() < 7)
        return ResultLineError::TooFewValues;
    if (!readIdentifierField(fields.at(0), &record->id))
        return ResultLineError::Id;
    int *const targets[6] = {&record->nb10, &record->nb9,
                             &record->series[0], &record->series[1],
                             &record->series[2], &record->series[3]};
    for (int i = 0; i < 6; ++i) {
        if (!readIntegerField(fields.at(i + 1), targets[i]))
            return countErrors[i];
    }
    return ResultLineError::None;
}

} // namespace

QStringList splitResultLine(const QString &line)
{
    const QChar separator = resultLineSeparator(line);
    if (line.contains(QLatin1Char('"'))) {
        QStringList fields;
        if (splitQuoted(line, separator, &fields))
            return fields;
    }
    return line.split(separator, Qt::KeepEmptyParts);
}

qint64 ScoreRecord::total() const
{
    return qint64(series[0]) + series[1] + series[2] + series[3];
}

ResultLineError parseResultLine(const QString &line, ScoreRecord *record)
{
    // The fields are read in place, as views into the line: the score update
    // parses every line of a results file, and copying each field into a
    // string list of its own cost more than reading it. The outcome is that of
    // splitResultLine() followed by readIdentifierField() on the first field
    // and readIntegerField() on the six others.
    // A spreadsheet's quoted fields are read from their contents.
    if (line.contains(QLatin1Char('"')))
        return parseResultFields(splitResultLine(line), record);
    const QChar separator = resultLineSeparator(line);

    // Where each of the first seven fields ends. Fewer than six separators
    // in the whole line is too few values, whatever the fields hold.
    const QChar *const text = line.constData();
    const int size = line.size();
    int ends[7];
    int found = 0;
    for (int i = 0; i < size && found < 6; ++i) {
        if (text[i] == separator)
            ends[found++] = i;
    }
    if (found < 6)
        return ResultLineError::TooFewValues;
    int last = ends[5] + 1;
    while (last < size && text[last] != separator)
        ++last;
    ends[6] = last;

    // The identifier first, in 64 bits, then the six counts and scores.
    // Plain digits, the usual case, are read here; anything else as the
    // toolkit reads it.
    bool ok = true;
    const QStringRef idField(&line, 0, ends[0]);
    qint64 id = 0;
    if (!readPlainNumber(idField, 18, &id))
        id = idField.toLongLong(&ok, 10);
    if (!ok)
        return ResultLineError::Id;
    record->id = id;

    int *const targets[6] = {&record->nb10, &record->nb9,
                             &record->series[0], &record->series[1],
                             &record->series[2], &record->series[3]};
    for (int i = 0; i < 6; ++i) {
        const int start = ends[i] + 1;
        const QStringRef field(&line, start, ends[i + 1] - start);
        int read = 0;
        if (!readPlainNumber(field, 9, &read))
            read = field.toInt(&ok, 10);
        if (!ok)
            return countErrors[i];
        *targets[i] = read;
    }
    return ResultLineError::None;
}

QString resultLineDiagnostic(ResultLineError error)
{
    switch (error) {
    case ResultLineError::None:
        break;
    case ResultLineError::TooFewValues:
        return QStringLiteral("Too few values. I need 7");
    case ResultLineError::Id:
        return QStringLiteral("Error while parsing id");
    case ResultLineError::Nb10:
        return QStringLiteral("Error while parsing nb10");
    case ResultLineError::Nb9:
        return QStringLiteral("Error while parsing nb9");
    case ResultLineError::Score1:
        return QStringLiteral("Error while parsing score1");
    case ResultLineError::Score2:
        return QStringLiteral("Error while parsing score2");
    case ResultLineError::Score3:
        return QStringLiteral("Error while parsing score3");
    case ResultLineError::Score4:
        return QStringLiteral("Error while parsing score4");
    case ResultLineError::UnknownTarget:
        return QStringLiteral("Unknown target");
    case ResultLineError::UnreadableTarget:
        return QStringLiteral("Unreadable target");
    }
    return QString();
}

QString resultLineBoxText(ResultLineError error)
{
    switch (error) {
    case ResultLineError::None:
        break;
    case ResultLineError::TooFewValues:
        return QStringLiteral("Trop peu de valeurs: ");
    case ResultLineError::Id:
        return QStringLiteral("Id illisible: ");
    case ResultLineError::Nb10:
        return QStringLiteral("nb10 illisible: ");
    case ResultLineError::Nb9:
        return QStringLiteral("nb9 illisible: ");
    case ResultLineError::Score1:
        return QStringLiteral("score1 illisible: ");
    case ResultLineError::Score2:
        return QStringLiteral("score2 illisible: ");
    case ResultLineError::Score3:
        return QStringLiteral("score3 illisible: ");
    case ResultLineError::Score4:
        return QStringLiteral("score4 illisible: ");
    case ResultLineError::UnknownTarget:
        return QStringLiteral("Cible inconnue dans Result'arc: ");
    case ResultLineError::UnreadableTarget:
        return QStringLiteral("Cible illisible dans Result'arc (retour à la ligne dans le nom ?): ");
    }
    return QString();
}

QStringList splitResultsText(const QString &text)
{
    QStringList lines;
    int start = 0;
    const int size = text.size();
    for (int i = 0; i <= size; ++i) {
        const bool end = i == size || text.at(i) == QLatin1Char('\n') || text.at(i) == QLatin1Char('\r');
        if (!end)
            continue;
        const QString line = text.mid(start, i - start).trimmed();
        if (!line.isEmpty())
            lines.append(line);
        if (i + 1 < size && text.at(i) == QLatin1Char('\r') && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    return lines;
}

QString shownText(const QString &text)
{
    int limit = 200;
    if (text.size() <= limit)
        return text;
    if (text.at(limit - 1).isHighSurrogate())
        --limit; // never half a character
    return text.left(limit) + QChar(0x2026);
}

QString consoleText(const QString &text)
{
    // Built piece by piece so that a replacement is never cut in two.
    const int limit = 200;
    QString shown;
    shown.reserve(qMin(text.size(), limit) + 1);
    const int size = text.size();
    for (int i = 0; i < size; ++i) {
        const QChar c = text.at(i);
        QString piece;
        if (c.isHighSurrogate() && i + 1 < size && text.at(i + 1).isLowSurrogate()) {
            piece = text.mid(i, 2);
            ++i;
        } else if (c.isSurrogate()) {
            piece = QChar(QChar::ReplacementCharacter);
        } else if (c != QLatin1Char('\t') && c.category() == QChar::Other_Control) {
            piece = QStringLiteral("\\x")
                + QString::number(c.unicode(), 16).toUpper().rightJustified(2, QLatin1Char('0'));
        } else {
            piece = c;
        }
        if (shown.size() + piece.size() > limit)
            return shown + QChar(0x2026);
        shown += piece;
    }
    return shown;
}

QString lastNonEmptyLine(const QString &text)
{
    const QStringList lines = splitResultsText(text);
    return lines.isEmpty() ? QString() : lines.last();
}

// The statements are put together piece by piece rather than through
// QString::arg(): one line of the results file makes two of them, and
// looking for placeholders in the long INSERT text cost more than the rest.
QString deleteStatement(const ScoreRecord &record)
{
    QByteArray text;
    appendDeleteStatement(text, record);
    return QString::fromLatin1(text.constData(), text.size());
}

QString insertStatement(const ScoreRecord &record)
{
    QByteArray text;
    appendInsertStatement(text, record);
    return QString::fromLatin1(text.constData(), text.size());
}

void appendDeleteStatement(QByteArray &script, const ScoreRecord &record)
{
    appendPut<deleteRoom>(script, [&record](char *out) { return putDelete(out, record); });
}

void appendInsertStatement(QByteArray &script, const ScoreRecord &record)
{
    appendPut<insertRoom>(script, [&record](char *out) { return putInsert(out, record); });
}
