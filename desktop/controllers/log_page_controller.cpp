#include "controllers/log_page_controller.h"

#include "tracker/track_journal.h"

#include "data_controllers/core_auth_controller.h"
#include "data_controllers/log_controller.h"
#include "data_controllers/project_controller.h"
#include "data_controllers/record_ids.h"
#include "global_components/dialog_presenter.h"
#include "helpers/detach.h"
#include "helpers/tools_helper.h"
#include "router/route_names.h"
#include "router/router.h"
#include "state/controller_registry.h"
#include "state/observable.h"
#include "translations.h"

#include <QCoroSignal>
#include <QLoggingCategory>
#include <QPointer>

#include <cstdlib>

Q_LOGGING_CATEGORY(lcTracker, "brivane.tracker")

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
    , m_projectChoice(new ChoiceInputController(this))
    , m_runStartTime(clock.now())
{
}

LogPageController::~LogPageController() = default;

void LogPageController::onInit()
{
    Controller::onInit();
    connect(this, &LogPageController::elapsedSecondsChanged, this, &LogPageController::secondListener);
    connect(m_projectChoice, &ChoiceInputController::valueChanged, this, &LogPageController::_handleProjectChoice);
    if (m_projectController)
        connect(m_projectController->projectsModel(), &RecordListModelBase::changed, this,
                &LogPageController::projectItemsChanged);
    // This controller lives for the whole run (see LogPageBinding), so a
    // track must not outlive the session it was started in: signing out,
    // signing in as another account, or entering or leaving example mode
    // ends it unsaved, as closing the tracker's screens with the session
    // would; the picked project and the typed note go with it.
    if (auto *auth = Get::find<CoreAuthController>())
        connect(auth, &CoreAuthController::sessionOwnerChanged, this, &LogPageController::discardTrack);
}

QString LogPageController::seconds() const
{
    return Tools().getFormattedDuration(m_elapsedSeconds);
}

QVariantMap LogPageController::projectData() const
{
    // What the tracker screen shows of the picked project: "-" stands for
    // a missing name or start date.
    const QString none = QStringLiteral("-");
    if (!m_project)
        return {{QStringLiteral("nameText"), none}, {QStringLiteral("startDateText"), none},
                {QStringLiteral("initials"), QString()}, {QStringLiteral("clientNameText"), QString()}};
    const Tools tools;
    const QString clientName = m_project->clientName.value_or(QString());
    return {
        {QStringLiteral("projectId"), optionalToVariant(m_project->id)},
        {QStringLiteral("name"), optionalToVariant(m_project->name)},
        {QStringLiteral("nameText"), m_project->name.value_or(none)},
        {QStringLiteral("clientName"), optionalToVariant(m_project->clientName)},
        {QStringLiteral("clientNameText"), clientName},
        {QStringLiteral("initials"), clientName.isEmpty() ? QString() : tools.getInitials(clientName)},
        {QStringLiteral("startDateText"),
         m_project->startDate ? tools.customDateFormater(*m_project->startDate, /*withTime=*/true) : none},
    };
}

QVariantList LogPageController::projectItems() const
{
    QVariantList items;
    for (const auto &project : projects()) {
        if (project && project->id)
            items.append(QVariantMap{{QStringLiteral("projectId"), *project->id},
                                     {QStringLiteral("name"), project->name.value_or(QString())}});
    }
    return items;
}

void LogPageController::_handleProjectChoice()
{
    const QVariant value = m_projectChoice->value();
    if (!m_projectChoice->hasValue())
        return;
    const qint64 id = value.toLongLong();
    if (m_targetProjectId == id && m_project)
        return;
    qCDebug(lcTracker).noquote() << QStringLiteral("selected project_id => ") + QString::number(id);
    setTargetProject(id);
}

void LogPageController::startLog()
{
    if (!m_project)
        return; // the picker's start needs a picked project
    startTimer();
    Router::instance().replaceCurrent(Routes::createLog);
}

void LogPageController::openTracker()
{
    Router::instance().push(Routes::createLog);
}

void LogPageController::back()
{
    Router::instance().back();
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
    // The picker's drop-down shows the picked project, and nothing once the
    // track is over.
    if (m_project && m_project->id)
        m_projectChoice->setValue(QVariant::fromValue(*m_project->id));
    else
        m_projectChoice->clear();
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
    const bool catchUp = m_retry.failing() && m_retry.due(m_clock.now());
    if (catchUp || (!m_retry.failing() && m_logObject && !m_creating
                    && m_elapsedSeconds - m_logObject->second.value_or(0) > kSyncEverySeconds))
        detach(syncLogs(), "storing the counted time");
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
    // While the service fails the log, attempts follow the retry's growing
    // delay rather than every tick; the one that is due stores the counted
    // time as it is then, so the log catches up in one step.
    if (m_retry.failing()) {
        if (m_retry.due(m_clock.now()))
            detach(syncLogs(), "storing the counted time");
        return;
    }
    if (value > kSyncEverySeconds && !m_logObject)
        detach(syncLogs(), "creating the work log");
    // While the first creation awaits the service the log has no id yet; the
    // update waits for the next tick after the creation has its answer.
    if (m_logObject && !m_creating && value - m_logObject->second.value_or(0) > kSyncEverySeconds)
        detach(syncLogs(), "updating the work log");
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
        beginAttempt();
        RecordPtr<LogObject> stored = co_await m_logController->createLog(log);
        if (gone())
            co_return false;
        m_creating = false;
        m_logObject = stored;
        Q_EMIT creationSettled();
        if (!m_logObject) {
            syncFailed(); // tried again once the retry's delay is over
            co_return false;
        }
        syncSucceeded();
    } else {
        m_logObject->second = m_elapsedSeconds;
        RecordPtr<LogObject> log = m_logObject;
        beginAttempt();
        const bool stored = co_await storeTrackUpdate(m_logController, log);
        if (gone())
            co_return false;
        if (!stored) {
            syncFailed();
            co_return false;
        }
        syncSucceeded();
        qCDebug(lcTracker).noquote() << QStringLiteral("Created logObject => ") + QString::number(log->id.value_or(0));
        co_return true;
    }
    qCDebug(lcTracker).noquote() << QStringLiteral("Created logObject => ") + QString::number(m_logObject->id.value_or(0));
    co_return true;
}

QCoro::Task<void> LogPageController::finishTimerTask()
{
    QPointer self(this);
    // The seconds written are those of the last tick; the timer keeps
    // running meanwhile.
    const bool synced = co_await syncLogs();
    if (!self)
        co_return;
    if (!synced) {
        // The track stays open to be finished again, and keeps counting:
        // tell the user why nothing happened.
        if (m_retry.failing())
            notify(QStringLiteral("trackNotFinishedTitle"), QStringLiteral("trackNotFinishedBody"));
        co_return;
    }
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
    endOutage();
    Router::instance().replaceAll(Routes::dashboard);
    if (auto *presenter = DialogPresenter::instance()) {
        presenter->showSnackbar(allTranslations().text(QStringLiteral("trackCompletedTitle")),
                                allTranslations().text(QStringLiteral("trackCompletedBody")),
                                kTrackCompletedNoticeMs);
    }
}

void LogPageController::discardTrack()
{
    if (!m_isLogStarted && !m_logObject && !m_project) {
        // No track, but perhaps a note typed or a project picked for one.
        m_targetProjectId.reset();
        setProject(nullptr);
        m_title->clear();
        return;
    }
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
    endOutage();
    Q_EMIT creationSettled(); // nobody waits for a creation of a discarded track
}

void LogPageController::finishTimer()
{
    detach(finishTimerTask(), "finishing the track");
}

void LogPageController::beginAttempt()
{
    m_retry.begin();
    // Installed before the first failure, so that the REST client's dialog
    // for it is the one let through and the retries' copies are held back.
    if (!m_outageDialogs)
        m_outageDialogs = std::make_unique<OutageDialogFilter>();
}

void LogPageController::syncFailed()
{
    if (!m_retry.failed(m_clock.now()))
        return;
    qCInfo(lcTrackSync) << "the work log is not synchronised; retrying in" << m_retry.currentDelay().count() << "s";
    notify(QStringLiteral("trackNotSyncedTitle"), QStringLiteral("trackNotSyncedBody"));
    Q_EMIT syncFailingChanged(true);
}

void LogPageController::syncSucceeded()
{
    const bool ended = m_retry.succeeded();
    m_outageDialogs.reset();
    if (ended) {
        qCInfo(lcTrackSync) << "the work log is synchronised again";
        Q_EMIT syncFailingChanged(false);
    }
}

void LogPageController::endOutage()
{
    const bool wasFailing = m_retry.failing();
    m_retry.reset();
    m_outageDialogs.reset();
    if (wasFailing)
        Q_EMIT syncFailingChanged(false);
}

void LogPageController::notify(const QString &titleKey, const QString &bodyKey)
{
    if (auto *presenter = DialogPresenter::instance())
        presenter->showSnackbar(allTranslations().text(titleKey), allTranslations().text(bodyKey),
                                kTrackCompletedNoticeMs * 2);
}

bool LogPageController::resumeTrack(const TrackSnapshot &snapshot, bool run)
{
    if (m_isLogStarted)
        return false; // a track the user opened meanwhile is not replaced
    RecordPtr<Project> project = m_projectController ? m_projectController->findProject(snapshot.projectId) : nullptr;
    if (!project)
        return false;
    ++m_track;
    endOutage();
    m_targetProjectId = snapshot.projectId;
    setProject(project);
    m_title->setText(snapshot.note);
    if (snapshot.logId) {
        // The log stored before the interruption: updated, never stored twice.
        auto log = std::make_shared<LogObject>();
        log->id = snapshot.logId;
        log->projectId = snapshot.projectId;
        log->second = snapshot.storedSeconds;
        log->date = snapshot.startedAt;
        log->title = snapshot.note;
        m_logObject = log;
    }
    setIsLogStarted(true);
    m_savedSeconds = snapshot.countedSeconds;
    // Runs the usual rule: a log that lags more than a period behind is
    // brought up to date now.
    setElapsedSeconds(snapshot.countedSeconds);
    if (run)
        startTimer();
    return true;
}

void LogPageController::discardSeconds(qint64 seconds)
{
    if (!m_isLogStarted || seconds <= 0)
        return;
    // Taken off the earlier runs' seconds: a running counter is the saved
    // seconds plus the current run's, so the next tick shows the rest.
    m_savedSeconds -= seconds;
    const qint64 current = m_isTracking ? m_savedSeconds + secondsOfCurrentRun() : m_savedSeconds;
    if (current < 0)
        m_savedSeconds -= current;
    setElapsedSeconds(std::max<qint64>(0, current));
    // A stored log that now holds more than was counted comes down at once.
    if (m_logObject && !m_creating && m_logObject->second.value_or(0) > m_elapsedSeconds)
        detach(syncLogs(), "storing the counted time");
}

void LogPageBinding::dependencies()
{
    Get::lazyPut<LogPageController>(/*permanent=*/true);
}

} // namespace brivane
