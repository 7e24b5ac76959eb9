#pragma once

#include "state/binding.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace brivane {

// A guard asked before a route opens. Returning a route name opens that route
// instead of the requested one; std::nullopt lets the request through.
class RouteMiddleware
{
public:
    virtual ~RouteMiddleware() = default;
    [[nodiscard]] virtual std::optional<QString> redirect(const QString &route) = 0;
};

// One entry of the route table: the name, the screen that shows it, the
// bindings that run (in order, inside the route's registry scope) before the
// screen is built, the guards asked first, and whether it opens as a
// full-screen dialog.
struct GetPage {
    using BindingFactory = std::function<std::unique_ptr<Binding>()>;

    QString name;
    QString screen; // resource path of the screen's QML file
    std::vector<BindingFactory> bindings;
    std::vector<std::shared_ptr<RouteMiddleware>> middlewares;
    bool fullscreenDialog = false;

    template <typename B>
    static BindingFactory binding()
    {
        return [] { return std::unique_ptr<Binding>(std::make_unique<B>()); };
    }
};

} // namespace brivane
