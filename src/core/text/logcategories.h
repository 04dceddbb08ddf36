#ifndef LOGCATEGORIES_H
#define LOGCATEGORIES_H

#include <QLoggingCategory>

// The core's diagnostic lines, by layer: ostrel.bridge for the helper
// programs, ostrel.jobs for the jobs' steps. QT_LOGGING_RULES turns each on
// or off ("ostrel.jobs.debug=false").
Q_DECLARE_LOGGING_CATEGORY(lcBridge)
Q_DECLARE_LOGGING_CATEGORY(lcJobs)

#endif // LOGCATEGORIES_H
