#include "ostrel.h"

#include "testsupport.h"

class tst_ExportJob : public QObject
{
    Q_OBJECT

private slots:
};

OSTREL_TEST_MAIN(tst_ExportJob)
#include "tst_exportjob.moc"
