/*
 * Converts between typed amounts and doubles, with separators chosen by language. Reading checks
 * the shape of the whole text first and only then converts a copy rewritten in C notation, so a
 * misplaced separator gives an error and not a different number. Writing starts from the C
 * notation and adds padding, grouping and the language's separators.
 */
#include "helpers/locale_number.h"

#include "translations.h"

#include <QLocale>

#include <cmath>

namespace brivane {

NumberFormat NumberFormat::forLanguage(const QString &language)
{
    // Only the part before the first underscore or hyphen counts, so "tr_TR", "tr-TR" and "TR" all
    // match.
    if (language.section(QLatin1Char('_'), 0, 0).section(QLatin1Char('-'), 0, 0).compare(QLatin1String("tr"), Qt::CaseInsensitive) == 0)
        return {QLatin1Char(','), QLatin1Char('.')};
    return {QLatin1Char('.'), QLatin1Char(',')};
}

NumberFormat NumberFormat::current()
{
    return forLanguage(allTranslations().currentLanguage());
}

namespace {
bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool allDigits(QStringView text)
{
    // Empty text passes, so callers test for emptiness themselves.
    for (QChar c : text) {
        if (!isAsciiDigit(c))
            return false;
    }
    return true;
}

// Digits alone, or groups of three after a first group of one to three.
bool validIntegerPart(QStringView text, QChar group)
{
    if (!text.contains(group))
        return allDigits(text);
    // "1,500" splits into "1" and "500" and passes; "1,50" fails on its last group and ",500" on
    // its empty first one.
    const auto parts = text.split(group);
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QStringView part = parts[i];
        const bool sized = i == 0 ? part.size() >= 1 && part.size() <= 3 : part.size() == 3;
        if (!sized || !allDigits(part))
            return false;
    }
    return true;
}

bool isMinus(QChar c)
{
    // Accepts the Unicode minus sign as well as the ASCII hyphen.
    return c == QLatin1Char('-') || c == QChar(0x2212);
}
} // namespace

LocaleNumber::Reading LocaleNumber::read(const QString &text, NumberFormat format)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {std::nullopt, Problem::Empty};
    QStringView body(trimmed);
    const bool negative = isMinus(body.front());
    if (negative)
        body = body.mid(1).trimmed();
    // Only the first decimal separator splits the text; a second one stays in the fraction and
    // fails the digit test there.
    const qsizetype decimalAt = body.indexOf(format.decimal);
    const QStringView integerPart = decimalAt < 0 ? body : body.left(decimalAt);
    const QStringView fraction = decimalAt < 0 ? QStringView() : body.mid(decimalAt + 1);
    const bool shaped = (decimalAt < 0 || (!fraction.isEmpty() && allDigits(fraction)))
                        && (!integerPart.isEmpty() || decimalAt >= 0)
                        && (integerPart.isEmpty() || validIntegerPart(integerPart, format.group));
    if (!shaped)
        return {std::nullopt, Problem::Malformed};
    // Comes after the shape test, so "-5" is Negative while "-x" or a lone "-" is Malformed.
    if (negative)
        return {std::nullopt, Problem::Negative};
    QString plain = integerPart.toString().remove(format.group);
    if (plain.isEmpty())
        plain = QStringLiteral("0");
    if (!fraction.isEmpty())
        plain += QLatin1Char('.') + fraction.toString();
    bool ok = false;
    const double value = plain.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return {std::nullopt, Problem::Malformed};
    if (value >= kLimit)
        return {std::nullopt, Problem::TooLarge};
    return {value, Problem::None};
}

QString LocaleNumber::write(double value, NumberFormat format)
{
    if (!std::isfinite(value))
        return {};
    const bool negative = value < 0;
    // The shortest text that reads back as the same double, in C form.
    QString plain = QString::number(std::fabs(value), 'f', QLocale::FloatingPointShortest);
    QString integerPart = plain.section(QLatin1Char('.'), 0, 0);
    QString fraction = plain.contains(QLatin1Char('.')) ? plain.section(QLatin1Char('.'), 1) : QString();
    // Pads 0.5 to "50" but leaves the three decimals of 0.125 alone.
    if (!fraction.isEmpty() && fraction.size() < 2)
        fraction += QString(2 - fraction.size(), QLatin1Char('0'));
    QString grouped;
    for (qsizetype i = 0; i < integerPart.size(); ++i) {
        // A separator goes in where the digits left are a multiple of three: in "1500" that is
        // before the 5.
        if (i > 0 && (integerPart.size() - i) % 3 == 0)
            grouped += format.group;
        grouped += integerPart[i];
    }
    QString out = negative ? QStringLiteral("-") + grouped : grouped;
    if (!fraction.isEmpty())
        out += format.decimal + fraction;
    return out;
}

} // namespace brivane
