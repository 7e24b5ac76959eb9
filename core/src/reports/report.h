#pragma once

#include "model/currency.h"
#include "model/log_object.h"
#include "model/project/client.h"
#include "model/project/project.h"
#include "reports/billing_source.h"
#include "reports/rounding.h"
#include "services/api.h"

#include <QDate>
#include <QString>

#include <optional>
#include <vector>

namespace brivane {

// How a report splits its range.
enum class ReportPeriod { Day, Week, Month, Range };

struct ReportFilter
{
    std::optional<qint64> clientId;
    std::optional<qint64> projectId;
    QDate from; // inclusive, local calendar dates
    QDate to;   // inclusive
    ReportPeriod period = ReportPeriod::Month;
    Qt::DayOfWeek firstDayOfWeek = Qt::Monday;
};

struct ReportCurrency
{
    QString code;   // ISO 4217 when known, else ""
    QString symbol; // what the project shows
    int digits = 2;
    // Totals are kept apart per currency under this key.
    [[nodiscard]] QString key() const { return code.isEmpty() ? symbol : code; }
};

struct ReportProject
{
    qint64 id = 0;
    QString name;
    qint64 clientId = 0;
    QString clientName;
    ReportCurrency currency;
    std::optional<qint64> rateMinor;   // per hour
    std::optional<qint64> budgetMinor; // fixed budget, when no rate
    // The billed minutes of all the project's billable logs, whatever their
    // date: the denominator of a fixed budget's share.
    qint64 budgetMinutes = 0;
    RoundingRule rule;
};

struct ReportEntry
{
    qint64 logId = 0;
    QDate date;
    int project = 0; // index into Report::projects
    int group = 0;   // index into Report::groups
    QString title;
    bool billable = true;
    qint64 rawSeconds = 0;
    qint64 rawMinutes = 0;
    // The minutes this row bills: rounded per entry, or the raw minutes when
    // the project's rule rounds the group total (and for non-billable rows).
    qint64 roundedMinutes = 0;
    // The row's amount; none for non-billable rows and where the rule rounds
    // the group total (the group's row carries the amount then).
    std::optional<qint64> amountMinor;
};

// One project in one period (a day, a week, a month or the whole range).
struct ReportGroup
{
    int project = 0;
    QDate periodStart;
    QDate periodEnd;
    qint64 rawBillableMinutes = 0;
    qint64 billableMinutes = 0; // after the rule
    qint64 nonBillableMinutes = 0;
    qint64 amountMinor = 0;
    int firstEntry = 0;
    int entryCount = 0;
};

// Sums in one currency; amounts of two currencies are never added.
struct ReportSum
{
    ReportCurrency currency;
    qint64 billableMinutes = 0;
    qint64 nonBillableMinutes = 0;
    qint64 amountMinor = 0;
};

struct ReportClientTotal
{
    qint64 clientId = 0;
    QString clientName;
    std::vector<ReportSum> sums; // one per currency, in order of first appearance
};

struct ReportProjectTotal
{
    int project = 0;
    qint64 billableMinutes = 0;
    qint64 nonBillableMinutes = 0;
    qint64 amountMinor = 0;
};

// Time and money per client, per project and per period. Entries are ordered
// by client, project, date and log id, so each group's entries are
// contiguous; every total is a sum of the rounded rows beneath it.
struct Report
{
    ReportFilter filter;
    std::vector<ReportProject> projects;
    std::vector<ReportEntry> entries;
    std::vector<ReportGroup> groups;
    std::vector<ReportProjectTotal> projectTotals; // in entry order
    std::vector<ReportClientTotal> clients;        // in entry order
    std::vector<ReportSum> totals;                 // per currency
    qint64 billableMinutes = 0;
    qint64 nonBillableMinutes = 0;

    [[nodiscard]] bool isEmpty() const { return entries.empty(); }
};

// What a report is built from: the data controllers' lists as they stand,
// and the billing choices (null: every log billable, no rounding).
struct ReportSources
{
    const RecordList<LogObject> &logs;
    const RecordList<Project> &projects;
    const RecordList<Client> &clients;
    const RecordList<Currency> &currencies;
    const BillingSource *billing = nullptr;
};

// The currency a project bills in: its code when it has one, else the listed
// currency with its symbol, else the symbol alone with two decimals.
[[nodiscard]] ReportCurrency resolveCurrency(const Project &project, const RecordList<Currency> &currencies);

// The first day of the period that holds `date`.
[[nodiscard]] QDate periodStartOf(const QDate &date, const ReportFilter &filter);
[[nodiscard]] QDate periodEndOf(const QDate &start, const ReportFilter &filter);

// Builds the report. Amounts: an hourly project bills rate x minutes / 60,
// rounded to the minor unit once per row (a log's row, or the group's row
// when the rule rounds the group total). A fixed-budget project bills the
// budget's share of its time: budget x minutes / all billed minutes of the
// project (every billable log it has, whatever the range), rounded the same
// way, so that the reports of every range together bill the budget.
[[nodiscard]] Report buildReport(const ReportSources &sources, const ReportFilter &filter);

} // namespace brivane
