#include "tracker/track_recovery.h"

#include "controllers/log_page_controller.h"
#include "tracker/sync_retry.h"
#include "tracker/tracker_clock.h"
#include "data_controllers/core_auth_controller.h"
#include "data_controllers/log_controller.h"
#include "data_controllers/project_controller.h"
#include "data_controllers/record_ids.h"
#include "global_components/dialog_presenter.h"
#include "helpers/detach.h"
#include "helpers/tools_helper.h"
#include "state/controller_registry.h"
#include "translations.h"

#include <QCoreApplication>
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcJournal)

namespace brivane {

namespace {
constexpr int kNoticeMs = 3000;

QString tr_(const char *key)
{
    return allTranslations().text(QString::fromLatin1(key));
}
} // namespace

TrackRecoveryController::TrackRecoveryController(std::unique_ptr<TrackJournal> journal)
    : m_journal(std::move(journal))
    , m_clock(TrackerClock::instance())
{
}

TrackRecoveryController::~TrackRecoveryController() = default;

void TrackRecoveryController::onInit()
{
    Controller::onInit();
    m_auth = Get::find<CoreAuthController>();
    m_projects = Get::find<ProjectController>();
    attachTracker();
    if (m_auth) {
        connect(m_auth, &CoreAuthController::userChanged, this, &TrackRecoveryController::_handleUser);
        connect(m_auth, &CoreAuthController::exampleModeChanged, this, &TrackRecoveryController::_handleUser);
    }
    if (m_projects)
        connect(m_projects->projectsModel(), &RecordListModelBase::changed, this, &TrackRecoveryController::maybeOffer);
    // The last snapshot of a running track when the program ends normally;
    // the next start offers it back.
    if (auto *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &TrackRecoveryController::writeNow);
    _handleUser();
}

void TrackRecoveryController::onClose()
{
    writeNow();
    Controller::onClose();
}

void TrackRecoveryController::attachTracker()
{
    // The tracker lives for the whole run; made here if no route made it yet.
    LogPageBinding().dependencies();
    m_tracker = Get::find<LogPageController>();
    if (!m_tracker)
        return;
    connect(m_tracker, &LogPageController::isLogStartedChanged, this, &TrackRecoveryController::onLogStarted);
    connect(m_tracker, &LogPageController::isTrackingChanged, this, &TrackRecoveryController::onTracking);
    connect(m_tracker, &LogPageController::elapsedSecondsChanged, this, &TrackRecoveryController::onSecond);
    // The log's id is in the journal as soon as it is known: a restored
    // track then updates that log instead of storing a second one.
    connect(m_tracker, &LogPageController::creationSettled, this, &TrackRecoveryController::writeNow);
}

qint64 TrackRecoveryController::signedInUserId() const
{
    if (!m_auth || m_auth->getExampleMode())
        return 0;
    const auto user = m_auth->getUser();
    return user && user->id ? *user->id : 0;
}

void TrackRecoveryController::_handleUser()
{
    const qint64 user = signedInUserId();
    if (user == m_readFor)
        return;
    // Another account (or none, or example mode): the offer was not theirs.
    m_pending.reset();
    closeOffer();
    m_readFor = user;
    if (user == 0)
        return;
    m_pending = m_journal->read(user);
    if (m_pending)
        qCInfo(lcJournal) << "an interrupted track of" << m_pending->countedSeconds << "s was found";
    maybeOffer();
}

void TrackRecoveryController::maybeOffer()
{
    if (!m_pending || m_offerOpen || !m_tracker || !m_projects)
        return;
    // A track the user opened meanwhile comes first; the offer waits for its end.
    if (m_tracker->logStartTracking())
        return;
    // The track needs its project: wait for the list.
    if (!m_projects->findProject(m_pending->projectId))
        return;
    offer();
}

void TrackRecoveryController::offer()
{
    const RecordPtr<Project> project = m_projects->findProject(m_pending->projectId);
    auto request = std::make_shared<CommonDialogRequest>();
    request->title = tr_("trackRestoreTitle");
    request->contentComponent = QStringLiteral("ExtraChoiceContent");
    request->contentProperties = {
        {QStringLiteral("message"),
         tr_("trackRestoreBody")
             .arg(project && project->name ? *project->name : QStringLiteral("-"),
                  Tools().getFormattedDuration(m_pending->countedSeconds))},
        {QStringLiteral("choiceText"), tr_("trackRestoreSave")},
        {QStringLiteral("owner"), QVariant::fromValue<QObject *>(this)},
    };
    request->confirmText = tr_("trackRestoreContinue");
    request->cancelButtonText = tr_("trackRestoreDiscard");
    request->analyticsName = QStringLiteral("Restore Track");
    request->dismissable = false; // one of the three answers, nothing else
    request->width = desktopDialogWidth();
    QPointer self(this);
    request->confirm = [self] {
        if (self)
            self->continueTrack();
    };
    request->onCancel = [self] {
        if (self)
            detach(self->discardTrack(), "discarding an interrupted track");
    };
    m_offerOpen = true;
    showCommonDialog(std::move(request));
    Q_EMIT offered();
}

void TrackRecoveryController::closeOffer()
{
    if (!m_offerOpen)
        return;
    m_offerOpen = false;
    if (auto *presenter = DialogPresenter::instance())
        presenter->closeDialog();
}

void TrackRecoveryController::chooseExtra()
{
    detach(saveTrack(), "saving an interrupted track");
}

void TrackRecoveryController::continueTrack()
{
    if (!m_pending || !m_tracker)
        return;
    const TrackSnapshot snapshot = *m_pending;
    closeOffer();
    m_pending.reset();
    const qint64 previousUser = m_trackUser;
    const QDateTime previousStart = m_startedAt;
    m_trackUser = snapshot.userId;
    m_startedAt = snapshot.startedAt;
    m_pausedAt.reset();
    if (!m_tracker->resumeTrack(snapshot, /*run=*/true)) {
        // Its project is gone or another track is open: keep the time.
        m_trackUser = previousUser;
        m_startedAt = previousStart;
        m_pending = snapshot;
        detach(saveTrack(), "saving an interrupted track");
        return;
    }
    writeNow();
}

QCoro::Task<bool> TrackRecoveryController::saveTrack()
{
    if (!m_pending)
        co_return false;
    const TrackSnapshot snapshot = *m_pending;
    closeOffer();
    m_pending.reset();
    auto *logs = Get::find<LogController>();
    if (!logs)
        co_return false;
    auto log = std::make_shared<LogObject>();
    log->id = snapshot.logId.value_or(kPlaceholderId);
    log->projectId = snapshot.projectId;
    log->second = snapshot.countedSeconds;
    log->date = snapshot.startedAt.isValid() ? snapshot.startedAt : m_clock.now();
    log->title = snapshot.note;
    QPointer self(this);
    bool stored = false;
    if (snapshot.logId)
        stored = co_await storeTrackUpdate(logs, log);
    else
        stored = static_cast<bool>(co_await logs->createLog(log));
    if (!self)
        co_return stored;
    auto *presenter = DialogPresenter::instance();
    if (!stored) {
        // The journal stays: the next start offers the track again.
        if (presenter)
            presenter->showSnackbar(tr_("trackNotFinishedTitle"), tr_("trackNotFinishedBody"), kNoticeMs * 2);
        co_return false;
    }
    // A track opened meanwhile for this account owns the journal now.
    if (m_trackUser != snapshot.userId)
        m_journal->remove(snapshot.userId);
    if (presenter)
        presenter->showSnackbar(tr_("trackCompletedTitle"), tr_("trackCompletedBody"), kNoticeMs);
    co_return true;
}

QCoro::Task<void> TrackRecoveryController::discardTrack()
{
    if (!m_pending)
        co_return;
    const TrackSnapshot snapshot = *m_pending;
    closeOffer();
    m_pending.reset();
    if (m_trackUser != snapshot.userId)
        m_journal->remove(snapshot.userId);
    // The time is not wanted: neither is the part already stored.
    if (snapshot.logId) {
        if (auto *logs = Get::find<LogController>()) {
            auto log = std::make_shared<LogObject>();
            // The service is sent the whole record, as for any deletion.
            log->id = snapshot.logId;
            log->projectId = snapshot.projectId;
            log->second = snapshot.storedSeconds;
            log->date = snapshot.startedAt.isValid() ? snapshot.startedAt : m_clock.now();
            log->title = snapshot.note;
            co_await logs->deleteLog(log);
        }
    }
}

void TrackRecoveryController::onLogStarted(bool started)
{
    if (!started) {
        // Finished, or ended with its session: nothing left to offer.
        if (m_trackUser != 0)
            m_journal->remove(m_trackUser);
        m_trackUser = 0;
        m_pausedAt.reset();
        m_lastWrite = QDateTime();
        maybeOffer();
        return;
    }
    if (m_trackUser != 0)
        return; // a resumed track: continueTrack set it up
    m_trackUser = signedInUserId();
    // An unanswered offer of this account is kept in memory: the new track
    // is about to take its file.
    if (m_trackUser != 0 && m_readFor != m_trackUser) {
        m_readFor = m_trackUser;
        m_pending = m_journal->read(m_trackUser);
    }
    m_startedAt = m_clock.now();
    m_pausedAt = m_clock.now();
    writeNow();
}

void TrackRecoveryController::onTracking(bool tracking)
{
    if (!m_tracker || !m_tracker->logStartTracking())
        return;
    if (tracking)
        m_pausedAt.reset();
    else
        m_pausedAt = m_clock.now();
    writeNow();
}

void TrackRecoveryController::onSecond()
{
    if (m_trackUser == 0 || !m_tracker || !m_tracker->startTracking())
        return;
    if (m_lastWrite.isValid() && m_lastWrite.secsTo(m_clock.now()) < kWriteEverySeconds)
        return;
    writeNow();
}

std::optional<TrackSnapshot> TrackRecoveryController::snapshotNow() const
{
    if (m_trackUser == 0 || !m_tracker || !m_tracker->logStartTracking() || !m_tracker->targetProjectId())
        return std::nullopt;
    TrackSnapshot s;
    s.userId = m_trackUser;
    s.projectId = *m_tracker->targetProjectId();
    s.note = m_tracker->titleController()->text();
    // Paused: the saved seconds are exact; running: the last tick's count
    // (a new run has not ticked yet right after a continue).
    s.countedSeconds = std::max(m_tracker->elapsedSeconds(), m_tracker->savedSeconds());
    s.startedAt = m_startedAt;
    s.pausedAt = m_tracker->startTracking() ? std::nullopt : std::optional<QDateTime>(m_pausedAt.value_or(m_clock.now()));
    if (const auto log = m_tracker->logObject(); log && log->id && *log->id != kPlaceholderId) {
        s.logId = log->id;
        s.storedSeconds = log->second.value_or(0);
    }
    s.writtenAt = m_clock.now();
    return s;
}

void TrackRecoveryController::writeNow()
{
    const auto snapshot = snapshotNow();
    if (!snapshot)
        return;
    if (m_journal->write(*snapshot)) {
        m_lastWrite = snapshot->writtenAt;
        Q_EMIT written(snapshot->countedSeconds);
    }
}

void TrackRecoveryBinding::dependencies()
{
    // The tracker first: the registry removes the newest first, so at the
    // end of the run the keeper still finds the tracker for its last snapshot.
    LogPageBinding().dependencies();
    (void)Get::find<LogPageController>();
    Get::put(std::make_unique<TrackRecoveryController>(), /*permanent=*/true);
}

} // namespace brivane
