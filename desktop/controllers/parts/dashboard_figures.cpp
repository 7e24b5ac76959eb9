#include "controllers/parts/dashboard_figures.h"

#include "controllers/transaction_page_controller.h"
#include "data_controllers/transaction_controller.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

namespace brivane::dashboard_figures {

namespace {
constexpr qint64 kAllTimesDays = 99999999;
constexpr qint64 kMsPerDay = 86400000;
} // namespace

qint64 secondsSince(const RecordList<LogObject> &logs, const QDateTime &now, int days)
{
    // Wall-clock times (see TransactionController::wallClockKey): turning
    // every log's local time into an instant asks the time-zone rules each
    // time, which dominated this pass at 10,000 logs.
    const qint64 after = TransactionController::wallClockKey(now) - qint64(days) * kMsPerDay;
    qint64 seconds = 0;
    for (const auto &log : logs) {
        if (log && log->date && log->date->isValid() && TransactionController::wallClockKey(*log->date) > after)
            seconds += log->second.value_or(0);
    }
    return seconds;
}

QString balanceText(const RecordList<TransactionObject> &transactions,
                                             const Currency &currency, int reportDay, const QDateTime &now)
{
    const qint64 days = reportDay == 0 ? kAllTimesDays : reportDay;
    const qint64 after = now.toMSecsSinceEpoch() - days * kMsPerDay;
    // Most dates are far from the start of the period: their wall clock
    // decides at once. Only those within two days of it are converted to an
    // instant (a time-zone lookup) for the exact test.
    const qint64 afterWallClock = TransactionController::wallClockKey(now) - days * kMsPerDay;
    constexpr qint64 margin = 2 * kMsPerDay;
    const std::optional<QString> &symbol = currency.symbols;
    double sum = 0.0;
    for (const auto &t : transactions) {
        // Entries without a currency, a date or a price cannot be tested.
        if (!t || t->status != TransactionStatus::paid || !t->price || !t->date || !t->currency)
            continue;
        if (!symbol || t->currency->symbols != symbol)
            continue; // matched by symbol: two currencies with one symbol count together
        if (!t->date->isValid())
            continue;
        const qint64 wallClock = TransactionController::wallClockKey(*t->date);
        if (wallClock < afterWallClock - margin)
            continue;
        if (wallClock <= afterWallClock + margin) {
            if (!(t->date->toMSecsSinceEpoch() > after))
                continue;
        }
        sum += *t->price;
    }
    const QString shown = symbol.value_or(QString());
    if (sum < 0)
        return QStringLiteral("- ") + shown + decimalText(std::abs(sum));
    return shown + decimalText(sum);
}

std::vector<MonthFlow> monthlyFlowOf(const RecordList<TransactionObject> &transactions, const QString &symbol,
                                     const QDateTime &now)
{
    std::vector<MonthFlow> months(12);
    const QDate current(now.date().year(), now.date().month(), 1);
    for (int i = 0; i < 12; ++i)
        months[static_cast<std::size_t>(i)].month = current.addMonths(i - 11);
    const int firstIndex = months.front().month.year() * 12 + months.front().month.month();
    const qint64 nowKey = TransactionController::wallClockKey(now);
    for (const auto &t : transactions) {
        if (!t || t->status != TransactionStatus::paid || !t->price || !t->date || !t->date->isValid()
            || !t->currency || t->currency->symbols != symbol)
            continue;
        const QDate day = t->date->date();
        const int slot = day.year() * 12 + day.month() - firstIndex;
        if (slot < 0 || slot >= 12 || TransactionController::wallClockKey(*t->date) > nowKey)
            continue;
        auto &month = months[static_cast<std::size_t>(slot)];
        if (*t->price >= 0)
            month.income += *t->price;
        else
            month.outcome -= *t->price;
    }
    return months;
}

std::vector<double> weeklyHoursOf(const RecordList<LogObject> &logs, const QDateTime &now)
{
    std::vector<double> weeks(12, 0.0);
    // Wall-clock times, as in secondsSince.
    const qint64 end = TransactionController::wallClockKey(now);
    constexpr qint64 week = 7 * kMsPerDay;
    for (const auto &log : logs) {
        if (!log || !log->date || !log->date->isValid())
            continue;
        const qint64 at = TransactionController::wallClockKey(*log->date);
        if (at > end || at <= end - 12 * week)
            continue;
        // Span 11 ends at now; a log exactly a week back belongs to the older span.
        const qint64 back = (end - at) / week;
        weeks[static_cast<std::size_t>(11 - back)] += double(log->second.value_or(0)) / 3600.0;
    }
    return weeks;
}

std::vector<Owed> owedOf(const RecordList<TransactionObject> &transactions, const QDateTime &now)
{
    constexpr qint64 kUndated = std::numeric_limits<qint64>::min();
    std::map<QString, Owed> bySymbol;
    std::map<QString, qint64> oldest; // wall-clock keys; the smallest key means undated
    for (const auto &t : transactions) {
        if (!t || t->status != TransactionStatus::pending || t->type == IncomeType::outcome || !t->price
            || !t->currency || !t->currency->symbols || !t->id)
            continue;
        const QString symbol = *t->currency->symbols;
        Owed &entry = bySymbol[symbol];
        entry.symbol = symbol;
        entry.total += *t->price;
        ++entry.count;
        // The oldest dated entry; an undated one only until a dated one comes.
        const bool dated = t->date && t->date->isValid();
        const qint64 key = dated ? TransactionController::wallClockKey(*t->date) : kUndated;
        auto [first, fresh] = oldest.try_emplace(symbol, kUndated);
        const bool older = dated && (first->second == kUndated || key < first->second);
        if (fresh || older) {
            first->second = key;
            entry.transactionId = *t->id;
            entry.oldestDays = dated ? std::max<qint64>(0, t->date->daysTo(now)) : 0;
        }
    }
    std::vector<Owed> out;
    for (auto &[symbol, entry] : bySymbol)
        out.push_back(entry);
    std::stable_sort(out.begin(), out.end(), [](const Owed &a, const Owed &b) { return a.total > b.total; });
    return out;
}

} // namespace brivane::dashboard_figures
