#pragma once

#include <QLocale>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace brivane {

// Amounts that are summed (reports, and next invoices) are whole minor units
// of their currency: cents for the dollar, kuruş for the lira, yen for the
// yen. A double is only ever converted once, where a wire value enters, and
// every sum is a sum of integers.
struct Money
{
    qint64 minor = 0;
    int digits = 2; // the currency's decimals: 2 for USD, 0 for JPY, 3 for KWD

    friend bool operator==(const Money &, const Money &) = default;
};

namespace money {

// The currency's number of decimals as ICU knows it (ISO 4217 code); 2 for
// a code ICU does not know or an empty one.
[[nodiscard]] int minorDigits(const QString &currencyCode);

// 10^digits, for digits 0..6.
[[nodiscard]] qint64 unit(int digits);

// A wire amount (a double such as 45.5 or 0.285) in minor units, rounded
// half away from zero on its shortest decimal form, so 0.285 gives 29 cents
// rather than the 28 that 0.285 * 100 in binary would give. Nothing for a
// value that is not finite or does not fit.
[[nodiscard]] std::optional<qint64> fromDouble(double amount, int digits);

// numerator / denominator rounded half away from zero (denominator > 0).
// The one rounding step of a report line: rate x minutes / 60, or a budget's
// share budget x minutes / all minutes.
[[nodiscard]] qint64 divideRounded(qint64 numerator, qint64 denominator);

// a * b / c rounded half away from zero, without overflow for report sizes
// (128-bit intermediate).
[[nodiscard]] qint64 mulDivRounded(qint64 a, qint64 b, qint64 c);

// "3800.00" / "-12.5" style: the minor units as a plain decimal with a
// point and exactly `digits` decimals, no grouping. For files that programs
// read (CSV).
[[nodiscard]] QString plainDecimal(qint64 minor, int digits);

// The number in the locale's form with its grouping and the currency's
// decimals: "3,800.00" in English, "3.800,00" in Turkish, "1,500" for yen.
[[nodiscard]] QString localeDecimal(qint64 minor, int digits, const QLocale &locale);

// The amount with its symbol: `pattern` is the language's order of number
// (%1) and symbol (%2), "%2%1" in English ("$3,800.00"), "%1 %2" in Turkish
// ("3.800,00 ₺"); a negative amount leads with the locale's minus sign.
[[nodiscard]] QString format(qint64 minor, int digits, const QString &symbol, const QLocale &locale,
                             const QString &pattern);

} // namespace money

} // namespace brivane
