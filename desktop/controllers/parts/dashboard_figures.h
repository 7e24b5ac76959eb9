#pragma once

#include "app_export.h"
#include "model/currency.h"
#include "model/log_object.h"
#include "model/transaction_object.h"
#include "services/index.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <vector>

namespace brivane::dashboard_figures {

// Paid income (positive) and outcome (as a positive sum) of `symbol`
// per calendar month, the twelve months up to the one of `now`.
struct MonthFlow {
    QDate month; // the first day
    double income = 0;
    double outcome = 0;
};
[[nodiscard]] BRIVANE_APP_EXPORT std::vector<MonthFlow>
monthlyFlowOf(const RecordList<TransactionObject> &transactions, const QString &symbol, const QDateTime &now);

// Hours logged in each of the twelve seven-day spans ending at `now`,
// oldest first (a log counts in the span its date falls in).
[[nodiscard]] BRIVANE_APP_EXPORT std::vector<double> weeklyHoursOf(const RecordList<LogObject> &logs,
                                                                   const QDateTime &now);

// What clients owe in one currency: pending incomes, their sum, and the
// oldest of them (the one the list opens).
struct Owed {
    QString symbol;
    double total = 0;
    int count = 0;
    qint64 oldestDays = 0;
    qint64 transactionId = 0;
};
[[nodiscard]] BRIVANE_APP_EXPORT std::vector<Owed> owedOf(const RecordList<TransactionObject> &transactions,
                                                          const QDateTime &now);

// Seconds of the logs dated strictly later than `now` minus `days`.
[[nodiscard]] BRIVANE_APP_EXPORT qint64 secondsSince(const RecordList<LogObject> &logs, const QDateTime &now,
                                                     int days);

// The balance of paid transactions in `currency` dated strictly later
// than `now` minus `reportDay` days (0: all times), as shown.
[[nodiscard]] BRIVANE_APP_EXPORT QString balanceText(const RecordList<TransactionObject> &transactions,
                                                     const Currency &currency, int reportDay, const QDateTime &now);

} // namespace brivane::dashboard_figures
