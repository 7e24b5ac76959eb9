#pragma once

#include "app_export.h"
#include "tracker/sync_retry.h"
#include "tracker/tracker_clock.h"
#include "data_controllers/record_list_model.h"
#include "global_components/text_input_controller.h"
#include "model/log_object.h"
#include "model/project/project.h"
#include "services/index.h"
#include "state/binding.h"
#include "state/controller.h"

#include <QCoroTask>
#include <QDateTime>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

namespace brivane {

class LogController;
class ProjectController;
struct TrackSnapshot;

// The tracker: one track at a time (from the first start to its finish),
// counted in whole seconds from the clock at every tick, so late or missed
// ticks lose no time. The track's work log is created on the service at the
// first tick past 60 seconds and updated every further 61 counted seconds;
// finishing synchronises once more, then clears the track.
//
// States: idle (no track), running (timer on), paused (track open, timer
// off).
class BRIVANE_APP_EXPORT LogPageController : public Controller
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("registered by LogPageBinding")
    Q_PROPERTY(bool startTracking READ startTracking NOTIFY isTrackingChanged)
    Q_PROPERTY(bool logStartTracking READ logStartTracking NOTIFY isLogStartedChanged)
    Q_PROPERTY(QString seconds READ seconds NOTIFY elapsedSecondsChanged)
    Q_PROPERTY(qint64 elapsedSeconds READ elapsedSeconds NOTIFY elapsedSecondsChanged)
    Q_PROPERTY(QVariantMap project READ projectData NOTIFY projectChanged)
    Q_PROPERTY(QVariant targetProjectId READ targetProjectIdValue NOTIFY projectChanged)
    Q_PROPERTY(brivane::TextInputController *titleController READ titleController CONSTANT)
    // The picker's project drop-down: the picked project's id.
    Q_PROPERTY(brivane::ChoiceInputController *projectChoice READ projectChoice CONSTANT)
    // The drop-down's items: {projectId, name} of every listed project.
    Q_PROPERTY(QVariantList projectItems READ projectItems NOTIFY projectItemsChanged)
    Q_PROPERTY(brivane::RecordListModelBase *projects READ projectsModel CONSTANT)

public:
    explicit LogPageController(TrackerClock &clock = TrackerClock::instance());
    ~LogPageController() override;

    void onInit() override;

    [[nodiscard]] bool startTracking() const { return m_isTracking; }
    [[nodiscard]] bool logStartTracking() const { return m_isLogStarted; }
    [[nodiscard]] QString seconds() const;
    [[nodiscard]] qint64 elapsedSeconds() const { return m_elapsedSeconds; }
    [[nodiscard]] qint64 savedSeconds() const { return m_savedSeconds; }
    [[nodiscard]] QDateTime runStartTime() const { return m_runStartTime; }
    [[nodiscard]] RecordPtr<Project> project() const { return m_project; }
    [[nodiscard]] QVariantMap projectData() const;
    [[nodiscard]] std::optional<qint64> targetProjectId() const { return m_targetProjectId; }
    [[nodiscard]] QVariant targetProjectIdValue() const;
    [[nodiscard]] RecordPtr<LogObject> logObject() const { return m_logObject; }
    [[nodiscard]] TextInputController *titleController() const { return m_title; }
    [[nodiscard]] ChoiceInputController *projectChoice() const { return m_projectChoice; }
    [[nodiscard]] QVariantList projectItems() const;
    [[nodiscard]] const RecordList<Project> &projects() const;
    [[nodiscard]] RecordListModelBase *projectsModel() const;

    // Picks the project of the next track and sets the counters to 0.
    Q_INVOKABLE void setTargetProject(qint64 projectId);
    Q_INVOKABLE void startTimer();
    Q_INVOKABLE void pauseTimer();
    // Pause while running, continue while paused.
    Q_INVOKABLE void startfinishTimer();
    // Decides, after each change of the counter, whether the log is
    // synchronised now.
    void secondListener(qint64 value);
    // Creates or updates the track's work log; true when it is stored.
    QCoro::Task<bool> syncLogs();
    QCoro::Task<void> finishTimerTask();

    // What the screens call: each starts the operation above and returns.
    Q_INVOKABLE void finishTimer();

    // The picker's start button: with a picked project starts the timer and
    // puts the tracker screen in the picker's place; without one, nothing.
    Q_INVOKABLE void startLog();
    // A tap on the timer card.
    Q_INVOKABLE void openTracker();
    Q_INVOKABLE void back();

    // Puts an interrupted track back as the open one (its project, note,
    // counted seconds and stored log), paused, or running from now when
    // `run`. False when its project is not listed.
    bool resumeTrack(const TrackSnapshot &snapshot, bool run);
    // Takes `seconds` off the counter (time the user was away and does not
    // want counted); never below zero.
    void discardSeconds(qint64 seconds);
    // The outage state of the log's synchronisation.
    [[nodiscard]] const SyncRetry &syncRetry() const { return m_retry; }

Q_SIGNALS:
    void isTrackingChanged(bool isTracking);
    void isLogStartedChanged(bool isLogStarted);
    void elapsedSecondsChanged(qint64 elapsedSeconds);
    void projectChanged();
    void projectItemsChanged();
    // The first creation of the track's log has its answer.
    void creationSettled();
    // The service stopped or started storing the track's log again.
    void syncFailingChanged(bool failing);

private:
    void tick();
    [[nodiscard]] qint64 secondsOfCurrentRun() const;
    void setIsTracking(bool on);
    void setIsLogStarted(bool on);
    void setElapsedSeconds(qint64 value);
    void setProject(RecordPtr<Project> project);
    // Ends the track without storing anything: the session it belonged to
    // has ended.
    void discardTrack();
    void _handleProjectChoice();

    TrackerClock &m_clock;
    ProjectController *m_projectController = nullptr;
    LogController *m_logController = nullptr;
    RecordPtr<LogObject> m_logObject;
    TextInputController *m_title;
    ChoiceInputController *m_projectChoice;
    std::optional<qint64> m_targetProjectId;
    RecordPtr<Project> m_project;
    std::unique_ptr<QObject> m_timer;
    QDateTime m_runStartTime;
    bool m_isTracking = false;
    bool m_isLogStarted = false;
    qint64 m_elapsedSeconds = 0;
    qint64 m_savedSeconds = 0;
    // The first creation of the log is awaiting the service.
    bool m_creating = false;
    // Counts tracks: an answer that arrives after its track was finished or
    // discarded must not touch the next one.
    quint64 m_track = 0;
    // Failed synchronisations wait for this before trying again.
    SyncRetry m_retry;
    std::unique_ptr<OutageDialogFilter> m_outageDialogs;
    void beginAttempt();
    void syncFailed();
    void syncSucceeded();
    void endOutage();
    void notify(const QString &titleKey, const QString &bodyKey);
};

// LogPageController for "/dashboard", "/create_log" and
// "/create_log_project_list": built when the first of them asks for it and
// then kept for the whole run, so that an open track survives every change
// of the route stack (the back arrows that replace the stack with a fresh
// "/dashboard" included) and keeps counting.
class BRIVANE_APP_EXPORT LogPageBinding final : public Binding
{
public:
    void dependencies() override;
};

} // namespace brivane
