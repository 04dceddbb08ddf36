/*
 * Gives the test runner a class without any test slots.
 */
#include "ostrel.h"

#include "testsupport.h"

class tst_ScoreUpdate : public QObject
{
    Q_OBJECT

private slots:
};

OSTREL_TEST_MAIN(tst_ScoreUpdate)
#include "tst_scoreupdate.moc"
