/*
 * Records why a copy was made as a small text of keys and values, and reads it back. update() and
 * restore() build a purpose, write() puts it in the entry's folder, and read() rebuilds it from
 * there, falling back to Unknown. The value of "travail" decides which other keys are read, so
 * write() and read() must agree on the key names and on the two kind words.
 */
#include "entrypurpose.h"

#include "logcategories.h"
#include "messages.h"
#include "wholefile.h"

#include <QByteArray>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QHash>

namespace {

const QByteArray updateKind("mise-a-jour");
const QByteArray restoreKind("remise-en-place");

// The encoding turns a line end into %0A, "=" into %3D and a space into %20: the value "Salle 1"
// is written as "Salle%201".
QByteArray field(const char *key, const QString &value)
{
    return QByteArray(key) + '=' + value.toUtf8().toPercentEncoding() + '\n';
}

} // namespace

EntryPurpose EntryPurpose::update(const QString &resultsFile, const QString &competition, int shoot, int scores)
{
    EntryPurpose purpose;
    purpose.kind = Kind::Update;
    purpose.resultsFile = resultsFile.isEmpty() ? QString() : QFileInfo(resultsFile).fileName();
    purpose.competition = competition;
    purpose.shoot = shoot;
    purpose.scores = scores;
    return purpose;
}

EntryPurpose EntryPurpose::restore(const QDateTime &restoredCopy)
{
    EntryPurpose purpose;
    purpose.kind = Kind::Restore;
    purpose.restoredCopy = restoredCopy;
    return purpose;
}

bool EntryPurpose::write(const QString &entryFolder) const
{
    QByteArray text;
    switch (kind) {
    case Kind::Unknown:
        // Nothing is written and this counts as success: read() gives Unknown again for a folder
        // without the file.
        return true;
    case Kind::Update:
        text = "travail=" + updateKind + '\n' + field("fichier", resultsFile) + field("competition", competition)
            + field("depart", QString::number(shoot)) + field("scores", QString::number(scores));
        break;
    case Kind::Restore:
        // An invalid date is written as an empty value, which read() turns back into an invalid
        // date.
        text = "travail=" + restoreKind + '\n'
            + field("copie", restoredCopy.isValid() ? restoredCopy.toString(Qt::ISODate) : QString());
        break;
    }
    QString reason;
    if (!WholeFile::write(entryFolder + QLatin1Char('/') + fileName(), text, &reason)) {
        qCWarning(lcJobs) << "Cannot write" << fileName() << "in" << entryFolder << reason;
        return false;
    }
    return true;
}

EntryPurpose EntryPurpose::read(const QString &entryFolder)
{
    EntryPurpose purpose;
    QFile file(entryFolder + QLatin1Char('/') + fileName());
    if (!file.open(QIODevice::ReadOnly))
        return purpose;
    QHash<QByteArray, QString> fields;
    // At most 64 KiB are read, so an oversized file cannot fill the memory; what lies beyond is
    // ignored.
    const QList<QByteArray> lines = file.read(64 * 1024).split('\n');
    for (const QByteArray &line : lines) {
        // Lines without "=" or with nothing before it are skipped. For "depart=2", equals is 6:
        // the key is the first 6 bytes and the value starts at byte 7. A repeated key keeps its
        // last value.
        const int equals = line.indexOf('=');
        if (equals > 0)
            fields.insert(line.left(equals), QString::fromUtf8(QByteArray::fromPercentEncoding(line.mid(equals + 1))));
    }
    const QByteArray kind = fields.value("travail").toUtf8();
    if (kind == updateKind) {
        purpose.kind = Kind::Update;
        purpose.resultsFile = fields.value("fichier");
        purpose.competition = fields.value("competition");
        // A missing or non-numeric value gives 0, which for the shoot means "not known".
        purpose.shoot = fields.value("depart").toInt();
        purpose.scores = fields.value("scores").toInt();
    } else if (kind == restoreKind) {
        purpose.kind = Kind::Restore;
        purpose.restoredCopy = QDateTime::fromString(fields.value("copie"), Qt::ISODate);
    }
    return purpose;
}

// Fields foreign to the kind are compared too; update() and restore() leave them at their
// defaults, so they do not tell two such purposes apart.
bool EntryPurpose::operator==(const EntryPurpose &other) const
{
    return kind == other.kind && resultsFile == other.resultsFile && competition == other.competition
        && shoot == other.shoot && scores == other.scores && restoredCopy == other.restoredCopy;
}

QString EntryPurpose::text() const
{
    switch (kind) {
    case Kind::Unknown:
        break;
    case Kind::Update:
        return updatePurposeText(resultsFile, competition, shoot, scores);
    case Kind::Restore:
        return restorePurposeText(restoredCopy);
    }
    return QString();
}
