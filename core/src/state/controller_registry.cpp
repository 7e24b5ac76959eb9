/*
 * Holds one controller per type and drives its life from construction through onInit() and
 * onClose() to deletion. Both ways of registering stamp the entry with the innermost open route
 * scope and a rising order number, and findImpl() builds lazy controllers on demand. Removal takes
 * entries out of the map before destroying them, so an onClose() that looks up a controller cannot
 * reach one that is being torn down.
 */
#include "state/controller_registry.h"

#include <QDebug>

#include <algorithm>

namespace brivane {

ControllerRegistry &ControllerRegistry::instance()
{
    static ControllerRegistry registry;
    return registry;
}

Controller *ControllerRegistry::putImpl(std::type_index type, std::unique_ptr<Controller> controller, bool permanent)
{
    // An earlier lazy registration counts as existing too: it is built here and returned.
    if (auto *existing = findImpl(type, /*build=*/true)) {
        // The first registration wins; the newcomer is dropped unseen.
        return existing;
    }
    Entry entry;
    entry.permanent = permanent;
    // With scopes 3 and 7 open, a non-permanent entry belongs to 7; a permanent one gets 0 even
    // then.
    entry.ownerRoute = (!permanent && !m_scopes.empty()) ? m_scopes.back() : 0;
    entry.order = ++m_counter;
    entry.instance = std::move(controller);
    Controller *raw = entry.instance.get();
    m_entries.emplace(type, std::move(entry));
    // onInit may look up other controllers (or even register some), so it runs
    // after the entry is in place and without holding any iterator.
    raw->onInit();
    return raw;
}

void ControllerRegistry::lazyPutImpl(std::type_index type, Factory factory, bool permanent)
{
    if (m_entries.count(type))
        return;
    Entry entry;
    entry.factory = std::move(factory);
    entry.permanent = permanent;
    entry.ownerRoute = (!permanent && !m_scopes.empty()) ? m_scopes.back() : 0;
    // Numbered at registration, not when built, so teardown order does not depend on the first
    // find.
    entry.order = ++m_counter;
    m_entries.emplace(type, std::move(entry));
}

Controller *ControllerRegistry::findImpl(std::type_index type, bool build)
{
    auto it = m_entries.find(type);
    if (it == m_entries.end())
        return nullptr;
    if (!it->second.instance && build && it->second.factory) {
        it->second.instance = it->second.factory();
        // The instance is already stored, so a lookup from within onInit() finds it instead of
        // building another. onInit() may also register controllers, and a rehash would invalidate
        // `it`; only the raw pointer is used from here.
        Controller *raw = it->second.instance.get();
        raw->onInit();
        return raw;
    }
    return it->second.instance.get();
}

void ControllerRegistry::destroy(Entry &entry)
{
    if (entry.instance) {
        entry.instance->onClose();
        entry.instance.reset();
    }
}

bool ControllerRegistry::removeImpl(std::type_index type, bool force)
{
    auto it = m_entries.find(type);
    if (it == m_entries.end() || (it->second.permanent && !force))
        return false;
    Entry entry = std::move(it->second);
    m_entries.erase(it);
    destroy(entry);
    return true;
}

void ControllerRegistry::beginRouteScope(quint64 routeKey)
{
    m_scopes.push_back(routeKey);
}

void ControllerRegistry::endRouteScope()
{
    if (!m_scopes.empty())
        m_scopes.pop_back();
}

void ControllerRegistry::removeRoute(quint64 routeKey)
{
    // 0 marks entries without a route, which must not be swept away as if they shared one.
    if (routeKey == 0)
        return;
    std::vector<Entry> doomed;
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (!it->second.permanent && it->second.ownerRoute == routeKey) {
            doomed.push_back(std::move(it->second));
            it = m_entries.erase(it);
        } else {
            ++it;
        }
    }
    // Orders 2, 5 and 9 are destroyed as 9, 5, 2.
    std::sort(doomed.begin(), doomed.end(), [](const Entry &a, const Entry &b) { return a.order > b.order; });
    for (auto &entry : doomed)
        destroy(entry);
}

void ControllerRegistry::reset()
{
    std::vector<Entry> doomed;
    for (auto &[type, entry] : m_entries)
        doomed.push_back(std::move(entry));
    m_entries.clear();
    m_scopes.clear();
    std::sort(doomed.begin(), doomed.end(), [](const Entry &a, const Entry &b) { return a.order > b.order; });
    for (auto &entry : doomed)
        destroy(entry);
}

} // namespace brivane
