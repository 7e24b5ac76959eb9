#pragma once

#include "app_export.h"

#include <QCoroTask>
#include <QString>

namespace brivane {

// The two start-up flags: written once by main(), read by the root view when
// it picks its initial route.
struct StartUpFlags {
    bool isFirstSeen = true; // "seen" never written: the very first start
    bool isLoggedin = false; // a session was stored by an earlier run
};
BRIVANE_APP_EXPORT StartUpFlags &startUpFlags();

// "/loading" for a stored session, "/splash" on the very first start,
// "/auth" otherwise.
BRIVANE_APP_EXPORT QString initialRoute(bool isLoggedin, bool isFirstSeen);

// The platform is asked for portrait orientations; desktop windows have no
// orientation to fix, so it answers at once there.
BRIVANE_APP_EXPORT QCoro::Task<void> setPreferredOrientations();

// The entry point of App: prepares the window and, once it has presented its
// first frame, registers the long-lived controllers, restores the flags and
// the language, and mounts the root view. Completes when the root view has
// been mounted.
BRIVANE_APP_EXPORT QCoro::Task<void> main();

} // namespace brivane
