/*
 * Stateless calendar arithmetic for a picker with month, day and year wheels. compose() relies on
 * daysInMonth() to pull the day into range, and years() on lastYear() to settle its end. format()
 * and startOf() both treat a QVariant that yields no valid QDateTime as no date.
 */
#include "global_components/date_wheels.h"

#include <QDate>

namespace brivane {

QStringList DateWheels::monthKeys()
{
    return {QStringLiteral("january"), QStringLiteral("february"), QStringLiteral("march"),
            QStringLiteral("april"),   QStringLiteral("may"),      QStringLiteral("june"),
            QStringLiteral("july"),    QStringLiteral("august"),   QStringLiteral("september"),
            QStringLiteral("october"), QStringLiteral("november"), QStringLiteral("december")};
}

int DateWheels::lastYear(int lastYear)
{
    if (lastYear > 0)
        return lastYear;
    return QDate::currentDate().addDays(kDaysAhead).year();
}

QVariantList DateWheels::years(int last)
{
    QVariantList out;
    // A positive end before kFirstYear, such as 1999, gives an empty list.
    for (int year = kFirstYear; year <= lastYear(last); ++year)
        out.append(year);
    return out;
}

int DateWheels::daysInMonth(int year, int month)
{
    return QDate(year, month, 1).daysInMonth();
}

QDateTime DateWheels::compose(int year, int month, int day)
{
    const int days = daysInMonth(year, month);
    // Day 31 in February 2023 clamps to 28. An invalid month has 0 days, and the fallback to 1
    // keeps std::clamp's upper bound from dropping below its lower one.
    return QDate(year, month, std::clamp(day, 1, days > 0 ? days : 1)).startOfDay();
}

QString DateWheels::format(const QVariant &date)
{
    const QDateTime moment = date.toDateTime();
    return moment.isValid() ? moment.toString(QStringLiteral("MM/dd/yyyy")) : QString();
}

QDateTime DateWheels::startOf(const QVariant &date)
{
    const QDateTime moment = date.toDateTime();
    return moment.isValid() ? moment : QDate::currentDate().startOfDay();
}

} // namespace brivane
