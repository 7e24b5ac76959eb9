#pragma once

#include "app_export.h"
#include "model/user_object.h"

#include <QObject>

#include <memory>

namespace brivane {

class CoreAuthController;

// Opens "/dashboard" when the session takes a user with an id while it held
// no user or one without an id. The replacement is queued on the event loop,
// so it runs after whatever the sign-in still does in the same turn
// (switching example mode off may first send the user to "/auth"). Later
// updates of the same signed-in user do not navigate.
//
// It lives as a child of the session controller: one per session
// controller, which is one per process.
class BRIVANE_APP_EXPORT DashboardHandOff : public QObject
{
    Q_OBJECT
public:
    // Installs the hand-off on `session` unless it has one; returns whether
    // a new one was installed.
    static bool install(CoreAuthController *session);
    [[nodiscard]] static int installedCount(const CoreAuthController *session);

private:
    explicit DashboardHandOff(CoreAuthController *session);
    void onUserChanged(const std::shared_ptr<UserObject> &user);

    bool m_hadUserWithId = false;
};

} // namespace brivane
