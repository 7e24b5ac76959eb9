#include "controllers/parts/log_export_dialog.h"

#include "controllers/parts/page_records.h"
#include "global_components/dialog_presenter.h"
#include "global_components/form_rules.h"
#include "helpers/detach.h"

#include <QPointer>

namespace brivane {

namespace {
constexpr qint64 kDefaultSpanSeconds = 2592000; // 30 days
}

LogExportDialog::LogExportDialog(QObject *parent)
    : QObject(parent)
    , m_export(new WorkLogExport(this))
{
    const QDateTime now = QDateTime::currentDateTime();
    m_start = now.addSecs(-kDefaultSpanSeconds);
    m_end = now;
}

void LogExportDialog::setStartDate(const QDateTime &date)
{
    if (m_start == date)
        return;
    m_start = date;
    Q_EMIT datesChanged();
}

void LogExportDialog::setEndDate(const QDateTime &date)
{
    if (m_end == date)
        return;
    m_end = date;
    Q_EMIT datesChanged();
}

void LogExportDialog::open(QObject *datesOwner, std::function<qint64()> projectId)
{
    auto request = std::make_shared<CommonDialogRequest>();
    request->title = pageText("exportLogRecords");
    // Two date pickers, one above the other; each change writes the export
    // date, which the next dialog proposes again.
    request->contentComponent = QStringLiteral("ExportLogDatesContent");
    request->contentProperties = {
        {QStringLiteral("startLabel"), pageText("startDate")},
        {QStringLiteral("startDate"), m_start},
        {QStringLiteral("endLabel"), pageText("endDate")},
        {QStringLiteral("endDate"), m_end},
        // The pickers write the export dates back there.
        {QStringLiteral("page"), QVariant::fromValue<QObject *>(datesOwner)},
    };
    request->confirmText = pageText("exportYourData");
    request->cancelButtonText = pageText("cancel");
    request->onCancel = [] {
        if (auto *presenter = DialogPresenter::instance())
            presenter->closeDialog();
    };
    request->analyticsName = QStringLiteral("Export Data");
    request->width = desktopDialogWidth();
    m_export->forgetFailure();
    QPointer self(this);
    request->confirm = [self, projectId = std::move(projectId)] {
        if (!self)
            return;
        // The service refuses a range that ends before it starts; the
        // dialog stays open with the dates to correct.
        const QString order = form_rules::dateOrder(self->m_start, self->m_end);
        if (!order.isEmpty()) {
            if (auto *presenter = DialogPresenter::instance())
                presenter->showSnackbar(pageText("exportLogRecords"), order, 4000);
            return;
        }
        detach(self->m_export->run(projectId(), self->m_start, self->m_end), "exporting the work logs");
    };
    showCommonDialog(std::move(request));
}

} // namespace brivane
