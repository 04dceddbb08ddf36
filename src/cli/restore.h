#ifndef RESTORE_H
#define RESTORE_H

#include "command.h"

// restore: puts Resultat-old.FIC and Resultat-old.ndx, or a copy of the
// history, back as the Resultat table.
class Restore : public Command
{
public:
    Restore();
    int execute(OstrelCli &cli, const QStringList &arguments) override;
};

#endif // RESTORE_H
