/*
 * Writes a report as CSV text and saves it to a file. The title record and the rows from
 * reportRows go through the same record and field helpers, so quoting and line ends are decided in
 * one place. The text is built whole in memory before it is written, and both lists in reportCsv
 * must keep the same thirteen columns in the same order.
 */
#include "reports/report_export.h"

#include "reports/money.h"
#include "reports/report_rows.h"

#include <QSaveFile>

namespace brivane {

namespace {

// Quotes only where needed and doubles inner quotes: 5" pipe, long becomes "5"" pipe, long".
QString field(const QString &text)
{
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n'))
        && !text.contains(QLatin1Char('\r')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

void record(QString &out, const QStringList &fields)
{
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            out += QLatin1Char(',');
        out += field(fields[i]);
    }
    out += QLatin1String("\r\n");
}

} // namespace

QByteArray reportCsv(const Report &report, const ReportTexts &texts)
{
    QString out;
    record(out, {texts.kind, texts.date, texts.client, texts.project, texts.description, texts.billable,
                 texts.roundedMinutes, texts.roundedDuration, texts.rawMinutes, texts.rawDuration, texts.nonBillableMinutes,
                 texts.amount, texts.currency});
    const auto iso = [](const QDate &d) { return d.toString(Qt::ISODate); };
    for (const ReportRow &row : reportRows(report)) {
        // An entry has one day and a period total has first/last day in one field; the other
        // totals leave it empty.
        QString date;
        if (row.kind == ReportRow::Kind::Entry)
            date = iso(row.date);
        else if (row.kind == ReportRow::Kind::PeriodTotal)
            date = iso(row.date) + QLatin1Char('/') + iso(row.periodEnd);
        QString billable;
        if (row.billable)
            billable = *row.billable ? texts.yes : texts.no;
        // A value a row does not have becomes an empty field, not a 0, so a program reading the
        // file can tell the two apart. The raw duration prefers seconds and falls back to minutes.
        record(out, {rowKindText(row.kind, texts), date, row.client, row.project, row.description, billable,
                     QString::number(row.roundedMinutes), clockMinutes(row.roundedMinutes),
                     row.rawMinutes ? QString::number(*row.rawMinutes) : QString(),
                     row.rawSeconds ? clockSeconds(*row.rawSeconds)
                                    : (row.rawMinutes ? clockMinutes(*row.rawMinutes) : QString()),
                     row.kind == ReportRow::Kind::Entry ? QString() : QString::number(row.nonBillableMinutes),
                     row.amountMinor ? money::plainDecimal(*row.amountMinor, row.currency.digits) : QString(),
                     row.currency.key()});
    }
    return out.toUtf8();
}

ExportOutcome writeReportCsv(const Report &report, const ReportTexts &texts, const QString &path)
{
    // QSaveFile writes to a temporary file and replaces the target on commit, so a failed export
    // leaves an earlier file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {ExportOutcome::Kind::CannotWrite, path, file.errorString()};
    file.write(reportCsv(report, texts));
    // Also reports a failure of the write above, whose own result is not looked at.
    if (!file.commit())
        return {ExportOutcome::Kind::CannotWrite, path, file.errorString()};
    return {ExportOutcome::Kind::Written, path, {}};
}

} // namespace brivane
