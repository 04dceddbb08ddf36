/*
 * Defines the two log categories once; the header only declares them.
 */
#include "logcategories.h"

Q_LOGGING_CATEGORY(lcBridge, "ostrel.bridge")
Q_LOGGING_CATEGORY(lcJobs, "ostrel.jobs")
