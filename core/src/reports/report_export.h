#pragma once

#include "reports/report.h"
#include "reports/report_texts.h"

#include <QByteArray>
#include <QString>

namespace brivane {

// What became of one file.
struct ExportOutcome
{
    enum class Kind { Written, CannotWrite, Failed };
    Kind kind = Kind::Written;
    QString path;
    QString detail; // why, for the log and the message

    [[nodiscard]] bool ok() const { return kind == Kind::Written; }
};

// The heading of the PDF: who the report is from and what it covers.
struct ReportHeading
{
    QString userName;
    QDate from;
    QDate to;
};

// RFC 4180: UTF-8, CRLF after every record, fields quoted where they hold a
// comma, a quote or a line break. One row per entry and one per total;
// amounts as plain decimals with a point, durations as rounded and raw
// minutes and as h:mm / h:mm:ss.
[[nodiscard]] QByteArray reportCsv(const Report &report, const ReportTexts &texts);
[[nodiscard]] ExportOutcome writeReportCsv(const Report &report, const ReportTexts &texts, const QString &path);

// The same rows in a workbook (libxlsxwriter): amounts as numbers in the
// currency's decimals, durations as spreadsheet durations ([h]:mm and
// [h]:mm:ss) beside the minutes as whole numbers, dates as dates.
[[nodiscard]] ExportOutcome writeReportXlsx(const Report &report, const ReportTexts &texts, const QString &path);

// A printable page set (Qt's PDF writer): A4, or Letter where the locale
// measures in US units; the user's name and the period in the heading; the
// fonts embedded. One line per entry and per total, amounts and durations as
// the screen shows them.
[[nodiscard]] ExportOutcome writeReportPdf(const Report &report, const ReportTexts &texts,
                                           const ReportHeading &heading, const QString &path);

} // namespace brivane
