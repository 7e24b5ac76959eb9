/*
 * Notices that the user has left the desktop while a track runs, and asks on return what to do
 * with the seconds counted meanwhile. The tracker's own ticks drive it: onTick first marks where
 * an absence began, and a later tick sees the return and calls ask. The answers arrive in keep,
 * discard or discardAndPause, and answered clears the state for the next absence. onInit must have
 * found the tracker before any of this can happen.
 */
#include "tracker/idle_watcher.h"

#include "controllers/log_page_controller.h"
#include "tracker/tracker_clock.h"
#include "global_components/dialog_presenter.h"
#include "helpers/tools_helper.h"
#include "platform/platform_services.h"
#include "state/controller_registry.h"
#include "translations.h"

#include <QLoggingCategory>

#include <algorithm>

Q_DECLARE_LOGGING_CATEGORY(lcIdle)

namespace brivane {

namespace {
QString tr_(const char *key)
{
    return allTranslations().text(QString::fromLatin1(key));
}
} // namespace

IdleWatcher::IdleWatcher(std::unique_ptr<IdleSource> source)
    : m_source(std::move(source))
    , m_clock(TrackerClock::instance())
{
}

void IdleWatcher::onInit()
{
    Controller::onInit();
    const QVariant stored = PlatformServices::instance().keyValueStore().load().value(kPreferenceKey);
    // With nothing stored the default stays; a stored value outside the range is pulled to its
    // nearest end.
    if (stored.isValid())
        m_minutes = std::clamp(stored.toInt(), 0, kMostMinutes);
    LogPageBinding().dependencies();
    m_tracker = Get::find<LogPageController>();
    if (!m_tracker)
        return;
    connect(m_tracker, &LogPageController::elapsedSecondsChanged, this, &IdleWatcher::onTick);
    // A pause or a finish ends an absence: nothing is left to ask about.
    connect(m_tracker, &LogPageController::isTrackingChanged, this, [this](bool tracking) {
        // While the question is open the absence is kept, and answered clears it.
        if (!tracking && !m_asking)
            m_awaySince = QDateTime();
    });
}

void IdleWatcher::setIdleMinutes(int minutes)
{
    minutes = std::clamp(minutes, 0, kMostMinutes);
    // Compared after clamping, so a value beyond the limit changes nothing when the limit is
    // already set.
    if (minutes == m_minutes)
        return;
    m_minutes = minutes;
    PlatformServices::instance().keyValueStore().setValue(kPreferenceKey, minutes);
    if (m_minutes == 0)
        m_awaySince = QDateTime();
    Q_EMIT idleMinutesChanged();
}

void IdleWatcher::onTick()
{
    if (!m_source || m_minutes == 0 || m_asking || !m_tracker || !m_tracker->startTracking())
        return;
    ++m_ticks;
    // A present user is looked up only every kLookEverySeconds ticks, an absent one on every tick,
    // so that the return is noticed soon.
    if (!away() && m_ticks % kLookEverySeconds != 0)
        return;
    const auto idle = m_source->idleTime();
    if (!idle)
        return;
    const qint64 idleSeconds = std::chrono::duration_cast<std::chrono::seconds>(*idle).count();
    const QDateTime now = m_clock.now();
    if (!away()) {
        if (idleSeconds < qint64(m_minutes) * 60)
            return;
        // Away since the desktop last saw a key or the mouse, and the
        // counter as it stood then (never before the track's own start).
        m_awaySince = now.addSecs(-idleSeconds);
        // With 1000 seconds counted and 300 idle, the counter stood at 700 when the user left.
        m_countedWhenLeft = std::max<qint64>(0, m_tracker->elapsedSeconds() - idleSeconds);
        qCInfo(lcIdle) << "the user is away since" << idleSeconds << "s";
        return;
    }
    // Back: the idle time started over after the absence began.
    if (now.addSecs(-idleSeconds) > m_awaySince.addSecs(1)) {
        m_awaySeconds = std::max<qint64>(0, m_tracker->elapsedSeconds() - m_countedWhenLeft);
        ask();
    }
}

void IdleWatcher::ask()
{
    m_asking = true;
    auto request = std::make_shared<CommonDialogRequest>();
    request->title = tr_("idleTitle");
    request->contentComponent = QStringLiteral("ExtraChoiceContent");
    request->contentProperties = {
        {QStringLiteral("message"), tr_("idleBody").arg(Tools().getFormattedDuration(m_awaySeconds))},
        {QStringLiteral("choiceText"), tr_("idleDiscardAndPause")},
        {QStringLiteral("owner"), QVariant::fromValue<QObject *>(this)},
    };
    request->confirmText = tr_("idleKeep");
    request->cancelButtonText = tr_("idleDiscard");
    request->analyticsName = QStringLiteral("Idle Time");
    request->dismissable = false;
    request->width = desktopDialogWidth();
    // The dialog's callbacks may outlive the watcher, so they hold a guarded pointer.
    QPointer self(this);
    request->confirm = [self] {
        if (self)
            self->keep();
    };
    request->onCancel = [self] {
        if (self)
            self->discard();
    };
    showCommonDialog(std::move(request));
    Q_EMIT asked(m_awaySeconds);
}

void IdleWatcher::answered()
{
    if (m_asking) {
        if (auto *presenter = DialogPresenter::instance())
            presenter->closeDialog();
    }
    m_asking = false;
    m_awaySince = QDateTime();
}

void IdleWatcher::keep()
{
    answered();
}

// If the counter stood at 700 on leaving and is at 1310 now, 610 seconds are taken off.
void IdleWatcher::discard()
{
    if (!m_asking)
        return;
    // Back to where the absence began: what was counted since goes, the
    // moments spent answering included.
    if (m_tracker)
        m_tracker->discardSeconds(m_tracker->elapsedSeconds() - m_countedWhenLeft);
    answered();
}

void IdleWatcher::discardAndPause()
{
    if (!m_asking)
        return;
    // Discarding comes before the pause and clears m_asking, so the check above cannot be left to
    // discard alone.
    discard();
    if (m_tracker)
        m_tracker->pauseTimer();
}

void IdleWatcherBinding::dependencies()
{
    LogPageBinding().dependencies();
    (void)Get::find<LogPageController>();
    Get::put(std::make_unique<IdleWatcher>(), /*permanent=*/true);
}

} // namespace brivane
