#ifndef RESULTARC_DATABASE_H
#define RESULTARC_DATABASE_H

#include "failure.h"
#include "installation.h"
#include "workspace.h"

#include <QSet>
#include <QString>

namespace resultarc {

// Attaches every table present in the installation, read-only; the tables
// named in pendingCopies are attached from their writable .FIC.new instead.
bool attachTables(Workspace &workspace, const Installation &installation,
                  const QSet<QString> &pendingCopies, Failure *failure);

// The failure for a statement SQLite refused: a table of the description
// whose files are absent is reported as such.
Failure statementFailure(const Installation &installation, const QString &where, const QString &message);

} // namespace resultarc

#endif // RESULTARC_DATABASE_H
