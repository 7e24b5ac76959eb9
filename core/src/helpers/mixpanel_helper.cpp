/*
 * Sends events and profile updates as JSON in uploads that nobody waits for, and does nothing on
 * the desktop. A short-lived helper looks up the shared client for the project token; the client
 * builds the body, counts the upload and starts it detached. The clients, the endpoint and the
 * creation count are shared by the whole process. Events carry the identity the client holds when
 * they are tracked, so identify() has to come before the events it should cover.
 */
#include "helpers/mixpanel_helper.h"

#include "helpers/detach.h"
#include "helpers/logging.h"
#include "platform/platform_services.h"
#include "services/https_transport.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QPointer>
#include <QUuid>

#include <map>

namespace brivane {

namespace {
QUrl g_endpoint{QStringLiteral(BRIVANE_ANALYTICS_ENDPOINT)};
int g_created = 0;
// The map owns a reference to each client, so an identity set through one helper is still there
// for the next.
std::map<QString, std::shared_ptr<AnalyticsClient>> &clients()
{
    static std::map<QString, std::shared_ptr<AnalyticsClient>> map;
    return map;
}
} // namespace

// Until identify() is called, events go out under this random id, which is new for each client.
AnalyticsClient::AnalyticsClient(QString token)
    : m_token(std::move(token))
    , m_distinctId(QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    ++g_created;
}

std::shared_ptr<AnalyticsClient> AnalyticsClient::forToken(const QString &token)
{
    auto &map = clients();
    auto it = map.find(token);
    // The constructor is private, so std::make_shared could not call it; hence the plain new.
    if (it == map.end())
        it = map.emplace(token, std::shared_ptr<AnalyticsClient>(new AnalyticsClient(token))).first;
    return it->second;
}

QCoro::Task<bool> AnalyticsClient::initialize(bool optOutTrackingDefault)
{
    m_optedOut = optOutTrackingDefault;
    m_initialized = true;
    co_return true;
}

void AnalyticsClient::setEndpoint(const QUrl &endpoint)
{
    g_endpoint = endpoint;
}

QUrl AnalyticsClient::endpoint()
{
    return g_endpoint;
}

int AnalyticsClient::createdCount()
{
    return g_created;
}

void AnalyticsClient::resetForTests()
{
    clients().clear();
    g_created = 0;
    g_endpoint = QUrl(QStringLiteral(BRIVANE_ANALYTICS_ENDPOINT));
}

void AnalyticsClient::post(const QString &path, const QByteArray &body)
{
    // A dropped report is not counted and emits no sent() signal.
    if (m_optedOut || !g_endpoint.isValid())
        return;
    // Counted before the upload starts, because the coroutine runs at once up to its first
    // suspension and lowers the count itself when it ends.
    ++m_pending;
    detach(upload(path, body), "an analytics upload");
}

QCoro::Task<void> AnalyticsClient::upload(QString path, QByteArray body)
{
    QUrl url = g_endpoint;
    // Appends to the endpoint's own path: "/v1" and "/track" give "/v1/track".
    url.setPath(url.path() + path);
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setRawHeader("Accept", "text/plain");
    // The client can be destroyed while the request is under way, so no member may be touched
    // after the co_await until this pointer has been checked.
    QPointer self(this);
    bool ok = false;
    try {
        const HttpsAnswer answer = co_await HttpsTransport::shared()->send(request, "POST", body);
        ok = answer.status >= 200 && answer.status < 300;
        if (!ok)
            qCDebug(lcAnalytics).noquote() << "analytics upload refused with status" << answer.status;
    } catch (const std::exception &error) {
        // The failure stays here with ok still false, so the count is lowered and sent() is
        // emitted as after a refused upload.
        qCDebug(lcAnalytics).noquote() << "analytics upload failed:" << error.what();
    }
    if (!self)
        co_return;
    --m_pending;
    Q_EMIT sent(path, body, ok);
}

void AnalyticsClient::track(const QString &event, const QVariantMap &properties)
{
    QJsonObject props = QJsonObject::fromVariantMap(properties);
    // Inserted after the caller's properties, so these keys replace any of the same name.
    props.insert(QStringLiteral("token"), m_token);
    props.insert(QStringLiteral("distinct_id"), m_distinctId);
    props.insert(QStringLiteral("time"), QDateTime::currentMSecsSinceEpoch());
    props.insert(QStringLiteral("$insert_id"), QUuid::createUuid().toString(QUuid::Id128));
    const QJsonArray batch{QJsonObject{{QStringLiteral("event"), event}, {QStringLiteral("properties"), props}}};
    post(QStringLiteral("/track"), QJsonDocument(batch).toJson(QJsonDocument::Compact));
}

void AnalyticsClient::identify(const QString &distinctId)
{
    m_distinctId = distinctId;
}

void AnalyticsClient::setProfileProperty(const QString &name, const QString &value)
{
    const QJsonArray batch{QJsonObject{{QStringLiteral("$token"), m_token},
                                       {QStringLiteral("$distinct_id"), m_distinctId},
                                       {QStringLiteral("$set"), QJsonObject{{name, value}}}}};
    post(QStringLiteral("/engage"), QJsonDocument(batch).toJson(QJsonDocument::Compact));
}

QCoro::Task<void> MixpanelHelper::init()
{
    // On the desktop this clears the flag and leaves m_client null, which turns the other
    // operations into no-ops.
    m_isMobile = !PlatformServices::instance().isDesktop();
    if (!m_isMobile)
        co_return;
    // The client exists before the first suspension, so a track() issued
    // right after init() started already has somewhere to go.
    m_client = AnalyticsClient::forToken(projectToken);
    // This copy lives in the coroutine and keeps the client alive. The helper may be gone after
    // the suspension, so nothing below uses its members.
    auto client = m_client;
    const bool ok = co_await client->initialize(false);
    if (!ok)
        qCDebug(lcAnalytics).noquote() << "analytics client failed to initialise";
}

void MixpanelHelper::track(const QString &eventName, const QVariantMap &properties)
{
    if (!m_isMobile || !m_client)
        return;
    m_client->track(eventName, properties);
}

void MixpanelHelper::afterLoginSetIdentifier(const QString &identifier)
{
    if (!m_isMobile || !m_client)
        return;
    m_client->identify(identifier);
}

void MixpanelHelper::setUserEmail(const QString &email, const QString &userId)
{
    if (!m_isMobile || !m_client)
        return;
    // Has to come first: the profile update is filed under whichever id the client holds at that
    // moment.
    m_client->identify(userId);
    m_client->setProfileProperty(QStringLiteral("$email"), email);
}

void MixpanelHelper::report(const QString &eventName, const QVariantMap &properties)
{
    MixpanelHelper helper;
    // init() has already set m_client when it returns, even if it is suspended, so track() below
    // finds the client.
    detach(helper.init(), "starting analytics"); // a report never waits for analytics
    helper.track(eventName, properties);
}

} // namespace brivane
