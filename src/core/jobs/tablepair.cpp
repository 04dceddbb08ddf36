/*
 * Copies a pair of table files and swaps one pair for another, working by path alone. A restore
 * first calls copyTo() to lay the new pair beside the table, then swapInto() renames it in. The
 * swap makes two passes, old files aside and then new files in, and notes each rename that worked
 * so a failure can be rolled back.
 */
#include "tablepair.h"

#include "logcategories.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>

namespace {

bool copyWhole(const QString &source, const QString &target)
{
    // QFile::copy() refuses to overwrite, so a leftover would make it fail.
    QFile::remove(target); // a copy left by an earlier run
    return QFile::copy(source, target) && QFileInfo(target).size() == QFileInfo(source).size();
}

} // namespace

TablePair::TablePair(const QString &data, const QString &index)
    : dataPath(data)
    , indexPath(index)
{
}

TablePair TablePair::in(const QString &folder, const QString &name)
{
    const QString base = folder + QLatin1Char('/') + name;
    return TablePair(base + QStringLiteral(".FIC"), base + QStringLiteral(".ndx"));
}

TablePair TablePair::withSuffix(const QString &suffix) const
{
    return TablePair(dataPath + suffix, indexPath + suffix);
}

bool TablePair::isWhole() const
{
    return QFileInfo(dataPath).isFile() && QFileInfo(indexPath).isFile();
}

void TablePair::remove() const
{
    QFile::remove(dataPath);
    QFile::remove(indexPath);
}

TablePair::File TablePair::copyTo(const TablePair &target) const
{
    File failed = File::None;
    if (!copyWhole(dataPath, target.dataPath))
        failed = File::Data;
    else if (!copyWhole(indexPath, target.indexPath))
        failed = File::Index;
    // Both names are cleared even if the data failed, so an index from an earlier run goes too.
    if (failed != File::None)
        target.remove();
    return failed;
}

TablePair::Swap TablePair::swapInto(const TablePair &target, const TablePair &aside, InPlace inPlace) const
{
    const QString from[2] = {dataPath, indexPath};
    const QString to[2] = {target.dataPath, target.indexPath};
    const QString away[2] = {aside.dataPath, aside.indexPath};
    bool movedAside[2] = {false, false};
    bool placed[2] = {false, false};
    Swap swap;
    int failed = -1;

    for (int i = 0; i < 2 && failed < 0; ++i) {
        const QFileInfo old(to[i]);
        const bool replaceable = inPlace == InPlace::Replaceable;
        // exists() follows links, so a dangling link needs its own test. A skipped file keeps
        // movedAside false, and the rollback expects nothing back.
        if (!old.exists() && !(replaceable && old.isSymLink()))
            continue;
        if (replaceable)
            QFile::remove(away[i]);
        // A folder or anything else that is no plain file is not ours to move.
        const bool movable = !replaceable || (old.isFile() && !old.isSymLink());
        // QFile::rename() does not overwrite: with Precious, a file already under the aside name
        // stops the swap here.
        if (movable && QFile::rename(to[i], away[i])) {
            movedAside[i] = true;
        } else {
            failed = i;
            swap.step = to[i] + QStringLiteral(" -> ") + away[i];
        }
    }
    for (int i = 0; i < 2 && failed < 0; ++i) {
        if (QFile::rename(from[i], to[i])) {
            placed[i] = true;
        } else {
            failed = i;
            swap.step = from[i] + QStringLiteral(" -> ") + to[i];
        }
    }

    if (failed < 0) {
        for (const QString &path : away) {
            if (QFileInfo::exists(path) && !QFile::remove(path))
                qCDebug(lcJobs) << "Cannot remove the replaced table file" << path;
        }
        return swap;
    }

    swap.failed = failed == 0 ? File::Data : File::Index;
    // If placing the index fails, placed is {true, false}: the old index returns first, then the
    // new data is deleted to free its name for the old data.
    for (int i = 1; i >= 0; --i) {
        if (placed[i] && !QFile::remove(to[i])) {
            qCDebug(lcJobs) << "Cannot take back the new table file" << to[i];
            swap.undone = false;
        }
        if (movedAside[i] && !QFile::rename(away[i], to[i])) {
            qCDebug(lcJobs) << "Cannot put the replaced table file back:" << away[i];
            swap.undone = false;
        }
    }
    return swap;
}
