/*
 * Builds the expected query texts, which must match to the blank. The competition query is one
 * literal; the archer query is joined from pieces with runs of blanks of set lengths, and its
 * integer overload forwards to the text one.
 */
#ifndef EXPECTEDSQL_H
#define EXPECTEDSQL_H

#include <QString>
#include <QStringList>

// The statements Result'arc must receive for the entry export, spelled out
// here from their pieces rather than taken from the product, so that a test
// compares the product's text with an independent copy.

inline QString expectedCompetitionQuery()
{
    return QStringLiteral("SELECT IDCompetition, lb_competition, Lieu_competition, "
                          "date_debut_competition FROM Competition");
}

// Identifiers come as text, so one past the int range, such as 3000000000, can be used.
inline QString expectedArcherQuery(const QString &competitionId, const QString &shoot)
{
    const QStringList pieces{
        "SELECT",
        "Cibles.IDCibles,",
        "Licence.IDLicence,",
        "abv_categorie_classement,",
        "NOM, PRENOM, CIE,",
        "Engagement.no_depart,",
        "No_cibles, Trispot",
        "FROM",
        "categorie_Classement,",
        "Engagement,",
        "Licence,",
        "Cibles",
        "WHERE",
        "(Cibles.TYPe_match=0 AND",
        "Engagement.IDLicence=Licence.IDLicence AND",
        "Engagement.IDEngagement = Cibles.IDEngagement AND",
        "Engagement.IDCategorie_classement = categorie_Classement.IDCategorie_classement AND",
        "Engagement.IDCompetition=" + competitionId + " AND",
        "Engagement.no_depart=" + shoot + ")",
    };
    QString text = pieces.first();
    for (int i = 1; i < pieces.size(); ++i) {
        // The run before a piece depends on its neighbours: 3 after SELECT, 36 after the first
        // column, 29 before FROM or WHERE, 37 elsewhere. The text thus starts with SELECT, 3
        // blanks, Cibles.IDCibles, then 36 blanks and Licence.IDLicence.
        int blanks = 37;
        if (pieces.at(i - 1) == QLatin1String("SELECT"))
            blanks = 3;
        else if (pieces.at(i - 1) == QLatin1String("Cibles.IDCibles,"))
            blanks = 36;
        else if (pieces.at(i) == QLatin1String("FROM") || pieces.at(i) == QLatin1String("WHERE"))
            blanks = 29;
        text += QString(blanks, QLatin1Char(' ')) + pieces.at(i);
    }
    return text;
}

inline QString expectedArcherQuery(int competitionId, int shoot)
{
    return expectedArcherQuery(QString::number(competitionId), QString::number(shoot));
}

#endif // EXPECTEDSQL_H
