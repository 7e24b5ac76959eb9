#include "services/service_probe.h"

#include "helpers/logging.h"
#include "services/https_transport.h"

#include <QCoroNetworkReply>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QSslError>
#include <QTimer>

#include <memory>

namespace brivane {

namespace {

struct DeleteLater {
    void operator()(QObject *object) const { object->deleteLater(); }
};

struct Answer {
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QString errorText;
    bool timedOut = false;
    QList<QSslError> sslErrors;
    QList<QSslCertificate> chain;
    int status = 0;
    QByteArray body;
};

bool anyOf(const QList<QSslError> &errors, std::initializer_list<QSslError::SslError> kinds)
{
    for (const QSslError &error : errors) {
        for (QSslError::SslError kind : kinds) {
            if (error.error() == kind)
                return true;
        }
    }
    return false;
}

// One GET with its own time-out, keeping what the TLS handshake showed.
QCoro::Task<Answer> get(QNetworkAccessManager &network, QSslConfiguration tls, QUrl url,
                        std::chrono::milliseconds timeout)
{
    QNetworkRequest request(url);
    request.setSslConfiguration(tls);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setRawHeader("Accept", "application/json");
    // Qt's own transfer time-out rather than a timer in this frame: the
    // abort that ends a silent request resumes and ends this coroutine, so
    // nothing of the frame may be sending a signal then.
    request.setTransferTimeout(int(timeout.count()));
    // Resumed from the reply's finished signal: deleted later, not there.
    const std::unique_ptr<QNetworkReply, DeleteLater> reply(network.get(request));
    QNetworkReply *raw = reply.get();

    Answer answer;
    QObject::connect(raw, &QNetworkReply::sslErrors, raw, [&answer, raw](const QList<QSslError> &errors) {
        answer.sslErrors = errors;
        answer.chain = raw->sslConfiguration().peerCertificateChain();
    });
    QObject::connect(raw, &QNetworkReply::encrypted, raw,
                     [&answer, raw] { answer.chain = raw->sslConfiguration().peerCertificateChain(); });
    if (!raw->isFinished())
        co_await raw;
    QObject::disconnect(raw, nullptr, nullptr, nullptr);

    answer.error = raw->error();
    // Only the transfer time-out cancels a probe's request.
    answer.timedOut = answer.error == QNetworkReply::OperationCanceledError
                      || answer.error == QNetworkReply::TimeoutError;
    answer.errorText = raw->errorString();
    answer.status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (raw->isOpen())
        answer.body = raw->readAll();
    if (answer.chain.isEmpty())
        answer.chain = raw->sslConfiguration().peerCertificateChain();
    co_return answer;
}

// An answer that did not bring an HTTP status: why, in the probe's words.
ServiceProbe::Outcome failureOf(const Answer &answer, bool pinned)
{
    using Outcome = ServiceProbe::Outcome;
    if (answer.timedOut)
        return Outcome::NoAnswer;
    if (!answer.sslErrors.isEmpty()) {
        // Who vouches comes first: pinning the right authority may leave a
        // name or date problem to be told next, never the other way round.
        if (anyOf(answer.sslErrors, {QSslError::UnableToGetLocalIssuerCertificate, QSslError::UnableToGetIssuerCertificate,
                                     QSslError::SelfSignedCertificate, QSslError::SelfSignedCertificateInChain,
                                     QSslError::UnableToVerifyFirstCertificate, QSslError::CertificateUntrusted,
                                     QSslError::CertificateRejected}))
            return pinned ? Outcome::PinMismatch : Outcome::UnknownAuthority;
        if (anyOf(answer.sslErrors, {QSslError::HostNameMismatch}))
            return Outcome::NameMismatch;
        if (anyOf(answer.sslErrors, {QSslError::CertificateExpired, QSslError::CertificateNotYetValid}))
            return Outcome::Expired;
        return Outcome::Failed;
    }
    switch (answer.error) {
    case QNetworkReply::HostNotFoundError:
        return Outcome::NameNotFound;
    case QNetworkReply::ConnectionRefusedError:
        return Outcome::NothingListens;
    case QNetworkReply::TimeoutError:
        return Outcome::NoAnswer;
    case QNetworkReply::SslHandshakeFailedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::ProtocolFailure:
        // Something answered on the port without speaking TLS.
        return Outcome::NotHttps;
    default:
        return Outcome::Failed;
    }
}

QJsonObject objectOf(const QByteArray &body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    return document.isObject() ? document.object() : QJsonObject();
}

// /api/configs as the client reads it at every start: {"data": [{"key": …}]}.
bool readsAsConfigs(const Answer &answer)
{
    if (answer.status != 200)
        return false;
    const QJsonValue data = objectOf(answer.body).value(QStringLiteral("data"));
    return data.isArray();
}

} // namespace

QString ServiceProbe::messageKey() const
{
    switch (outcome) {
    case Outcome::Found:
        return QStringLiteral("serviceFound");
    case Outcome::NameNotFound:
        return QStringLiteral("serviceNameNotFound");
    case Outcome::NothingListens:
        return QStringLiteral("serviceNothingListens");
    case Outcome::NoAnswer:
        return QStringLiteral("serviceNoAnswer");
    case Outcome::UnknownAuthority:
        return QStringLiteral("serviceUnknownAuthority");
    case Outcome::PinMismatch:
        return QStringLiteral("servicePinMismatch");
    case Outcome::NameMismatch:
        return QStringLiteral("serviceNameMismatch");
    case Outcome::Expired:
        return QStringLiteral("serviceCertificateExpired");
    case Outcome::NotHttps:
        return QStringLiteral("serviceNotHttps");
    case Outcome::NotBrivane:
        return QStringLiteral("serviceNotBrivane");
    case Outcome::OtherProtocol:
        return QStringLiteral("serviceOtherProtocol");
    case Outcome::Unhealthy:
        return QStringLiteral("serviceUnhealthy");
    case Outcome::Failed:
        break;
    }
    return QStringLiteral("serviceFailed");
}

QCoro::Task<ServiceProbe> ServiceProbe::ask(QUrl base, std::optional<QSslCertificate> pinned,
                                            std::chrono::milliseconds timeout)
{
    ServiceProbe probe;
    probe.pinned = pinned;
    if (!HttpsTransport::isSecure(base)) {
        probe.outcome = Outcome::Failed;
        co_return probe;
    }
    QSslConfiguration tls = HttpsTransport::baseConfiguration();
    if (pinned)
        tls.addCaCertificate(*pinned);

    // A network manager of its own: nothing the program's connections have
    // cached (a connection made under another trust) answers for the probe.
    // Deleted later, not with this frame: the frame ends when a reply
    // finishes, inside that reply's own signal, and the manager owns it.
    const std::unique_ptr<QNetworkAccessManager, DeleteLater> manager(new QNetworkAccessManager());
    QNetworkAccessManager &network = *manager;
    const QString root = base.toString(QUrl::StripTrailingSlash);
    const Answer health = co_await get(network, tls, QUrl(root + QStringLiteral("/health")), timeout);
    probe.presented = authorityOf(health.chain);
    probe.detail = health.errorText;
    if (health.status == 0) {
        probe.outcome = failureOf(health, pinned.has_value());
        qCInfo(lcApi).noquote() << "Asking" << base.toString() << "failed:" << health.errorText;
        co_return probe;
    }

    const QJsonObject said = objectOf(health.body);
    const bool brivane = said.value(QStringLiteral("service")).toString() == QLatin1String("brivane");
    if (brivane) {
        probe.protocol = said.value(QStringLiteral("protocol")).toInt();
        if (probe.protocol != kServiceProtocol) {
            probe.outcome = Outcome::OtherProtocol;
            co_return probe;
        }
        if (health.status != 200) {
            probe.outcome = Outcome::Unhealthy;
            probe.detail = said.value(QStringLiteral("message")).toString();
            co_return probe;
        }
    } else if (health.status != 404) {
        // A service without a health answer of its own may still be one that
        // speaks this protocol (its /configs tells); anything else is not.
        probe.outcome = Outcome::NotBrivane;
        co_return probe;
    }

    const Answer configs = co_await get(network, tls, QUrl(root + QStringLiteral("/configs")), timeout);
    if (configs.status == 0) {
        probe.outcome = failureOf(configs, pinned.has_value());
        co_return probe;
    }
    probe.outcome = readsAsConfigs(configs) ? Outcome::Found : Outcome::NotBrivane;
    if (probe.outcome == Outcome::Found && !brivane)
        probe.protocol = kServiceProtocol;
    co_return probe;
}

} // namespace brivane
