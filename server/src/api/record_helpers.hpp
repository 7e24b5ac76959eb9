#pragma once

#include "app.hpp"
#include "db/database.hpp"

#include <optional>
#include <string>

namespace brivane {

// A nullable SQL parameter made from an optional value.
template <class T>
Nullable<T> param(const std::optional<T>& v)
{
  Nullable<T> n;
  if (v)
    n.set(*v);
  return n;
}

// Binds every registration function's handlers to the one App.
inline auto binder(App& app)
{
  return [&app](Response (*fn)(App&, RouteContext&)) {
    return [&app, fn](RouteContext& ctx) { return fn(app, ctx); };
  };
}

} // namespace brivane
