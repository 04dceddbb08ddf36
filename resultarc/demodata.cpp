/*
 * Builds a small, made-up set of competition tables, the same on each run, together with the score
 * lines for one shoot. Archers are derived from their index by modular arithmetic, and their
 * scores from a generator seeded by archer and competition. build() works in a fixed order:
 * archers, then entries that point to them, then targets, whose numbers are written back into the
 * entries, and last the results and duels that need those numbers. Ids are row counts plus one, so
 * changing a rule or an order early on renumbers what follows.
 */
#include "demodata.h"

#include <QSet>
#include <QStringList>

#include <algorithm>
#include <tuple>

namespace resultarc {

namespace {

struct Category
{
    int id;
    const char *abbreviation;
    const char *label;
};

// Ids must run from 1 without gaps, in array order, because makeArchers reads categories[category
// - 1]. The last two letters of an abbreviation are the bow, which makeArchers also relies on.
const Category categories[] = {
    {1, "SHCL", "Senior Homme Classique"},   {2, "SFCL", "Senior Femme Classique"},
    {3, "SHCO", "Senior Homme Poulies"},     {4, "SFCO", "Senior Femme Poulies"},
    {5, "SHBB", "Senior Homme Arc nu"},      {6, "JHCL", "Junior Homme Classique"},
    {7, "JFCL", "Junior Femme Classique"},   {8, "JHCO", "Junior Homme Poulies"},
    {9, "CHCL", "Cadet Classique"},          {10, "CFCL", "Cadette Classique"},
    {11, "MHCL", "Minime Garçon Classique"}, {12, "MFCL", "Minime Fille Classique"},
    {13, "VHCL", "Vétéran Homme Classique"}, {14, "VFCL", "Vétéran Femme Classique"},
    {15, "VHCO", "Vétéran Homme Poulies"},
};

// The lengths of this array and the next three (30, 30, 55 and 8) are written out as moduli in
// makeArchers. Shortening an array without changing its modulus would read past its end.
const char *const femaleNames[] = {
    "Éloïse", "Chloé", "Gaëlle", "Léa", "Manon", "Camille", "Inès", "Zoé", "Maëlys", "Océane",
    "Hélène", "Amélie", "Céline", "Noémie", "Justine", "Agnès", "Bérénice", "Clémence", "Sophie", "Élodie",
    "Margaux", "Anaïs", "Laëtitia", "Mélanie", "Véronique", "Geneviève", "Françoise", "Aurélie", "Jeanne", "Louise",
};

const char *const maleNames[] = {
    "François", "Jérôme", "Benoît", "Loïc", "Théo", "Hugo", "Mathéo", "Noël", "Gaël", "Raphaël",
    "Rémi", "Sébastien", "Frédéric", "Stéphane", "Thierry", "Cédric", "Julien", "Nicolas", "Antoine", "Grégoire",
    "Jean-Marc", "Pierre", "Mathis", "Lucas", "Étienne", "Bastien", "Jérémy", "Clément", "Valentin", "Joël",
};

const char *const surnames[] = {
    "MARTIN", "BERNARD", "DUBOIS", "THOMAS", "ROBERT", "RICHARD", "PETIT", "DURAND", "LEROY", "MOREAU",
    "SIMON", "LAURENT", "LEFÈVRE", "MICHEL", "GARCIA", "DAVID", "BERTRAND", "ROUX", "VINCENT", "FOURNIER",
    "MOREL", "GIRARD", "ANDRÉ", "MERCIER", "DUPONT", "LAMBERT", "BONNET", "FRANÇOIS", "MARTINEZ", "LEGRAND",
    "GARNIER", "FAURE", "ROUSSEAU", "BLANC", "GUÉRIN", "MULLER", "HENRY", "ROUSSEL", "NICOLAS", "PERRIN",
    "MORIN", "MATHIEU", "CLÉMENT", "GAUTHIER", "DUMONT", "LOPEZ", "FONTAINE", "CHEVALIER", "ROBIN", "MÉNARD",
    "BÉRANGER", "DUPRÉ", "CHASSAGNE", "AUBERT", "BRUNET",
};

const char *const clubs[] = {
    "Arc Club de Vichy", "Les Archers de Moulins", "Compagnie d'Arc de Montluçon", "Archers Clermontois",
    "1ère Compagnie d'Arc de Riom", "Arc Club de Cusset", "Les Archers du Bourbonnais", "Archers de Thiers",
};

const int archerCount = 80;

struct Archer
{
    int id;
    QString nom;
    QString prenom;
    QString club;
    bool female;
    int birthYear;
    QString bow; // CL, CO or BB
    int category;
    double skill; // mean points per arrow
};

struct Entry
{
    int engagement;
    // Points into build()'s vector of archers, which must neither change nor go away while entries
    // are in use.
    const Archer *archer;
    int competition;
    int shoot;
    int target = 0; // IDCibles of the qualification target
};

// xorshift32: the same scores on every run and every platform.
class Random
{
public:
    // A state of zero would stay zero for ever under shifts and xors, hence the replacement for a
    // zero seed.
    explicit Random(quint32 seed) : state(seed ? seed : 0x9E3779B9u) {}
    // The result lies strictly between 0 and 1, as the state is never zero and is divided by 2 to
    // the power 32.
    double uniform()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state / 4294967296.0;
    }

private:
    quint32 state;
};

// An indoor 18 m round: 60 arrows shot as four series of 15, 10 points at most each.
struct Score
{
    int series[4] = {0, 0, 0, 0};
    int tens = 0;
    int nines = 0;
    int total() const { return series[0] + series[1] + series[2] + series[3]; }
};

// The seed depends only on the archer's id and the competition, so calling this again gives the
// same score. build() counts on that: it calls it for the result rows and again while sorting.
Score shootRound(const Archer &archer, int competition)
{
    Random random(quint32(archer.id) * 2654435761u ^ quint32(competition) * 40503u);
    const double spread = archer.bow == QLatin1String("CO") ? 1.6 : 2.4;
    Score score;
    for (int &series : score.series) {
        for (int arrow = 0; arrow < 15; ++arrow) {
            // The sum of three draws, less 1.5, is centred on zero and favours small deviations.
            // It stays within 1.5 times the spread: 2.4 points either way for CO, 3.6 for the
            // others.
            const double noise = (random.uniform() + random.uniform() + random.uniform() - 1.5) * spread;
            // Adding 0.5 before the cut to int rounds to the nearest point. Skill 9.4 with noise
            // 1.3 gives 11.2, cut to 11 and then held at 10.
            const int points = std::clamp(int(archer.skill + noise + 0.5), 0, 10);
            series += points;
            score.tens += points == 10;
            score.nines += points == 9;
        }
    }
    return score;
}

// Tries the exact class first, then CL for the same age and sex, then senior CL. A woman born in
// 2008 with CO looks for JFCO, which the table lacks, and gets JFCL, id 7. The table has a CL
// class for each age and sex, so the second try already succeeds.
int categoryOf(bool female, int birthYear, const QString &bow)
{
    QString age = QStringLiteral("S");
    // The tests go from the youngest down, so each needs only its lower bound; birth years 1967 to
    // 2006 match none and stay senior.
    if (birthYear >= 2012)
        age = QStringLiteral("M");
    else if (birthYear >= 2010)
        age = QStringLiteral("C");
    else if (birthYear >= 2007)
        age = QStringLiteral("J");
    else if (birthYear <= 1966)
        age = QStringLiteral("V");
    const QString sex = female ? QStringLiteral("F") : QStringLiteral("H");
    for (const QString &wanted : {age + sex + bow, age + sex + QStringLiteral("CL"), QStringLiteral("S") + sex + QStringLiteral("CL")}) {
        for (const Category &c : categories) {
            if (wanted == QLatin1String(c.abbreviation))
                return c.id;
        }
    }
    return 1;
}

QVector<Archer> makeArchers()
{
    QVector<Archer> archers;
    QSet<QString> names;
    int women = 0;
    int men = 0;
    for (int i = 0; i < archerCount; ++i) {
        Archer a;
        a.id = i + 1;
        // True for two indexes in five (0, 3, 5, 8 and so on), which makes 32 women and 48 men.
        a.female = (i * 7) % 5 < 2;
        a.prenom = QString::fromUtf8(a.female ? femaleNames[women++ % 30] : maleNames[men++ % 30]);
        // 13 and 55 share no factor, so the starting surname repeats only after 55 archers.
        int s = (i * 13 + 5) % 55;
        // On a clash of full names the next surname is tried. A first name is used at most twice,
        // so a free surname turns up at once or one step later.
        do {
            a.nom = QString::fromUtf8(surnames[s]);
            s = (s + 1) % 55;
        } while (names.contains(a.nom + a.prenom));
        names.insert(a.nom + a.prenom);
        a.club = QString::fromUtf8(clubs[(i * 3 + i / 10) % 8]);
        // Gives years from 1952 to 2012, so that all the age classes occur.
        a.birthYear = 1952 + (i * 37) % 61;
        a.bow = i % 6 == 2 ? QStringLiteral("CO") : (i % 11 == 7 && !a.female ? QStringLiteral("BB") : QStringLiteral("CL"));
        a.category = categoryOf(a.female, a.birthYear, a.bow);
        // No compound or barebow class for this age: the archer shoots recurve.
        a.bow = QString::fromLatin1(categories[a.category - 1].abbreviation).right(2);
        // A fixed scatter from 0 to 999 that places the archer within the range of the class.
        // Index 1 is a man born in 1989 with CL: h is 932, 932 % 170 is 82, and his skill is 7.6 +
        // 0.82 = 8.42.
        const int h = (i * 7919 + 13) % 1000;
        if (a.bow == QLatin1String("CO"))
            a.skill = 9.3 + (h % 50) / 100.0;
        else if (a.bow == QLatin1String("BB"))
            a.skill = 6.8 + (h % 100) / 100.0;
        else if (a.birthYear >= 2012)
            a.skill = 6.5 + (h % 150) / 100.0;
        else if (a.birthYear >= 2010)
            a.skill = 7.4 + (h % 130) / 100.0;
        else
            a.skill = 7.6 + (h % 170) / 100.0;
        archers.append(a);
    }
    return archers;
}

// Tells whether the archer at index i takes part, and in which shoot. The shoot is written even
// when the answer is false, so it means something only after true. Of the 80 archers, 64 enter
// competition 1, 70 enter competition 2 and 40 enter competition 3.
bool entered(int competition, int i, int *shoot)
{
    switch (competition) {
    case 1:
        *shoot = i % 3 == 0 ? 2 : 1;
        return i % 5 != 4;
    case 2:
        *shoot = i % 9 < 5 ? 1 : 2;
        return i % 8 != 3;
    default:
        *shoot = i % 5 < 3 ? 1 : 2;
        return i % 4 < 2;
    }
}

// Serves both the order of the line and the Trispot column, which keeps the two in agreement.
bool onTrispot(const Archer &a)
{
    return a.bow == QLatin1String("CO") || (a.bow == QLatin1String("CL") && a.id % 11 == 1 && a.birthYear < 2007);
}

QVariantMap row(std::initializer_list<std::pair<const char *, QVariant>> values)
{
    QVariantMap map;
    for (const auto &v : values)
        map.insert(QString::fromLatin1(v.first), v.second);
    return map;
}

} // namespace

DemoData DemoData::build()
{
    DemoData data;
    // Must name a competition and shoot that entered() fills, or zelkorResults stays empty.
    data.zelkorCompetition = 2;
    data.zelkorShoot = 1;

    auto &competitions = data.rows[QStringLiteral("Competition")];
    competitions.append(row({{"IDCompetition", 1}, {"lb_competition", QStringLiteral("Concours salle de Montluçon")},
                             {"Lieu_competition", QStringLiteral("Montluçon")},
                             {"date_debut_competition", QStringLiteral("2025-12-06")},
                             {"date_fin_competition", QStringLiteral("2025-12-07")}}));
    competitions.append(row({{"IDCompetition", 2}, {"lb_competition", QStringLiteral("Concours salle de Vichy")},
                             {"Lieu_competition", QStringLiteral("Vichy")},
                             {"date_debut_competition", QStringLiteral("2026-01-17")},
                             {"date_fin_competition", QStringLiteral("2026-01-18")}}));
    competitions.append(row({{"IDCompetition", 3},
                             {"lb_competition", QStringLiteral("Championnat départemental salle de l'Allier")},
                             {"Lieu_competition", QStringLiteral("Moulins")},
                             {"date_debut_competition", QStringLiteral("2026-02-07")},
                             {"date_fin_competition", QStringLiteral("2026-02-08")}}));

    for (const Category &c : categories) {
        data.rows[QStringLiteral("categorie_Classement")].append(
            row({{"IDCategorie_classement", c.id},
                 {"abv_categorie_classement", QString::fromUtf8(c.abbreviation)},
                 {"lb_categorie_classement", QString::fromUtf8(c.label)}}));
    }

    const QVector<Archer> archers = makeArchers();
    for (const Archer &a : archers) {
        const int i = a.id - 1;
        // Index 1 gives the licence number 307919F and the birth date 1989-06-12. Days stop at 28,
        // so the date exists in any month.
        data.rows[QStringLiteral("Licence")].append(row({
            {"IDLicence", a.id},
            {"num_licence", QStringLiteral("%1%2").arg(300000 + (i * 7919) % 700000).arg(QChar('A' + (i * 5) % 26))},
            {"NOM", a.nom},
            {"PRENOM", a.prenom},
            {"CIE", a.club},
            {"sexe", a.female ? QStringLiteral("F") : QStringLiteral("H")},
            {"date_naissance", QStringLiteral("%1-%2-%3").arg(a.birthYear)
                                   .arg(1 + (i * 5) % 12, 2, 10, QChar('0'))
                                   .arg(1 + (i * 11) % 28, 2, 10, QChar('0'))},
        }));
    }

    // Entries, numbered per competition in licence order.
    QVector<Entry> entries;
    // Engagement numbers run on across competitions: 1 to 64, 65 to 134, then 135 to 174.
    for (int competition = 1; competition <= 3; ++competition) {
        for (const Archer &a : archers) {
            int shoot = 0;
            if (entered(competition, a.id - 1, &shoot))
                entries.append(Entry{entries.size() + 1, &a, competition, shoot});
        }
    }
    for (const Entry &e : qAsConst(entries)) {
        data.rows[QStringLiteral("Engagement")].append(
            row({{"IDEngagement", e.engagement}, {"IDLicence", e.archer->id}, {"IDCompetition", e.competition},
                 {"IDCategorie_classement", e.archer->category}, {"no_depart", e.shoot}}));
    }

    // Qualification targets, shoot by shoot: four archers to a butt, those
    // on trispot faces grouped on the last butts.
    auto &targets = data.rows[QStringLiteral("Cibles")];
    for (int competition = 1; competition <= 3; ++competition) {
        for (int shoot = 1; shoot <= 2; ++shoot) {
            // Holds pointers into entries, so that the target number set below reaches the entry
            // itself. Entries must not be added from here on, as growth could move them.
            QVector<Entry *> line;
            for (Entry &e : entries) {
                if (e.competition == competition && e.shoot == shoot)
                    line.append(&e);
            }
            // false sorts before true, which puts trispot archers last; category and then id
            // settle the rest.
            std::stable_sort(line.begin(), line.end(), [](const Entry *x, const Entry *y) {
                return std::make_tuple(onTrispot(*x->archer), x->archer->category, x->archer->id)
                    < std::make_tuple(onTrispot(*y->archer), y->archer->category, y->archer->id);
            });
            for (int p = 0; p < line.size(); ++p) {
                // The number is taken before the row is appended, so the first target is 1 and the
                // qualification targets end at 174. In the line, position 5 stands at "2B": 5 / 4
                // + 1 is 2, and 5 % 4 picks B.
                line[p]->target = targets.size() + 1;
                targets.append(row({{"IDCibles", line[p]->target}, {"IDEngagement", line[p]->engagement},
                                    {"TYPe_match", 0},
                                    {"No_cibles", QStringLiteral("%1%2").arg(p / 4 + 1).arg(QChar("ABCD"[p % 4]))},
                                    {"Trispot", onTrispot(*line[p]->archer) ? 1 : 0}}));
            }
        }
    }

    // Montluçon is over: its results are in, and the eight best of the first
    // shoot met in duels (quarter-finals, semi-finals, final).
    QVector<const Entry *> montlucon;
    for (const Entry &e : qAsConst(entries)) {
        if (e.competition != 1)
            continue;
        const Score s = shootRound(*e.archer, 1);
        data.rows[QStringLiteral("Resultat")].append(
            row({{"IDCibles", e.target}, {"score_total", qint64(s.total())}, {"nb10", s.tens}, {"nb9", s.nines},
                 {"Result_serie[1]", s.series[0]}, {"Result_serie[2]", s.series[1]},
                 {"Result_serie[3]", s.series[2]}, {"Result_serie[4]", s.series[3]}}));
        // Results are written for both shoots, but only the first feeds the duels.
        if (e.shoot == 1)
            montlucon.append(&e);
    }
    // Highest total first. The sort is stable, so equal totals keep the licence order of the
    // entries.
    std::stable_sort(montlucon.begin(), montlucon.end(), [](const Entry *x, const Entry *y) {
        return shootRound(*x->archer, 1).total() > shootRound(*y->archer, 1).total();
    });
    // Needs at least eight archers in that shoot; the rule in entered() gives 42.
    QVector<const Entry *> round(montlucon.begin(), montlucon.begin() + 8);
    // Each pass halves the field, 8 to 4 to 2 to 1, so matchType takes the values 1, 2 and 3 and
    // the loop stops at one winner.
    for (int matchType = 1; round.size() > 1; ++matchType) {
        QVector<const Entry *> winners;
        // The best meets the last: with eight left the pairs are 0-7, 1-6, 2-5 and 3-4. Winners
        // are kept in match order, so the winner of the first match next meets that of the fourth.
        for (int m = 0; m < round.size() / 2; ++m) {
            const Entry *a = round.at(m);
            const Entry *b = round.at(round.size() - 1 - m);
            for (const Entry *e : {a, b}) {
                targets.append(row({{"IDCibles", targets.size() + 1}, {"IDEngagement", e->engagement},
                                    {"TYPe_match", matchType},
                                    {"No_cibles", QStringLiteral("%1%2").arg(m + 1).arg(QChar(e == a ? 'A' : 'B'))},
                                    {"Trispot", onTrispot(*e->archer) ? 1 : 0}}));
            }
            // No duel score is computed: the ids decide. Archers 2 and 4 give 18, a multiple of 3,
            // so b wins; archers 2 and 3 give 17, so a wins.
            winners.append((a->archer->id * 7 + b->archer->id) % 3 ? a : b);
        }
        round = winners;
    }

    // Vichy is being shot: ZELKOR holds the scores of its first shoot, target by target.
    QVector<const Entry *> vichy;
    for (const Entry &e : qAsConst(entries)) {
        if (e.competition == data.zelkorCompetition && e.shoot == data.zelkorShoot)
            vichy.append(&e);
    }
    // Target numbers are unique, so a plain sort leaves no ties to settle.
    std::sort(vichy.begin(), vichy.end(), [](const Entry *x, const Entry *y) { return x->target < y->target; });
    for (const Entry *entry : qAsConst(vichy)) {
        const Entry &e = *entry;
        const Score s = shootRound(*e.archer, e.competition);
        // Each line holds the target id, the tens, the nines and the four series. The target id is
        // the only link back to the archer, and no Resultat rows are made for this competition.
        data.zelkorResults += QStringLiteral("%1;%2;%3;%4;%5;%6;%7\n")
                                  .arg(e.target).arg(s.tens).arg(s.nines)
                                  .arg(s.series[0]).arg(s.series[1]).arg(s.series[2]).arg(s.series[3])
                                  .toUtf8();
    }
    return data;
}

} // namespace resultarc
