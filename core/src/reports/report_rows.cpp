#include "reports/report_rows.h"

namespace brivane {

std::vector<ReportRow> reportRows(const Report &report)
{
    std::vector<ReportRow> rows;
    rows.reserve(report.entries.size() + report.groups.size() * 2 + 8);
    std::size_t projectTotal = 0;
    std::size_t clientTotal = 0;
    qint64 projectRaw = 0;
    for (std::size_t g = 0; g < report.groups.size(); ++g) {
        const ReportGroup &group = report.groups[g];
        const ReportProject &project = report.projects[static_cast<std::size_t>(group.project)];
        qint64 rawSum = 0;
        for (int e = group.firstEntry; e < group.firstEntry + group.entryCount; ++e) {
            const ReportEntry &entry = report.entries[static_cast<std::size_t>(e)];
            ReportRow row;
            row.kind = ReportRow::Kind::Entry;
            row.date = entry.date;
            row.client = project.clientName;
            row.project = project.name;
            row.description = entry.title;
            row.billable = entry.billable;
            row.roundedMinutes = entry.roundedMinutes;
            row.rawMinutes = entry.rawMinutes;
            row.rawSeconds = entry.rawSeconds;
            row.amountMinor = entry.amountMinor;
            row.currency = project.currency;
            rawSum += entry.rawMinutes;
            rows.push_back(std::move(row));
        }
        ReportRow total;
        total.kind = ReportRow::Kind::PeriodTotal;
        total.date = group.periodStart;
        total.periodEnd = group.periodEnd;
        total.client = project.clientName;
        total.project = project.name;
        total.roundedMinutes = group.billableMinutes;
        total.nonBillableMinutes = group.nonBillableMinutes;
        total.rawMinutes = rawSum;
        total.amountMinor = group.amountMinor;
        total.currency = project.currency;
        rows.push_back(std::move(total));
        projectRaw += rawSum;

        const bool lastOfProject = g + 1 == report.groups.size() || report.groups[g + 1].project != group.project;
        if (!lastOfProject)
            continue;
        const ReportProjectTotal &pt = report.projectTotals[projectTotal++];
        ReportRow ptRow;
        ptRow.kind = ReportRow::Kind::ProjectTotal;
        ptRow.client = project.clientName;
        ptRow.project = project.name;
        ptRow.roundedMinutes = pt.billableMinutes;
        ptRow.nonBillableMinutes = pt.nonBillableMinutes;
        ptRow.rawMinutes = projectRaw;
        ptRow.amountMinor = pt.amountMinor;
        ptRow.currency = project.currency;
        rows.push_back(std::move(ptRow));
        projectRaw = 0;

        const bool lastOfClient = g + 1 == report.groups.size()
            || report.projects[static_cast<std::size_t>(report.groups[g + 1].project)].clientId != project.clientId;
        if (!lastOfClient)
            continue;
        const ReportClientTotal &ct = report.clients[clientTotal++];
        for (const ReportSum &sum : ct.sums) {
            ReportRow ctRow;
            ctRow.kind = ReportRow::Kind::ClientTotal;
            ctRow.client = ct.clientName;
            ctRow.roundedMinutes = sum.billableMinutes;
            ctRow.nonBillableMinutes = sum.nonBillableMinutes;
            ctRow.amountMinor = sum.amountMinor;
            ctRow.currency = sum.currency;
            rows.push_back(std::move(ctRow));
        }
    }
    for (const ReportSum &sum : report.totals) {
        ReportRow row;
        row.kind = ReportRow::Kind::GrandTotal;
        row.roundedMinutes = sum.billableMinutes;
        row.nonBillableMinutes = sum.nonBillableMinutes;
        row.amountMinor = sum.amountMinor;
        row.currency = sum.currency;
        rows.push_back(std::move(row));
    }
    return rows;
}

QString rowKindText(ReportRow::Kind kind, const ReportTexts &texts)
{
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
