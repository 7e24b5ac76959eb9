#pragma once

#include <QChar>
#include <QString>

#include <optional>

namespace brivane {

// How numbers are written in an interface language: the decimal separator
// and the optional thousands grouping ("1,500.50" in English, "1.500,50" in
// Turkish). Every number field of the forms reads and shows its value this
// way, so that a separator is never dropped or taken for the other one.
struct NumberFormat {
    QChar decimal = QLatin1Char('.');
    QChar group = QLatin1Char(',');

    // The format of a language code ("tr", "en", "tr_TR"); English for any
    // language without its own.
    [[nodiscard]] static NumberFormat forLanguage(const QString &language);
    // The format of the interface language now.
    [[nodiscard]] static NumberFormat current();
};

// Reads and writes the non-negative decimal numbers of the forms (rates,
// budgets, amounts). What does not read as one number in the format is
// refused with the reason, never turned into 0 or into another number.
class LocaleNumber
{
public:
    enum class Problem {
        None,
        Empty,      // nothing but spaces
        Malformed,  // anything but digits, grouping and one decimal part
        Negative,   // a minus sign: the direction of money is not typed
        TooLarge,   // beyond what the service accepts
    };
    struct Reading {
        std::optional<double> value;
        Problem problem = Problem::None;
        [[nodiscard]] bool ok() const { return problem == Problem::None; }
    };

    // The service refuses numbers of this size and above.
    static constexpr double kLimit = 1e13;

    // Leading and trailing spaces are ignored; the integer part is either
    // plain digits or grouped by threes ("1500" and "1,500" in English);
    // the decimal part follows the decimal separator (".5" is 0.5).
    [[nodiscard]] static Reading read(const QString &text, NumberFormat format);
    [[nodiscard]] static Reading read(const QString &text) { return read(text, NumberFormat::current()); }

    // A value as the fields show it: grouped by threes, with two decimals
    // when it has a fraction (more when it needs them), none otherwise;
    // 1500.5 gives "1,500.50" in English and "1.500,50" in Turkish.
    [[nodiscard]] static QString write(double value, NumberFormat format);
    [[nodiscard]] static QString write(double value) { return write(value, NumberFormat::current()); }
};

} // namespace brivane
