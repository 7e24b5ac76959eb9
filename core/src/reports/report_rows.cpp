/*
 * Flattens a calculated report into one list of rows that can be written out from top to bottom. A
 * single pass over the period groups copies each group's entries and total, while two cursors step
 * through the project and client totals whenever the next group belongs to another project or
 * client. The code therefore relies on report.groups being sorted by client and then project, with
 * projectTotals and clients in that same order. The rows carry only a kind; its wording is looked
 * up separately from the texts.
 */
#include "reports/report_rows.h"

namespace brivane {

namespace {

// A row's figures: billed and non-billed minutes, amount, currency.
ReportRow figures(ReportRow::Kind kind, qint64 billed, qint64 nonBilled, std::optional<qint64> amount,
                  const ReportCurrency &currency)
{
    ReportRow row;
    row.kind = kind;
    row.roundedMinutes = billed;
    row.nonBillableMinutes = nonBilled;
    row.amountMinor = amount;
    row.currency = currency;
    return row;
}

} // namespace

std::vector<ReportRow> reportRows(const Report &report)
{
    std::vector<ReportRow> rows;
    rows.reserve(report.entries.size() + report.groups.size() * 2 + 8);
    // Positions of the next unused project and client total. They advance only when a project or
    // client ends, so totals are matched to the groups by order, not by id.
    std::size_t projectTotal = 0;
    std::size_t clientTotal = 0;
    qint64 projectRaw = 0;
    for (std::size_t g = 0; g < report.groups.size(); ++g) {
        const ReportGroup &group = report.groups[g];
        const ReportProject &project = report.projects[static_cast<std::size_t>(group.project)];
        qint64 rawSum = 0;
        // A group's entries lie side by side in report.entries: firstEntry 10 with entryCount 3
        // reads 10, 11 and 12.
        for (int e = group.firstEntry; e < group.firstEntry + group.entryCount; ++e) {
            const ReportEntry &entry = report.entries[static_cast<std::size_t>(e)];
            ReportRow row = figures(ReportRow::Kind::Entry, entry.roundedMinutes, 0, entry.amountMinor, project.currency);
            row.date = entry.date;
            row.client = project.clientName;
            row.project = project.name;
            row.description = entry.title;
            row.billable = entry.billable;
            row.rawMinutes = entry.rawMinutes;
            row.rawSeconds = entry.rawSeconds;
            rawSum += entry.rawMinutes;
            rows.push_back(std::move(row));
        }
        ReportRow total = figures(ReportRow::Kind::PeriodTotal, group.billableMinutes, group.nonBillableMinutes,
                                  group.amountMinor, project.currency);
        total.date = group.periodStart;
        total.periodEnd = group.periodEnd;
        total.client = project.clientName;
        total.project = project.name;
        total.rawMinutes = rawSum;
        rows.push_back(std::move(total));
        projectRaw += rawSum;

        // The end-of-list test has to come first, because the last group has no groups[g + 1] to
        // compare with.
        const bool lastOfProject = g + 1 == report.groups.size() || report.groups[g + 1].project != group.project;
        if (!lastOfProject)
            continue;
        const ReportProjectTotal &pt = report.projectTotals[projectTotal++];
        ReportRow ptRow = figures(ReportRow::Kind::ProjectTotal, pt.billableMinutes, pt.nonBillableMinutes,
                                  pt.amountMinor, project.currency);
        ptRow.client = project.clientName;
        ptRow.project = project.name;
        ptRow.rawMinutes = projectRaw;
        rows.push_back(std::move(ptRow));
        projectRaw = 0;

        // Reached only when a project has ended, so a client total can never fall between two
        // periods of one project.
        const bool lastOfClient = g + 1 == report.groups.size()
            || report.projects[static_cast<std::size_t>(report.groups[g + 1].project)].clientId != project.clientId;
        if (!lastOfClient)
            continue;
        const ReportClientTotal &ct = report.clients[clientTotal++];
        for (const ReportSum &sum : ct.sums) {
            ReportRow ctRow = figures(ReportRow::Kind::ClientTotal, sum.billableMinutes, sum.nonBillableMinutes,
                                      sum.amountMinor, sum.currency);
            ctRow.client = ct.clientName;
            rows.push_back(std::move(ctRow));
        }
    }
    for (const ReportSum &sum : report.totals) {
        rows.push_back(figures(ReportRow::Kind::GrandTotal, sum.billableMinutes, sum.nonBillableMinutes,
                               sum.amountMinor, sum.currency));
    }
    return rows;
}

QString rowKindText(ReportRow::Kind kind, const ReportTexts &texts)
{
    // With no default case a compiler can warn when a new kind lacks its text; a value outside the
    // enum gives an empty string.
    switch (kind) {
    case ReportRow::Kind::Entry:
        return texts.entryRow;
    case ReportRow::Kind::PeriodTotal:
        return texts.periodTotal;
    case ReportRow::Kind::ProjectTotal:
        return texts.projectTotal;
    case ReportRow::Kind::ClientTotal:
        return texts.clientTotal;
    case ReportRow::Kind::GrandTotal:
        return texts.grandTotal;
    }
    return {};
}

} // namespace brivane
