#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <memory>

namespace brivane {

// Our own small client for a Mixpanel-compatible ingestion endpoint
// ("/track" for events, "/engage" for profile updates). One per project
// token; it holds the identified user for every report of the process.
// Uploads go through the program's one HTTPS transport.
class AnalyticsClient : public QObject
{
    Q_OBJECT
public:
    static std::shared_ptr<AnalyticsClient> forToken(const QString &token);

    QCoro::Task<bool> initialize(bool optOutTrackingDefault);
    void track(const QString &event, const QVariantMap &properties);
    void identify(const QString &distinctId);
    void setProfileProperty(const QString &name, const QString &value);

    [[nodiscard]] QString distinctId() const { return m_distinctId; }
    [[nodiscard]] bool isInitialized() const { return m_initialized; }
    // Uploads started and not yet answered.
    [[nodiscard]] int pendingUploads() const { return m_pending; }

    // Where events go; a build setting, replaced by tests.
    static void setEndpoint(const QUrl &endpoint);
    [[nodiscard]] static QUrl endpoint();
    // How many clients were ever created (none on the desktop).
    [[nodiscard]] static int createdCount();
    static void resetForTests();

Q_SIGNALS:
    void sent(const QString &path, const QByteArray &body, bool ok);

private:
    explicit AnalyticsClient(QString token);
    void post(const QString &path, const QByteArray &body);
    QCoro::Task<void> upload(QString path, QByteArray body);

    QString m_token;
    QString m_distinctId;
    bool m_initialized = false;
    bool m_optedOut = false;
    int m_pending = 0;
};

// Reports user actions to analytics. Every report makes a new helper,
// starts init() without waiting and sends at once. On macOS, Windows and
// Linux every operation does nothing: the desktop application sends no
// analytics at all.
class MixpanelHelper
{
public:
    QCoro::Task<void> init();
    void track(const QString &eventName, const QVariantMap &properties = {});
    void afterLoginSetIdentifier(const QString &identifier);
    void setUserEmail(const QString &email, const QString &userId);
    [[nodiscard]] bool isMobile() const { return m_isMobile; }

    // The three steps of a report in one call.
    static void report(const QString &eventName, const QVariantMap &properties = {});

    static inline const QString projectToken = QStringLiteral(BRIVANE_MIXPANEL_TOKEN);

private:
    std::shared_ptr<AnalyticsClient> m_client;
    bool m_isMobile = true;
};

} // namespace brivane
