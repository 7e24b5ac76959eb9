#pragma once

#include "data_controllers/record_list_controller.h"
#include "model/billing.h"
#include "reports/billing_source.h"
#include "services/api.h"

#include <QCoroTask>
#include <QHash>

#include <optional>

namespace brivane {

// How the user bills their time: the rounding rule and billable default of
// each project, and the billable choice of each work log that has one of
// its own. It follows the session as the record lists do (emptied, then
// loaded for the signed-in account or filled with the samples of example
// mode) and is what reports read through BillingSource. Raw times are never
// touched here: rules only say how a report counts them.
//
// Only what the user set is held; anything else answers with the default
// rule (every minute, billable) or with the project's default.
class BillingController : public DataListController, public BillingSource
{
    Q_OBJECT
    // Raised by every change, so that bindings reading the invokables below
    // are evaluated again.
    Q_PROPERTY(int revision READ revision NOTIFY updated)
    // The choices of the current owner have been read (false while loading,
    // after a failed load, or signed out).
    Q_PROPERTY(bool loaded READ loaded NOTIFY updated)

public:
    explicit BillingController(QObject *parent = nullptr);

    // BillingSource
    [[nodiscard]] std::optional<ProjectBillingWire> projectBilling(qint64 projectId) const override;
    [[nodiscard]] std::optional<bool> logBillable(qint64 logId) const override;

    // The rule the project is billed by: its own, else the default one.
    [[nodiscard]] ProjectBilling ruleFor(qint64 projectId) const;
    [[nodiscard]] bool hasRule(qint64 projectId) const { return m_projects.contains(projectId); }
    // Whether the log's time counts as billable: its own choice, else its
    // project's default.
    Q_INVOKABLE bool isLogBillable(qint64 logId, qint64 projectId) const;
    Q_INVOKABLE bool logHasOwnChoice(qint64 logId) const { return m_logs.contains(logId); }
    [[nodiscard]] int revision() const { return m_revision; }
    [[nodiscard]] bool loaded() const { return m_loaded; }

    // Reads every rule and choice of the signed-in user again. A failed read
    // leaves nothing held and `loaded` false.
    QCoro::Task<void> setBilling();
    // Stores the project's rule; the held rule changes only when the service
    // stored it (example mode: at once, nothing is sent). A rule with a
    // value the service would refuse is refused here, without a request.
    QCoro::Task<ApiResult<ProjectBilling>> setProjectBilling(ProjectBilling rule);
    // Stores the log's own choice, or (nullopt) lets it follow its project.
    QCoro::Task<ApiResult<LogBilling>> setLogBillable(qint64 logId, std::optional<bool> billable);

    // Example mode's rules: the first sample project rounds each entry up to
    // 15 minutes, the second rounds its total to the nearest 6 minutes and
    // is not billable by default; one sample log of the first is not
    // billable, one of the second is.
    [[nodiscard]] static BillingChoices sampleBilling();

protected:
    [[nodiscard]] bool listEmpty() const override { return m_projects.isEmpty() && m_logs.isEmpty(); }
    void emptyList() override;
    QCoro::Task<void> loadList() override { return setBilling(); }
    void showSamples() override;

private:
    void replaceAll(const BillingChoices &choices);
    void changed();

    QHash<qint64, ProjectBilling> m_projects;
    QHash<qint64, bool> m_logs;
    int m_revision = 0;
    bool m_loaded = false;
};

} // namespace brivane
