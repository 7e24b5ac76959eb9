#pragma once

#include "reports/report.h"

#include <QLocale>
#include <QString>

namespace brivane {

// Every word a report shows or writes into its files, in one language, and
// the locale that numbers and dates follow. Built from the translation table
// (current()), so the screen and the three files speak the same language.
struct ReportTexts
{
    QLocale locale;
    QString moneyPattern = QStringLiteral("%2%1");         // %1 number, %2 symbol
    QString hoursMinutes = QStringLiteral("%1 h %2 min"); // "4 h 14 min"
    QString minutesOnly = QStringLiteral("%1 min");       // "45 min"
    QString title = QStringLiteral("Time report");
    QString preparedFor = QStringLiteral("%1 · %2"); // user name, period
    QString range = QStringLiteral("%1 – %2");
    // Columns of the files, in order.
    QString kind = QStringLiteral("Row");
    QString date = QStringLiteral("Date");
    QString client = QStringLiteral("Client");
    QString project = QStringLiteral("Project");
    QString description = QStringLiteral("Description");
    QString billable = QStringLiteral("Billable");
    QString roundedMinutes = QStringLiteral("Rounded minutes");
    QString roundedDuration = QStringLiteral("Rounded duration");
    QString rawMinutes = QStringLiteral("Raw minutes");
    QString rawDuration = QStringLiteral("Raw duration");
    QString nonBillableMinutes = QStringLiteral("Non-billable minutes");
    QString amount = QStringLiteral("Amount");
    QString currency = QStringLiteral("Currency");
    // Row kinds and values.
    QString entryRow = QStringLiteral("Entry");
    QString periodTotal = QStringLiteral("Period total");
    QString projectTotal = QStringLiteral("Project total");
    QString clientTotal = QStringLiteral("Client total");
    QString grandTotal = QStringLiteral("Total");
    QString yes = QStringLiteral("Yes");
    QString no = QStringLiteral("No");
    QString nonBillable = QStringLiteral("Non-billable");
    QString noEntries = QStringLiteral("No work in this period.");

    // The texts of the language the translation store holds.
    [[nodiscard]] static ReportTexts current();

    [[nodiscard]] QString money(qint64 minor, const ReportCurrency &currency) const;
    // "4 h 14 min", "45 min", "0 min".
    [[nodiscard]] QString duration(qint64 minutes) const;
    [[nodiscard]] QString dateText(const QDate &date) const;
    [[nodiscard]] QString rangeText(const QDate &from, const QDate &to) const;
};

// "4:14" and "4:14:09": durations where programs read them (CSV).
[[nodiscard]] QString clockMinutes(qint64 minutes);
[[nodiscard]] QString clockSeconds(qint64 seconds);

} // namespace brivane
