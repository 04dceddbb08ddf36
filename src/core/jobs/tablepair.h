#ifndef TABLEPAIR_H
#define TABLEPAIR_H

#include <QString>

// The two files of a Result'arc table, its data (.FIC) and its index
// (.ndx). They only make sense together: a pair is copied whole or not at
// all, and put in place of another pair whole or not at all.
class TablePair
{
public:
    enum class File { None, Data, Index };

    TablePair(const QString &data, const QString &index);

    // <folder>/<name>.FIC and <folder>/<name>.ndx.
    static TablePair in(const QString &folder, const QString &name = QStringLiteral("Resultat"));

    QString data() const { return dataPath; }
    QString index() const { return indexPath; }
    // The same pair with the suffix after both names.
    TablePair withSuffix(const QString &suffix) const;

    // True when both files are there as plain files (or links to them).
    bool isWhole() const;
    void remove() const;

    // Copies both files to the target's names, each made again from
    // scratch and checked by its size. Gives the file that failed, data
    // first; neither copy then stays.
    File copyTo(const TablePair &target) const;

    // What is in place under the target's names while a swap runs.
    enum class InPlace {
        // Ours to replace: copies left aside by an interrupted run are
        // removed first, and only plain files are moved aside.
        Replaceable,
        // Precious: a file already under an aside name may be the only
        // copy of a table, so it is never removed and the swap refuses to
        // run.
        Precious,
    };

    struct Swap
    {
        File failed = File::None;
        QString step;       // "<from> -> <to>", the rename that failed
        bool undone = true; // the target's files are back as they were
    };

    // Puts this pair in place of the target: the target's files move aside
    // to the aside names, this pair takes the target's names, and only then
    // do the files aside go. Each step that fails undoes the ones before it,
    // so the target ends up with its whole old pair or the whole new one.
    Swap swapInto(const TablePair &target, const TablePair &aside, InPlace inPlace) const;

private:
    QString dataPath;
    QString indexPath;
};

#endif // TABLEPAIR_H
