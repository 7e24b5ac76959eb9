#pragma once

#include "data_controllers/billing_controller.h"
#include "data_controllers/log_controller.h"
#include "model/billing.h"
#include "services/api.h"

#include <QCoroTask>
#include <QVariantList>

#include <optional>

// What the project screens do with billing: the drop-downs' items, the rule
// a project is billed by, the save of a form's rule and the turn of a log's
// billable mark. Each save answers with its outcome.
namespace brivane::project_billing {

// The held rule of the project, or the default rule; with its id.
[[nodiscard]] ProjectBilling ruleOf(const std::optional<qint64> &projectId);

// The drop-downs' items: translation key and the value saved.
[[nodiscard]] QVariantList roundingModes();
[[nodiscard]] QVariantList roundingIntervals();
[[nodiscard]] QVariantList roundingScopes();
[[nodiscard]] QVariantList billableChoices();

// Stores a form's rule when the user changed it (`changed`) and it differs
// from the one held; otherwise answers at once with the rule, sending
// nothing (so a service that keeps no billing is never asked).
QCoro::Task<ApiResult<ProjectBilling>> save(ProjectBilling rule, bool changed);

// Turns the log's billable mark over. Back at its project's default the log
// follows its project again (its own choice is removed). A failure other than
// a refusal, which the REST client has shown already, is told in a dialog.
QCoro::Task<ApiResult<LogBilling>> toggleLog(LogController *logs, qint64 logId);

} // namespace brivane::project_billing
