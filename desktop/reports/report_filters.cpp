/*
 * Holds the choice behind a report as a kind of period, two dates and optional client and project
 * ids, and turns it into the ReportFilter that a report is built from. The dates are raw: filter()
 * works out the period's first and last day on each call, and from() and to() go through it. For a
 * custom range the two dates are its start and end.
 */
#include "reports/report_filters.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace brivane {

namespace {
const char *periodName(ReportPeriod p)
{
    switch (p) {
    case ReportPeriod::Day:
        return "day";
    case ReportPeriod::Week:
        return "week";
    case ReportPeriod::Month:
        return "month";
    case ReportPeriod::Range:
        return "range";
    }
    return "month";
}
} // namespace

ReportFilters::ReportFilters()
    : m_anchor(QDate::currentDate())
    , m_rangeTo(QDate::currentDate())
{
}

ReportFilter ReportFilters::filter() const
{
    ReportFilter f;
    f.period = m_period;
    f.firstDayOfWeek = m_firstDay;
    f.from = m_anchor;
    f.to = m_rangeTo;
    // firstDayOfWeek has to be in f before this, because f is handed to both helpers. The end is
    // worked out from the start just found, not from the anchor.
    if (m_period != ReportPeriod::Range) {
        f.from = periodStartOf(m_anchor, f);
        f.to = periodEndOf(f.from, f);
    }
    f.clientId = m_clientId;
    f.projectId = m_projectId;
    return f;
}

QDate ReportFilters::from() const
{
    return filter().from;
}

QDate ReportFilters::to() const
{
    return filter().to;
}

void ReportFilters::setPeriod(ReportPeriod period)
{
    if (period == m_period)
        return;
    if (period == ReportPeriod::Range) {
        // The range starts as the period that was shown.
        const ReportFilter shown = filter();
        m_anchor = shown.from;
        m_rangeTo = shown.to;
    }
    // Changed last, because filter() above has to see the old kind. Leaving a range keeps its
    // first day as the anchor, so the period holding that day is shown.
    m_period = period;
}

bool ReportFilters::setRange(const QDate &from, const QDate &to)
{
    if (!from.isValid() || !to.isValid() || to < from)
        return false;
    m_period = ReportPeriod::Range;
    m_anchor = from;
    m_rangeTo = to;
    return true;
}

void ReportFilters::setClientId(std::optional<qint64> id)
{
    // Choosing the same client again keeps the chosen project.
    if (id == m_clientId)
        return;
    m_clientId = id;
    // A project of another client would show nothing.
    m_projectId.reset();
}

void ReportFilters::setProjectId(std::optional<qint64> id)
{
    m_projectId = id;
}

void ReportFilters::step(int direction)
{
    switch (m_period) {
    case ReportPeriod::Day:
        m_anchor = m_anchor.addDays(direction);
        break;
    case ReportPeriod::Week:
        m_anchor = m_anchor.addDays(7 * direction);
        break;
    case ReportPeriod::Month:
        // addMonths() shortens the day where needed, 31 January to 28 or 29 February; only the
        // anchor's month counts here, so none is skipped.
        m_anchor = m_anchor.addMonths(direction);
        break;
    case ReportPeriod::Range: {
        // Both ends count, hence + 1: 1 to 10 March is 10 days long, so the next step shows 11 to
        // 20 March.
        const qint64 length = m_anchor.daysTo(m_rangeTo) + 1;
        m_anchor = m_anchor.addDays(length * direction);
        m_rangeTo = m_rangeTo.addDays(length * direction);
        break;
    }
    }
}

QString ReportFilters::toText() const
{
    QJsonObject o{{QStringLiteral("period"), QString::fromLatin1(periodName(m_period))},
                  {QStringLiteral("from"), m_anchor.toString(Qt::ISODate)},
                  {QStringLiteral("to"), m_rangeTo.toString(Qt::ISODate)}};
    // Ids are written only when set. JSON numbers are doubles here, exact for whole numbers up to
    // 2^53.
    if (m_clientId)
        o.insert(QStringLiteral("client_id"), double(*m_clientId));
    if (m_projectId)
        o.insert(QStringLiteral("project_id"), double(*m_projectId));
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

bool ReportFilters::fromText(const QString &text)
{
    // Text that is not a JSON object gives an empty object, whose missing period ends in return
    // false. The fields are assigned only after the checks, so a refusal changes nothing.
    const QJsonObject o = QJsonDocument::fromJson(text.toUtf8()).object();
    const QDate from = QDate::fromString(o.value(QStringLiteral("from")).toString(), Qt::ISODate);
    const QDate to = QDate::fromString(o.value(QStringLiteral("to")).toString(), Qt::ISODate);
    const QString period = o.value(QStringLiteral("period")).toString();
    ReportPeriod p;
    if (period == QLatin1String("day"))
        p = ReportPeriod::Day;
    else if (period == QLatin1String("week"))
        p = ReportPeriod::Week;
    else if (period == QLatin1String("month"))
        p = ReportPeriod::Month;
    else if (period == QLatin1String("range"))
        p = ReportPeriod::Range;
    else
        return false;
    if (!from.isValid() || !to.isValid() || to < from)
        return false;
    m_period = p;
    m_anchor = from;
    m_rangeTo = to;
    m_clientId.reset();
    m_projectId.reset();
    if (o.value(QStringLiteral("client_id")).isDouble())
        m_clientId = qint64(o.value(QStringLiteral("client_id")).toDouble());
    if (o.value(QStringLiteral("project_id")).isDouble())
        m_projectId = qint64(o.value(QStringLiteral("project_id")).toDouble());
    return true;
}

} // namespace brivane
