#include "unlock.h"

#include "clitext.h"
#include "messages.h"
#include "ostrelcli.h"
#include "worklock.h"

#include <QDir>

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
        const QString path = WorkLock::path(place.first, place.second);
        switch (WorkLock::removeAbandoned(place.first, place.second, &holder, &reason)) {
        case WorkLock::Removal::NoLock:
            break;
        case WorkLock::Removal::Removed:
            found = true;
            cli.out() << lockRemovedText(path, holder.host, holder.since) << '\n';
            break;
        case WorkLock::Removal::HeldHere:
            found = true;
            cli.tell(folderBusyText(place.first));
            status = OstrelCli::Busy;
            break;
        case WorkLock::Removal::Failed:
            found = true;
            cli.tell(QStringLiteral("Impossible de retirer le verrou ") + QDir::toNativeSeparators(path)
                     + QStringLiteral(" : ") + reason);
            if (status == OstrelCli::Done)
                status = OstrelCli::WriteFailed;
            break;
        }
    }
    if (!found) {
        cli.out() << QStringLiteral("Aucun verrou à retirer dans ") << dir
                  << (work == dir ? QString() : QStringLiteral(" ni dans ") + work) << '.' << '\n';
    }
    return status;
}
