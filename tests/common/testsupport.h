#ifndef TESTSUPPORT_H
#define TESTSUPPORT_H

#include "coretestsupport.h"

#include <QApplication>

#define OSTREL_TEST_MAIN(TestObject) \
    int main(int argc, char *argv[]) \
    { \
        prepareTestEnvironment(argc, argv); \
        QApplication app(argc, argv); \
        QApplication::setOrganizationName(QStringLiteral("ZELKOR")); \
        QApplication::setOrganizationDomain(QStringLiteral("zelkor.fr")); \
        QApplication::setApplicationName(QStringLiteral("Ostrel")); \
        int childExit = 0; \
        if (runChildScenarioIfAsked(argc, argv, &childExit)) \
            return childExit; \
        TestObject tc; \
        QTEST_SET_MAIN_SOURCE_PATH \
        return QTest::qExec(&tc, argc, argv); \
    }

class ModalAnswerer;
// In a child scenario: the answerer of the process's boxes and file dialogs.
// When the process ends, what its boxes said ("title|text", a line each) is
// written to the file named by OSTREL_TEST_BOXES, for the parent to check.
ModalAnswerer *childAnswerer();

#endif // TESTSUPPORT_H
