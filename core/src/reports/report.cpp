/*
 * Turns the log list into an ordered report in stages that lean on each other. Projects are
 * filtered first and given their currency, rule and money; logs are then matched to them by index,
 * and each budget's minutes are summed before the date range drops a log. Sorting the remaining
 * rows puts each project's periods side by side, so groups and totals are built by comparing with
 * the last element alone. Money is rounded at the entry or at the group, and the totals above only
 * add.
 */
#include "reports/report.h"

#include "reports/money.h"

#include <QHash>

#include <algorithm>

namespace brivane {

ReportCurrency resolveCurrency(const Project &project, const RecordList<Currency> &currencies)
{
    ReportCurrency currency;
    currency.symbol = project.currencySymbol.value_or(QString());
    const QString code = project.currency.value_or(QString()).trimmed();
    // A code that is not three characters long is ignored, and the symbol is looked up instead.
    // The first listed currency with that symbol wins, so the list's order matters where several
    // share one.
    if (code.size() == 3) {
        currency.code = code.toUpper();
    } else if (!currency.symbol.isEmpty()) {
        for (const auto &c : currencies) {
            if (c && c->symbols == currency.symbol && c->code) {
                currency.code = c->code->trimmed().toUpper();
                break;
            }
        }
    }
    // The other way round: a code without a symbol borrows the listed one, or shows the code
    // itself when the list has none.
    if (currency.symbol.isEmpty() && !currency.code.isEmpty()) {
        for (const auto &c : currencies) {
            if (c && c->code && c->code->compare(currency.code, Qt::CaseInsensitive) == 0 && c->symbols) {
                currency.symbol = *c->symbols;
                break;
            }
        }
        if (currency.symbol.isEmpty())
            currency.symbol = currency.code;
    }
    currency.digits = money::minorDigits(currency.code);
    return currency;
}

QDate periodStartOf(const QDate &date, const ReportFilter &filter)
{
    switch (filter.period) {
    case ReportPeriod::Day:
        return date;
    case ReportPeriod::Week:
        // The + 7 keeps the remainder from going negative. For a Wednesday (3), a week starting on
        // Monday (1) goes back 2 days, and one starting on Sunday (7) goes back (3 - 7 + 7) % 7 =
        // 3.
        return date.addDays(-((date.dayOfWeek() - static_cast<int>(filter.firstDayOfWeek) + 7) % 7));
    case ReportPeriod::Month:
        return QDate(date.year(), date.month(), 1);
    case ReportPeriod::Range:
        // Every row gets the same start, so a project has one group; that holds for an invalid
        // date too, when the range is open at the front.
        return filter.from;
    }
    return date;
}

// Expects a start that came from periodStartOf. The result is not clipped to the filter, so a week
// or month at the edge of the range can reach beyond it.
QDate periodEndOf(const QDate &start, const ReportFilter &filter)
{
    switch (filter.period) {
    case ReportPeriod::Day:
        return start;
    case ReportPeriod::Week:
        return start.addDays(6);
    case ReportPeriod::Month:
        // Going one month on from the first and one day back gives the last day whatever the
        // month's length.
        return start.addMonths(1).addDays(-1);
    case ReportPeriod::Range:
        return filter.to;
    }
    return start;
}

namespace {

// A log that passed the filter, with what was worked out for it. The log pointer is borrowed from
// the sources' list, and project is an index into Report::projects, so neither may be reordered or
// freed while rows are in use.
struct Row
{
    const LogObject *log;
    int project;
    QDate date;
    bool billable;
};

// The log's own choice comes before the project's default. A log without an id cannot be looked up
// and follows the default.
bool isBillable(const LogObject &log, const ProjectBillingWire &projectBilling, const BillingSource *billing)
{
    if (billing && log.id) {
        if (const auto own = billing->logBillable(*log.id))
            return *own;
    }
    return projectBilling.billableDefault;
}

// A rate is per hour, hence the 60. A budget of 100000 with 90 of 270 billed minutes gives 33333.
// The check on budgetMinutes prevents a division by zero when the project has no billed time, and
// a project with neither rate nor budget bills 0.
qint64 amountFor(const ReportProject &project, qint64 minutes)
{
    if (project.rateMinor)
        return money::mulDivRounded(*project.rateMinor, minutes, 60);
    if (project.budgetMinor && project.budgetMinutes > 0)
        return money::mulDivRounded(*project.budgetMinor, minutes, project.budgetMinutes);
    return 0;
}

void addTo(std::vector<ReportSum> &sums, const ReportCurrency &currency, qint64 billable, qint64 nonBillable,
           qint64 amount)
{
    const QString key = currency.key();
    // Projects that share a currency code land in one sum even when their symbols differ; the
    // first one seen supplies the symbol and digits.
    auto it = std::find_if(sums.begin(), sums.end(), [&](const ReportSum &s) { return s.currency.key() == key; });
    if (it == sums.end()) {
        sums.push_back(ReportSum{currency, 0, 0, 0});
        it = sums.end() - 1;
    }
    it->billableMinutes += billable;
    it->nonBillableMinutes += nonBillable;
    it->amountMinor += amount;
}

} // namespace

Report buildReport(const ReportSources &sources, const ReportFilter &filter)
{
    Report report;
    report.filter = filter;

    QHash<qint64, QString> clientNames;
    for (const auto &client : sources.clients) {
        if (client && client->id)
            clientNames.insert(*client->id, client->name.value_or(QString()));
    }

    // Every project the filter admits, with its rule and money in minor units.
    QHash<qint64, int> projectIndex;
    std::vector<ProjectBillingWire> billingOf;
    for (const auto &p : sources.projects) {
        if (!p || !p->id)
            continue;
        if (filter.projectId && *p->id != *filter.projectId)
            continue;
        // A project without a client counts as client 0, both for the filter and for the client
        // totals.
        const qint64 clientId = p->clientId.value_or(0);
        if (filter.clientId && clientId != *filter.clientId)
            continue;
        ReportProject project;
        project.id = *p->id;
        project.name = p->name.value_or(QString());
        project.clientId = clientId;
        // The name carried by the project is used only when the client is not in the list; a
        // listed client without a name stays empty.
        project.clientName = clientNames.value(clientId, p->clientName.value_or(QString()));
        project.currency = resolveCurrency(*p, sources.currencies);
        // A rate that is present, even 0, keeps the budget from being read at all. The currency
        // must be resolved before this, as its digits scale the amount.
        if (p->hourlyRate)
            project.rateMinor = money::fromDouble(*p->hourlyRate, project.currency.digits);
        else if (p->totalBudget)
            project.budgetMinor = money::fromDouble(*p->totalBudget, project.currency.digits);
        // Without a stored rule the defaults remain: no rounding, and logs billable.
        ProjectBillingWire wire;
        if (sources.billing) {
            if (auto own = sources.billing->projectBilling(project.id))
                wire = *own;
        }
        project.rule = RoundingRule::fromWire(wire);
        // Taken before the push_back, so it is the index the project is about to get. billingOf
        // grows in step and is read with the same index.
        projectIndex.insert(project.id, static_cast<int>(report.projects.size()));
        report.projects.push_back(std::move(project));
        billingOf.push_back(wire);
    }

    // The logs in range; a fixed budget's share needs every billable log of
    // its project, in range or not.
    std::vector<Row> rows;
    rows.reserve(sources.logs.size());
    // Two sums per project, of raw minutes and of minutes rounded log by log, because groupMinutes
    // is handed both.
    std::vector<qint64> budgetRaw(report.projects.size(), 0);
    std::vector<qint64> budgetEntry(report.projects.size(), 0);
    for (const auto &log : sources.logs) {
        if (!log || !log->projectId || !log->date)
            continue;
        const auto found = projectIndex.constFind(*log->projectId);
        if (found == projectIndex.constEnd())
            continue;
        const int p = *found;
        const bool billable = isBillable(*log, billingOf[static_cast<std::size_t>(p)], sources.billing);
        // The calendar day as the service wrote it: a log is dated by its day,
        // and shifting a midnight in UTC to the local zone would move it.
        const QDate date = log->date->date();
        // Must stay ahead of the range check below: with the range applied first, the denominator
        // would shrink to the report's own minutes and each report would bill the whole budget.
        if (billable && report.projects[static_cast<std::size_t>(p)].budgetMinor) {
            const qint64 raw = minutesOfSeconds(log->second.value_or(0));
            budgetRaw[static_cast<std::size_t>(p)] += raw;
            budgetEntry[static_cast<std::size_t>(p)] += report.projects[static_cast<std::size_t>(p)].rule.entryMinutes(raw);
        }
        // An invalid bound leaves that side of the range open.
        if ((filter.from.isValid() && date < filter.from) || (filter.to.isValid() && date > filter.to))
            continue;
        rows.push_back(Row{log.get(), p, date, billable});
    }
    // Has to be finished before amountFor is called, which divides by these minutes.
    for (std::size_t p = 0; p < report.projects.size(); ++p)
        report.projects[p].budgetMinutes = report.projects[p].rule.groupMinutes(budgetRaw[p], budgetEntry[p]);

    // Client, project, date, log: the order of the screen and of the files.
    std::vector<int> projectRank(report.projects.size());
    {
        std::vector<int> order(report.projects.size());
        for (std::size_t i = 0; i < order.size(); ++i)
            order[i] = static_cast<int>(i);
        // Names alone are not enough: two clients with the same name would have their projects
        // mixed, and the totals below, which look only at the last client, would split. The ids
        // keep them apart.
        std::sort(order.begin(), order.end(), [&](int a, int b) {
            const auto &pa = report.projects[static_cast<std::size_t>(a)];
            const auto &pb = report.projects[static_cast<std::size_t>(b)];
            if (const int c = pa.clientName.localeAwareCompare(pb.clientName); c != 0)
                return c < 0;
            if (pa.clientId != pb.clientId)
                return pa.clientId < pb.clientId;
            if (const int c = pa.name.localeAwareCompare(pb.name); c != 0)
                return c < 0;
            return pa.id < pb.id;
        });
        // Turns the order round, from place to project into project to place: order {2, 0, 1}
        // gives ranks {1, 2, 0}. Rows then compare plain integers instead of names.
        for (std::size_t i = 0; i < order.size(); ++i)
            projectRank[static_cast<std::size_t>(order[i])] = static_cast<int>(i);
    }
    std::sort(rows.begin(), rows.end(), [&](const Row &a, const Row &b) {
        if (a.project != b.project)
            return projectRank[static_cast<std::size_t>(a.project)] < projectRank[static_cast<std::size_t>(b.project)];
        if (a.date != b.date)
            return a.date < b.date;
        // The id settles the order of logs on the same day, as std::sort does not keep the input's
        // order for equal rows.
        return a.log->id.value_or(0) < b.log->id.value_or(0);
    });

    report.entries.reserve(rows.size());
    for (const Row &row : rows) {
        const ReportProject &project = report.projects[static_cast<std::size_t>(row.project)];
        const QDate start = periodStartOf(row.date, filter);
        // Comparing with the last group is enough only because the rows are sorted by project and
        // date.
        if (report.groups.empty() || report.groups.back().project != row.project
            || report.groups.back().periodStart != start) {
            ReportGroup group;
            group.project = row.project;
            group.periodStart = start;
            group.periodEnd = periodEndOf(start, filter);
            group.firstEntry = static_cast<int>(report.entries.size());
            report.groups.push_back(group);
        }
        // Taken after the push_back above, which may move the groups in memory.
        ReportGroup &group = report.groups.back();
        ReportEntry entry;
        entry.logId = row.log->id.value_or(0);
        entry.date = row.date;
        entry.project = row.project;
        entry.group = static_cast<int>(report.groups.size()) - 1;
        entry.title = row.log->title.value_or(QString());
        entry.billable = row.billable;
        entry.rawSeconds = std::max<qint64>(0, row.log->second.value_or(0));
        entry.rawMinutes = minutesOfSeconds(entry.rawSeconds);
        if (row.billable) {
            entry.roundedMinutes = project.rule.entryMinutes(entry.rawMinutes);
            // With 15 minutes up at 6000 an hour, two logs of 7 minutes bill 15 each, 3000
            // together. Under a total rule the entries carry no amount and the group bills 14
            // rounded to 15, so 1500.
            if (project.rule.scope == RoundingScope::Entry) {
                entry.amountMinor = amountFor(project, entry.roundedMinutes);
                // Adds amounts that are already rounded, so the group matches its rows: three logs
                // of 20 minutes at 5000 an hour are 1667 each and 5001 together, not 5000.
                group.amountMinor += *entry.amountMinor;
            }
            group.rawBillableMinutes += entry.rawMinutes;
            group.billableMinutes += entry.roundedMinutes;
        } else {
            entry.roundedMinutes = entry.rawMinutes;
            group.nonBillableMinutes += entry.rawMinutes;
        }
        ++group.entryCount;
        report.entries.push_back(std::move(entry));
    }

    // Groups rounded on their total bill once, on the rounded sum.
    for (ReportGroup &group : report.groups) {
        const ReportProject &project = report.projects[static_cast<std::size_t>(group.project)];
        if (project.rule.scope == RoundingScope::Total) {
            // Replaces the sum of unrounded minutes gathered in the loop above.
            group.billableMinutes = project.rule.apply(group.rawBillableMinutes);
            group.amountMinor = amountFor(project, group.billableMinutes);
        }
    }

    for (const ReportGroup &group : report.groups) {
        const ReportProject &project = report.projects[static_cast<std::size_t>(group.project)];
        // Totals come from groups, so a project with no log in the range stays in report.projects
        // but gets no total.
        if (report.projectTotals.empty() || report.projectTotals.back().project != group.project)
            report.projectTotals.push_back(ReportProjectTotal{group.project, 0, 0, 0});
        auto &pt = report.projectTotals.back();
        pt.billableMinutes += group.billableMinutes;
        pt.nonBillableMinutes += group.nonBillableMinutes;
        pt.amountMinor += group.amountMinor;

        if (report.clients.empty() || report.clients.back().clientId != project.clientId)
            report.clients.push_back(ReportClientTotal{project.clientId, project.clientName, {}});
        addTo(report.clients.back().sums, project.currency, group.billableMinutes, group.nonBillableMinutes,
              group.amountMinor);
        addTo(report.totals, project.currency, group.billableMinutes, group.nonBillableMinutes, group.amountMinor);
        // Minutes are added across currencies, which amounts never are.
        report.billableMinutes += group.billableMinutes;
        report.nonBillableMinutes += group.nonBillableMinutes;
    }
    return report;
}

} // namespace brivane
