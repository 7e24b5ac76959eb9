#pragma once

#include "app_export.h"
#include "reports/billing_source.h"
#include "reports/report.h"
#include "reports/report_export.h"
#include "reports/report_filters.h"
#include "state/binding.h"
#include "state/controller.h"

#include <QCoroTask>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace brivane {

class ClientController;
class CoreAuthController;
class CurrencyController;
class LogController;
class ProjectController;

// "/report": time and money per client, project and period, built from the
// work logs, projects and clients the data controllers hold, and its export
// as CSV, XLSX or PDF. Opened from the menu, a client ("client_id") or a
// project ("project_id"); the last filters are kept between runs.
class BRIVANE_APP_EXPORT ReportPageController : public Controller
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("registered by ReportPageBinding")
    // 0 day, 1 week, 2 month, 3 custom range.
    Q_PROPERTY(int period READ period NOTIFY filtersChanged)
    Q_PROPERTY(QString periodLabel READ periodLabel NOTIFY filtersChanged)
    // The range as yyyy-MM-dd, for the custom range's fields.
    Q_PROPERTY(QString fromDate READ fromDate NOTIFY filtersChanged)
    Q_PROPERTY(QString toDate READ toDate NOTIFY filtersChanged)
    // {id, name}; the first is "every client" / "every project" with id 0.
    Q_PROPERTY(QVariantList clientChoices READ clientChoices NOTIFY choicesChanged)
    Q_PROPERTY(QVariantList projectChoices READ projectChoices NOTIFY choicesChanged)
    Q_PROPERTY(qint64 clientId READ clientId NOTIFY filtersChanged)
    Q_PROPERTY(qint64 projectId READ projectId NOTIFY filtersChanged)
    // The lines of the screen: {kind ("client", "project" or "period"),
    // title, billable, nonBillable, amount}, texts as shown.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY reportChanged)
    // One per currency: {amount, billable, nonBillable}.
    Q_PROPERTY(QVariantList totals READ totals NOTIFY reportChanged)
    Q_PROPERTY(QString billableTotal READ billableTotal NOTIFY reportChanged)
    Q_PROPERTY(QString nonBillableTotal READ nonBillableTotal NOTIFY reportChanged)
    Q_PROPERTY(int entryCount READ entryCount NOTIFY reportChanged)
    Q_PROPERTY(bool ready READ ready NOTIFY readyChanged)
    // Where the files go (the downloads folder unless set).
    Q_PROPERTY(QString exportFolder READ exportFolder WRITE setExportFolder NOTIFY exportChanged)
    // The last export's sentence and whether it was written.
    Q_PROPERTY(QString exportMessage READ exportMessage NOTIFY exportChanged)
    Q_PROPERTY(bool exportOk READ exportOk NOTIFY exportChanged)
    Q_PROPERTY(QString lastExportPath READ lastExportPath NOTIFY exportChanged)

public:
    ReportPageController();
    ~ReportPageController() override;

    void onInit() override;

    // The billing choices a report reads (rounding rules, billable logs).
    // A page starts with the registered billing controller and follows its
    // changes; null: every log billable, no rounding. Tests set their own.
    void setBillingSource(const BillingSource *source);
    [[nodiscard]] const BillingSource *billingSource() const { return m_billing; }

    [[nodiscard]] int period() const { return static_cast<int>(m_filters.period()); }
    [[nodiscard]] QString periodLabel() const;
    [[nodiscard]] QString fromDate() const { return m_filters.from().toString(Qt::ISODate); }
    [[nodiscard]] QString toDate() const { return m_filters.to().toString(Qt::ISODate); }
    [[nodiscard]] QVariantList clientChoices() const;
    [[nodiscard]] QVariantList projectChoices() const;
    [[nodiscard]] qint64 clientId() const { return m_filters.clientId().value_or(0); }
    [[nodiscard]] qint64 projectId() const { return m_filters.projectId().value_or(0); }
    [[nodiscard]] QVariantList rows() const { return m_rows; }
    [[nodiscard]] QVariantList totals() const { return m_totals; }
    [[nodiscard]] QString billableTotal() const;
    [[nodiscard]] QString nonBillableTotal() const;
    [[nodiscard]] int entryCount() const { return static_cast<int>(m_report.entries.size()); }
    [[nodiscard]] bool ready() const { return m_ready; }
    [[nodiscard]] QString exportFolder() const { return m_exportFolder; }
    void setExportFolder(const QString &folder);
    [[nodiscard]] QString exportMessage() const { return m_exportMessage; }
    [[nodiscard]] bool exportOk() const { return m_exportOk; }
    [[nodiscard]] QString lastExportPath() const { return m_lastExportPath; }

    [[nodiscard]] const Report &report() const { return m_report; }
    [[nodiscard]] const ReportFilters &filters() const { return m_filters; }

    // The route's parameters ("client_id", "project_id") over the kept
    // filters; ready once the kept filters were read.
    Q_INVOKABLE void open(const QVariantMap &routeParameters);
    QCoro::Task<void> openAndWait(QVariantMap routeParameters);

    Q_INVOKABLE void setPeriod(int period);
    // yyyy-MM-dd; false (and nothing changed) for a range that ends before it begins.
    Q_INVOKABLE bool setRange(const QString &from, const QString &to);
    Q_INVOKABLE void setClientId(qint64 id);
    Q_INVOKABLE void setProjectId(qint64 id);
    Q_INVOKABLE void previous();
    Q_INVOKABLE void next();
    // The app bar's arrow and Escape.
    Q_INVOKABLE void back();

    // "csv", "xlsx" or "pdf": writes what is shown into the export folder.
    [[nodiscard]] ExportOutcome exportAs(const QString &kind);
    Q_INVOKABLE bool exportReport(const QString &kind) { return exportAs(kind).ok(); }
    [[nodiscard]] QString fileNameFor(const QString &kind) const;

Q_SIGNALS:
    void filtersChanged();
    void choicesChanged();
    void reportChanged();
    void readyChanged();
    void exportChanged();

private:
    void filtersEdited();
    void rebuild();
    void keepFilters();

    ProjectController *m_projects = nullptr;
    ClientController *m_clients = nullptr;
    LogController *m_logs = nullptr;
    CurrencyController *m_currencies = nullptr;
    CoreAuthController *m_auth = nullptr;
    const BillingSource *m_billing = nullptr;
    ReportFilters m_filters;
    Report m_report;
    QVariantList m_rows;
    QVariantList m_totals;
    bool m_ready = false;
    QString m_exportFolder;
    QString m_exportMessage;
    bool m_exportOk = false;
    QString m_lastExportPath;
};

class BRIVANE_APP_EXPORT ReportPageBinding final : public Binding
{
public:
    void dependencies() override;
};

} // namespace brivane
