#pragma once

#include "app_export.h"
#include "model/currency.h"
#include "services/index.h"

#include <optional>

namespace brivane {

// What the dashboard's balance showed last (its currency and period), kept
// in the preference store: the next start shows the currency the user's
// money is in, not the first of the list.
namespace dashboard_choice {

inline constexpr const char *kCurrencyKey = "dashboardCurrencyId";
inline constexpr const char *kDaysKey = "dashboardReportDay";

// The stored period when it is one of the period button's steps.
[[nodiscard]] BRIVANE_APP_EXPORT std::optional<int> storedDays();
BRIVANE_APP_EXPORT void storeDays(int days);
BRIVANE_APP_EXPORT void storeCurrency(const Currency &currency);
// The stored currency when the list holds it, else the list's first entry;
// nothing for an empty list.
[[nodiscard]] BRIVANE_APP_EXPORT std::optional<Currency> pick(const RecordList<Currency> &list);

} // namespace dashboard_choice
} // namespace brivane
