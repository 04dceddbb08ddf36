/*
 * Builds the SQL statements sent to Result'arc and reads the rows of text that come back. The row
 * readers all go through splitHelperRow(), and competitionListed() does so by way of
 * competitionIdentifier(). The field positions they use follow the column order of the two SELECT
 * statements, so moving a column in a query means moving the index in its reader.
 */
#include "entryquery.h"

#include "scoreline.h"

QString competitionQuery()
{
    return QStringLiteral("SELECT IDCompetition, lb_competition, Lieu_competition, "
                          "date_debut_competition FROM Competition");
}

QString archerQuery(qint64 competitionId, int shoot)
{
    // Result'arc receives the statement exactly as this template spells it,
    // runs of blanks included.
    const QString blanks29(29, QLatin1Char(' '));
    const QString blanks37(37, QLatin1Char(' '));
    const QString text = QStringLiteral("SELECT") + QString(3, QLatin1Char(' '))
        + QStringLiteral("Cibles.IDCibles,") + QString(36, QLatin1Char(' '))
        + QStringLiteral("Licence.IDLicence,") + blanks37
        + QStringLiteral("abv_categorie_classement,") + blanks37
        + QStringLiteral("NOM, PRENOM, CIE,") + blanks37
        + QStringLiteral("Engagement.no_depart,") + blanks37
        + QStringLiteral("No_cibles, Trispot") + blanks29
        + QStringLiteral("FROM") + blanks37
        + QStringLiteral("categorie_Classement,") + blanks37
        + QStringLiteral("Engagement,") + blanks37
        + QStringLiteral("Licence,") + blanks37
        + QStringLiteral("Cibles") + blanks29
        + QStringLiteral("WHERE") + blanks37
        + QStringLiteral("(Cibles.TYPe_match=0 AND") + blanks37
        + QStringLiteral("Engagement.IDLicence=Licence.IDLicence AND") + blanks37
        + QStringLiteral("Engagement.IDEngagement = Cibles.IDEngagement AND") + blanks37
        + QStringLiteral("Engagement.IDCategorie_classement = "
                         "categorie_Classement.IDCategorie_classement AND") + blanks37
        + QStringLiteral("Engagement.IDCompetition=%0 AND") + blanks37
        + QStringLiteral("Engagement.no_depart=%1)");
    // arg() fills the lowest-numbered marker first, so %0 takes the competition and %1 the shoot:
    // 1234 and 2 give IDCompetition=1234 and no_depart=2.
    return text.arg(competitionId).arg(shoot);
}

QStringList splitHelperRow(const QString &row)
{
    return row.split(QLatin1Char(';'), Qt::KeepEmptyParts);
}

QString competitionLabel(const QString &row)
{
    const QStringList fields = splitHelperRow(row);
    if (fields.size() < 4)
        return QString();
    return fields.at(1) + QLatin1Char(' ') + fields.at(2) + QLatin1Char(' ') + fields.at(3);
}

bool competitionIdentifier(const QString &row, qint64 *identifier)
{
    // Splitting an empty row still gives one empty field, so constFirst() has something to read.
    return readIdentifierField(splitHelperRow(row).constFirst(), identifier);
}

bool competitionListed(const QStringList &rows, qint64 identifier)
{
    for (const QString &row : rows) {
        qint64 listed = 0;
        // A row whose identifier cannot be read is passed over, so the starting 0 is never
        // compared.
        if (competitionIdentifier(row, &listed) && listed == identifier)
            return true;
    }
    return false;
}

bool isArcherRow(const QString &row)
{
    const QStringList fields = splitHelperRow(row);
    qint64 number = 0;
    // The size is tested first, so that at() stays in range. With nine fields the shoot is at
    // index 6; a ";" inside a name makes ten, and 10 - 3 = 7 still finds it. The numbers
    // themselves are dropped: only whether they read matters.
    return fields.size() >= 9 && readIdentifierField(fields.at(0), &number)
        && readIdentifierField(fields.at(1), &number) && readIdentifierField(fields.at(fields.size() - 3), &number);
}
