/*
 * Notes which of the helper programs a job needs are absent, and the folder they belong in.
 */
#include "helpercheck.h"

#include "logcategories.h"
#include "resultarcaccess.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>

HelperCheck HelperCheck::of(const ResultarcAccess &access, Helpers needed)
{
    HelperCheck check;
    const QString query = access.queryProgram();
    const QString script = access.scriptProgram();
    // One folder stands for both programs: the query helper's when that one is needed, otherwise
    // the script helper's.
    check.where = QDir::toNativeSeparators(QFileInfo(needed.testFlag(Query) ? query : script).absolutePath());
    if (needed.testFlag(Query) && !access.hasProgram(query))
        check.absent.append(QFileInfo(query).fileName());
    if (needed.testFlag(Script) && !access.hasProgram(script))
        check.absent.append(QFileInfo(script).fileName());
    if (!check.passed())
        qCDebug(lcBridge) << "Missing helpers" << check.absent << "in" << check.where;
    return check;
}
