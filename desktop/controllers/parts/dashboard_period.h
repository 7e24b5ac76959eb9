#pragma once

#include "app_export.h"
#include "model/currency.h"
#include "services/index.h"

#include <QString>

#include <optional>
#include <vector>

namespace brivane {

// What the dashboard's balance covers: the days back from now (0: all
// times) and the currency it counts. The page steps both from its buttons.
class BRIVANE_APP_EXPORT DashboardPeriod
{
public:
    // 0, 7, 30, 365: the steps of the period button.
    [[nodiscard]] static const std::vector<int> &reportDays();

    [[nodiscard]] int days() const { return m_days; }
    // True when it changed.
    bool setDays(int days);
    // The next of reportDays (30, 365, 0, 7, 30, ...): the first after the
    // last, or when the current one is not among them.
    [[nodiscard]] int nextDays() const;
    // The translation key of the period label: "allTimes" or "lastNDays".
    [[nodiscard]] QString periodKey() const;

    [[nodiscard]] const std::optional<Currency> &currency() const { return m_currency; }
    void setCurrency(std::optional<Currency> currency) { m_currency = std::move(currency); }
    // The next currency of the list (the first after the last, or when the
    // current one is not listed); false when there is none to step to.
    bool stepCurrency(const RecordList<Currency> &list);

private:
    int m_days = 30;
    std::optional<Currency> m_currency;
};

} // namespace brivane
