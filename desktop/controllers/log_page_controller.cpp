#include "controllers/log_page_controller.h"

#include "data_controllers/core_auth_controller.h"
#include "data_controllers/log_controller.h"
#include "data_controllers/project_controller.h"
#include "data_controllers/record_ids.h"
#include "global_components/dialog_presenter.h"
#include "helpers/tools_helper.h"
#include "router/router.h"
#include "state/controller_registry.h"
#include "state/observable.h"
#include "translations.h"

#include <QCoroSignal>
#include <QDebug>
#include <QPointer>

#include <cstdlib>

namespace brivane {

namespace {
const RecordList<Project> kNoProjects;
constexpr int kTrackCompletedNoticeMs = 3000;
constexpr qint64 kSyncEverySeconds = 60; // a sync once the counter is more than this past the last one
} // namespace

LogPageController::LogPageController(TrackerClock &clock)
    : m_clock(clock)
    , m_projectController(Get::find<ProjectController>())
    , m_logController(Get::find<LogController>())
    , m_title(new TextInputController(this))
    , m_runStartTime(clock.now())
{
}

LogPageController::~LogPageController() = default;

void LogPageController::onInit()
{
    Controller::onInit();
    connect(this, &LogPageController::elapsedSecondsChanged, this, &LogPageController::secondListener);
    // This controller lives for the whole run (see LogPageBinding), so a
    // track must not outlive the session it was started in: signing out,
    // or entering or leaving example mode, ends it unsaved, as closing the
    // tracker's screens with the session would.
    if (auto *auth = Get::find<CoreAuthController>()) {
        connect(auth, &CoreAuthController::userChanged, this, [this](const std::shared_ptr<UserObject> &user) {
            if (!user)
                discardTrack();
        });
        connect(auth, &CoreAuthController::exampleModeChanged, this, [this] { discardTrack(); });
    }
}

QString LogPageController::seconds() const
{
    return Tools().getFormattedDuration(m_elapsedSeconds);
}

QVariantMap LogPageController::projectData() const
{
    if (!m_project)
        return {};
    return {
        {QStringLiteral("projectId"), optionalToVariant(m_project->id)},
        {QStringLiteral("name"), optionalToVariant(m_project->name)},
        {QStringLiteral("clientName"), optionalToVariant(m_project->clientName)},
    };
}

QVariant LogPageController::targetProjectIdValue() const
{
    return optionalToVariant(m_targetProjectId);
}

const RecordList<Project> &LogPageController::projects() const
{
    return m_projectController ? m_projectController->projects() : kNoProjects;
}

RecordListModelBase *LogPageController::projectsModel() const
{
    return m_projectController ? m_projectController->projectsModel() : nullptr;
}

void LogPageController::setIsTracking(bool on)
{
    if (assignIfDifferent(m_isTracking, on))
        Q_EMIT isTrackingChanged(m_isTracking);
}

void LogPageController::setIsLogStarted(bool on)
{
    if (assignIfDifferent(m_isLogStarted, on))
        Q_EMIT isLogStartedChanged(m_isLogStarted);
}

void LogPageController::setElapsedSeconds(qint64 value)
{
    if (assignIfDifferent(m_elapsedSeconds, value))
        Q_EMIT elapsedSecondsChanged(m_elapsedSeconds);
}

void LogPageController::setProject(RecordPtr<Project> project)
{
    m_project = std::move(project);
    Q_EMIT projectChanged();
}

void LogPageController::setTargetProject(qint64 projectId)
{
    setElapsedSeconds(0);
    m_savedSeconds = 0;
    m_targetProjectId = projectId;
    setProject(m_projectController ? m_projectController->findProject(projectId) : nullptr);
}

qint64 LogPageController::secondsOfCurrentRun() const
{
    // Whole seconds, truncated; a clock set back counts as forward.
    return std::llabs(m_runStartTime.msecsTo(m_clock.now())) / 1000;
}

void LogPageController::tick()
{
    setElapsedSeconds(m_savedSeconds + secondsOfCurrentRun());
}

void LogPageController::startTimer()
{
    setIsLogStarted(true);
    if (m_isTracking)
        return; // one timer per run
    setIsTracking(true);
    m_runStartTime = m_clock.now();
    m_timer = m_clock.startPeriodic(std::chrono::seconds(1), [this] { tick(); });
}

void LogPageController::pauseTimer()
{
    if (!m_isTracking)
        return;
    if (m_logObject && !m_creating && m_elapsedSeconds - m_logObject->second.value_or(0) > kSyncEverySeconds)
        syncLogs(); // not awaited
    m_timer.reset();
    m_savedSeconds += secondsOfCurrentRun();
    setIsTracking(false);
}

void LogPageController::startfinishTimer()
{
    if (startTracking())
        pauseTimer();
    else
        startTimer();
}

void LogPageController::secondListener(qint64 value)
{
    if (value > kSyncEverySeconds && !m_logObject)
        syncLogs(); // not awaited: creates the log
    // While the first creation awaits the service the log has no id yet; the
    // update waits for the next tick after the creation has its answer.
    if (m_logObject && !m_creating && value - m_logObject->second.value_or(0) > kSyncEverySeconds)
        syncLogs(); // not awaited: an update
}

QCoro::Task<bool> LogPageController::syncLogs()
{
    QPointer self(this);
    const quint64 track = m_track;
    auto gone = [&] { return !self || m_track != track; };
    if (m_creating) {
        // A log is being created for this track. Updating the placeholder
        // now would send an id the service never gave out, and creating again
        // would store a second log for one track: wait for the answer, then
        // carry on with the stored log (or create it anew if it failed).
        co_await qCoro(this, &LogPageController::creationSettled);
        if (gone())
            co_return false;
    }
    if (!m_logObject) {
        if (!m_project || !m_project->id || !m_logController)
            co_return false; // a project must be picked
        auto log = std::make_shared<LogObject>();
        log->id = kPlaceholderId;
        log->second = m_elapsedSeconds;
        log->projectId = m_project->id;
        log->date = m_clock.now();
        log->title = m_title->text();
        // Set before the service answers, so the next ticks see a log.
        m_logObject = log;
        m_creating = true;
        RecordPtr<LogObject> stored = co_await m_logController->createLog(log);
        if (gone())
            co_return false;
        m_creating = false;
        m_logObject = stored;
        Q_EMIT creationSettled();
        if (!m_logObject)
            co_return false; // the next tick tries again
    } else {
        m_logObject->second = m_elapsedSeconds;
        RecordPtr<LogObject> log = m_logObject;
        if (m_logController)
            co_await m_logController->updateLog(log);
        if (gone())
            co_return false;
        qDebug().noquote() << QStringLiteral("Created logObject => ") + QString::number(log->id.value_or(0));
        co_return true;
    }
    qDebug().noquote() << QStringLiteral("Created logObject => ") + QString::number(m_logObject->id.value_or(0));
    co_return true;
}

QCoro::Task<void> LogPageController::finishTimerTask()
{
    QPointer self(this);
    // The seconds written are those of the last tick; the timer keeps
    // running meanwhile.
    const bool synced = co_await syncLogs();
    if (!self || !synced)
        co_return; // the track stays open to be finished again
    ++m_track;
    setIsTracking(false);
    setIsLogStarted(false);
    setElapsedSeconds(0);
    m_savedSeconds = 0;
    m_targetProjectId.reset();
    setProject(nullptr);
    m_logObject.reset();
    m_title->clear();
    m_timer.reset();
    Router::instance().replaceAll(QStringLiteral("/dashboard"));
    if (auto *presenter = DialogPresenter::instance()) {
        presenter->showSnackbar(allTranslations().text(QStringLiteral("trackCompletedTitle")),
                                allTranslations().text(QStringLiteral("trackCompletedBody")),
                                kTrackCompletedNoticeMs);
    }
}

void LogPageController::discardTrack()
{
    if (!m_isLogStarted && !m_logObject && !m_project)
        return;
    ++m_track;
    m_timer.reset();
    setIsTracking(false);
    setIsLogStarted(false);
    setElapsedSeconds(0);
    m_savedSeconds = 0;
    m_targetProjectId.reset();
    setProject(nullptr);
    m_logObject.reset();
    m_creating = false;
    m_title->clear();
    Q_EMIT creationSettled(); // nobody waits for a creation of a discarded track
}

void LogPageController::finishTimer()
{
    finishTimerTask(); // not awaited
}

void LogPageBinding::dependencies()
{
    Get::lazyPut<LogPageController>(/*permanent=*/true);
}

} // namespace brivane
