#include "services/https_transport.h"

#include "brivane_build_config.h"
#include "helpers/logging.h"

#include <QCoroNetworkReply>
#include <QDeadlineTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QPointer>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>

#include <coroutine>
#include <future>
#include <memory>

namespace brivane {

namespace {
struct DeleteLater {
    void operator()(QObject *object) const { object->deleteLater(); }
};

// Resumes the awaiting coroutine at the socket's next state change (true) or
// once `limit` has passed (false; a negative limit never passes). A change
// resumes it from inside the signal, not from a queued call: when the
// request's originator goes away and the socket is aborted, the caller hears
// of it while its owner is still there, as it does from an aborted reply.
class NextStateChange
{
public:
    NextStateChange(QAbstractSocket *socket, std::chrono::milliseconds limit)
        : m_socket(socket)
        , m_limit(limit)
        , m_state(std::make_unique<State>())
    {
    }
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiting)
    {
        // Connections die with the state's context, so a coroutine destroyed
        // while waiting is never resumed.
        State *state = m_state.get();
        QObject::connect(m_socket, &QAbstractSocket::stateChanged, &state->context, [socket = m_socket, state, waiting] {
            QObject::disconnect(socket, nullptr, &state->context, nullptr);
            state->timer.stop();
            state->changed = true;
            waiting.resume();
        });
        if (m_limit.count() >= 0) {
            // Queued: the timer must not be destroyed (with this awaiter)
            // while it is still sending its own signal.
            state->timer.setSingleShot(true);
            QObject::connect(
                &state->timer, &QTimer::timeout, &state->context,
                [socket = m_socket, state, waiting] {
                    QObject::disconnect(socket, nullptr, &state->context, nullptr);
                    waiting.resume();
                },
                Qt::QueuedConnection);
            state->timer.start(m_limit);
        }
    }
    bool await_resume() const noexcept { return m_state->changed; }

private:
    struct State {
        QObject context;
        QTimer timer;
        bool changed = false;
    };
    QAbstractSocket *m_socket;
    std::chrono::milliseconds m_limit;
    std::unique_ptr<State> m_state;
};

// The system's certificate authorities as a list, for a configuration that
// trusts one more (the build's, a pinned service's): without one, Qt looks
// them up on demand instead. Reading and decoding every file of the
// system's store takes tens of milliseconds with OpenSSL 3, so it is done
// once, on a thread of its own, started as soon as such a configuration is
// in sight (a service authority being set) rather than when the first
// request needs it.
std::shared_future<QList<QSslCertificate>> &systemAuthoritiesReading()
{
    static std::shared_future<QList<QSslCertificate>> reading =
        std::async(std::launch::async, [] { return QSslConfiguration::systemCaCertificates(); }).share();
    return reading;
}

QList<QSslCertificate> systemAuthorities()
{
    return systemAuthoritiesReading().get();
}

// Transport-level failures: no usable HTTP answer arrived (connection, TLS,
// proxy, or a protocol error). HTTP error statuses map to the other codes
// and still carry a status and a body we must read.
bool isTransportError(QNetworkReply::NetworkError error)
{
    const int code = static_cast<int>(error);
    return (code >= 1 && code <= 199) || (code >= 301 && code <= 399);
}
} // namespace

// TLS (Qt's OpenSSL back end, libssl and libcrypto: about 4 MiB resident) is
// set up at the first request that finds its service listening, not when the
// transport is made: example mode, or a start without the network, may never
// reach a service at all.
HttpsTransport::HttpsTransport() = default;

QSslConfiguration HttpsTransport::baseConfiguration()
{
    // Read once: the build's file does not change while the program runs.
    static const QList<QSslCertificate> buildAuthorities = [] {
        const QString extraCa = QStringLiteral(BRIVANE_EXTRA_CA_CERT);
        if (extraCa.isEmpty())
            return QList<QSslCertificate>();
        QFile file(extraCa);
        const QList<QSslCertificate> read = file.open(QIODevice::ReadOnly)
                                                ? QSslCertificate::fromData(file.readAll(), QSsl::Pem)
                                                : QList<QSslCertificate>();
        if (read.isEmpty())
            qCWarning(lcApi).noquote() << "The extra CA certificate of this build could not be read:" << extraCa;
        return read;
    }();
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    // Certificate checks are never relaxed: the peer must present a chain
    // that ends in a trusted CA and names the host we asked for.
    ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
    ssl.setProtocol(QSsl::TlsV1_2OrLater);
    if (!buildAuthorities.isEmpty()) {
        // Start from the system's list explicitly. On Linux the default
        // configuration's list is empty because Qt looks the system roots up
        // on demand, and it stops doing so once a configuration carries a
        // list of its own: adding one CA to the default list would drop all
        // the others.
        QList<QSslCertificate> trusted = systemAuthorities();
        trusted.append(buildAuthorities);
        ssl.setCaCertificates(trusted);
    }
    return ssl;
}

HttpsTransport::~HttpsTransport() = default;

std::shared_ptr<HttpsTransport> HttpsTransport::shared()
{
    // Deliberately never destroyed: its network objects must not outlive
    // the application object's teardown.
    static auto *transport = new std::shared_ptr<HttpsTransport>(std::make_shared<HttpsTransport>());
    return *transport;
}

bool HttpsTransport::isSecure(const QUrl &url)
{
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty();
}

bool HttpsTransport::addTrustedCaCertificates(const QString &pemPath)
{
    QFile file(pemPath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QList<QSslCertificate> certificates = QSslCertificate::fromData(file.readAll(), QSsl::Pem);
    if (certificates.isEmpty())
        return false;
    addTrustedCaCertificates(certificates);
    return true;
}

void HttpsTransport::addTrustedCaCertificates(const QList<QSslCertificate> &certificates)
{
    for (const QSslCertificate &certificate : certificates) {
        if (!m_added.contains(certificate))
            m_added.append(certificate);
    }
    rebuildAuthorities();
}

void HttpsTransport::setServiceAuthority(std::optional<QSslCertificate> authority)
{
    if (authority)
        systemAuthoritiesReading();
    m_serviceAuthority = std::move(authority);
    rebuildAuthorities();
    // Connections made under the former trust are not reused under this one.
    if (m_network)
        m_network->clearConnectionCache();
}

void HttpsTransport::rebuildAuthorities()
{
    // Built again at the next use. Once set up, it is built at once: the
    // libraries are loaded by then, and the connection cache was cleared for
    // this trust.
    const bool wasSetUp = m_ssl.has_value();
    m_ssl.reset();
    if (wasSetUp)
        tls();
}

const QSslConfiguration &HttpsTransport::tls() const
{
    if (m_ssl)
        return *m_ssl;
    m_ssl = baseConfiguration();
    if (m_added.isEmpty() && !m_serviceAuthority)
        return *m_ssl;
    QList<QSslCertificate> trusted = m_ssl->caCertificates();
    // An empty list means "the system's, looked up on demand" (see
    // baseConfiguration): made explicit before anything is added to it.
    if (trusted.isEmpty())
        trusted = systemAuthorities();
    for (const QSslCertificate &certificate : m_added) {
        if (!trusted.contains(certificate))
            trusted.append(certificate);
    }
    if (m_serviceAuthority && !trusted.contains(*m_serviceAuthority))
        trusted.append(*m_serviceAuthority);
    m_ssl->setCaCertificates(trusted);
    return *m_ssl;
}

QCoro::Task<void> HttpsTransport::checkReachable(const QNetworkRequest &request)
{
    const QUrl url = request.url();
    // A proxy, if one is set, makes the connection: the request goes to it as
    // it would have.
    const QList<QNetworkProxy> proxies = QNetworkProxyFactory::proxyForQuery(QNetworkProxyQuery(url));
    if (!proxies.isEmpty() && proxies.constFirst().type() != QNetworkProxy::NoProxy
        && proxies.constFirst().type() != QNetworkProxy::DefaultProxy)
        co_return;

    // Deleted later: this coroutine resumes from the socket's own signals
    // and may end inside one of them.
    const std::unique_ptr<QTcpSocket, DeleteLater> socket(new QTcpSocket);
    socket->setProxy(QNetworkProxy::NoProxy);
    // Like the request: its originator going away ends it.
    bool ended = false;
    struct Disconnecting {
        QMetaObject::Connection connection;
        ~Disconnecting() { QObject::disconnect(connection); }
    } ending;
    if (QObject *owner = request.originatingObject()) {
        ending.connection = QObject::connect(owner, &QObject::destroyed, socket.get(), [&ended, raw = socket.get()] {
            ended = true;
            raw->abort();
        });
    }
    // Connected, refused, unknown host, or silence for the transfer time-out.
    // (Every state change is looked at: a refusal has no signal of its own
    // that an await on "connected" would see.)
    socket->connectToHost(url.host(), quint16(url.port(443)));
    QDeadlineTimer deadline = m_timeout.count() > 0 ? QDeadlineTimer(m_timeout) : QDeadlineTimer::Forever;
    bool timedOut = false;
    while (socket->state() != QAbstractSocket::ConnectedState && socket->state() != QAbstractSocket::UnconnectedState) {
        const auto left = deadline.isForever() ? std::chrono::milliseconds(-1)
                                               : std::chrono::milliseconds(std::max<qint64>(1, deadline.remainingTime()));
        if (!co_await NextStateChange(socket.get(), left)) {
            timedOut = true;
            break;
        }
    }
    QObject::disconnect(ending.connection);
    const bool reached = socket->state() == QAbstractSocket::ConnectedState;
    const std::string why = ended ? std::string("Operation canceled") : socket->errorString().toStdString();
    if (socket->state() != QAbstractSocket::UnconnectedState)
        socket->abort();
    if (reached && !ended)
        co_return;
    if (timedOut)
        throw TransportError(ApiErrorKind::Timeout, "no answer within " + std::to_string(m_timeout.count()) + " ms");
    throw TransportError(ApiErrorKind::Network, why);
}

QNetworkAccessManager &HttpsTransport::network()
{
    if (!m_network)
        m_network = std::make_unique<QNetworkAccessManager>();
    return *m_network;
}

namespace {
constexpr qint64 kReadAhead = 1 << 20;
} // namespace

QCoro::Task<HttpsAnswer> HttpsTransport::send(QNetworkRequest request, QByteArray method, std::optional<QByteArray> body)
{
    if (!isSecure(request.url()))
        throw TransportError(ApiErrorKind::Network, "refusing to send a request to an address that is not HTTPS");

    // The session is a bearer token alone: no cookie jar in either
    // direction, and no redirects.
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    if (!m_ssl) {
        QCoro::Task<void> checking = checkReachable(request);
        co_await std::move(checking);
    }
    request.setSslConfiguration(tls());

    QNetworkAccessManager &nam = network();
    QNetworkReply *raw = nullptr;
    if (method == "GET")
        raw = nam.get(request);
    else if (method == "POST")
        raw = nam.post(request, body.value_or(QByteArray()));
    else if (method == "PUT")
        raw = nam.put(request, body.value_or(QByteArray()));
    else if (method == "DELETE" && !body)
        raw = nam.deleteResource(request);
    else
        raw = nam.sendCustomRequest(request, method, body.value_or(QByteArray()));
    // Resumed from the reply's finished signal: delete it later, not here.
    const std::unique_ptr<QNetworkReply, DeleteLater> reply(raw);
    // The originator going away ends the request at once (see Api).
    if (QObject *owner = request.originatingObject())
        QObject::connect(owner, &QObject::destroyed, raw, &QNetworkReply::abort);

    // The time-out counts silence, not the whole transfer: every byte that
    // moves in either direction starts it again. Firing aborts the reply,
    // which finishes it.
    bool timedOut = false;
    QTimer silence;
    silence.setSingleShot(true);
    silence.setInterval(m_timeout);
    // Queued, for the same reason as the probe's time-out: the abort resumes
    // and ends this coroutine, destroying `silence`, which must not happen
    // while `silence` is still sending its own signal.
    QObject::connect(
        &silence, &QTimer::timeout, raw,
        [&timedOut, raw] {
            timedOut = true;
            raw->abort();
        },
        Qt::QueuedConnection);
    QObject::connect(raw, &QNetworkReply::downloadProgress, &silence, [&silence] { silence.start(); });
    QObject::connect(raw, &QNetworkReply::uploadProgress, &silence, [&silence] { silence.start(); });
    if (m_timeout.count() > 0)
        silence.start();

    // The body is taken as it arrives into one buffer of the announced
    // length. Left in the reply, a large list would sit there in pieces and
    // be copied whole by a final readAll: twice its size at the peak.
    QByteArray received;
    auto take = [&received, raw] {
        if (received.isEmpty()) {
            const qint64 announced = raw->header(QNetworkRequest::ContentLengthHeader).toLongLong();
            if (announced > 0 && announced < (qint64(1) << 31))
                received.reserve(announced);
        }
        received.append(raw->readAll());
    };
    const QMetaObject::Connection taking = QObject::connect(raw, &QIODevice::readyRead, raw, take);
    // And no more than this is fetched ahead of what was taken: when this
    // thread is slow to take it, the network thread would otherwise queue a
    // whole list beside the buffer above.
    raw->setReadBufferSize(kReadAhead);

    if (!raw->isFinished())
        co_await reply.get();
    silence.stop();
    QObject::disconnect(taking);

    if (timedOut)
        throw TransportError(ApiErrorKind::Timeout,
                             "no answer within " + std::to_string(m_timeout.count()) + " ms");
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid() || isTransportError(reply->error()))
        throw TransportError(ApiErrorKind::Network, reply->errorString().toStdString());

    HttpsAnswer answer;
    answer.status = status.toInt();
    take();
    answer.body = std::move(received);
    answer.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    answer.etag = reply->rawHeader("ETag");
    co_return answer;
}

} // namespace brivane
