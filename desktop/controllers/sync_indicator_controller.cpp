#include "controllers/sync_indicator_controller.h"

#include "data_controllers/core_auth_controller.h"
#include "helpers/date_format.h"
#include "local_store/account_records.h"
#include "local_store/sync_status.h"
#include "router/route_names.h"
#include "router/router.h"
#include "state/controller_registry.h"
#include "translations.h"

namespace brivane {

namespace {
// The text of a key in the interface language (not QObject::tr, which a
// member function would otherwise find first).
QString phrase(const char *key)
{
    return allTranslations().text(QLatin1String(key));
}

// One key for one, another for any other count: English says "1 change"
// but "2 changes"; Turkish keeps the noun singular after a number, and its
// two keys say the same.
QString counted(int count, const char *one, const char *many)
{
    return count == 1 ? phrase(one) : phrase(many).arg(count);
}
} // namespace

SyncIndicatorController::SyncIndicatorController() = default;

void SyncIndicatorController::onInit()
{
    connect(&allTranslations(), &GlobalTranslations::languageChanged, this, &SyncIndicatorController::languageChanged);
    follow();
    refresh();
}

void SyncIndicatorController::languageChanged()
{
    refresh();
    m_announcement = m_text;
    Q_EMIT stateTurned();
}

void SyncIndicatorController::follow()
{
    auto *session = Get::find<CoreAuthController>();
    if (session == m_session)
        return;
    {
        if (m_session)
            disconnect(m_session, nullptr, this, nullptr);
        m_session = session;
        if (m_session) {
            // The owner changes before the user or the flag is told: the
            // store of the new account is open by then, or closed for
            // example mode and a sign-out.
            connect(m_session, &CoreAuthController::sessionOwnerChanged, this, &SyncIndicatorController::refresh);
            connect(m_session, &CoreAuthController::userChanged, this, &SyncIndicatorController::refresh);
            connect(m_session, &CoreAuthController::exampleModeChanged, this, &SyncIndicatorController::refresh);
        }
    }
    refresh();
}

QString SyncIndicatorController::kind() const
{
    switch (m_kind) {
    case Kind::Saved:
        return QStringLiteral("saved");
    case Kind::Waiting:
        return QStringLiteral("waiting");
    case Kind::Offline:
        return QStringLiteral("offline");
    case Kind::Decision:
        return QStringLiteral("decision");
    }
    return {};
}

QString SyncIndicatorController::sinceText(const QDateTime &since, const QDateTime &now, const QString &language)
{
    const QDateTime local = since.toLocalTime();
    // "j" is the language's own hour: "2:05 PM" in English, "14:05" in Turkish.
    if (local.date() == now.toLocalTime().date())
        return formatDateSkeleton(local, language, QStringLiteral("jm"));
    return formatDateSkeleton(local, language, QStringLiteral("MMMdjm"));
}

void SyncIndicatorController::refresh()
{
    AccountRecords *records = m_session ? m_session->accountRecords() : nullptr;
    // Listened to whether or not a store is open: it turns active when one opens.
    SyncStatus *status = records ? records->status() : nullptr;
    const bool account = m_session && !m_session->getExampleMode() && m_session->getUser()
                         && m_session->getUser()->id.value_or(0) > 0;

    if (status != m_status) {
        if (m_status)
            disconnect(m_status, nullptr, this, nullptr);
        m_status = status;
        if (m_status) {
            connect(m_status, &SyncStatus::changed, this, &SyncIndicatorController::refresh);
            connect(m_status, &SyncStatus::setAsideChanged, this, &SyncIndicatorController::refresh);
        }
    }

    const Kind before = m_kind;
    m_shown = account && m_status && m_status->active();
    m_waiting = m_shown ? m_status->waiting() : 0;
    m_setAside = m_shown ? m_status->setAside() : 0;
    const bool reachable = m_shown ? m_status->reachable() : true;
    const QDateTime since = m_shown ? m_status->unreachableSince() : QDateTime();

    if (m_setAside > 0) {
        m_kind = Kind::Decision;
        m_text = counted(m_setAside, "syncDecisionOne", "syncDecisionMany");
        m_toolTip = phrase("syncTipDecision");
    } else if (!reachable) {
        m_kind = Kind::Offline;
        const QString at = since.isValid()
                               ? sinceText(since, QDateTime::currentDateTime(), allTranslations().currentLanguage())
                               : QString();
        if (m_waiting == 0)
            m_text = phrase("syncOffline").arg(at);
        else if (m_waiting == 1)
            m_text = phrase("syncOfflineWaitingOne").arg(at);
        else
            m_text = phrase("syncOfflineWaitingMany").arg(at).arg(m_waiting);
        m_toolTip = phrase("syncTipOffline");
    } else if (m_waiting > 0) {
        m_kind = Kind::Waiting;
        m_text = counted(m_waiting, "syncWaitingOne", "syncWaitingMany");
        m_toolTip = phrase("syncTipWaiting");
    } else {
        m_kind = Kind::Saved;
        m_text = phrase("syncAllSaved");
        m_toolTip = phrase("syncTipSaved");
    }
    Q_EMIT changed();
    if (m_kind != before || m_announcement.isEmpty()) {
        ++m_turns;
        m_announcement = m_text;
        Q_EMIT stateTurned();
    }
}

void SyncIndicatorController::activate()
{
    if (!m_shown)
        return;
    if (m_setAside > 0) {
        openSetAside();
        return;
    }
    if (AccountRecords *records = m_session ? m_session->accountRecords() : nullptr)
        records->sendNow();
}

void SyncIndicatorController::openSetAside()
{
    Router::instance().push(Routes::pendingChanges);
}

} // namespace brivane
