// The look before writing and the read-back after: which lines are written,
// left out or worth a second look, what the heading says, and whether the
// rows Result'arc shows afterwards are the ones written.

#include "messages.h"
#include "scorereview.h"

#include "coretestsupport.h"

namespace {

const QString vichy = QStringLiteral("Concours salle de Vichy Vichy 2026-01-17");
const QString montlucon = QStringLiteral("Concours salle de Montluçon Montluçon 2025-12-06");
const QString beforeUpdate = QStringLiteral(
    "La table d'avant la mise à jour est dans Resultat-old.FIC et Resultat-old.ndx, "
    "et dans l'historique des sauvegardes.");

// The target query's answer on a small installation: targets 1 to 4 of
// Montluçon (4 shoots second), 65 to 70 of Vichy's first shoot, 104 and 105
// of its second. The header row and a row whose target is no integer are
// not targets.
QStringList smallInstallation()
{
    QStringList rows{QStringLiteral("IDCibles;NOM;PRENOM;CIE;no_depart;IDCompetition;lb;lieu;date")};
    const auto add = [&rows](int id, int shoot, const QString &competition) {
        rows.append(QStringLiteral("%1;NOM%1;Prénom%1;Club %1;%2;%3").arg(id).arg(shoot).arg(competition));
    };
    for (int id = 1; id <= 4; ++id)
        add(id, id == 4 ? 2 : 1, QStringLiteral("1;Concours salle de Montluçon;Montluçon;2025-12-06"));
    for (int id = 65; id <= 70; ++id)
        add(id, 1, QStringLiteral("2;Concours salle de Vichy;Vichy;2026-01-17"));
    for (int id = 104; id <= 105; ++id)
        add(id, 2, QStringLiteral("2;Concours salle de Vichy;Vichy;2026-01-17"));
    rows.append(QStringLiteral("x1;NOM;Prénom;Club;1;2;Concours salle de Vichy;Vichy;2026-01-17"));
    return rows;
}

QString line(int id, const QString &values = QStringLiteral("12;16;128;131;120;127"))
{
    return QString::number(id) + QLatin1Char(';') + values;
}

QStringList remarksOf(const ScoreReview &review)
{
    QStringList remarks;
    for (const ReviewLine &reviewed : review.lines)
        remarks.append(lineRemark(review, reviewed));
    return remarks;
}

} // namespace

class tst_ScoreReview : public QObject
{
    Q_OBJECT

private slots:
    void targetRows_data();
    void targetRows();
    void review_data();
    void review();
    void onlyHeader();
    void readBack_data();
    void readBack();
    void countTexts_data();
    void countTexts();
};

void tst_ScoreReview::targetRows_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<bool>("known");
    QTest::addColumn<QString>("archer");
    QTest::addColumn<QString>("club");
    QTest::addColumn<int>("shoot");
    QTest::addColumn<qint64>("competition");
    QTest::addColumn<QString>("label");

    QTest::newRow("demo row")
        << QStringLiteral("65;VINCENT;François;Archers Clermontois;1;2;Concours salle de Vichy;Vichy;2026-01-17")
        << true << QStringLiteral("VINCENT François") << QStringLiteral("Archers Clermontois") << 1
        << qint64(2) << vichy;
    QTest::newRow("64-bit identifiers")
        << QStringLiteral("8589934593;DURAND;Léa;Club;2;8589934594;Salle;Riom;2026-03-01") << true
        << QStringLiteral("DURAND Léa") << QStringLiteral("Club") << 2 << qint64(8589934594)
        << QStringLiteral("Salle Riom 2026-03-01");
    QTest::newRow("no first name") << QStringLiteral("7;DURAND;;Club;1;3;Salle;Riom;2026-03-01") << true
                                   << QStringLiteral("DURAND") << QStringLiteral("Club") << 1 << qint64(3)
                                   << QStringLiteral("Salle Riom 2026-03-01");
    QTest::newRow("header") << QStringLiteral("IDCibles;NOM;PRENOM;CIE;1;2;a;b;c") << false << QString()
                            << QString() << 0 << qint64(0) << QString();
    QTest::newRow("blank identifier") << QStringLiteral(";NOM;PRENOM;CIE;1;2;a;b;c") << false << QString()
                                      << QString() << 0 << qint64(0) << QString();
}

void tst_ScoreReview::targetRows()
{
    QFETCH(QString, row);
    QFETCH(bool, known);

    const TargetMap targets = readTargetRows({row});
    QCOMPARE(targets.size(), known ? 1 : 0);
    if (!known)
        return;
    const TargetInfo info = targets.constBegin().value();
    QTEST(info.archer(), "archer");
    QTEST(info.club, "club");
    QTEST(info.shoot, "shoot");
    QTEST(info.competition, "competition");
    QTEST(info.competitionLabel, "label");
    QCOMPARE(targets.constBegin().key(), row.section(QLatin1Char(';'), 0, 0).toLongLong());
}

void tst_ScoreReview::review_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<QStringList>("heading");
    QTest::addColumn<QStringList>("remarks");

    const QString vichy1 = vichy + QStringLiteral(" — départ 1 : ");
    QTest::newRow("good file") << QStringList{line(65), line(66), line(67)} << true
                               << QStringList{QStringLiteral("Écrire 3 scores dans Result'arc ?"),
                                              vichy1 + QStringLiteral("3 cibles")}
                               << QStringList{QString(), QString(), QString()};
    QTest::newRow("one line") << QStringList{line(65)} << true
                              << QStringList{QStringLiteral("Écrire 1 score dans Result'arc ?"),
                                             vichy1 + QStringLiteral("1 cible")}
                              << QStringList{QString()};
    // A rank before the target: every field moves one place, the ranks read
    // as Montluçon's targets and the last series is left over.
    QTest::newRow("extra first column")
        << QStringList{QStringLiteral("1;65;12;16;128;131;120;127"), QStringLiteral("2;66;6;12;106;121;118;117"),
                       QStringLiteral("3;67;14;22;131;125;132;130")}
        << true
        << QStringList{QStringLiteral("Écrire 3 scores dans Result'arc ?"),
                       montlucon + QStringLiteral(" — départ 1 : 3 cibles"),
                       QStringLiteral("3 lignes à vérifier.")}
        << QStringList{QStringLiteral("champs en trop ignorés"), QStringLiteral("champs en trop ignorés"),
                       QStringLiteral("champs en trop ignorés")};
    QTest::newRow("two shoots, the larger first")
        << QStringList{line(104), line(65), line(66)} << true
        << QStringList{QStringLiteral("Écrire 3 scores dans Result'arc ?"), vichy1 + QStringLiteral("2 cibles"),
                       vichy + QStringLiteral(" — départ 2 : 1 cible")}
        << QStringList{QString(), QString(), QString()};
    QTest::newRow("a target given three times")
        << QStringList{line(65), line(66), line(65), line(65, QStringLiteral("1;1;1;1;1;1"))} << true
        << QStringList{QStringLiteral("Écrire 2 scores dans Result'arc ?"), vichy1 + QStringLiteral("2 cibles"),
                       QStringLiteral("2 lignes à vérifier.")}
        << QStringList{QStringLiteral("remplacée par la ligne 4"), QString(),
                       QStringLiteral("remplacée par la ligne 4"), QString()};
    QTest::newRow("negative and improbable values, limits included")
        << QStringList{line(65, QStringLiteral("12;-1;128;131;120;127")),
                       line(66, QStringLiteral("12;16;128;721;120;127")),
                       line(67, QStringLiteral("100;45;128;131;120;127")),
                       line(68, QStringLiteral("100;44;720;720;720;720")),
                       line(69, QStringLiteral("0;0;0;0;0;0")),
                       line(70, QStringLiteral("2147483647;2147483647;-5;99999;0;0"))}
        << true
        << QStringList{QStringLiteral("Écrire 6 scores dans Result'arc ?"), vichy1 + QStringLiteral("6 cibles"),
                       QStringLiteral("4 lignes à vérifier.")}
        << QStringList{QStringLiteral("valeur négative"), QStringLiteral("valeur improbable"),
                       QStringLiteral("valeur improbable"), QString(), QString(),
                       QStringLiteral("valeur négative ; valeur improbable")};
    QTest::newRow("extra fields, empty ones ignored silently")
        << QStringList{line(65, QStringLiteral("12;16;128;131;120;127;")),
                       line(66, QStringLiteral("12;16;128;131;120;127; ;")),
                       line(67, QStringLiteral("12;16;128;131;120;127;;x")),
                       QStringLiteral("68\t12\t16\t128\t131\t120\t127\t587")}
        << true
        << QStringList{QStringLiteral("Écrire 4 scores dans Result'arc ?"), vichy1 + QStringLiteral("4 cibles"),
                       QStringLiteral("2 lignes à vérifier.")}
        << QStringList{QString(), QString(), QStringLiteral("champs en trop ignorés"),
                       QStringLiteral("champs en trop ignorés")};
    QTest::newRow("header line")
        << QStringList{QStringLiteral("Cible;Nb10;Nb9;Serie1;Serie2;Serie3;Serie4"), line(65), line(66)} << true
        << QStringList{QStringLiteral("Écrire 2 scores dans Result'arc ?"), vichy1 + QStringLiteral("2 cibles")}
        << QStringList{QStringLiteral("en-tête, ignorée"), QString(), QString()};
    QTest::newRow("header words later are refused")
        << QStringList{line(65), QStringLiteral("Cible;Nb10;Nb9;Serie1;Serie2;Serie3;Serie4")} << true
        << QStringList{QStringLiteral("Écrire 1 score dans Result'arc ?"), vichy1 + QStringLiteral("1 cible"),
                       QStringLiteral("1 ligne laissée de côté.")}
        << QStringList{QString(), QStringLiteral("Id illisible: Cible;Nb10;Nb9;Serie1;Serie2;Serie3;Serie4")};
    QTest::newRow("a first field without a letter is no header")
        << QStringList{QStringLiteral("#;1;2;3;4;5;6"), line(65)} << true
        << QStringList{QStringLiteral("Écrire 1 score dans Result'arc ?"), vichy1 + QStringLiteral("1 cible"),
                       QStringLiteral("1 ligne laissée de côté.")}
        << QStringList{QStringLiteral("Id illisible: #;1;2;3;4;5;6"), QString()};
    QTest::newRow("refused lines and unknown targets")
        << QStringList{QStringLiteral("65;1;2"), line(66), line(999), line(67, QStringLiteral("1;2;3;4;5;x"))}
        << true
        << QStringList{QStringLiteral("Écrire 1 score dans Result'arc ?"), vichy1 + QStringLiteral("1 cible"),
                       QStringLiteral("3 lignes laissées de côté.")}
        << QStringList{QStringLiteral("Trop peu de valeurs: 65;1;2"), QString(),
                       QStringLiteral("Cible inconnue dans Result'arc: 999;12;16;128;131;120;127"),
                       QStringLiteral("score4 illisible: 67;1;2;3;4;5;x")};
    QTest::newRow("a target of another competition")
        << QStringList{line(65), line(1), line(66), line(67)} << true
        << QStringList{QStringLiteral("Écrire 4 scores dans Result'arc ?"), vichy1 + QStringLiteral("3 cibles"),
                       montlucon + QStringLiteral(" — départ 1 : 1 cible"), QStringLiteral("1 ligne à vérifier.")}
        << QStringList{QString(), QStringLiteral("autre compétition : ") + montlucon, QString(), QString()};
    QTest::newRow("as many lines each way: the first competition of the file")
        << QStringList{line(1), line(65)} << true
        << QStringList{QStringLiteral("Écrire 2 scores dans Result'arc ?"),
                       montlucon + QStringLiteral(" — départ 1 : 1 cible"), vichy1 + QStringLiteral("1 cible"),
                       QStringLiteral("1 ligne à vérifier.")}
        << QStringList{QString(), QStringLiteral("autre compétition : ") + vichy};
    QTest::newRow("targets not checked")
        << QStringList{line(65), line(999), line(65), QStringLiteral("x")} << false
        << QStringList{QStringLiteral("Écrire 2 scores dans Result'arc ?"),
                       QStringLiteral("Les cibles n'ont pas pu être vérifiées dans Result'arc."),
                       QStringLiteral("1 ligne laissée de côté."), QStringLiteral("1 ligne à vérifier.")}
        << QStringList{QStringLiteral("remplacée par la ligne 3"), QString(), QString(),
                       QStringLiteral("Trop peu de valeurs: x")};
}

void tst_ScoreReview::review()
{
    QFETCH(QStringList, lines);
    QFETCH(bool, checked);

    const TargetMap targets = readTargetRows(smallInstallation());
    QCOMPARE(targets.size(), 12);
    const ScoreReview review = reviewScoreLines(lines, checked ? &targets : nullptr);
    QTEST(reviewHeading(review), "heading");
    QTEST(remarksOf(review), "remarks");

    // The lines keep their numbers and order; what is left out is refused.
    QCOMPARE(review.lines.size(), lines.size());
    for (int i = 0; i < lines.size(); ++i) {
        QCOMPARE(review.lines.at(i).number, i + 1);
        QCOMPARE(review.lines.at(i).text, lines.at(i));
        const bool refused = review.lines.at(i).verdict == ReviewLine::Verdict::Refused;
        QCOMPARE(refused, review.lines.at(i).error != ResultLineError::None);
    }
}

void tst_ScoreReview::onlyHeader()
{
    const TargetMap targets = readTargetRows(smallInstallation());
    const ScoreReview review = reviewScoreLines({QStringLiteral("Cible;Nb10;Nb9")}, &targets);
    QCOMPARE(review.scores, 0);
    QCOMPARE(review.leftOut, 0);
    QVERIFY(review.usableLines().isEmpty());
    QVERIFY(!review.firstRefused()); // so the box tells no refused line
}

void tst_ScoreReview::readBack_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("shownText");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("details");

    // 65 given twice: the later line's values are the ones to find, and the
    // targets are told in the order of the lines written last.
    const QStringList lines{line(65, QStringLiteral("1;1;1;1;1;1")), line(66), line(65), QStringLiteral("x;1")};
    const QString row65 = QStringLiteral("65;506;12;16;128;131;120;127");
    const QString row66 = QStringLiteral("66;506;12;16;128;131;120;127");
    QTest::newRow("all there")
        << lines
        << QStringList{QStringLiteral("IDCibles;score_total"), QStringLiteral("1;520;13;19;132;132;125;131"), row66,
                       row65}
        << QStringLiteral("Result'arc montre 2 des 2 scores écrits.") << QString() << QString();
    QTest::newRow("nothing written")
        << lines << QStringList{QStringLiteral("1;520;13;19;132;132;125;131")}
        << QStringLiteral("Result'arc montre 0 des 2 scores écrits.")
        << QStringLiteral("Result'arc ne montre pas les scores écrits pour 2 cibles.")
        << QStringLiteral("cible 66 : écrit 506, lu : absente\ncible 65 : écrit 506, lu : absente\n") + beforeUpdate;
    QTest::newRow("the replaced line's values")
        << lines << QStringList{QStringLiteral("65;4;1;1;1;1;1;1"), row66}
        << QStringLiteral("Result'arc montre 1 des 2 scores écrits.")
        << QStringLiteral("Result'arc ne montre pas les scores écrits pour 1 cible.")
        << QStringLiteral("cible 65 : écrit 506, lu 4\n") + beforeUpdate;
    QTest::newRow("same total, other tens")
        << lines << QStringList{row65, QStringLiteral("66;506;11;16;128;131;120;127")}
        << QStringLiteral("Result'arc montre 1 des 2 scores écrits.")
        << QStringLiteral("Result'arc ne montre pas les scores écrits pour 1 cible.")
        << QStringLiteral("cible 66 : écrit 506, lu 506\n") + beforeUpdate;
    QTest::newRow("two rows for one target")
        << lines << QStringList{row65, row66, QStringLiteral("66;480;4;19;121;118;121;120")}
        << QStringLiteral("Result'arc montre 1 des 2 scores écrits.")
        << QStringLiteral("Result'arc ne montre pas les scores écrits pour 1 cible.")
        << QStringLiteral("cible 66 : écrit 506, lu 506 et 480\n") + beforeUpdate;
    QTest::newRow("a short row") << lines << QStringList{row65, QStringLiteral("66;506;12")}
                                 << QStringLiteral("Result'arc montre 1 des 2 scores écrits.")
                                 << QStringLiteral("Result'arc ne montre pas les scores écrits pour 1 cible.")
                                 << QStringLiteral("cible 66 : écrit 506, lu 506\n") + beforeUpdate;
    QTest::newRow("a total past 32 bits")
        << QStringList{line(65, QStringLiteral("0;0;2147483647;2147483647;0;0"))}
        << QStringList{QStringLiteral("65;4294967294;0;0;2147483647;2147483647;0;0")}
        << QStringLiteral("Result'arc montre 1 sur 1 score écrit.") << QString() << QString();

    QStringList many;
    QString details;
    for (int id = 1; id <= 12; ++id) {
        many.append(line(id));
        if (id <= 10)
            details += QStringLiteral("cible %1 : écrit 506, lu : absente\n").arg(id);
    }
    QTest::newRow("ten targets told, not more")
        << many << QStringList() << QStringLiteral("Result'arc montre 0 des 12 scores écrits.")
        << QStringLiteral("Result'arc ne montre pas les scores écrits pour 12 cibles.") << details + beforeUpdate;
}

void tst_ScoreReview::readBack()
{
    QFETCH(QStringList, lines);
    QFETCH(QStringList, rows);
    QFETCH(QString, text);

    const ScoreReview review = reviewScoreLines(lines, nullptr);
    const ReadBack readBack = compareReadBack(review, rows);
    QCOMPARE(readBack.written, review.scores);
    QTEST(readBackShownText(readBack), "shownText");
    QCOMPARE(readBack.complete(), text.isEmpty());
    if (!readBack.complete()) {
        QCOMPARE(verificationText(readBack), text);
        QTEST(verificationDetails(readBack), "details");
    }
}

void tst_ScoreReview::countTexts_data()
{
    QTest::addColumn<int>("written");
    QTest::addColumn<int>("leftOut");
    QTest::addColumn<QString>("text");

    QTest::newRow("demo") << 39 << 0 << QStringLiteral("39 scores écrits et relus dans Result'arc.");
    QTest::newRow("one each") << 1 << 1
                              << QStringLiteral("1 score écrit et relu dans Result'arc, 1 ligne laissée de côté.");
    QTest::newRow("several left out")
        << 37 << 2 << QStringLiteral("37 scores écrits et relus dans Result'arc, 2 lignes laissées de côté.");
}

void tst_ScoreReview::countTexts()
{
    QFETCH(int, written);
    QFETCH(int, leftOut);
    QTEST(readBackCountText(written, leftOut), "text");
}

OSTREL_CORE_TEST_MAIN(tst_ScoreReview)
#include "tst_scorereview.moc"
