/*
 * Builds the choices offered for billing, and reads and writes billing rules through the
 * BillingController in the registry. The controller is looked up on every call and may be absent:
 * reading then gives the default rule, while a rule that needs storing or a log's mark to be
 * turned is answered with an error.
 */
#include "controllers/parts/project_billing.h"

#include "controllers/parts/page_records.h"
#include "global_components/dialog_presenter.h"
#include "global_components/form_rules.h"
#include "state/controller_registry.h"

#include <QPointer>

namespace brivane::project_billing {

namespace {

BillingController *rules()
{
    return Get::find<BillingController>();
}

QVariantMap choice(const char *key, const QVariant &value)
{
    return {{QStringLiteral("key"), QLatin1String(key)}, {QStringLiteral("value"), value}};
}

} // namespace

ProjectBilling ruleOf(const std::optional<qint64> &projectId)
{
    BillingController *billing = rules();
    ProjectBilling rule = billing && projectId ? billing->ruleFor(*projectId) : ProjectBilling{};
    // The id is set last, so that a default rule carries it too; with no project it is 0.
    rule.projectId = projectId.value_or(0);
    return rule;
}

QVariantList roundingModes()
{
    return {choice("roundingNone", QStringLiteral("none")), choice("roundingUp", QStringLiteral("up")),
            choice("roundingNearest", QStringLiteral("nearest")), choice("roundingDown", QStringLiteral("down"))};
}

QVariantList roundingIntervals()
{
    QVariantList out;
    // All items share one key, so the interval has to be taken from the value.
    for (int minutes : {1, 5, 6, 10, 15, 30, 60})
        out.append(choice("minutesValue", QVariant(minutes)));
    return out;
}

QVariantList roundingScopes()
{
    return {choice("roundingPerEntry", QStringLiteral("entry")), choice("roundingOnTotal", QStringLiteral("total"))};
}

QVariantList billableChoices()
{
    return {choice("billable", QVariant(true)), choice("notBillable", QVariant(false))};
}

QCoro::Task<ApiResult<ProjectBilling>> save(ProjectBilling rule, bool changed)
{
    // This test comes before the lookup of the controller, so an unchanged form succeeds even when
    // no rules are kept.
    if (!changed || rule.sameRule(ruleOf(rule.projectId)))
        co_return rule;
    BillingController *billing = rules();
    if (!billing)
        co_return ApiError{ApiErrorKind::Malformed, 0, QStringLiteral("no billing rules are kept")};
    co_return co_await billing->setProjectBilling(std::move(rule));
}

QCoro::Task<ApiResult<LogBilling>> toggleLog(LogController *logs, qint64 logId)
{
    QPointer<BillingController> billing = rules();
    const RecordPtr<LogObject> log = logs ? logs->findById(logId) : nullptr;
    if (!billing || !log || !log->projectId)
        co_return ApiError{ApiErrorKind::Malformed, 0, QStringLiteral("no such work log")};
    const bool now = billing->isLogBillable(logId, *log->projectId);
    const bool projectDefault = billing->ruleFor(*log->projectId).billableDefault;
    std::optional<bool> wanted;
    // With a default of true, a log that is now billable gets false of its own; turned again, !now
    // is true, equals the default, and wanted stays empty.
    if (!now != projectDefault)
        wanted = !now;
    ApiResult<LogBilling> stored = co_await billing->setLogBillable(logId, wanted);
    if (!stored.ok() && !stored.failedWith(ApiErrorKind::Refused))
        showMessageDialog(form_rules::saveFailure(stored.error()), pageText("billableNotSavedTitle"),
                          desktopMessageOptions());
    co_return stored;
}

} // namespace brivane::project_billing
