#pragma once

#include "reports/report.h"
#include "reports/report_texts.h"

#include <QDate>
#include <QString>

#include <optional>
#include <vector>

namespace brivane {

// What the files hold, row by row and in the same order for all three: each
// entry, then after each period, project and client its total, and the grand
// totals last; a total row per currency where a client or the whole report
// bills in more than one.
struct ReportRow
{
    enum class Kind { Entry, PeriodTotal, ProjectTotal, ClientTotal, GrandTotal };
    Kind kind = Kind::Entry;
    QDate date;      // entries
    QDate periodEnd; // period totals: date .. periodEnd
    QString client;
    QString project;
    QString description;
    std::optional<bool> billable; // entries only
    qint64 roundedMinutes = 0;    // billed minutes (and, for entries, a non-billable row's own)
    qint64 nonBillableMinutes = 0; // totals: the time kept out of the amounts
    std::optional<qint64> rawMinutes; // entries, period and project totals
    std::optional<qint64> rawSeconds; // entries only
    std::optional<qint64> amountMinor;
    ReportCurrency currency;
};

[[nodiscard]] std::vector<ReportRow> reportRows(const Report &report);

[[nodiscard]] QString rowKindText(ReportRow::Kind kind, const ReportTexts &texts);

} // namespace brivane
