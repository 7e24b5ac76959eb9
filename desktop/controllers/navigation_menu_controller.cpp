/*
 * Holds the side menu's entries and turns a tap into a route push. Entries keep translation keys
 * rather than texts, so items() looks up the labels on every read and a language change only has
 * to emit itemsChanged. The last tapped index and the highlight are separate: selectedIndexFor()
 * compares routes and never reads m_index.
 */
#include "controllers/navigation_menu_controller.h"
#include "router/route_names.h"

#include "router/router.h"
#include "translations.h"

namespace brivane {

NavigationMenuController::NavigationMenuController()
{
    m_items = {
        {QStringLiteral("ui/icons/dashboard.svg"), QStringLiteral("dashboard"), Routes::dashboard},
        {QStringLiteral("ui/icons/person.svg"), QStringLiteral("clients"), Routes::clientList},
        {QStringLiteral("ui/icons/work.svg"), QStringLiteral("projects"), Routes::projectList},
        {QStringLiteral("ui/icons/compare_arrows.svg"), QStringLiteral("transactions"), Routes::transactionList},
        {QStringLiteral("ui/icons/settings.svg"), QStringLiteral("settings"), Routes::settings},
        // Last, so the items before it keep the places people know them by.
        {QStringLiteral("ui/icons/report.svg"), QStringLiteral("reports"), Routes::report},
    };
    connect(&allTranslations(), &GlobalTranslations::languageChanged, this, &NavigationMenuController::itemsChanged);
}

void NavigationMenuController::onTap(int index)
{
    // An index outside the list, such as the -1 of selectedIndexFor(), opens nothing and leaves
    // m_index alone.
    if (index < 0 || index >= static_cast<int>(m_items.size()))
        return;
    Router::instance().push(m_items[static_cast<std::size_t>(index)].route);
    // Tapping the same item again still pushes its route; only the signal is skipped. As m_index
    // starts at 0, a first tap on the dashboard emits nothing.
    if (m_index != index) {
        m_index = index;
        Q_EMIT indexChanged();
    }
}

int NavigationMenuController::selectedIndexFor(const QString &routePath) const
{
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i].route == routePath)
            return static_cast<int>(i);
    }
    return -1;
}

QVariantList NavigationMenuController::items() const
{
    QVariantList out;
    for (const auto &item : m_items) {
        out.append(QVariantMap{{QStringLiteral("icon"), item.icon},
                               {QStringLiteral("label"), allTranslations().text(item.labelKey)},
                               {QStringLiteral("route"), item.route}});
    }
    return out;
}

} // namespace brivane
