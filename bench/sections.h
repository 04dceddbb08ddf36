#ifndef SECTIONS_H
#define SECTIONS_H

#include <QString>

class Table;

// Each measure adds its rows to the table and returns false when a check
// made on the way failed (then its figures measure the wrong work).
bool benchScoreScript(Table &table);
bool benchPrepare(Table &table);
bool benchCompetitionList(Table &table);
bool benchExport(Table &table);
bool benchStartUp(Table &table);

// What this program does when it runs itself as a child.
int exportChild(int rows);
int startUpChild(const QString &kind);
int scoreScriptChild(int lines);
int prepareChild(int lines);

// Columns of the table.
QStringList tableHeader();

#endif // SECTIONS_H
