#ifndef SCORELINE_H
#define SCORELINE_H

#include <QByteArray>
#include <QString>
#include <QStringList>

// Text rules of the score update: reading one ZELKOR result line and turning
// it into the two statements that replace the target's result row. Free of
// widgets so they can be tested, fuzzed and measured on their own.

// Reads a base-10 signed 32-bit integer the toolkit's way: blanks around the
// digits and one leading sign are accepted, anything else is refused.
bool readIntegerField(const QString &field, int *value);

// Reads an identifier (of a target, a competition) the same way, in 64 bits:
// Result'arc's identifiers may pass the 32-bit range.
bool readIdentifierField(const QString &field, qint64 *value);

// Splits a result line at ";" when it holds one, otherwise at "," when it
// holds one, otherwise at tabs (a spreadsheet's tab-separated text export).
// Empty fields count as fields. A field that begins with a double quote is
// read as a spreadsheet writes it: its content up to the closing quote (a
// separator there is part of it, a doubled quote stands for one), then
// whatever follows up to the next separator. A line whose quote is never
// closed is split as if it held no quote.
QStringList splitResultLine(const QString &line);

struct ScoreRecord
{
    qint64 id = 0;
    int nb10 = 0;
    int nb9 = 0;
    int series[4] = {0, 0, 0, 0};

    // The sum of the four series, in 64 bits: four 32-bit series may add up
    // past the 32-bit range.
    qint64 total() const;
};

// Why a result line was refused. The field values follow the order of the
// line's fields: the first field that does not read names the error.
enum class ResultLineError {
    None,
    TooFewValues,
    Id,
    Nb10,
    Nb9,
    Score1,
    Score2,
    Score3,
    Score4,
    UnknownTarget, // readable, but its target is not in Result'arc
    UnreadableTarget // its target's row in Result'arc's answer could not be read
};

// Reads the first seven fields of a result line, split as splitResultLine()
// splits it; later fields are ignored.
ResultLineError parseResultLine(const QString &line, ScoreRecord *record);

// The developer diagnostic and the start of the user's box text for an error.
QString resultLineDiagnostic(ResultLineError error);
QString resultLineBoxText(ResultLineError error);

// Splits a results file's text into lines: LF, CR LF and a lone CR (a
// spreadsheet's "Macintosh" export) each end a line. Each line is stripped of
// surrounding blanks; lines then empty are left out.
QStringList splitResultsText(const QString &text);

// File content as a box shows it: at most 200 characters, then "…".
QString shownText(const QString &text);

// File content as a console shows it: shownText(), with every control
// character but the tab written as \xNN, so that no byte of a file can move
// the cursor, clear the screen or change the console's colours.
QString consoleText(const QString &text);

// The last line holding more than blanks, stripped, or an empty string.
QString lastNonEmptyLine(const QString &text);

// The two statements of one result, in the order they are written.
QString deleteStatement(const ScoreRecord &record);
QString insertStatement(const ScoreRecord &record);

// The same statements appended to a script's bytes (plain ASCII, no line
// end): the score script is written from these without a string of its own
// for each statement.
void appendDeleteStatement(QByteArray &script, const ScoreRecord &record);
void appendInsertStatement(QByteArray &script, const ScoreRecord &record);

#endif // SCORELINE_H
