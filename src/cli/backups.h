#ifndef BACKUPS_H
#define BACKUPS_H

#include "command.h"

// backups: the history of copies of the Resultat table, newest first.
class Backups : public Command
{
public:
    Backups();
    int execute(OstrelCli &cli, const QStringList &arguments) override;
};

#endif // BACKUPS_H
