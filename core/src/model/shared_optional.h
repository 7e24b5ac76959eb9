#pragma once

#include <memory>
#include <optional>
#include <utility>

namespace brivane {

// An optional value kept behind a shared, read-only pointer. A transaction
// list holds the same currency and usually the same project in thousands of
// records; stored this way each distinct one exists once and a record holds
// a pointer to it instead of a full copy (a project alone is ~330 bytes).
//
// It reads like std::optional<T> (`if (t.currency)`, `t.currency->symbols`,
// `*t.project`, `value_or`, `reset`), but the value is only replaced whole:
// `t.currency = euro;`. There is deliberately no mutable access, so a change
// to one record can never show up in the others that share its value.
template <typename T>
class SharedOptional
{
public:
    SharedOptional() = default;
    SharedOptional(std::nullopt_t) {}
    SharedOptional(const T &value)
        : m_value(std::make_shared<const T>(value))
    {
    }
    SharedOptional(T &&value)
        : m_value(std::make_shared<const T>(std::move(value)))
    {
    }
    SharedOptional(const std::optional<T> &value)
        : m_value(value ? std::make_shared<const T>(*value) : nullptr)
    {
    }
    // Shares an existing value (the list reader hands out one per distinct
    // JSON object).
    explicit SharedOptional(std::shared_ptr<const T> shared)
        : m_value(std::move(shared))
    {
    }

    [[nodiscard]] bool has_value() const { return m_value != nullptr; }
    explicit operator bool() const { return has_value(); }

    const T *operator->() const { return m_value.get(); }
    const T &operator*() const { return *m_value; }
    [[nodiscard]] const T &value() const
    {
        if (!m_value)
            throw std::bad_optional_access();
        return *m_value;
    }
    template <typename U>
    [[nodiscard]] T value_or(U &&fallback) const
    {
        return m_value ? *m_value : static_cast<T>(std::forward<U>(fallback));
    }

    void reset() { m_value.reset(); }
    template <typename... Args>
    const T &emplace(Args &&...args)
    {
        m_value = std::make_shared<const T>(std::forward<Args>(args)...);
        return *m_value;
    }

    operator std::optional<T>() const { return m_value ? std::optional<T>(*m_value) : std::nullopt; }

    // Whether two records hold the very same shared value (not merely equal ones).
    [[nodiscard]] bool sharesWith(const SharedOptional &other) const { return m_value == other.m_value; }

    friend bool operator==(const SharedOptional &a, std::nullopt_t) { return !a.m_value; }
    friend bool operator==(const SharedOptional &a, const SharedOptional &b)
        requires requires(const T &x) { x == x; }
    {
        if (!a.m_value || !b.m_value)
            return !a.m_value && !b.m_value;
        return a.m_value == b.m_value || *a.m_value == *b.m_value;
    }

private:
    std::shared_ptr<const T> m_value;
};

} // namespace brivane
