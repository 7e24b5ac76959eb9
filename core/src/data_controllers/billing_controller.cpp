/*
 * Holds the billing rules of projects and the billable choices of single logs in two hashes, and
 * answers lookups from them. A load or the samples replace both hashes through replaceAll, while a
 * save alters one entry. Each path that alters them ends in changed(), which raises the revision
 * and tells the listeners. Each request notes the session generation before it waits, and its
 * answer is dropped if the session has moved on or the controller is gone.
 */
#include "data_controllers/billing_controller.h"

#include "helpers/logging.h"

#include <QPointer>

namespace brivane {

namespace {
// An answer that arrives for a session that has ended meanwhile.
ApiError sessionEnded()
{
    return ApiError{ApiErrorKind::NoSession, 0, QStringLiteral("the session changed before the answer came")};
}

ApiError invalidRule()
{
    return ApiError{ApiErrorKind::Malformed, 0, QStringLiteral("the rounding rule has a value the service refuses")};
}
} // namespace

BillingController::BillingController(QObject *parent)
    : DataListController(SessionRules{false, true, true}, parent)
{
}

// Nullopt means the project has no rule of its own; ruleFor fills in the default instead.
std::optional<ProjectBillingWire> BillingController::projectBilling(qint64 projectId) const
{
    const auto it = m_projects.constFind(projectId);
    if (it == m_projects.constEnd())
        return std::nullopt;
    return ProjectBillingWire{it->roundingMode, it->roundingMinutes, it->roundingScope, it->billableDefault};
}

std::optional<bool> BillingController::logBillable(qint64 logId) const
{
    const auto it = m_logs.constFind(logId);
    return it == m_logs.constEnd() ? std::nullopt : std::optional<bool>(*it);
}

ProjectBilling BillingController::ruleFor(qint64 projectId) const
{
    // value() gives a default rule for an unknown project without inserting it, so hasRule stays
    // false. That rule does not know which project was asked for, hence the id set below.
    ProjectBilling rule = m_projects.value(projectId);
    rule.projectId = projectId;
    return rule;
}

bool BillingController::isLogBillable(qint64 logId, qint64 projectId) const
{
    // The test is for presence, not for true: sample log 12212 in project 121212 has its own
    // false, which wins over the project's default of true.
    if (const std::optional<bool> own = logBillable(logId))
        return *own;
    return ruleFor(projectId).billableDefault;
}

QCoro::Task<void> BillingController::setBilling()
{
    if (!loadAllowed())
        co_return;
    QPointer self(this);
    const quint64 madeIn = generation();
    const ApiResult<BillingChoices> answer = co_await api().getBilling();
    // The order matters: stillCurrent may only be called once `self` shows that the controller
    // still exists.
    if (!self || !stillCurrent(madeIn))
        co_return;
    if (!answer.ok()) {
        qCInfo(lcData).noquote() << "the billing rules could not be read:" << answer.error().message;
        // Old rules are dropped, not kept, so lookups fall back to the defaults after a failed
        // read.
        m_projects.clear();
        m_logs.clear();
        m_loaded = false;
        changed();
        co_return;
    }
    replaceAll(answer.value());
}

QCoro::Task<ApiResult<ProjectBilling>> BillingController::setProjectBilling(ProjectBilling rule)
{
    if (!rule.valid())
        co_return invalidRule();
    if (exampleMode()) {
        m_projects.insert(rule.projectId, rule);
        changed();
        co_return rule;
    }
    QPointer self(this);
    const quint64 madeIn = generation();
    ApiResult<ProjectBilling> stored = co_await api().setProjectBilling(rule);
    if (!self || !stillCurrent(madeIn))
        co_return sessionEnded();
    if (stored.ok()) {
        // What the service returned is held, under the id it returned, not the rule that was sent.
        m_projects.insert(stored.value().projectId, stored.value());
        changed();
    }
    co_return stored;
}

QCoro::Task<ApiResult<LogBilling>> BillingController::setLogBillable(qint64 logId, std::optional<bool> billable)
{
    const LogBilling wanted{logId, billable};
    if (exampleMode()) {
        // A missing key is how "follows its project" is held, so nullopt removes the entry.
        if (billable)
            m_logs.insert(logId, *billable);
        else
            m_logs.remove(logId);
        changed();
        co_return wanted;
    }
    QPointer self(this);
    const quint64 madeIn = generation();
    ApiResult<LogBilling> stored = co_await api().setLogBilling(wanted);
    if (!self || !stillCurrent(madeIn))
        co_return sessionEnded();
    if (stored.ok()) {
        const LogBilling &now = stored.value();
        if (now.billable)
            m_logs.insert(now.logId, *now.billable);
        else
            m_logs.remove(now.logId);
        changed();
    }
    co_return stored;
}

BillingChoices BillingController::sampleBilling()
{
    BillingChoices out;
    out.projects.push_back(ProjectBilling{121212, QStringLiteral("up"), 15, QStringLiteral("entry"), true});
    out.projects.push_back(ProjectBilling{121213, QStringLiteral("nearest"), 6, QStringLiteral("total"), false});
    out.logs.push_back(LogBilling{12212, false});
    out.logs.push_back(LogBilling{102122, true});
    return out;
}

void BillingController::emptyList()
{
    m_projects.clear();
    m_logs.clear();
    m_loaded = false;
    changed();
}

void BillingController::showSamples()
{
    replaceAll(sampleBilling());
}

// If an id occurs twice in the answer, the later entry replaces the earlier one. A log entry
// without a choice is skipped, which leaves that log on its project's default.
void BillingController::replaceAll(const BillingChoices &choices)
{
    m_projects.clear();
    m_logs.clear();
    for (const ProjectBilling &rule : choices.projects)
        m_projects.insert(rule.projectId, rule);
    for (const LogBilling &choice : choices.logs) {
        if (choice.billable)
            m_logs.insert(choice.logId, *choice.billable);
    }
    // Set before changed(), so listeners already read the new state when they are told.
    m_loaded = true;
    changed();
}

void BillingController::changed()
{
    ++m_revision;
    notifyListeners();
}

} // namespace brivane
