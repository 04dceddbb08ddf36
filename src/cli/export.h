#ifndef EXPORT_H
#define EXPORT_H

#include "command.h"

// export: saves the archers of one competition and shoot for ZELKOR.
class Export : public Command
{
public:
    Export();
    int execute(OstrelCli &cli, const QStringList &arguments) override;
};

#endif // EXPORT_H
