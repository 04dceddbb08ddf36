#include "ostrel.h"

#include "testsupport.h"

class tst_ScoreJob : public QObject
{
    Q_OBJECT

private slots:
};

OSTREL_TEST_MAIN(tst_ScoreJob)
#include "tst_scorejob.moc"
