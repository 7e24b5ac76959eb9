#pragma once

#include "state/controller.h"

#include <QString>

#include <functional>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace brivane {

// Process-wide map from controller type to its single instance.
//
// - put: builds at once and runs onInit. A permanent put lives until the
//   process ends (or reset()). A non-permanent put made while a route's
//   bindings run belongs to that route and is deleted with it.
// - lazyPut: registers a factory; the controller is built at the first find.
// - Registering a type that is already registered keeps the existing entry
//   and drops the new instance/factory.
class ControllerRegistry
{
public:
    using Factory = std::function<std::unique_ptr<Controller>()>;

    static ControllerRegistry &instance();

    template <typename T>
    T *put(std::unique_ptr<T> controller, bool permanent = false)
    {
        return static_cast<T *>(putImpl(typeid(T), std::move(controller), permanent));
    }

    template <typename T, typename... Args>
    T *put(bool permanent = false)
    {
        if (auto *existing = findImpl(typeid(T), /*build=*/true))
            return static_cast<T *>(existing);
        return put<T>(std::make_unique<T>(), permanent);
    }

    template <typename T>
    void lazyPut(std::function<std::unique_ptr<T>()> factory, bool permanent = false)
    {
        lazyPutImpl(typeid(T), [f = std::move(factory)]() -> std::unique_ptr<Controller> { return f(); }, permanent);
    }

    template <typename T>
    void lazyPut(bool permanent = false)
    {
        lazyPutImpl(typeid(T), [] { return std::unique_ptr<Controller>(std::make_unique<T>()); }, permanent);
    }

    // Returns the registered instance, building a lazy one on first use;
    // nullptr when the type is not registered.
    template <typename T>
    [[nodiscard]] T *find()
    {
        return static_cast<T *>(findImpl(typeid(T), /*build=*/true));
    }

    template <typename T>
    [[nodiscard]] bool isRegistered() const
    {
        return m_entries.count(typeid(T)) > 0;
    }

    template <typename T>
    [[nodiscard]] bool isPrepared() const
    {
        const auto it = m_entries.find(typeid(T));
        return it != m_entries.end() && it->second.instance;
    }

    template <typename T>
    bool remove(bool force = false)
    {
        return removeImpl(typeid(T), force);
    }

    // While a scope is open, non-permanent registrations belong to that route.
    // The Router opens one around a route's bindings.
    void beginRouteScope(quint64 routeKey);
    void endRouteScope();
    // Deletes every non-permanent controller registered by the route.
    void removeRoute(quint64 routeKey);

    // Deletes everything, permanent entries too; newest first so dependents
    // go before what they depend on. Used at process end and between tests.
    void reset();

    [[nodiscard]] std::size_t size() const { return m_entries.size(); }

private:
    struct Entry {
        std::unique_ptr<Controller> instance;
        Factory factory;
        bool permanent = false;
        quint64 ownerRoute = 0; // 0: not owned by a route
        quint64 order = 0;
    };

    Controller *putImpl(std::type_index type, std::unique_ptr<Controller> controller, bool permanent);
    void lazyPutImpl(std::type_index type, Factory factory, bool permanent);
    Controller *findImpl(std::type_index type, bool build);
    bool removeImpl(std::type_index type, bool force);
    void destroy(Entry &entry);

    std::unordered_map<std::type_index, Entry> m_entries;
    std::vector<quint64> m_scopes;
    quint64 m_counter = 0;
};

// Shorthands that read like the rest of the code base: Get::find<ProjectController>().
namespace Get {
template <typename T>
[[nodiscard]] T *find()
{
    return ControllerRegistry::instance().find<T>();
}
template <typename T>
T *put(std::unique_ptr<T> c, bool permanent = false)
{
    return ControllerRegistry::instance().put<T>(std::move(c), permanent);
}
template <typename T>
void lazyPut(std::function<std::unique_ptr<T>()> f, bool permanent = false)
{
    ControllerRegistry::instance().lazyPut<T>(std::move(f), permanent);
}
template <typename T>
void lazyPut(bool permanent = false)
{
    ControllerRegistry::instance().lazyPut<T>(permanent);
}
} // namespace Get

} // namespace brivane
