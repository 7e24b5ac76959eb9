/*
 * Keeps the dashboard's last period and currency in the key-value store. What is read back is
 * checked before use: days against reportDays(), a currency id against the given list. A failed
 * check gives no period, or the list's first currency.
 */
#include "controllers/parts/dashboard_choice.h"

#include "controllers/parts/dashboard_period.h"
#include "platform/platform_services.h"

#include <algorithm>

namespace brivane::dashboard_choice {

namespace {
QVariant stored(const char *key)
{
    return PlatformServices::instance().keyValueStore().load().value(QLatin1String(key));
}
} // namespace

std::optional<int> storedDays()
{
    // 0 is itself a step, so this flag is what tells a stored 0 from a missing value.
    bool number = false;
    const int days = stored(kDaysKey).toInt(&number);
    const auto &steps = DashboardPeriod::reportDays();
    if (!number || std::find(steps.begin(), steps.end(), days) == steps.end())
        return std::nullopt;
    return days;
}

void storeDays(int days)
{
    PlatformServices::instance().keyValueStore().setValue(QLatin1String(kDaysKey), days);
}

void storeCurrency(const Currency &currency)
{
    if (currency.id)
        PlatformServices::instance().keyValueStore().setValue(QLatin1String(kCurrencyKey), *currency.id);
}

std::optional<Currency> pick(const RecordList<Currency> &list)
{
    bool number = false;
    const qint64 id = stored(kCurrencyKey).toLongLong(&number);
    if (number) {
        for (const auto &currency : list) {
            if (currency && currency->id == id)
                return *currency;
        }
    }
    // Only the first entry is tried here: if it is null, later ones are not.
    if (list.empty() || !list.front())
        return std::nullopt;
    return *list.front();
}

} // namespace brivane::dashboard_choice
