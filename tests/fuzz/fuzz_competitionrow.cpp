// Fuzz target for the competition rows delivered by the query helper: the
// label shown in the competition list, the identifier read back from the
// chosen row, and the archer query sent for that identifier and a shoot.
// Each input is read as text three ways (see textoracle::decodings); before
// the first input, every UTF-16 code unit goes through the row checks once
// (sweepCodeUnits).

#include "entryquery.h"
#include "textoracle.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using namespace textoracle;

namespace {

const char *const kTarget = "fuzz_competitionrow";

// The archer query as Result'arc must receive it, runs of blanks included;
// %0 is the competition, %1 the shoot.
std::string archerPattern()
{
    struct Piece
    {
        const char *text;
        int blanksAfter;
    };
    static const Piece pieces[] = {
        {"SELECT", 3},
        {"Cibles.IDCibles,", 36},
        {"Licence.IDLicence,", 37},
        {"abv_categorie_classement,", 37},
        {"NOM, PRENOM, CIE,", 37},
        {"Engagement.no_depart,", 37},
        {"No_cibles, Trispot", 29},
        {"FROM", 37},
        {"categorie_Classement,", 37},
        {"Engagement,", 37},
        {"Licence,", 37},
        {"Cibles", 29},
        {"WHERE", 37},
        {"(Cibles.TYPe_match=0 AND", 37},
        {"Engagement.IDLicence=Licence.IDLicence AND", 37},
        {"Engagement.IDEngagement = Cibles.IDEngagement AND", 37},
        {"Engagement.IDCategorie_classement = categorie_Classement.IDCategorie_classement AND", 37},
        {"Engagement.IDCompetition=%0 AND", 37},
        {"Engagement.no_depart=%1)", 0},
    };
    std::string pattern;
    for (const Piece &piece : pieces)
        pattern += piece.text + std::string(size_t(piece.blanksAfter), ' ');
    return pattern;
}

// A query text cut around its two numbers: prefix, competition, middle,
// shoot, suffix.
struct QueryPieces
{
    Units prefix;
    Units middle;
    Units suffix;
};

// The template's pieces, from the pattern above.
const QueryPieces &templatePieces()
{
    static const QueryPieces pieces = [] {
        const Units pattern = widen(archerPattern());
        const size_t competition = pattern.find(u"%0");
        const size_t shoot = pattern.find(u"%1");
        return QueryPieces{pattern.substr(0, competition),
                           pattern.substr(competition + 2, shoot - competition - 2),
                           pattern.substr(shoot + 2)};
    }();
    return pieces;
}

size_t singleDifference(const Units &a, const Units &b, const char *what)
{
    size_t found = Units::npos;
    if (a.size() != b.size())
        breach(kTarget, QString(), std::string("archerQuery length depends on the ") + what);
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i]) {
            if (found != Units::npos)
                breach(kTarget, QString(), std::string("archerQuery changes in more than one place with the ") + what);
            found = i;
        }
    }
    if (found == Units::npos)
        breach(kTarget, QString(), std::string("archerQuery does not depend on the ") + what);
    return found;
}

// The pieces of archerQuery(0, 1) around its two numbers, found from the
// product alone: the one unit that changes with the competition (0 -> 7)
// and the one that changes with the shoot (1 -> 2).
const QueryPieces &referencePieces()
{
    static const QueryPieces pieces = [] {
        const Units reference = units(archerQuery(0, 1));
        const size_t competition =
            singleDifference(reference, units(archerQuery(7, 1)), "competition");
        const size_t shoot = singleDifference(reference, units(archerQuery(0, 2)), "shoot");
        if (competition >= shoot)
            breach(kTarget, QString(), "archerQuery names the shoot before the competition");
        return QueryPieces{reference.substr(0, competition),
                           reference.substr(competition + 1, shoot - competition - 1),
                           reference.substr(shoot + 1)};
    }();
    return pieces;
}

// Whether text is exactly pieces.prefix + competition + pieces.middle +
// shoot + pieces.suffix, compared in place.
bool isQuery(const Units &text, const QueryPieces &pieces, const Units &competition,
             const Units &shoot)
{
    const Units *const parts[5] = {&pieces.prefix, &competition, &pieces.middle, &shoot,
                                   &pieces.suffix};
    size_t at = 0;
    for (const Units *part : parts) {
        if (!equalAt(text, at, *part))
            return false;
        at += part->size();
    }
    return at == text.size();
}

void checkArcherQuery(const QString &row, int64_t competition, int32_t shoot)
{
    const QString query = archerQuery(competition, shoot);
    const Units got = units(query);
    const Units competitionText = widen(std::to_string(competition));
    const Units shootText = widen(std::to_string(shoot));

    // The template with exactly these two decimal numbers.
    if (!isQuery(got, templatePieces(), competitionText, shootText))
        breach(kTarget, row, "archerQuery(" + std::to_string(competition) + ", "
                                 + std::to_string(shoot) + ") is \"" + printable(query)
                                 + "\", expected \""
                                 + fillNumberPattern(archerPattern(), {competition, shoot}) + "\"");

    // The same text as archerQuery(0, 1) everywhere but the two numbers.
    if (!isQuery(got, referencePieces(), competitionText, shootText))
        breach(kTarget, row, "archerQuery(" + std::to_string(competition) + ", "
                                 + std::to_string(shoot)
                                 + ") differs from archerQuery(0, 1) outside the two numbers");
}

void checkRow(const QString &row, int32_t shoot)
{
    const std::vector<Units> fields = split(units(row), u';');

    const QStringList productFields = splitHelperRow(row);
    if (size_t(productFields.size()) != fields.size())
        breach(kTarget, row, "splitHelperRow gives " + std::to_string(productFields.size())
                                 + " fields, expected " + std::to_string(fields.size()));
    for (size_t i = 0; i < fields.size(); ++i) {
        if (units(productFields.at(int(i))) != fields[i])
            breach(kTarget, row, "splitHelperRow field " + std::to_string(i) + " is \""
                                     + printable(productFields.at(int(i))) + "\"");
    }

    const QString label = competitionLabel(row);
    if (fields.size() < 4) {
        if (!label.isNull())
            breach(kTarget, row, "label \"" + printable(label) + "\" for a row of "
                                     + std::to_string(fields.size()) + " fields");
    } else {
        const Units expected = fields[1] + u' ' + fields[2] + u' ' + fields[3];
        if (label.isNull())
            breach(kTarget, row, "no label for a row of " + std::to_string(fields.size()) + " fields");
        if (units(label) != expected)
            breach(kTarget, row, "label \"" + printable(label) + "\", expected \""
                                     + printable(expected) + "\"");
    }

    int64_t reference = 0;
    const bool referenceReads = readInt64(fields[0], &reference);
    qint64 identifier = 0;
    const bool productReads = competitionIdentifier(row, &identifier);
    if (referenceReads != productReads || (productReads && identifier != reference)) {
        bool toolkitOk = false;
        const qint64 toolkit = productFields.constFirst().toLongLong(&toolkitOk, 10);
        breach(kTarget, row,
               "competitionIdentifier = "
                   + (productReads ? std::to_string(identifier) : std::string("refused"))
                   + ", reference = "
                   + (referenceReads ? std::to_string(reference) : std::string("refused"))
                   + ", QString::toLongLong = "
                   + (toolkitOk ? std::to_string(toolkit) : std::string("refused")));
    }
    if (productReads)
        checkArcherQuery(row, identifier, shoot);
}

// Mutations rarely produce the two bytes of a given code unit in the right
// place, and the toolkit's number reading is not instrumented to guide them,
// so each run first puts every UTF-16 code unit through the row checks:
// before the identifier, after it (in a row of one field), and after its sign.
void sweepCodeUnits()
{
    for (uint32_t unit = 0; unit <= 0xFFFF; ++unit) {
        const QString c{QChar(char16_t(unit))};
        const int32_t shoot = int32_t(1 + unit % 29);
        checkRow(c + QLatin1String("5;Nom;Lieu;Date"), shoot);
        checkRow(QLatin1Char('5') + c, shoot);
        checkRow(QLatin1Char('-') + c + QLatin1String("5;;;"), shoot);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // The competition list query takes no input; it is sent as it stands.
    const char *const competitions = "SELECT IDCompetition, lb_competition, Lieu_competition, "
                                     "date_debut_competition FROM Competition";
    if (!equal(units(competitionQuery()), widen(competitions)))
        breach(kTarget, QString(), "competitionQuery() is \"" + printable(competitionQuery())
                                       + "\", expected \"" + competitions + "\"");
    sweepCodeUnits();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The shoot, 1 to 29, follows from the input so the fuzzer explores it too.
    unsigned sum = 0;
    for (size_t i = 0; i < size; ++i)
        sum += data[i];
    const int32_t shoot = int32_t(1 + sum % 29);

    for (const QString &row : decodings(data, size))
        checkRow(row, shoot);
    return 0;
}
