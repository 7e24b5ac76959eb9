/*
 * Gives each category declared in the header its one definition and its filter name; a category
 * used without a definition here would not link.
 */
#include "helpers/logging.h"

Q_LOGGING_CATEGORY(lcApi, "brivane.api")
Q_LOGGING_CATEGORY(lcSession, "brivane.session")
Q_LOGGING_CATEGORY(lcData, "brivane.data")
Q_LOGGING_CATEGORY(lcConfig, "brivane.config")
Q_LOGGING_CATEGORY(lcAnalytics, "brivane.analytics")
Q_LOGGING_CATEGORY(lcTools, "brivane.tools")
Q_LOGGING_CATEGORY(lcPreferences, "brivane.preferences")
Q_LOGGING_CATEGORY(lcPlatform, "brivane.platform")
Q_LOGGING_CATEGORY(lcRecords, "brivane.records")
Q_LOGGING_CATEGORY(lcDialogs, "brivane.dialogs")
Q_LOGGING_CATEGORY(lcTasks, "brivane.tasks")
