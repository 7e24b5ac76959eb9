#pragma once

#include "app_export.h"
#include "state/controller.h"

#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace brivane {

// The side menu's state: the index of the last tapped item and the six
// items (icon, label, route). Labels follow the language: a switch made on
// a page that shows the menu re-labels it at once.
class BRIVANE_APP_EXPORT NavigationMenuController : public Controller
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("registered by the navigation menu")
    Q_PROPERTY(int index READ index NOTIFY indexChanged)
    Q_PROPERTY(QVariantList items READ items NOTIFY itemsChanged)

public:
    struct MenuItem {
        QString icon; // resource path of the glyph
        QString labelKey; // translation key of the label
        QString route;
    };

    NavigationMenuController();

    // Opens the item's route (a push) and remembers the index.
    Q_INVOKABLE void onTap(int index);
    // The item to highlight for `routePath`: the first whose route equals it,
    // or -1 when the page is not one of the five.
    Q_INVOKABLE [[nodiscard]] int selectedIndexFor(const QString &routePath) const;

    [[nodiscard]] int index() const { return m_index; }
    [[nodiscard]] QVariantList items() const;
    [[nodiscard]] const std::vector<MenuItem> &menuItems() const { return m_items; }

Q_SIGNALS:
    void indexChanged();
    void itemsChanged();

private:
    int m_index = 0;
    std::vector<MenuItem> m_items;
};

} // namespace brivane
