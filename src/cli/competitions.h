#ifndef COMPETITIONS_H
#define COMPETITIONS_H

#include "command.h"

// competitions: the competitions of Result'arc, one a line: identifier, tab, label.
class Competitions : public Command
{
public:
    Competitions();
    int execute(OstrelCli &cli, const QStringList &arguments) override;
};

#endif // COMPETITIONS_H
