#pragma once

#include "router/get_page.h"
#include "router/route_names.h"

#include <vector>

namespace brivane {

// The complete route table. Built once, at first use, which is when the root
// view first builds, after every start-up registration; the guards take the
// session controller from the registry at that moment.
class AppRouter
{
public:
    [[nodiscard]] static const std::vector<GetPage> &pages();
    // The page shown for a name that is not in the table.
    [[nodiscard]] static const GetPage &notFound();

    // Builds the table again at its next use (tests, after the registry was
    // reset: the guards hold the session controller of their time).
    static void rebuild();

    static inline const QString notFoundName = Routes::notFound;
};

// Where the screens live inside the QML module's resources.
[[nodiscard]] QString screenPath(const QString &relative);

} // namespace brivane
