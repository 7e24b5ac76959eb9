#pragma once

#include "app_export.h"
#include "tracker/track_journal.h"
#include "state/binding.h"
#include "state/controller.h"

#include <QCoroTask>
#include <QDateTime>
#include <QPointer>

#include <memory>
#include <optional>

namespace brivane {

class CoreAuthController;
class LogPageController;
class ProjectController;
class TrackerClock;

// Keeps the journal of the open track and offers an interrupted one back.
//
// Writing: a snapshot at the start of a track, at every pause, continue and
// stored log, and while it runs at most every 5 seconds (on the tracker's own
// tick, so it adds no wake-up of its own); the journal is removed when the
// track ends (finished, or ended with its session). Closing the program
// leaves it: the next start offers the track back.
//
// Offering: when an account signs in (never in example mode) and its journal
// holds a track, the user is asked, once the track's project is listed,
// whether to continue it, save it as it stands (the log gets the counted
// seconds) or discard it (a log already stored for it is deleted).
class BRIVANE_APP_EXPORT TrackRecoveryController : public Controller
{
    Q_OBJECT
public:
    static constexpr qint64 kWriteEverySeconds = 5;

    // The default journal lives in the user's data folder.
    explicit TrackRecoveryController(std::unique_ptr<TrackJournal> journal = std::make_unique<TrackJournal>());
    ~TrackRecoveryController() override;

    void onInit() override;
    void onClose() override;

    [[nodiscard]] TrackJournal &journal() const { return *m_journal; }
    // The interrupted track waiting for the user's answer, if any.
    [[nodiscard]] const std::optional<TrackSnapshot> &pending() const { return m_pending; }

    // The three answers of the offer.
    void continueTrack();
    QCoro::Task<bool> saveTrack();
    QCoro::Task<void> discardTrack();

    // The dialog's third button.
    Q_INVOKABLE void chooseExtra();

    // Writes the open track's snapshot now (the program is closing).
    void writeNow();

Q_SIGNALS:
    // The offer was put in front of the user.
    void offered();
    // The journal was written; `countedSeconds` is what it holds.
    void written(qint64 countedSeconds);

private:
    void attachTracker();
    void _handleUser();
    void maybeOffer();
    void offer();
    void closeOffer();
    void onLogStarted(bool started);
    void onTracking(bool tracking);
    void onSecond();
    [[nodiscard]] std::optional<TrackSnapshot> snapshotNow() const;
    [[nodiscard]] qint64 signedInUserId() const;

    std::unique_ptr<TrackJournal> m_journal;
    TrackerClock &m_clock;
    QPointer<CoreAuthController> m_auth;
    QPointer<ProjectController> m_projects;
    QPointer<LogPageController> m_tracker;
    std::optional<TrackSnapshot> m_pending;
    bool m_offerOpen = false;
    // The account the open track belongs to (0: none, or not journalled:
    // example mode).
    qint64 m_trackUser = 0;
    QDateTime m_startedAt;
    std::optional<QDateTime> m_pausedAt;
    QDateTime m_lastWrite;
    // The account whose journal was read in this run.
    qint64 m_readFor = 0;
};

// Registered at start-up for the whole run, after the data controllers.
class BRIVANE_APP_EXPORT TrackRecoveryBinding final : public Binding
{
public:
    void dependencies() override;
};

} // namespace brivane
