#pragma once

#include "app_export.h"

#include <QDateTime>
#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace brivane {

// The calendar rules behind the date field's month / day / year wheels, so
// the QML picker only lays the wheels out: which years exist, how many days a
// month has, which date three wheel positions make, and how a date is shown.
class BRIVANE_APP_EXPORT DateWheels : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // Translation keys of the twelve months, January first.
    Q_PROPERTY(QStringList monthKeys READ monthKeys CONSTANT)

public:
    static constexpr int kFirstYear = 2000;
    static constexpr int kDaysAhead = 1095;

    explicit DateWheels(QObject *parent = nullptr)
        : QObject(parent)
    {
    }

    [[nodiscard]] static QStringList monthKeys();
    // The wheel's last year: `lastYear` when given (> 0), else the year of
    // the day 1,095 days after today.
    Q_INVOKABLE [[nodiscard]] static int lastYear(int lastYear);
    Q_INVOKABLE [[nodiscard]] static QVariantList years(int lastYear);
    Q_INVOKABLE [[nodiscard]] static int daysInMonth(int year, int month);
    // The local start of the day the wheels point at; a day past the end of
    // the month (31 when February is chosen) becomes the month's last day.
    Q_INVOKABLE [[nodiscard]] static QDateTime compose(int year, int month, int day);
    // "MM/dd/yyyy"; "" for no date.
    Q_INVOKABLE [[nodiscard]] static QString format(const QVariant &date);
    // Where the wheels start: the shown date, else today.
    Q_INVOKABLE [[nodiscard]] static QDateTime startOf(const QVariant &date);
};

} // namespace brivane
