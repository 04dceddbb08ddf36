#ifndef MESSAGES_H
#define MESSAGES_H

#include <QString>

#include "helperend.h"

// Texts that tell the user what a job did, shared by every front-end.

// "N scores écrits." or "N scores écrits, M lignes laissées de côté.",
// with the singular for one.
QString scoreCountText(int written, int leftOut);

// "N archers enregistrés." ("1 archer enregistré.").
QString archerCountText(int archers);

// How a helper program ended: "Code de sortie : N", "Le programme s'est
// arrêté brutalement." after a crash, or the time-limit text when it was
// ended for taking too long, then on a line of its own the last line the
// helper wrote on its error output, if any (cut as a box shows it).
QString helperEndText(const HelperEnd &end);

// What a helper that was ended at the time limit is told by.
QString helperTimedOutText();

// The working folder is gone or cannot be written.
QString workFolderUnwritableText(const QString &folder);

// Another running copy of the program works in the folder.
QString folderBusyText(const QString &folder);

#endif // MESSAGES_H
