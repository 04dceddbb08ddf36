#include "resultarcaccess.h"

ResultarcAccess::ResultarcAccess(QObject *parent)
    : QObject(parent)
{
    qRegisterMetaType<ResultarcAccess::Answer>();
    qRegisterMetaType<HelperEnd>();
}
