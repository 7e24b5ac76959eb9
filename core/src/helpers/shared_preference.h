#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

namespace brivane {

// The program's thin wrapper over the entries kept between runs: the session
// token (credential store) and "user_id", "logged_in", "seen" (preferences).
// Stateless: make one wherever needed. Every operation first waits for the
// shared store, so they take effect in the order they were issued.
class SharedPreference
{
public:
    static inline const QString tokenKey = QStringLiteral("token");
    static inline const QString userIdKey = QStringLiteral("user_id");
    static inline const QString loggedInKey = QStringLiteral("logged_in");
    static inline const QString seenKey = QStringLiteral("seen");

    QCoro::Task<std::optional<QString>> getToken();
    QCoro::Task<bool> setToken(std::optional<QString> token);
    QCoro::Task<bool> deleteToken();

    QCoro::Task<QString> getUserId();
    QCoro::Task<bool> setUserId(std::optional<QString> userId);
    QCoro::Task<bool> deleteUserId();

    QCoro::Task<bool> getLogedIn();
    QCoro::Task<bool> setLoggedIn(bool loggedIn);

    QCoro::Task<bool> getSeen();
    QCoro::Task<bool> setSeen();

    // Generic string entries (the translation store's language key).
    QCoro::Task<QString> getString(QString key);
    QCoro::Task<bool> setString(QString key, QString value);
};

} // namespace brivane
