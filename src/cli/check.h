#ifndef CHECK_H
#define CHECK_H

#include "command.h"

// check: judges a results file, and its targets in Result'arc, changing nothing.
class Check : public Command
{
public:
    Check();
    int execute(OstrelCli &cli, const QStringList &arguments) override;
};

#endif // CHECK_H
