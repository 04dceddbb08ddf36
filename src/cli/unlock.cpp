/*
 * Tries to remove an abandoned lock from the Result'arc folder, then from the working folder, and
 * reports each result. The folder check comes first, and its failure ends the command before
 * either lock is looked at.
 */
#include "unlock.h"

#include "messages.h"
#include "ostrelcli.h"
#include "worklock.h"

#include <algorithm>
#include <utility>

Unlock::Unlock()
{
    name = QStringLiteral("unlock");
    synopsis = name;
    description = QStringList{QStringLiteral("retire les verrous qu'un Ostrel arrêté (sur un autre"),
                              QStringLiteral("ordinateur, par exemple) a laissés dans le dossier de"),
                              QStringLiteral("Result'arc et le dossier de travail ; jamais celui"),
                              QStringLiteral("d'un Ostrel qui travaille sur cet ordinateur")};
}

int Unlock::execute(OstrelCli &cli, const QStringList &)
{
    const QString dir = cli.checkDirectory();
    if (dir.isEmpty())
        return OstrelCli::BadInput;
    const QString work = WorkLock::workingFolder();
    const std::pair<QString, WorkLock::Place> places[] = {{dir, WorkLock::Place::Resultarc},
                                                          {work, WorkLock::Place::WorkFolder}};
    int status = OstrelCli::Done;
    bool found = false;
    for (const auto &place : places) {
        WorkLock::Holder holder;
        QString reason;
        const WorkLock::Removal removal = WorkLock::removeAbandoned(place.first, place.second, &holder, &reason);
        const Notice notice =
            lockRemovalNotice(removal, place.first, WorkLock::path(place.first, place.second), holder, reason);
        // Nothing to tell about this place, so it does not count as found.
        if (notice.isNull())
            continue;
        // Kept apart from the status, which is 0 for a removed lock too.
        found = true;
        // A lock still held here (6) says more than one that could not be
        // removed (5), and either more than one removed (0).
        status = std::max(status, cli.report(notice));
    }
    // With 5 from the first place and 0 from the second, the result is 5. When neither had
    // anything to tell, one notice covers both folders.
    return found ? status : cli.report(noLockNotice(dir, work));
}
