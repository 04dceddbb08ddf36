/*
 * Hands a test class with no slots to the test main.
 */
#include "ostrel.h"

#include "testsupport.h"

class tst_EntryExport : public QObject
{
    Q_OBJECT

private slots:
};

OSTREL_TEST_MAIN(tst_EntryExport)
#include "tst_entryexport.moc"
