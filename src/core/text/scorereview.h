#ifndef SCOREREVIEW_H
#define SCOREREVIEW_H

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

#include "scoreline.h"

// What the volunteer looks at before any score is written (who each target
// is, which lines are left out, which deserve a second look) and, once the
// script helper has ended, whether Result'arc shows what was written. Pure
// text logic: no file, no helper, no window.

// The query that names the archer, club, shoot and competition of every
// target Result'arc knows.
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

    QString archer() const;   // "NOM Prénom"
};

using TargetMap = QMap<qint64, TargetInfo>;

// The answer of targetQuery(); rows whose first field is not an integer
// (a header) are left out.
TargetMap readTargetRows(const QStringList &rows);

// A results file's first line is a header (a spreadsheet's column names)
// when its first field holds a letter and does not read as an integer.
bool isHeaderLine(const QString &line);

// One line of the results file as the look shows it.
struct ReviewLine
{
    enum class Verdict { Usable, Refused, Header };

    int number = 0; // counts the non-empty lines, from 1
    QString text;
    Verdict verdict = Verdict::Usable;
    ResultLineError error = ResultLineError::None; // why it was refused
    ScoreRecord record;                            // usable lines only

    // Remarks that refuse nothing: the line is written, but a person
    // should look at it first.
    int replacedBy = 0;              // a later line giving the same target
    bool negative = false;           // a value below zero
    bool improbable = false;         // a series above 720, or nb10 + nb9 above 144
    bool extraFields = false;        // something after the seventh field
    bool otherCompetition = false;   // not the competition most lines go to

    qint64 target() const { return record.id; }
    bool toCheck() const;
};

// The targets of one competition and shoot that the file writes.
struct ReviewGroup
{
    qint64 competition = 0;
    QString label;
    int shoot = 0;
    int targets = 0;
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

    // The first refused line, or null.
    const ReviewLine *firstRefused() const;
    // The lines whose statements go into the script, in file order.
    QVector<const ReviewLine *> usableLines() const;
};

// Judges every line. Without targets (null) nothing is known of them: no line
// is refused as unknown and no competition is named.
ScoreReview reviewScoreLines(const QStringList &lines, const TargetMap *targets);

// The look's heading: "Écrire N scores dans Result'arc ?", a line for each
// competition and shoot (or the unchecked targets' text), then the lines
// left out and to check, when there are any.
QStringList reviewHeading(const ScoreReview &review);

// The Remarque column: the refusal as the per-line box gives it, the header's
// mark, or the remarks joined.
QString lineRemark(const ScoreReview &review, const ReviewLine &line);

// What the read-back found for one target the script wrote.
struct ReadBackMismatch
{
    qint64 target = 0;
    qint64 writtenTotal = 0;
    QVector<qint64> readTotals; // empty: the row is absent
};

struct ReadBack
{
    int written = 0; // targets the script wrote
    int shown = 0;   // of them, those Result'arc shows with the values written
    QVector<ReadBackMismatch> mismatches; // in file order

    bool complete() const { return shown == written; }
};

// Compares the answer of readBackQuery() with the last line written for
// each target: exactly one row with the seven values of that line.
ReadBack compareReadBack(const ScoreReview &review, const QStringList &rows);

#endif // SCOREREVIEW_H
