/*
 * Writes a report as an Excel workbook with one worksheet, using libxlsxwriter. The rows come
 * ready ordered from reportRows(), and each becomes one line below the header, with numbers, dates
 * and durations stored as real cell values and not as text. Closing the workbook produces the
 * partial file, which then takes the final name.
 */
#include "reports/report_export.h"

#include "reports/money.h"
#include "reports/report_rows.h"

#include <QFile>
#include <QHash>

#include <xlsxwriter.h>

namespace brivane {

namespace {

lxw_datetime cellDate(const QDate &d)
{
    lxw_datetime dt{};
    dt.year = d.year();
    dt.month = d.month();
    dt.day = d.day();
    return dt;
}

// Wraps the one worksheet with the formats its cells share. The workbook owns the sheet and the
// formats and frees them in workbook_close(), so a Sheet must not be used after that call.
class Sheet
{
public:
    Sheet(lxw_workbook *book, const ReportTexts &texts)
        : m_book(book)
    {
        // Excel allows at most 31 characters in a sheet name and rejects these seven. Removing
        // them after the cut can only shorten the name, and an empty result falls back to
        // "Report".
        QString name = texts.title.left(31);
        for (const QChar c : QStringLiteral("[]:*?/\\"))
            name.remove(c);
        m_nameUtf8 = (name.isEmpty() ? QStringLiteral("Report") : name).toUtf8();
        m_sheet = workbook_add_worksheet(book, m_nameUtf8.constData());
        m_header = workbook_add_format(book);
        format_set_bold(m_header);
        m_total = workbook_add_format(book);
        format_set_bold(m_total);
        m_date = workbook_add_format(book);
        format_set_num_format(m_date, "yyyy-mm-dd");
        m_minutes = workbook_add_format(book);
        format_set_num_format(m_minutes, "0");
        // The brackets stop the hours from wrapping at a day: 1500 minutes show as 25:00, not
        // 1:00.
        m_hm = workbook_add_format(book);
        format_set_num_format(m_hm, "[h]:mm");
        m_hms = workbook_add_format(book);
        format_set_num_format(m_hms, "[h]:mm:ss");
    }

    lxw_worksheet *sheet() const { return m_sheet; }
    lxw_format *header() const { return m_header; }
    lxw_format *total() const { return m_total; }
    lxw_format *date() const { return m_date; }
    lxw_format *minutes() const { return m_minutes; }
    lxw_format *hm() const { return m_hm; }
    lxw_format *hms() const { return m_hms; }

    // "#,##0.00" for cents, "#,##0" for yen, "#,##0.000" for fils.
    lxw_format *amount(int digits)
    {
        // One format per number of decimals is made and reused, so a long report does not add a
        // format for every cell.
        if (auto it = m_amounts.constFind(digits); it != m_amounts.constEnd())
            return *it;
        lxw_format *format = workbook_add_format(m_book);
        const QByteArray pattern = digits > 0 ? "#,##0." + QByteArray(digits, '0') : QByteArray("#,##0");
        format_set_num_format(format, pattern.constData());
        m_amounts.insert(digits, format);
        return format;
    }

    void text(int row, int col, const QString &value, lxw_format *format = nullptr)
    {
        // An empty text writes no cell at all, which leaves columns that do not apply to a row
        // blank.
        if (value.isEmpty())
            return;
        const QByteArray utf8 = value.toUtf8();
        worksheet_write_string(m_sheet, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(col), utf8.constData(),
                               format);
    }
    void number(int row, int col, double value, lxw_format *format)
    {
        worksheet_write_number(m_sheet, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(col), value, format);
    }
    void day(int row, int col, const QDate &value)
    {
        lxw_datetime dt = cellDate(value);
        worksheet_write_datetime(m_sheet, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(col), &dt, m_date);
    }

private:
    lxw_workbook *m_book;
    QByteArray m_nameUtf8;
    lxw_worksheet *m_sheet = nullptr;
    lxw_format *m_header = nullptr;
    lxw_format *m_total = nullptr;
    lxw_format *m_date = nullptr;
    lxw_format *m_minutes = nullptr;
    lxw_format *m_hm = nullptr;
    lxw_format *m_hms = nullptr;
    QHash<int, lxw_format *> m_amounts;
};

} // namespace

ExportOutcome writeReportXlsx(const Report &report, const ReportTexts &texts, const QString &path)
{
    // The workbook is written beside its place and moved there whole, so a
    // failed export never leaves half a file under the chosen name.
    const QString partial = path + QStringLiteral(".part");
    const QByteArray partialName = QFile::encodeName(partial);
    lxw_workbook *book = workbook_new(partialName.constData());
    if (!book)
        return {ExportOutcome::Kind::CannotWrite, path, QStringLiteral("cannot create the workbook")};
    Sheet sheet(book, texts);

    // The order here fixes columns 0 to 12, and the row loop below writes by those same numbers,
    // so both have to change together.
    const QStringList headers{texts.kind, texts.date, texts.client, texts.project, texts.description,
                              texts.billable, texts.roundedMinutes, texts.roundedDuration, texts.rawMinutes,
                              texts.rawDuration, texts.nonBillableMinutes, texts.amount, texts.currency};
    for (int c = 0; c < headers.size(); ++c)
        sheet.text(0, c, headers[c], sheet.header());
    worksheet_freeze_panes(sheet.sheet(), 1, 0);
    worksheet_set_column(sheet.sheet(), 0, 0, 14, nullptr);
    worksheet_set_column(sheet.sheet(), 1, 1, 12, nullptr);
    worksheet_set_column(sheet.sheet(), 2, 4, 22, nullptr);
    worksheet_set_column(sheet.sheet(), 5, 12, 14, nullptr);

    int r = 1;
    for (const ReportRow &row : reportRows(report)) {
        const bool entry = row.kind == ReportRow::Kind::Entry;
        sheet.text(r, 0, rowKindText(row.kind, texts), entry ? nullptr : sheet.total());
        // The other totals have no date set, so their date cell is left out.
        if (entry || row.kind == ReportRow::Kind::PeriodTotal)
            sheet.day(r, 1, row.date);
        sheet.text(r, 2, row.client);
        sheet.text(r, 3, row.project);
        sheet.text(r, 4, row.description);
        if (row.billable)
            sheet.text(r, 5, *row.billable ? texts.yes : texts.no);
        sheet.number(r, 6, static_cast<double>(row.roundedMinutes), sheet.minutes());
        // A spreadsheet duration is a fraction of a day: 90 minutes become 90 / 1440 = 0.0625,
        // shown as 1:30.
        sheet.number(r, 7, static_cast<double>(row.roundedMinutes) / 1440.0, sheet.hm());
        if (row.rawMinutes)
            sheet.number(r, 8, static_cast<double>(*row.rawMinutes), sheet.minutes());
        // Entries keep their exact seconds; period and project totals only have minutes, and
        // client and grand totals have neither, so their cell stays blank.
        if (row.rawSeconds)
            sheet.number(r, 9, static_cast<double>(*row.rawSeconds) / 86400.0, sheet.hms());
        else if (row.rawMinutes)
            sheet.number(r, 9, static_cast<double>(*row.rawMinutes) / 1440.0, sheet.hm());
        if (!entry)
            sheet.number(r, 10, static_cast<double>(row.nonBillableMinutes), sheet.minutes());
        // A missing amount stays a blank cell, distinct from an amount of zero.
        if (row.amountMinor)
            sheet.number(r, 11,
                         static_cast<double>(*row.amountMinor) / static_cast<double>(money::unit(row.currency.digits)),
                         sheet.amount(row.currency.digits));
        sheet.text(r, 12, row.currency.key());
        ++r;
    }

    // This is where the file's content is written out, so a full disk shows up here. It also frees
    // the workbook, even on an error.
    const lxw_error error = workbook_close(book);
    if (error != LXW_NO_ERROR) {
        QFile::remove(partial);
        return {ExportOutcome::Kind::Failed, path, QString::fromUtf8(lxw_strerror(error))};
    }
    // QFile::rename() does not overwrite an existing file, so an earlier export has to be removed
    // first.
    QFile::remove(path);
    if (!QFile::rename(partial, path)) {
        QFile::remove(partial);
        return {ExportOutcome::Kind::CannotWrite, path, QStringLiteral("cannot move the workbook into place")};
    }
    return {ExportOutcome::Kind::Written, path, {}};
}

} // namespace brivane
