#pragma once

#include "app_export.h"
#include "global_components/dialog_presenter.h"
#include "model/log_object.h"
#include "services/api.h"

#include <QCoroTask>
#include <QDateTime>
#include <QLoggingCategory>
#include <QSet>

#include <chrono>
#include <memory>

// brivane.tracker.sync: the tracker's log against the service, outages.
Q_DECLARE_LOGGING_CATEGORY(lcTrackSync)

namespace brivane {

class LogController;

// When the tracker may try again to store its work log after the service
// failed it. A failure waits 5 seconds before the next attempt, each further
// failure doubles the wait, up to 5 minutes; a success ends the outage.
// Only one attempt is under way at a time. While it fails, the track goes on
// counting; the attempt that succeeds stores the counted time as it is then.
class BRIVANE_APP_EXPORT SyncRetry
{
public:
    static constexpr std::chrono::seconds kFirstDelay{5};
    static constexpr std::chrono::seconds kLongestDelay{300};

    [[nodiscard]] bool failing() const { return m_failures > 0; }
    [[nodiscard]] int failures() const { return m_failures; }
    [[nodiscard]] bool underway() const { return m_underway; }
    // An attempt may start now: none is under way and the wait is over.
    [[nodiscard]] bool due(const QDateTime &now) const;
    [[nodiscard]] std::chrono::seconds currentDelay() const;
    [[nodiscard]] QDateTime nextAttempt() const { return m_next; }

    void begin() { m_underway = true; }
    // True when this failure begins an outage (the one the user is told of).
    bool failed(const QDateTime &now);
    // True when this success ends an outage.
    bool succeeded();
    // A new track starts with a clean slate.
    void reset();

private:
    int m_failures = 0;
    bool m_underway = false;
    QDateTime m_next;
};

// While the service is out, the REST client would show its error once per
// attempt. This presenter stands in front of the real one for the length of
// an outage and lets each distinct dialog through once: the first failure
// tells the user, the retries behind it stay quiet.
class BRIVANE_APP_EXPORT OutageDialogFilter final : public DialogPresenter
{
public:
    OutageDialogFilter();
    ~OutageDialogFilter() override;

    void showCommonDialog(std::shared_ptr<CommonDialogRequest> request) override;
    void closeDialog() override;
    void showSnackbar(const QString &title, const QString &message, int durationMs) override;
    [[nodiscard]] double windowWidth() const override;

    [[nodiscard]] int held() const { return m_held; }

private:
    DialogPresenter *m_inner;
    QSet<QString> m_shown;
    int m_held = 0;
};

// Stores a change of the track's log and says whether it was stored (the
// list controller's update does not): the tracker must not end a track whose
// time the service has not taken. Example mode and signed-out runs change the
// local list only, as LogController does.
QCoro::Task<bool> storeTrackUpdate(LogController *logs, RecordPtr<LogObject> log);

} // namespace brivane
