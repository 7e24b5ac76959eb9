#pragma once

#include <QLoggingCategory>

// One category per subsystem, so a run can be narrowed to what is being
// looked at (QT_LOGGING_RULES="brivane.api.debug=true;brivane.*.debug=false").
Q_DECLARE_LOGGING_CATEGORY(lcApi)         // brivane.api: requests that failed, the transport
Q_DECLARE_LOGGING_CATEGORY(lcSession)     // brivane.session: sign-in, sign-out, the stored token
Q_DECLARE_LOGGING_CATEGORY(lcData)        // brivane.data: the data controllers
Q_DECLARE_LOGGING_CATEGORY(lcConfig)      // brivane.config: configuration and the update check
Q_DECLARE_LOGGING_CATEGORY(lcAnalytics)   // brivane.analytics
Q_DECLARE_LOGGING_CATEGORY(lcTools)       // brivane.tools: browser, downloads, support mail
Q_DECLARE_LOGGING_CATEGORY(lcPreferences) // brivane.preferences: the preference and credential stores
Q_DECLARE_LOGGING_CATEGORY(lcPlatform)    // brivane.platform: platform services
Q_DECLARE_LOGGING_CATEGORY(lcRecords)       // brivane.records: reading and showing records
Q_DECLARE_LOGGING_CATEGORY(lcDialogs)       // brivane.dialogs
Q_DECLARE_LOGGING_CATEGORY(lcTasks)       // brivane.tasks: started tasks nobody waits for
