#pragma once

// The tracker the tray follows, as the tray's tests start it: signed in, with
// the project "Site" (id 7) listed.

#include "controller_fixture.h"
#include "controllers/log_page_controller.h"

#include <QTest>

namespace brivane::testing {

inline void startTrayTracker(ControllerFixture &f, LogPageController *&tracker)
{
    f.peer->expect("GET", "/projects/")
        .respond(200, json::envelope(QJsonArray{json::project(7, QStringLiteral("Site"), 1)}));
    f.startCore();
    f.signIn();
    f.settle();
    QTRY_VERIFY(f.projectController()->findProject(7));
    LogPageBinding().dependencies();
    tracker = Get::find<LogPageController>();
    QVERIFY(tracker);
}

} // namespace brivane::testing
