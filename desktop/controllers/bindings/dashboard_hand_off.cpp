/*
 * Opens the dashboard when a session gains a user with an id. install() places one hand-off under
 * the session as its child, so both end together, and userChanged drives it from then on.
 */
#include "controllers/bindings/dashboard_hand_off.h"
#include "router/route_names.h"

#include "data_controllers/core_auth_controller.h"
#include "router/router.h"

#include <QPointer>
#include <QTimer>

namespace brivane {

DashboardHandOff::DashboardHandOff(CoreAuthController *session)
    : QObject(session)
{
    setObjectName(QStringLiteral("dashboardHandOff"));
    const auto user = session->getUser();
    // A user already present at installation does not count as an arrival.
    m_hadUserWithId = user && user->id.has_value();
    connect(session, &CoreAuthController::userChanged, this, &DashboardHandOff::onUserChanged);
}

bool DashboardHandOff::install(CoreAuthController *session)
{
    if (!session || installedCount(session) > 0)
        return false;
    new DashboardHandOff(session);
    return true;
}

int DashboardHandOff::installedCount(const CoreAuthController *session)
{
    if (!session)
        return 0;
    return static_cast<int>(session->findChildren<DashboardHandOff *>(QString(), Qt::FindDirectChildrenOnly).size());
}

void DashboardHandOff::onUserChanged(const std::shared_ptr<UserObject> &user)
{
    const bool hasId = user && user->id.has_value();
    // Going from no user to one id and then to another hands off once.
    const bool arrived = hasId && !m_hadUserWithId;
    m_hadUserWithId = hasId;
    if (!arrived)
        return;
    QPointer<DashboardHandOff> self(this);
    // Queued, so stack changes made in the current turn come first.
    QTimer::singleShot(0, this, [self] {
        if (self)
            Router::instance().replaceAll(Routes::dashboard);
    });
}

} // namespace brivane
