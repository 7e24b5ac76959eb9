/*
 * Turns transactions and logs into lists of maps ready for drawing. The figures come from the
 * dashboard_figures helpers; this code adds locale labels, rounding and each chart's maximum. The
 * same moment is passed to all three calculations, so they share one reference time.
 */
#include "controllers/parts/dashboard_charts.h"

#include "controllers/parts/dashboard_figures.h"
#include "controllers/transaction_page_controller.h"

#include <algorithm>
#include <cmath>

namespace brivane {

using namespace dashboard_figures;

DashboardCharts DashboardCharts::of(const RecordList<TransactionObject> &transactions,
                                    const RecordList<LogObject> &logs, const QString &symbol, const QDateTime &at,
                                    const QLocale &locale)
{
    QVariantList months;
    double monthMax = 0;
    for (const MonthFlow &month : monthlyFlowOf(transactions, symbol, at)) {
        months.append(QVariantMap{
            {QStringLiteral("label"), locale.monthName(month.month.month(), QLocale::ShortFormat)},
            {QStringLiteral("income"), month.income},
            {QStringLiteral("outcome"), month.outcome},
        });
        // Income and outcome share one scale, so the maximum covers both; with no months it stays
        // 0.
        monthMax = std::max({monthMax, month.income, month.outcome});
    }
    QVariantList weeks;
    double weekMax = 0;
    const std::vector<double> hours = weeklyHoursOf(logs, at);
    for (std::size_t i = 0; i < hours.size(); ++i) {
        // Gives the first day of a seven-day window, the last of which ends today. For twelve
        // entries on 31 March, i = 11 gives -6 days, 25.03. The formula needs the oldest week
        // first.
        const QDate start = at.date().addDays(-7 * qint64(12 - i) + 1);
        weeks.append(QVariantMap{
            {QStringLiteral("label"), locale.toString(start, QStringLiteral("dd.MM"))},
            {QStringLiteral("hours"), std::round(hours[i] * 10) / 10},
        });
        // The maximum uses unrounded hours: 7.24 is listed as 7.2 but scales as 7.24.
        weekMax = std::max(weekMax, hours[i]);
    }
    QVariantList owedList;
    for (const Owed &entry : owedOf(transactions, at)) {
        owedList.append(QVariantMap{
            {QStringLiteral("symbol"), entry.symbol},
            {QStringLiteral("total"), entry.symbol + decimalText(entry.total)},
            {QStringLiteral("count"), entry.count},
            {QStringLiteral("oldestDays"), entry.oldestDays},
            {QStringLiteral("transactionId"), entry.transactionId},
        });
    }
    // Values fill the struct by position, so this order must follow its field declarations.
    return {months, monthMax, weeks, weekMax, owedList};
}

} // namespace brivane
