/*
 * Paces repeated attempts to store a track and mutes the dialogs those attempts repeat. A caller
 * asks due(), calls begin(), then reports the result through failed() or succeeded(), which both
 * free the slot for another attempt. No timer runs here, so the caller supplies the current time.
 * The dialog filter wraps the presenter found at its construction and forwards to it.
 */
#include "tracker/sync_retry.h"

#include "data_controllers/core_auth_controller.h"
#include "data_controllers/log_controller.h"
#include "state/controller_registry.h"

#include <QPointer>

#include <algorithm>

Q_LOGGING_CATEGORY(lcTrackSync, "brivane.tracker.sync")

namespace brivane {

bool SyncRetry::due(const QDateTime &now) const
{
    if (m_underway)
        return false;
    return !failing() || now >= m_next;
}

std::chrono::seconds SyncRetry::currentDelay() const
{
    // The first failure gives a shift of 0 and so 5 seconds; the seventh gives 5 << 6 = 320, cut
    // to 300.
    if (!failing())
        return std::chrono::seconds(0);
    // 5, 10, 20, ... seconds; the shift is bounded before it could overflow.
    const int doublings = std::min(m_failures - 1, 16);
    return std::chrono::seconds(std::min<qint64>(kLongestDelay.count(), qint64(kFirstDelay.count()) << doublings));
}

bool SyncRetry::failed(const QDateTime &now)
{
    m_underway = false;
    // Counted before the delay is computed, since currentDelay() derives the wait from m_failures.
    ++m_failures;
    m_next = now.addSecs(currentDelay().count());
    return m_failures == 1;
}

bool SyncRetry::succeeded()
{
    m_underway = false;
    // Read before the count is cleared, or the end of an outage would go unreported.
    const bool ended = failing();
    m_failures = 0;
    m_next = QDateTime();
    return ended;
}

void SyncRetry::reset()
{
    m_failures = 0;
    m_underway = false;
    m_next = QDateTime();
}

OutageDialogFilter::OutageDialogFilter()
    : m_inner(DialogPresenter::instance())
{
    DialogPresenter::setInstance(this);
}

OutageDialogFilter::~OutageDialogFilter()
{
    // Someone (a test, a new window) may have put another presenter in
    // place meanwhile; that one stays.
    if (DialogPresenter::instance() == this)
        DialogPresenter::setInstance(m_inner);
}

void OutageDialogFilter::showCommonDialog(std::shared_ptr<CommonDialogRequest> request)
{
    // The separator keeps neighbouring fields apart: "ab" with "c" must not give the same key as
    // "a" with "bc".
    const QString key = request->title + QChar(0x1f) + request->contentComponent + QChar(0x1f) + request->contentText;
    if (m_shown.contains(key)) {
        // A held request is dropped here, and neither of its callbacks is called.
        ++m_held;
        return;
    }
    m_shown.insert(key);
    if (m_inner)
        m_inner->showCommonDialog(std::move(request));
}

void OutageDialogFilter::closeDialog()
{
    if (m_inner)
        m_inner->closeDialog();
}

void OutageDialogFilter::showSnackbar(const QString &title, const QString &message, int durationMs)
{
    if (m_inner)
        m_inner->showSnackbar(title, message, durationMs);
}

double OutageDialogFilter::windowWidth() const
{
    return m_inner ? m_inner->windowWidth() : 0.0;
}

QCoro::Task<bool> storeTrackUpdate(LogController *logs, RecordPtr<LogObject> log)
{
    if (!logs || !log)
        co_return false;
    // The list keeps the service's copy at the end, as after any update.
    const ApiResult<RecordPtr<LogObject>> answer = co_await logs->updateLog(std::move(log));
    co_return answer.ok();
}

} // namespace brivane
