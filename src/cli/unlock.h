#ifndef UNLOCK_H
#define UNLOCK_H

#include "command.h"

// unlock: removes the locks of the Result'arc folder and the working folder
// that no running copy on this computer holds (left by a copy that crashed,
// here or on another computer sharing the folder), saying whose they were.
class Unlock : public Command
{
public:
    Unlock();
    int execute(OstrelCli &cli, const QStringList &arguments) override;
};

#endif // UNLOCK_H
