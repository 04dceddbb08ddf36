#ifndef HELPERCHECK_H
#define HELPERCHECK_H

#include <QFlags>
#include <QString>
#include <QStringList>

class ResultarcAccess;

// Whether the helper programs a job will need are where they must be,
// looked at before the job locks, backs up or writes anything: a club
// copies Result'arc's own helpers into the SQLSelect folder by hand.
class HelperCheck
{
public:
    enum Helper {
        Query = 0x1,  // SQLSelect.exe
        Script = 0x2, // SQLScript.exe
    };
    Q_DECLARE_FLAGS(Helpers, Helper)

    static HelperCheck of(const ResultarcAccess &access, Helpers needed);

    bool passed() const { return absent.isEmpty(); }
    // The file names of the programs missing, the query helper first.
    QStringList missing() const { return absent; }
    // The folder they must be in, with the system's separators.
    QString folder() const { return where; }

private:
    QStringList absent;
    QString where;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(HelperCheck::Helpers)

#endif // HELPERCHECK_H
