/*
 * Declares a Qt test class with no test slots and hands it to the test main macro.
 */
#include "ostrel.h"

#include "testsupport.h"

class tst_WDRequest : public QObject
{
    Q_OBJECT

private slots:
};

OSTREL_TEST_MAIN(tst_WDRequest)
#include "tst_wdrequest.moc"
