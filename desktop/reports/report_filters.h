#pragma once

#include "app_export.h"
#include "reports/report.h"

#include <QDate>
#include <QString>

namespace brivane {

// What the report shows: the kind of period and the day it starts from, or
// an explicit range, and optionally one client or one project. It knows its
// neighbours (previous and next period) and its form in the preference store.
class BRIVANE_APP_EXPORT ReportFilters
{
public:
    static inline const QString preferenceKey = QStringLiteral("reportFilters");

    ReportFilters();

    [[nodiscard]] ReportPeriod period() const { return m_period; }
    [[nodiscard]] QDate from() const;
    [[nodiscard]] QDate to() const;
    [[nodiscard]] std::optional<qint64> clientId() const { return m_clientId; }
    [[nodiscard]] std::optional<qint64> projectId() const { return m_projectId; }

    // A day, week or month keeps the period holding `anchor`; a range keeps
    // what it held.
    void setPeriod(ReportPeriod period);
    // False when `to` is before `from` or either is not a date.
    bool setRange(const QDate &from, const QDate &to);
    void setClientId(std::optional<qint64> id);
    void setProjectId(std::optional<qint64> id);
    void step(int direction); // -1 previous, +1 next
    void setFirstDayOfWeek(Qt::DayOfWeek day) { m_firstDay = day; }

    [[nodiscard]] ReportFilter filter() const;

    // The form kept between runs (JSON text); an unreadable text leaves the
    // filters as they are and says false.
    [[nodiscard]] QString toText() const;
    bool fromText(const QString &text);

    friend bool operator==(const ReportFilters &, const ReportFilters &) = default;

private:
    ReportPeriod m_period = ReportPeriod::Month;
    QDate m_anchor;  // a day inside the shown day, week or month
    QDate m_rangeTo; // the end of a custom range (m_anchor is its start)
    std::optional<qint64> m_clientId;
    std::optional<qint64> m_projectId;
    Qt::DayOfWeek m_firstDay = Qt::Monday;
};

} // namespace brivane
