#include "startup_trace.h"

#include <QElapsedTimer>

namespace brivane {

Q_LOGGING_CATEGORY(lcStartup, "brivane.startup", QtWarningMsg)

namespace {
// Started while the library's static objects are built, that is before the
// host's main() runs.
struct LoadClock {
    LoadClock() { timer.start(); }
    QElapsedTimer timer;
};
LoadClock loadClock;
} // namespace

void startupMark(const char *milestone)
{
    qCDebug(lcStartup, "%7.1f ms  %s", double(loadClock.timer.nsecsElapsed()) / 1e6, milestone);
}

} // namespace brivane
