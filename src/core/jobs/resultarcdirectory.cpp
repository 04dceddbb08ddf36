/*
 * Turns typed text into a base folder, then tests the two files expected there. check() stops at
 * the first failure and may write FFTA.wdd; installed() makes the same tests but only reads.
 */
#include "resultarcdirectory.h"

#include "logcategories.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>

ResultarcDirectory ResultarcDirectory::check(const QString &typed)
{
    ResultarcDirectory result;

    // The user may point at a file inside the installation (ffta.exe, say).
    const QFileInfo info(typed);
    // Typing /games/ffta/ffta.exe gives /games/ffta with links resolved; a folder, or a path that
    // does not exist, stays as typed.
    const QString base = info.isFile() ? info.canonicalPath() : typed;
    result.program = base + QStringLiteral("/ffta.exe");
    result.wdd = base + QStringLiteral("/FFTA.wdd");
    qCDebug(lcJobs) << "Checking" << result.program;
    qCDebug(lcJobs) << "Checking" << result.wdd;

    // Tested before the copy, so a folder without ffta.exe never receives a description. The
    // result still carries both paths, with canonical left empty.
    if (!QFileInfo::exists(result.program)) {
        result.fail = Failure::NoProgram;
        return result;
    }

    if (!QFileInfo::exists(result.wdd)) {
        if (!QFileInfo::exists(QStringLiteral(":/FFTA.wdd"))) {
            qCDebug(lcJobs) << "FFTA.wdd is not there, and this build has no description to copy";
            result.fail = Failure::WddMissing;
            return result;
        }
        qCDebug(lcJobs) << "FFTA.wdd is not there, let's copy it";
        // The copy keeps the resource's read-only permissions; an existing
        // description is never replaced.
        if (!QFile::copy(QStringLiteral(":/FFTA.wdd"), result.wdd)) {
            result.fail = Failure::WddCopyFailed;
            return result;
        }
    }

    // Comes after the copy because canonicalPath() is empty for a file that does not exist.
    result.canonical = QFileInfo(result.wdd).canonicalPath();
    return result;
}

QString ResultarcDirectory::installed(const QString &typed)
{
    const QFileInfo info(typed);
    const QString base = info.isFile() ? info.canonicalPath() : typed;
    const QFileInfo wdd(base + QStringLiteral("/FFTA.wdd"));
    if (!QFileInfo::exists(base + QStringLiteral("/ffta.exe")) || !wdd.exists())
        return QString();
    return wdd.canonicalPath();
}
