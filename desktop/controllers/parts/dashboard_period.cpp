/*
 * Holds a period in days and a currency, and steps each around a ring where the first entry
 * follows the last.
 */
#include "controllers/parts/dashboard_period.h"

#include <algorithm>

namespace brivane {

const std::vector<int> &DashboardPeriod::reportDays()
{
    static const std::vector<int> days{0, 7, 30, 365};
    return days;
}

bool DashboardPeriod::setDays(int days)
{
    if (m_days == days)
        return false;
    m_days = days;
    return true;
}

int DashboardPeriod::nextDays() const
{
    const auto &days = reportDays();
    const auto at = std::find(days.begin(), days.end(), m_days);
    // The test for end() comes first, because at + 1 must not be formed from it. From 30 this
    // gives 365; from 365, or an unlisted 45, it gives 0.
    return (at == days.end() || at + 1 == days.end()) ? days.front() : *(at + 1);
}

QString DashboardPeriod::periodKey() const
{
    return m_days == 0 ? QStringLiteral("allTimes") : QStringLiteral("lastNDays");
}

bool DashboardPeriod::stepCurrency(const RecordList<Currency> &list)
{
    if (list.empty())
        return false;
    std::size_t next = 0;
    if (m_currency) {
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (list[i] && list[i]->id == m_currency->id) {
                next = i + 1 < list.size() ? i + 1 : 0;
                break;
            }
        }
    }
    // A null record at the chosen place leaves the current currency unchanged.
    if (!list[next])
        return false;
    m_currency = *list[next];
    return true;
}

} // namespace brivane
