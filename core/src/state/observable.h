#pragma once

#include <memory>
#include <optional>
#include <utility>

namespace brivane {

// Observables notify only when the assigned value differs from the held one.
// Records travel as shared_ptr, so assigning a freshly built record is always a
// change even when its fields match the old one: a reload must rebuild views.
template <typename T>
[[nodiscard]] inline bool valueDiffers(const T &current, const T &next)
{
    return !(current == next);
}

template <typename T>
[[nodiscard]] inline bool valueDiffers(const std::shared_ptr<T> &current, const std::shared_ptr<T> &next)
{
    return current.get() != next.get();
}

// Assigns `next` to `member` and reports whether listeners must hear about it.
// Typical use in a Q_PROPERTY setter:
//     if (assignIfDifferent(m_user, user)) Q_EMIT userChanged(m_user);
template <typename T, typename U>
[[nodiscard]] inline bool assignIfDifferent(T &member, U &&next)
{
    if (!valueDiffers(member, static_cast<const T &>(next)))
        return false;
    member = std::forward<U>(next);
    return true;
}

} // namespace brivane
