/*
 * Starts a QObject test class with an empty slot list.
 */
#include "ostrel.h"

#include "testsupport.h"

class tst_EntryQuery : public QObject
{
    Q_OBJECT

private slots:
};

OSTREL_TEST_MAIN(tst_EntryQuery)
#include "tst_entryquery.moc"
