/*
 * Registers the types its signals carry, so queued connections can copy them, and looks for helper
 * programs on disk.
 */
#include "resultarcaccess.h"

#include <QFileInfo>

ResultarcAccess::ResultarcAccess(QObject *parent)
    : QObject(parent)
{
    qRegisterMetaType<ResultarcAccess::Answer>();
    qRegisterMetaType<HelperEnd>();
}

bool ResultarcAccess::hasProgram(const QString &program) const
{
    return QFileInfo(program).isFile();
}
