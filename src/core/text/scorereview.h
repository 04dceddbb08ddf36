#ifndef SCOREREVIEW_H
#define SCOREREVIEW_H

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

#include "lastexport.h"
#include "scoreline.h"

// What the volunteer looks at before any score is written (who each target
// is, which lines are left out, which deserve a second look) and, once the
// script helper has ended, whether Result'arc shows what was written. Pure
// text logic: no file, no helper, no window.

// The query that names the archer, club, shoot and competition of every
// target Result'arc knows, and whether it is a duel's.
QString targetQuery();

// The query that reads the whole Resultat table back after a write.
QString readBackQuery();

// Reads a base-10 signed 64-bit integer the way readIntegerField() reads a
// 32-bit one: blanks around the digits and one leading sign accepted.
bool readInteger64(const QStringRef &field, qint64 *value);

// Who a target is, from one row of the target query's answer.
struct TargetInfo
{
    QString name;      // NOM
    QString firstName; // PRENOM
    QString club;      // CIE
    int shoot = 0;     // no_depart
    qint64 competition = 0;
    QString competitionLabel; // as the list of competitions shows it
    int match = 0;            // TYPe_match: 0 for the qualification's target, else a duel's
    // Its row was cut by a line break that could not be joined again: the
    // target is there, but nothing else of it is known.
    bool unreadable = false;

    QString archer() const;   // "NOM Prénom"
};

using TargetMap = QMap<qint64, TargetInfo>;

// The answer of targetQuery(). A first row whose first field is not an
// integer (a header) is left out. Any other row whose first field
// is not an integer target makes the whole answer unreadable: *readable
// (when given) is then false and no target is given, so that no line is
// taken for one of an unknown target. The numbers are read from both ends
// of a row, so that a ";" inside a name, a club or a label moves none of
// them; a row cut short by a line break is joined with the rows after it
// that start with no target, or else its target is given as unreadable.
// The other fields are read as far as they go.
TargetMap readTargetRows(const QStringList &rows, bool *readable = nullptr);

// One row of the Resultat table, its seven values as Result'arc holds
// them (the total as stored, not summed again).
struct ResultRow
{
    qint64 total = 0;
    qint64 nb10 = 0;
    qint64 nb9 = 0;
    qint64 series[4] = {0, 0, 0, 0};

    static ResultRow of(const ScoreRecord &record);
    bool operator==(const ResultRow &other) const;
    bool operator!=(const ResultRow &other) const { return !(*this == other); }
};

// The rows of Resultat at one moment, by target, from the answer of
// readBackQuery(). Unread (read false, with the reason for the user) when
// the answer is not in the helper's row format: a row that does not hold
// eight integer fields, but for a first one of eight fields whose first is
// no integer (a header).
struct TableSnapshot
{
    bool read = false;
    QString failure;
    QMap<qint64, QVector<ResultRow>> rows;
};

TableSnapshot readTableSnapshot(const QStringList &rows);

// A results file's first line is a header (a spreadsheet's column names)
// when none of its first seven fields reads as a number and it holds a
// letter.
bool isHeaderLine(const QString &line);

// One line of the results file as the look shows it.
struct ReviewLine
{
    enum class Verdict { Usable, Refused, Header };

    // What writing the line does to the target's score in Result'arc.
    enum class Change {
        Unknown,   // the table could not be read first, or the line is not written
        New,       // the target has no score yet
        Unchanged, // it has these very values
        Replaces,  // it has other values
    };

    int number = 0; // counts the non-empty lines, from 1
    QString text;
    Verdict verdict = Verdict::Usable;
    ResultLineError error = ResultLineError::None; // why it was refused
    ScoreRecord record;                            // usable lines only

    // Remarks that refuse nothing: the line is written, but a person
    // should look at it first.
    int replacedBy = 0;              // a later line giving the same target
    QVector<int> replaces;           // the earlier lines giving it, when this one is written
    bool negative = false;           // a value below zero
    bool improbable = false;         // a series above 720, or nb10 + nb9 above 144
    // The 10s and 9s are worth more than the total, or are counted below
    // zero: no round can give such a line.
    bool impossible = false;
    // Something after the seventh field: ignored, and said once in the
    // heading rather than on each line.
    bool extraFields = false;
    bool otherCompetition = false;   // not the competition most lines go to

    // The target's score in Result'arc before the update (with the table
    // read first): its totals, none when it has no row.
    QVector<qint64> currentTotals;
    Change change = Change::Unknown; // for the line written for its target
    bool lower = false;              // the total written is below the one there

    qint64 target() const { return record.id; }
    bool written() const { return verdict == Verdict::Usable && replacedBy == 0; }
    // Worth a second look (a remark that is more than the change).
    bool toCheck() const;
    // Worth a question before anything is written.
    bool warns() const;
};

// The targets of one competition and shoot that the file writes.
struct ReviewGroup
{
    qint64 competition = 0;
    QString label;
    int shoot = 0;
    int targets = 0;
    // The archers of the shoot (their qualification targets) that no usable
    // line gives, in target order: nothing is written for them. Only for
    // the shoots of the competition most lines go to.
    QVector<qint64> withoutScore;
};

// What must be asked before anything is written, by kind.
struct ReviewWarnings
{
    int impossible = 0;       // lines that no round can give
    int lower = 0;            // scores written below the one there
    int duplicated = 0;       // targets given by more than one line
    int otherCompetition = 0; // lines not for the competition most lines go to
    // Scores of another competition or shoot than the last export's,
    // replaced or new (unchanged ones harm nothing).
    int otherShootReplaced = 0;
    int otherShootNew = 0;
    bool otherShootSameCompetition = false; // the export's competition, another shoot

    bool any() const;
};

struct ScoreReview
{
    QVector<ReviewLine> lines;     // in file order
    bool targetsChecked = false;   // false: Result'arc could not be asked
    TargetMap targets;             // as Result'arc answered, when checked
    QVector<ReviewGroup> groups;   // largest first
    int scores = 0;   // targets written, each once however often it is given
    int leftOut = 0;  // refused lines, unknown targets included
    int toCheck = 0;  // usable lines with a remark
    bool beforeRead = false; // the table was read first: each line knows the score there
    int replaced = 0; // targets written that have other values there
    // Most usable lines are impossible and have fields past the seventh:
    // a column in front has moved every value one place.
    bool columnsShifted = false;
    // The most fields after the seventh that a usable line holds (up to its
    // last one with more than blanks): ignored, said once in the heading.
    int extraColumns = 0;
    // The last export, when one is remembered and the file writes to
    // another competition or shoot than it did.
    LastExport lastExport;
    bool otherThanLastExport = false;
    ReviewWarnings warnings;

    // The first refused line, or null.
    const ReviewLine *firstRefused() const;
    // The table was read first and every target written already holds the
    // values written for it: writing would change nothing.
    bool changesNothing() const;
    // The lines whose statements go into the script, in file order.
    QVector<const ReviewLine *> usableLines() const;
};

// Judges every line. Without targets (null) nothing is known of them: no line
// is refused as unknown and no competition is named. Without the table as
// it is (null, or unread) no line knows the score there. Without a last
// export (null, or a null one) the file is not compared with it.
ScoreReview reviewScoreLines(const QStringList &lines, const TargetMap *targets,
                             const TableSnapshot *before = nullptr, const LastExport *lastExport = nullptr);

// The look's heading: "Écrire N scores dans Result'arc ?" (or, when that
// changes nothing, "Rien à écrire : …"), a line for each
// competition and shoot (or the unchecked targets' text), the last export
// when the file writes elsewhere, the scores replaced, the archers without
// a score, the shifted columns, the extra columns ignored, then the lines
// left out and to check, when there are any.
QStringList reviewHeading(const ScoreReview &review);

// The Actuel column: the target's total in Result'arc, "—" for none; empty
// when the table was not read or the line is not usable.
QString currentScoreText(const ScoreReview &review, const ReviewLine &line);
// What the line does: "nouveau", "inchangé" or "remplace <total>"; empty
// when unknown, and for a line that another replaces.
QString lineChangeText(const ReviewLine &line);

// The Remarque column: the refusal as the per-line box gives it, the header's
// mark, or what the line does and the remarks, joined.
QString lineRemark(const ScoreReview &review, const ReviewLine &line);

// What most refused lines share that a person can see in the file (their
// values between quotes, or with decimals), in words; empty when no one
// cause holds for more than half of them.
QString refusedLinesCause(const ScoreReview &review);

// What goes under the table: for each shoot with archers that no line
// gives, one line naming them, each name as a box shows it or (forConsole)
// as a console may show it.
QStringList withoutScoreLines(const ScoreReview &review, bool forConsole = false);

// What the read-back found for one target the script wrote.
struct ReadBackMismatch
{
    qint64 target = 0;
    qint64 writtenTotal = 0;
    QVector<qint64> readTotals; // empty: the row is absent
};

// A target the script did not write whose rows are no longer as they were.
struct ReadBackChange
{
    enum class Kind { Added, Changed, Removed };

    qint64 target = 0;
    QString archer; // as the target query named it; empty when unknown
    Kind kind = Kind::Changed;
};

struct ReadBack
{
    bool readable = true; // false: the answer is not in the helper's row format
    QString failure;      // why it could not be read, for the user
    int written = 0; // targets the script wrote
    int shown = 0;   // of them, those Result'arc shows with the values written
    QVector<ReadBackMismatch> mismatches; // in file order
    // With the table read before: the other targets that changed, in
    // target order, and whether the whole table is as it was.
    bool beforeKnown = false;
    QVector<ReadBackChange> others;
    bool sameAsBefore = false;

    bool complete() const { return readable && shown == written && others.isEmpty(); }
};

// Compares the answer of readBackQuery() with the last line written for
// each target (exactly one row with the seven values of that line) and,
// with the table read before the update (not null, and read), every
// other row with the one it had then.
ReadBack compareReadBack(const ScoreReview &review, const TableSnapshot *before, const QStringList &rows);

#endif // SCOREREVIEW_H
