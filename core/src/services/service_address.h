#pragma once

#include <QString>
#include <QUrl>

namespace brivane {

// What the user types to name a service, made into the base address every
// request is built on ("https://host:port/…/api"). Accepted forms:
//   host               -> https://host:8443/api (brivane-server's own port)
//   host:port          -> https://host:port/api
//   https://host[:port][/path] -> that address, with "/api" added when the
//                         path does not end in it already
// Plain http, user names, queries and fragments are refused: the session
// token would travel in the clear, or the address would not be the service.
struct ServiceAddress {
    // The base address, or an empty QUrl with `problem` set to the
    // translation key that says what is wrong with the text.
    QUrl base;
    QString problem;

    [[nodiscard]] bool ok() const { return base.isValid() && problem.isEmpty(); }

    static constexpr int defaultPort = 8443;

    [[nodiscard]] static ServiceAddress parse(const QString &typed);
    // A service on this computer (a loopback address or "localhost").
    [[nodiscard]] static bool isThisComputer(const QUrl &base);
    // host:port, and the path when it is not just "/api": how the address is
    // shown beside "This computer" and in the settings.
    [[nodiscard]] static QString shortForm(const QUrl &base);
    // The key the session of this service is kept under in the credential
    // store. The build's own service keeps the key sessions always had, so
    // an update does not sign anybody out.
    [[nodiscard]] static QString tokenKey(const QUrl &base, const QUrl &buildDefault);
};

} // namespace brivane
