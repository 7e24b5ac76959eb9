#pragma once

#include "controllers/auth_controller.h"
#include "controllers/navigation_menu_controller.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace brivane {

// How screens reach controllers in the registry. Permanent controllers are
// properties; route-owned ones are looked up (or registered for the route of
// the asking screen) through the invokables.
class ControllersBridge : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(Controllers)
    QML_SINGLETON
    Q_PROPERTY(brivane::MobileAuthController *mobileAuth READ mobileAuth NOTIFY registryChanged)

public:
    explicit ControllersBridge(QObject *parent = nullptr);

    [[nodiscard]] MobileAuthController *mobileAuth() const;

    // The desktop start-up registrations again ("/auth" and "/loading" run
    // them each time they build); existing instances stay.
    Q_INVOKABLE void runMobileStartUpBindings();

    // The menu's controller: registered without the permanent mark as a
    // controller of the route `routeKey` when none is registered yet;
    // otherwise the registered one.
    Q_INVOKABLE brivane::NavigationMenuController *navigationMenu(quint64 routeKey);

Q_SIGNALS:
    // Only when the registry is rebuilt from scratch (tests).
    void registryChanged();
};

} // namespace brivane
