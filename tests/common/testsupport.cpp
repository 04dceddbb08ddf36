/*
 * Keeps one ModalAnswerer for the process, created on first request and not deleted, so
 * writeChildBoxes() can still read its boxes at exit.
 */
#include "testsupport.h"

#include "modalanswerer.h"

#include <cstdlib>

static ModalAnswerer *theChildAnswerer = nullptr;

static void writeChildBoxes()
{
    writeFile(qEnvironmentVariable("OSTREL_TEST_BOXES"),
              theChildAnswerer->boxSummaries().join(QLatin1Char('\n')).toUtf8());
}

ModalAnswerer *childAnswerer()
{
    if (!theChildAnswerer) {
        theChildAnswerer = new ModalAnswerer;
        std::atexit(writeChildBoxes); // the dialog ends the process itself
    }
    return theChildAnswerer;
}

