#ifndef RESULTARC_INSTALLATION_H
#define RESULTARC_INSTALLATION_H

#include "description.h"
#include "failure.h"
#include "tablefiles.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>

class QLockFile;

namespace resultarc {

// A Result'arc directory: FFTA.wdd, and for each table described there the
// pair <Table>.FIC / <Table>.ndx.
//
// Changes are published all at once: new table files are prepared beside the
// current ones as <Table>.FIC.new / <Table>.ndx.new, then the journal
// <wdd>.jnl naming the changed tables is written; from that moment the change
// counts as done and the renames are carried out, by this process or, if it
// dies, by the next tool that opens the directory. Without a journal, leftover
// .new files are simply dropped. <wdd>.lck keeps two tools apart.
class Installation
{
public:
    enum class Access { Read, Write };

    Installation();
    ~Installation();

    bool open(const QString &wddPath, Failure *failure);

    // Waits for the directory lock, then finishes or drops an interrupted change.
    // A reader in a read-only folder goes on without the lock.
    bool lock(Access access, Failure *failure);

    // Every table must be either absent (no .FIC, no .ndx) or consistent.
    bool checkTables(Failure *failure);

    QString directory() const { return dir; }
    const Description &description() const { return desc; }
    bool isPresent(const QString &table) const { return records.contains(table); }
    IndexRecord record(const QString &table) const { return records.value(table); }

    QString dataPath(const QString &table) const;
    QString indexPath(const QString &table) const;
    QString pendingDataPath(const QString &table) const;
    QString pendingIndexPath(const QString &table) const;

    // Replaces the files of the given tables by their pending .FIC.new, with
    // a fresh .ndx each; all tables or none.
    bool publish(const QStringList &tables, Failure *failure);
    // Drops the pending files of the given tables.
    void discardPending(const QStringList &tables);

private:
    bool recover(Failure *failure);
    bool finishJournal(Failure *failure);
    QString journalPath() const;

    QString dir;
    QString baseName;
    Description desc;
    QMap<QString, IndexRecord> records;
    std::unique_ptr<QLockFile> lockFile;
};

} // namespace resultarc

#endif // RESULTARC_INSTALLATION_H
