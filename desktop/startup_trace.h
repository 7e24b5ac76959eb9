#pragma once

#include "app_export.h"

#include <QLoggingCategory>

namespace brivane {

// brivane.startup (debug, off by default): the milestones of start-up, each
// with the milliseconds since App was loaded into the process. Turn on with
// QT_LOGGING_RULES="brivane.startup.debug=true" to see where the time before
// the first frame goes.
BRIVANE_APP_EXPORT Q_DECLARE_LOGGING_CATEGORY(lcStartup)

BRIVANE_APP_EXPORT void startupMark(const char *milestone);

} // namespace brivane
