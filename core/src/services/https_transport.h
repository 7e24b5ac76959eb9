#pragma once

#include "services/api_result.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>

class QNetworkAccessManager;

namespace brivane {

// A request that produced no usable answer, with the kind of failure.
class TransportError : public std::runtime_error
{
public:
    TransportError(ApiErrorKind kind, const std::string &what)
        : std::runtime_error(what)
        , m_kind(kind)
    {
    }
    [[nodiscard]] ApiErrorKind kind() const { return m_kind; }

private:
    ApiErrorKind m_kind;
};

struct HttpsAnswer {
    int status = 0;
    QByteArray body;
    QByteArray contentType;
    // The record's revision as the service tags it (`"7"`), empty when the
    // answer carries none.
    QByteArray etag;
};

// The one way this program talks to the network: the REST client, the
// analytics uploads and the downloads of exported files all go through it,
// so they share one set of rules. HTTPS only, certificates always checked
// (against the system's authorities plus the build's extra one), no
// redirects (a request never leaves the address it was built for), no
// cookie jar, and a transfer time-out: a request during which nothing moves
// for that long fails with ApiErrorKind::Timeout instead of hanging.
class HttpsTransport
{
public:
    static constexpr std::chrono::milliseconds defaultTransferTimeout{30000};

    HttpsTransport();
    ~HttpsTransport();
    HttpsTransport(const HttpsTransport &) = delete;
    HttpsTransport &operator=(const HttpsTransport &) = delete;

    // The process-wide transport, created at first use with the build's
    // extra certificate authority.
    static std::shared_ptr<HttpsTransport> shared();

    // Sends one request and waits for the whole answer. Throws
    // TransportError (Network or Timeout) when no HTTP answer arrived; an
    // HTTP error status is an answer and is returned.
    QCoro::Task<HttpsAnswer> send(QNetworkRequest request, QByteArray method, std::optional<QByteArray> body);

    void setTransferTimeout(std::chrono::milliseconds timeout) { m_timeout = timeout; }
    [[nodiscard]] std::chrono::milliseconds transferTimeout() const { return m_timeout; }

    // Trusts one more certificate authority besides the system's. Returns
    // false when the file holds no certificate; the trust store is then
    // left as it was.
    bool addTrustedCaCertificates(const QString &pemPath);
    void addTrustedCaCertificates(const QList<QSslCertificate> &certificates);
    // Sets TLS up (loads the back end and its libraries) on first use.
    [[nodiscard]] QSslConfiguration sslConfiguration() const { return tls(); }
    // Whether TLS has been set up by this transport: not before a request
    // found something listening at its address (or a proxy carries it).
    [[nodiscard]] bool isTlsSetUp() const { return m_ssl.has_value(); }

    // The one authority the user trusted for the service in use (see
    // PinnedAuthorities), beside the system's and the build's; none clears
    // it. Replaced, never added up: an authority trusted for one service is
    // not trusted when another is in use.
    void setServiceAuthority(std::optional<QSslCertificate> authority);

    // What every connection starts from: peers verified, TLS 1.2 or later,
    // the system's authorities and the build's extra one.
    [[nodiscard]] static QSslConfiguration baseConfiguration();

    [[nodiscard]] static bool isSecure(const QUrl &url);

private:
    QNetworkAccessManager &network();

    void rebuildAuthorities();
    const QSslConfiguration &tls() const;
    // Before TLS is set up: a plain TCP connection to the request's address,
    // so that a service nobody can reach costs no TLS set-up. Throws
    // TransportError as the request itself would have failed.
    QCoro::Task<void> checkReachable(const QNetworkRequest &request);

    // Built at first use from the pieces below; reset when they change.
    mutable std::optional<QSslConfiguration> m_ssl;
    // Added by addTrustedCaCertificates (the build's, a test's).
    QList<QSslCertificate> m_added;
    std::optional<QSslCertificate> m_serviceAuthority;
    std::chrono::milliseconds m_timeout = defaultTransferTimeout;
    std::unique_ptr<QNetworkAccessManager> m_network;
};

} // namespace brivane
