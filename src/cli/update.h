#ifndef UPDATE_H
#define UPDATE_H

#include "command.h"

// update: writes ZELKOR's scores into Result'arc, after a backup of its table.
class Update : public Command
{
public:
    Update();
    int execute(OstrelCli &cli, const QStringList &arguments) override;
};

#endif // UPDATE_H
