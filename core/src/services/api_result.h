#pragma once

#include <QString>

#include <optional>
#include <utility>
#include <variant>

namespace brivane {

// Why a call to the service produced no value.
enum class ApiErrorKind {
    NoSession, // a signed operation without a stored token: nothing was sent
    Network,   // no usable answer: connection, TLS, not an HTTPS address
    Timeout,   // the transfer stalled longer than the transport's time-out
    Refused,   // the service answered with another status than the expected one
    Malformed, // an answer arrived but could not be read
};

struct ApiError {
    ApiErrorKind kind = ApiErrorKind::Network;
    // Refused (and Malformed answers to a refusal): the HTTP status.
    int status = 0;
    // Refused: the text shown to the user (the service's message); otherwise
    // the diagnostic that went to the log.
    QString message;
};

// A placeholder value for the operations that only succeed or fail.
struct Done {
    friend bool operator==(Done, Done) { return true; }
};

// What every Api operation completes with: the value, or the error that
// took its place. There is deliberately no conversion to bool or to T: a
// caller says what a failure means to it (`valueOr(...)`, `ok()`), so a
// failed vote can never be read as a count of zero.
template <typename T>
class [[nodiscard]] ApiResult
{
public:
    // Waiting helpers (QCoro::waitFor) hold a result before it arrives; until
    // then it is no value.
    ApiResult()
        : ApiResult(ApiError{ApiErrorKind::Malformed, 0, QStringLiteral("no result yet")})
    {
    }
    ApiResult(T value)
        : m_state(std::in_place_index<0>, std::move(value))
    {
    }
    ApiResult(ApiError error)
        : m_state(std::in_place_index<1>, std::move(error))
    {
    }

    [[nodiscard]] bool ok() const { return m_state.index() == 0; }
    [[nodiscard]] bool failedWith(ApiErrorKind kind) const { return !ok() && error().kind == kind; }

    // Only when ok().
    [[nodiscard]] const T &value() const & { return std::get<0>(m_state); }
    [[nodiscard]] T &&value() && { return std::get<0>(std::move(m_state)); }
    // Only when !ok().
    [[nodiscard]] const ApiError &error() const { return std::get<1>(m_state); }
    [[nodiscard]] std::optional<ApiErrorKind> errorKind() const
    {
        return ok() ? std::nullopt : std::optional<ApiErrorKind>(error().kind);
    }

    [[nodiscard]] T valueOr(T fallback) const & { return ok() ? value() : std::move(fallback); }
    [[nodiscard]] T valueOr(T fallback) && { return ok() ? std::get<0>(std::move(m_state)) : std::move(fallback); }

private:
    std::variant<T, ApiError> m_state;
};

} // namespace brivane
