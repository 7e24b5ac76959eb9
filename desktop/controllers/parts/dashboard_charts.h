#pragma once

#include "app_export.h"
#include "model/log_object.h"
#include "model/transaction_object.h"
#include "services/index.h"

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QVariantList>

namespace brivane {

// The dashboard's charts and owed list as the screen draws them: labels in
// the interface language, amounts as shown, and each chart's largest value
// for its scale.
struct BRIVANE_APP_EXPORT DashboardCharts {
    // {label, income, outcome}, the twelve months up to now.
    QVariantList monthlyFlow;
    double monthlyFlowMax = 0;
    // {label, hours}, the twelve weeks up to now.
    QVariantList weeklyHours;
    double weeklyHoursMax = 0;
    // {symbol, total, count, oldestDays, transactionId}
    QVariantList owed;

    // The charts of these lists, the money ones in the currency `symbol`.
    [[nodiscard]] static DashboardCharts of(const RecordList<TransactionObject> &transactions,
                                            const RecordList<LogObject> &logs, const QString &symbol,
                                            const QDateTime &now, const QLocale &locale);
};

} // namespace brivane
