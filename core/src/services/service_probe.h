#pragma once

#include "services/service_trust.h"

#include <QCoroTask>
#include <QSslCertificate>
#include <QUrl>

#include <chrono>
#include <optional>

namespace brivane {

// The wire format this client speaks; a service names its own in
// /api/health ("protocol"), and a different one is refused before any
// e-mail is typed.
inline constexpr int kServiceProtocol = 1;

// What asking a service (/api/health, then /api/configs) found. Each way a
// connection can fail is its own outcome, so the window can say what went
// wrong and what to do next.
struct ServiceProbe {
    enum class Outcome {
        Found,            // a Brivane service speaking our protocol answers
        NameNotFound,     // the host name does not resolve
        NothingListens,   // the connection was refused
        NoAnswer,         // nothing within the time-out
        UnknownAuthority, // a certificate from an authority nobody trusts yet
        PinMismatch,      // the service presents another authority than the one trusted for it
        NameMismatch,     // the certificate is for other names
        Expired,          // the certificate has expired (or is not valid yet)
        NotHttps,         // something answers, but not over TLS (a plain HTTP server)
        NotBrivane,       // an HTTPS answer that is not a Brivane service's
        OtherProtocol,    // a Brivane service speaking another protocol version
        Unhealthy,        // a Brivane service that says it cannot work now (its database)
        Failed,           // anything else; `detail` has the system's words
    };

    Outcome outcome = Outcome::Failed;
    // The authority the service presented (all TLS outcomes that got that
    // far, Found included) and the one trusted for it before, if any.
    std::optional<QSslCertificate> presented;
    std::optional<QSslCertificate> pinned;
    int protocol = 0;
    // The service's own message (Unhealthy) or the system's error text.
    QString detail;

    // The translation key of the sentence that tells the user the outcome.
    [[nodiscard]] QString messageKey() const;

    // Asks the service at `base`, trusting the system's authorities, the
    // build's extra one and `pinned` (the user's choice for this service).
    static QCoro::Task<ServiceProbe> ask(QUrl base, std::optional<QSslCertificate> pinned,
                                         std::chrono::milliseconds timeout = std::chrono::seconds(10));
};

} // namespace brivane
