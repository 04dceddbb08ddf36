#ifndef DEMOINSTALL_H
#define DEMOINSTALL_H

// A demo installation of the stand-in Result'arc for whole-job tests, and
// ways to look into it that do not go through the wizard. Header only, so
// any test can use it without a change to the support library.

#include "coretestsupport.h"

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

struct DemoInstall
{
    QTemporaryDir root;
    QString resultarc = root.path() + QString::fromUtf8("/Tir à l'arc/Resultarc");
    QString work = root.path() + QStringLiteral("/work");
    QString results = resultarc + QStringLiteral("/zelkor-results.csv");

    // Runs resultarc-demo into resultarc and makes the working folder.
    bool create(QString *error)
    {
        QDir().mkpath(work);
        QProcess demo;
        demo.start(QStringLiteral(OSTREL_DEMO_TOOL), {resultarc});
        if (!demo.waitForFinished(60000) || demo.exitStatus() != QProcess::NormalExit
            || demo.exitCode() != 0) {
            *error = QStringLiteral("resultarc-demo failed: ") + demo.errorString() + QLatin1Char(' ')
                + QString::fromLocal8Bit(demo.readAllStandardError());
            return false;
        }
        return true;
    }
    QString file(const QString &name) const { return resultarc + QLatin1Char('/') + name; }
};

// Runs one statement through the stand-in's own SQLSelect.exe (not the one
// beside the test, which may be a fake) and gives its rows, byte-order mark
// and line feeds removed.
inline bool queryStandIn(const QString &resultarc, const QString &sql, QStringList *rows,
                         QString *error)
{
    QTemporaryDir scratch;
    const QString output = scratch.path() + QStringLiteral("/rows.csv");
    QProcess helper;
    helper.setWorkingDirectory(resultarc);
    helper.start(QStringLiteral(OSTREL_STANDIN_DIR) + QStringLiteral("/SQLSelect.exe"),
                 {resultarc + QStringLiteral("/FFTA.wdd"), sql, output});
    if (!helper.waitForFinished(60000) || helper.exitStatus() != QProcess::NormalExit
        || helper.exitCode() != 0) {
        *error = QStringLiteral("SQLSelect.exe failed: ") + QString::number(helper.exitCode())
            + QLatin1Char(' ') + QString::fromLocal8Bit(helper.readAllStandardError())
            + QStringLiteral(" (") + helper.errorString() + QLatin1Char(')');
        return false;
    }
    QByteArray bytes = readFile(output);
    if (bytes.startsWith("\xef\xbb\xbf"))
        bytes.remove(0, 3);
    *rows = QString::fromUtf8(bytes).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return true;
}

// Applies statements, one a line, through the stand-in's own SQLScript.exe.
inline bool applyStandIn(const QString &resultarc, const QStringList &statements)
{
    QTemporaryDir scratch;
    const QString script = scratch.path() + QStringLiteral("/script.sql");
    if (!writeFile(script, statements.join(QLatin1Char('\n')).toUtf8() + '\n'))
        return false;
    QProcess helper;
    helper.setWorkingDirectory(resultarc);
    helper.start(QStringLiteral(OSTREL_STANDIN_DIR) + QStringLiteral("/SQLScript.exe"),
                 {resultarc + QStringLiteral("/FFTA.wdd"), script});
    return helper.waitForFinished(60000) && helper.exitStatus() == QProcess::NormalExit && helper.exitCode() == 0;
}

// A competition, an entry and a target whose identifiers pass 2^31:
// competition 3000000000 ("Grand Prix de Riom"), shoot 1, target 3000000002
// ("1A") of the archer whose licence is 2.
inline bool addPast32Bits(const QString &resultarc, QString *error)
{
    QStringList category;
    if (!queryStandIn(resultarc, QStringLiteral("SELECT IDCategorie_classement FROM Engagement WHERE IDLicence = 2"),
                      &category, error)
        || category.isEmpty())
        return false;
    const bool added = applyStandIn(
        resultarc,
        {QStringLiteral("INSERT INTO Competition (IDCompetition, lb_competition, Lieu_competition, "
                        "date_debut_competition) VALUES (3000000000, 'Grand Prix de Riom', 'Riom', '2026-05-02')"),
         QStringLiteral("INSERT INTO Engagement (IDEngagement, IDLicence, IDCompetition, IDCategorie_classement, "
                        "no_depart) VALUES (3000000001, 2, 3000000000, %1, 1)").arg(category.first()),
         QStringLiteral("INSERT INTO Cibles (IDCibles, IDEngagement, TYPe_match, No_cibles, Trispot) "
                        "VALUES (3000000002, 3000000001, 0, '1A', 0)")});
    if (!added)
        *error = QStringLiteral("SQLScript.exe refused the rows");
    return added;
}

// A lock file as QLockFile writes it on another computer (POSTE-GREFFE-2),
// dated 14/03/2026 09:26:53.
inline QDateTime foreignLockTaken()
{
    return QDateTime(QDate(2026, 3, 14), QTime(9, 26, 53));
}
inline bool writeForeignLock(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("4242\nostrel.exe\nPOSTE-GREFFE-2\n") > 0 && file.flush()
        && file.setFileTime(foreignLockTaken(), QFileDevice::FileModificationTime);
}

// Resultat as "IDCibles;score_total;nb10;nb9;serie1;...;serie4", by IDCibles.
inline QString resultatQuery()
{
    return QStringLiteral("SELECT IDCibles, score_total, nb10, nb9, Result_serie[1], "
                          "Result_serie[2], Result_serie[3], Result_serie[4] FROM Resultat "
                          "ORDER BY IDCibles");
}

#define QUERY_STANDIN(resultarc, sql, rows) \
    do { \
        QString queryError_; \
        QVERIFY2(queryStandIn((resultarc), (sql), &(rows), &queryError_), qPrintable(queryError_)); \
    } while (false)

#define READ_RESULTAT_ROWS(resultarc, rows) QUERY_STANDIN(resultarc, resultatQuery(), rows)

// Every file under dir (relative path → bytes), to show that nothing was
// changed, added or left behind.
inline QMap<QString, QByteArray> folderSnapshot(const QString &dir)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(QDir(dir).relativeFilePath(path), readFile(path));
    }
    return files;
}

// A line of a results file for the target id: its tens, nines and four
// series.
inline QString scoreLine(int id, const char *values = ";30;5;90;88;91;87")
{
    return QString::number(id) + QLatin1String(values);
}

// The lines of a results file as the wizard keeps them.
inline QStringList resultLines(const QByteArray &content)
{
    QStringList lines;
    for (const QString &line : QString::fromUtf8(content).split(QLatin1Char('\n'))) {
        if (!line.trimmed().isEmpty())
            lines.append(line.trimmed());
    }
    return lines;
}

// Resultat as it must be once the lines are applied: each line's target row
// replaced or added, the others kept.
inline QStringList applied(const QStringList &before, const QStringList &lines)
{
    QMap<qint64, QString> rows;
    for (const QString &row : before)
        rows.insert(row.section(QLatin1Char(';'), 0, 0).toLongLong(), row);
    for (const QString &line : lines) {
        const QStringList f = line.split(line.contains(QLatin1Char(';')) ? QLatin1Char(';')
                                                                        : QLatin1Char(','));
        qint64 total = 0;
        for (int i = 3; i < 7; ++i)
            total += f.at(i).trimmed().toLongLong();
        const qint64 id = f.at(0).trimmed().toLongLong();
        QStringList row{QString::number(id), QString::number(total)};
        for (int i = 1; i < 7; ++i)
            row.append(QString::number(f.at(i).trimmed().toLongLong()));
        rows.insert(id, row.join(QLatin1Char(';')));
    }
    return rows.values();
}

#endif // DEMOINSTALL_H
