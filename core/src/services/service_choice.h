#pragma once

#include <QCoroTask>
#include <QString>
#include <QUrl>

namespace brivane {

// The service this client talks to, as the user chose it in the window and
// the machine keeps it: its address (a preference), the certificate
// authority trusted for it (PinnedAuthorities) and the key its session is
// kept under (each service keeps its own, so switching back needs no new
// sign-in). Nothing chosen: the build's address.
class ServiceChoice
{
public:
    // The preference that holds the chosen base address.
    static const QString preferenceKey;

    // At start, before the first request: the kept choice applied to the
    // REST client and the preference store. Nothing kept leaves the address
    // the client was made with (the build's, or a test's) and trusts what
    // was pinned for it.
    static QCoro::Task<void> restore();

    // Makes `base` the service in use and keeps the choice; that service's
    // session, if one is kept, becomes the current one. False when the
    // choice could not be written (nothing was changed then).
    static QCoro::Task<bool> use(QUrl base);

    // The address in use and how the window names it ("This computer" for a
    // service on loopback, else host:port).
    [[nodiscard]] static QUrl current();
    [[nodiscard]] static bool currentIsThisComputer();
};

} // namespace brivane
