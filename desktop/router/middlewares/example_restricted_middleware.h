#pragma once

#include "router/get_page.h"

#include <QPointer>

namespace brivane {

class CoreAuthController;

// Keeps example mode away from routes that need a real account: while the
// session controller's example-mode flag is on, a request for a guarded
// route opens "/restricted" instead. The flag is read when the route is
// requested; the controller is taken from the registry when the route table
// is built.
class ExampleRestrictedMiddleware final : public RouteMiddleware
{
public:
    ExampleRestrictedMiddleware();
    [[nodiscard]] std::optional<QString> redirect(const QString &route) override;

private:
    QPointer<CoreAuthController> m_authController;
};

} // namespace brivane
