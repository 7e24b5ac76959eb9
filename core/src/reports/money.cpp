/*
 * Turns wire doubles into whole minor units, scales those integers with one rounding step, and
 * prints them back as text. An amount enters through fromDouble with the digits minorDigits found
 * for its currency, and the same digits must go with it to the printing functions, because the
 * integer alone does not say where its point stands. Halves round away from zero, since the
 * rounding works on the magnitude and puts the sign back last.
 */
#include "reports/money.h"

#include <unicode/ucurr.h>

#include <cmath>
#include <limits>

namespace brivane::money {

int minorDigits(const QString &currencyCode)
{
    const QString code = currencyCode.trimmed().toUpper();
    if (code.size() != 3)
        return 2;
    UChar iso[4] = {code[0].unicode(), code[1].unicode(), code[2].unicode(), 0};
    UErrorCode status = U_ZERO_ERROR;
    const int32_t digits = ucurr_getDefaultFractionDigits(iso, &status);
    // The cap at 6 keeps the result inside the range unit() is declared for.
    if (U_FAILURE(status) || digits < 0 || digits > 6)
        return 2;
    return digits;
}

qint64 unit(int digits)
{
    qint64 u = 1;
    for (int i = 0; i < digits; ++i)
        u *= 10;
    return u;
}

std::optional<qint64> fromDouble(double amount, int digits)
{
    if (!std::isfinite(amount) || std::fabs(amount) > 1e15)
        return std::nullopt;
    // The shortest decimal that reads back as this double is what the user
    // typed and what the service stored; round that text, not the binary.
    const QString text = QString::number(std::fabs(amount), 'f', QLocale::FloatingPointShortest);
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    const QString whole = point < 0 ? text : text.left(point);
    QString fraction = point < 0 ? QString() : text.mid(point + 1);
    // The first dropped digit decides: 1.005 with two digits is read as "1" + "00", and the 5
    // behind it lifts 100 to 101.
    const bool roundUp = fraction.size() > digits && fraction[digits] >= QLatin1Char('5');
    fraction = fraction.left(digits).leftJustified(digits, QLatin1Char('0'));
    bool ok = false;
    // Joined without the point, the digits are the minor units. An amount under the limit above
    // can still fail here: 1e15 with four decimals needs 1e19, more than 64 bits hold.
    qint64 minor = (whole + fraction).toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    if (roundUp)
        ++minor;
    return amount < 0 ? -minor : minor;
}

qint64 divideRounded(qint64 numerator, qint64 denominator)
{
    const bool negative = numerator < 0;
    const qint64 n = negative ? -numerator : numerator;
    const qint64 q = (n + denominator / 2) / denominator;
    return negative ? -q : q;
}

qint64 mulDivRounded(qint64 a, qint64 b, qint64 c)
{
    // 5000 a unit x 50 / 60 is 250000 / 60; adding half of 60 first gives 4167, not 4166. c must
    // be positive.
    const __int128 product = static_cast<__int128>(a) * b;
    const bool negative = product < 0;
    const __int128 n = negative ? -product : product;
    const __int128 q = (n + c / 2) / c;
    return static_cast<qint64>(negative ? -q : q);
}

QString plainDecimal(qint64 minor, int digits)
{
    const bool negative = minor < 0;
    // Negating as unsigned also holds for the lowest qint64, whose positive form does not fit in a
    // signed one.
    const quint64 magnitude = negative ? 0 - static_cast<quint64>(minor) : static_cast<quint64>(minor);
    const quint64 u = static_cast<quint64>(unit(digits));
    QString text = QString::number(magnitude / u);
    if (digits > 0)
        text += QLatin1Char('.') + QString::number(magnitude % u).rightJustified(digits, QLatin1Char('0'));
    return negative ? QLatin1Char('-') + text : text;
}

QString localeDecimal(qint64 minor, int digits, const QLocale &locale)
{
    // The sign is dropped here; format() puts it in front of the symbol.
    const quint64 magnitude = minor < 0 ? 0 - static_cast<quint64>(minor) : static_cast<quint64>(minor);
    const quint64 u = static_cast<quint64>(unit(digits));
    QString text = locale.toString(static_cast<qulonglong>(magnitude / u));
    if (digits > 0)
        text += locale.decimalPoint() + QString::number(magnitude % u).rightJustified(digits, QLatin1Char('0'));
    return text;
}

QString format(qint64 minor, int digits, const QString &symbol, const QLocale &locale, const QString &pattern)
{
    const QString number = localeDecimal(minor, digits, locale);
    // Both arguments go in with one arg() call, so a "%1" inside a symbol is not replaced in turn.
    QString text = pattern.isEmpty() ? symbol + number : QString(pattern).arg(number, symbol);
    if (symbol.isEmpty())
        text = number;
    return minor < 0 ? locale.negativeSign() + text : text;
}

} // namespace brivane::money
