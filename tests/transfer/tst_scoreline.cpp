/*
 * Wraps a slotless test class in a program of its own.
 */
#include "ostrel.h"

#include "testsupport.h"

class tst_ScoreLine : public QObject
{
    Q_OBJECT

private slots:
};

OSTREL_TEST_MAIN(tst_ScoreLine)
#include "tst_scoreline.moc"
