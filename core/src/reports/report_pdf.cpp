/*
 * Draws a report as a paged table into a PDF. writeReportPdf sets up the page and feeds the rows
 * from reportRows to PdfTable, which keeps a vertical position, moves it down with each line and
 * starts a new page when the next line does not fit. The page is drawn into a ".part" file beside
 * the target, which takes the target's name only after the painter has ended and the writer is
 * closed.
 */
#include "reports/report_export.h"

#include "reports/report_rows.h"

#include <QFile>
#include <QFontMetricsF>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

namespace brivane {

namespace {

// Where the locale measures in US units the page is Letter, elsewhere A4.
QPageSize pageFor(const QLocale &locale)
{
    return QPageSize(locale.measurementSystem() == QLocale::ImperialUSSystem ? QPageSize::Letter : QPageSize::A4);
}

// Borrows the writer and the painter, so both must outlive it, and the painter must already have
// begun: the constructor takes the page size from its viewport.
class PdfTable
{
public:
    PdfTable(QPdfWriter &writer, QPainter &painter)
        : m_writer(writer)
        , m_painter(painter)
    {
        m_width = painter.viewport().width();
        m_height = painter.viewport().height();
        m_body = QFont(QStringLiteral("Inter"));
        m_body.setPointSizeF(8.5);
        // Inter swaps a hyphen or dash between figures for a variant glyph
        // that has no character of its own, and the PDF's text then loses
        // it; Latin and Turkish text need no shaping.
        m_body.setStyleStrategy(QFont::PreferNoShaping);
        // Copied after the style strategy is set, so bold text goes unshaped as well.
        m_bold = m_body;
        m_bold.setWeight(QFont::DemiBold);
        // Measured against the writer, since metrics for the screen would not match its
        // resolution. The extra 35 percent is the space between lines.
        m_line = QFontMetricsF(m_body, &writer).height() * 1.35;
        // Date, project, description, billed time, amount.
        m_columns = {0.0, 0.16, 0.37, 0.66, 0.82};
    }

    [[nodiscard]] qreal lineHeight() const { return m_line; }

    // Moves down without checking for the page's end, so it belongs at the top of the first page.
    void heading(const QString &title, const QString &subtitle)
    {
        QFont big = m_bold;
        big.setPointSizeF(15);
        m_painter.setFont(big);
        const qreal h = QFontMetricsF(big, &m_writer).height();
        m_painter.drawText(QRectF(0, m_y, m_width, h), Qt::AlignLeft | Qt::AlignVCenter, title);
        m_y += h * 1.2;
        m_painter.setFont(m_body);
        m_painter.drawText(QRectF(0, m_y, m_width, m_line), Qt::AlignLeft | Qt::AlignVCenter, subtitle);
        m_y += m_line * 1.6;
    }

    // Kept rather than drawn at once, because row() repeats the titles on later pages. Set them
    // before the first titles() call.
    void setColumnTitles(QStringList titles) { m_titles = std::move(titles); }

    void titles()
    {
        row(m_titles, true);
        m_painter.drawLine(QPointF(0, m_y), QPointF(m_width, m_y));
        m_y += m_line * 0.3;
    }

    // May run past the bottom edge; the next row then opens a new page and the gap is dropped.
    void gap() { m_y += m_line * 0.4; }

    // One line: the first three cells left-aligned, time and amount right-aligned.
    void row(const QStringList &cells, bool bold = false)
    {
        // The check looks at a full line's height, so a row is never split between pages.
        if (m_y + m_line > m_height) {
            m_writer.newPage();
            m_y = 0;
            // titles() draws through row() with bold set. Without this condition, titles that do
            // not fit at the bottom would be printed twice on the next page.
            if (!bold)
                titles();
        }
        // Set after the page break, because titles() leaves the bold font in the painter.
        m_painter.setFont(bold ? m_bold : m_body);
        const QFontMetricsF metrics(bold ? m_bold : m_body, &m_writer);
        // Cells beyond the five columns are ignored, and a shorter list leaves the remaining
        // columns blank.
        for (int c = 0; c < cells.size() && c < static_cast<int>(m_columns.size()); ++c) {
            const qreal left = m_columns[static_cast<std::size_t>(c)] * m_width;
            // A single cell (a client's name, a notice) takes the whole line.
            const bool last = c + 1 >= static_cast<int>(m_columns.size()) || cells.size() == 1;
            // A column ends where the next begins, less 1 percent of the width as padding. On a
            // width of 2000 the second column runs from 320 to 740 and its text gets 400.
            const qreal right = (last ? 1.0 : m_columns[static_cast<std::size_t>(c) + 1]) * m_width;
            const qreal pad = m_width * 0.01;
            const QRectF box(left, m_y, right - left - pad, m_line);
            // Time and amount are never shortened, as a figure with its end cut off could be read
            // as a different one; other text gets an ellipsis.
            const bool number = c >= 3 && cells.size() > 1;
            const QString text = number ? cells[c] : metrics.elidedText(cells[c], Qt::ElideRight, box.width());
            m_painter.drawText(box, (number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter, text);
        }
        m_y += m_line;
    }

private:
    QPdfWriter &m_writer;
    QPainter &m_painter;
    QFont m_body;
    QFont m_bold;
    QStringList m_titles;
    std::vector<qreal> m_columns;
    qreal m_width = 0;
    qreal m_height = 0;
    qreal m_line = 0;
    qreal m_y = 0;
};

} // namespace

ExportOutcome writeReportPdf(const Report &report, const ReportTexts &texts, const ReportHeading &heading,
                             const QString &path)
{
    const QString partial = path + QStringLiteral(".part");
    {
        // The enclosing block ends the painter's and the writer's lives before the file is
        // renamed, and the painter, declared later, goes first. Renaming a file that is still open
        // fails on some platforms.
        QPdfWriter writer(partial);
        writer.setPageSize(pageFor(texts.locale));
        writer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
        // Page size, margins and resolution come before painter.begin, so that the viewport the
        // table measures already reflects them.
        writer.setResolution(300);
        writer.setTitle(texts.title);
        writer.setCreator(QStringLiteral("Brivane"));
        QPainter painter;
        if (!painter.begin(&writer))
            return {ExportOutcome::Kind::CannotWrite, path, QStringLiteral("cannot open the PDF for writing")};

        PdfTable table(writer, painter);
        const QString period = texts.rangeText(heading.from, heading.to);
        // Without a user name the subtitle is the period alone, which avoids a sentence with a
        // hole in it.
        table.heading(texts.title, heading.userName.isEmpty() ? period
                                                              : QString(texts.preparedFor).arg(heading.userName, period));
        table.setColumnTitles({texts.date, texts.project, texts.description, texts.roundedDuration, texts.amount});
        table.titles();
        if (report.isEmpty())
            table.row({texts.noEntries});

        QString lastClient;
        // Needed beside lastClient: a first client with an empty name equals the initial
        // lastClient and would otherwise get no heading line.
        bool first = true;
        for (const ReportRow &row : reportRows(report)) {
            switch (row.kind) {
            case ReportRow::Kind::Entry: {
                if (first || row.client != lastClient) {
                    if (!first)
                        table.gap();
                    table.row({row.client}, true);
                    lastClient = row.client;
                    first = false;
                }
                // An entry without an amount is either marked as not billable or left blank; blank
                // means its group is rounded as a whole and the period total carries the money.
                const QString amount = row.amountMinor ? texts.money(*row.amountMinor, row.currency)
                                                       : (row.billable && !*row.billable ? texts.nonBillable : QString());
                table.row({texts.dateText(row.date), row.project, row.description, texts.duration(row.roundedMinutes),
                           amount});
                break;
            }
            // This and the other totals read amountMinor without a check, so reportRows must set
            // it for every row that is not an entry.
            case ReportRow::Kind::PeriodTotal:
                table.row({texts.periodTotal, row.project, texts.rangeText(row.date, row.periodEnd),
                           texts.duration(row.roundedMinutes), texts.money(*row.amountMinor, row.currency)},
                          true);
                break;
            case ReportRow::Kind::ProjectTotal:
                table.row({texts.projectTotal, row.project, QString(), texts.duration(row.roundedMinutes),
                           texts.money(*row.amountMinor, row.currency)},
                          true);
                break;
            case ReportRow::Kind::ClientTotal:
                table.row({texts.clientTotal, row.client, QString(), texts.duration(row.roundedMinutes),
                           texts.money(*row.amountMinor, row.currency)},
                          true);
                break;
            // The currency's key stands in the project column and tells the grand totals of
            // different currencies apart.
            case ReportRow::Kind::GrandTotal:
                table.gap();
                table.row({texts.grandTotal, row.currency.key(), QString(), texts.duration(row.roundedMinutes),
                           texts.money(*row.amountMinor, row.currency)},
                          true);
                break;
            }
        }
        // Ending explicitly, rather than leaving it to the destructor, is what lets a failure be
        // reported before the file is moved.
        if (!painter.end())
            return {ExportOutcome::Kind::Failed, path, QStringLiteral("the PDF could not be finished")};
    }
    // QFile::rename does not overwrite, so an existing file has to go first.
    QFile::remove(path);
    if (!QFile::rename(partial, path)) {
        // Leaves no ".part" file behind when the move fails.
        QFile::remove(partial);
        return {ExportOutcome::Kind::CannotWrite, path, QStringLiteral("cannot move the PDF into place")};
    }
    return {ExportOutcome::Kind::Written, path, {}};
}

} // namespace brivane
