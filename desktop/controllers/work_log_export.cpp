/*
 * Runs an export as a coroutine: it asks the service for a file address, then hands that address
 * to the download helper. It suspends at both steps, and the busy flag set before the first keeps
 * a second run out until this one ends. Failure text is set only when no address came back; what
 * the download did is reported through its outcome.
 */
#include "controllers/work_log_export.h"

#include "global_components/dialog_presenter.h"
#include "model/fields.h"
#include "services/api.h"
#include "translations.h"

#include <QPointer>
#include <QRect>

namespace brivane {

namespace {
QString tr_(const char *key)
{
    return allTranslations().text(QLatin1String(key));
}
} // namespace

QString WorkLogExport::unpaddedDate(const QDateTime &moment)
{
    const QDate date = moment.date();
    return QStringLiteral("%1-%2-%3").arg(date.year()).arg(date.month()).arg(date.day());
}

void WorkLogExport::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    Q_EMIT busyChanged();
}

void WorkLogExport::setFailure(const QString &failure)
{
    if (failure == m_failure)
        return;
    m_failure = failure;
    Q_EMIT failureChanged();
}

QCoro::Task<std::optional<DownloadOutcome>> WorkLogExport::run(qint64 projectId, QDateTime start, QDateTime end)
{
    if (m_busy)
        co_return std::nullopt; // a second click on the same export
    // Cleared only after the busy test, so a rejected second call leaves the running export's
    // state alone.
    setFailure(QString());
    setBusy(true);
    ExportLogDataByProjectWithDateDTO dto;
    dto.projectId = projectId;
    dto.startDate = unpaddedDate(start);
    dto.endDate = unpaddedDate(end);
    // The object may be destroyed while the coroutine is suspended, so this guard is tested after
    // each wait before members are touched.
    QPointer self(this);
    const ApiResult<QString> answer = co_await Api::instance().exportLogDataByProjectWithDate(dto);
    if (!self)
        co_return std::nullopt;
    // A failed call and an empty address are handled as one case.
    const QString address = answer.ok() ? answer.value() : QString();
    if (address.isEmpty()) {
        // A refusal was also shown by the REST client; an unreachable
        // service only here. The dialog stays, with the dates chosen.
        setBusy(false);
        setFailure(tr_("exportLogFailed"));
        co_return std::nullopt;
    }
    static const Tools tools;
    // The second argument is what follows the last slash: "files/a/logs.xlsx" gives "logs.xlsx".
    const DownloadOutcome outcome =
        co_await tools.downloadFileToDesiredLocation(QRect(), address.section(QLatin1Char('/'), -1), address);
    if (!self)
        co_return outcome;
    setBusy(false);
    if (auto *presenter = DialogPresenter::instance())
        presenter->closeDialog();
    Tools::showDownloadOutcome(outcome, tr_("exportLogRecords"), tr_("workLogOpensInBrowser"));
    co_return outcome;
}

} // namespace brivane
