#ifndef TESTSUPPORT_H
#define TESTSUPPORT_H

#include "coretestsupport.h"

#include <QApplication>

#define OSTREL_TEST_MAIN(TestObject) OSTREL_TEST_MAIN_WITH(QApplication, TestObject)

class ModalAnswerer;
// In a child scenario: the answerer of the process's boxes and file dialogs.
// When the process ends, what its boxes said ("title|text", a line each) is
// written to the file named by OSTREL_TEST_BOXES, for the parent to check.
ModalAnswerer *childAnswerer();

#endif // TESTSUPPORT_H
