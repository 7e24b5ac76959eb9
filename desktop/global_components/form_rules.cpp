/*
 * Builds the checks that forms attach to their inputs, plus the messages for date order and failed
 * saves. text() and amount() return closures that capture their limits by value, so they can
 * outlive the call that made them. An empty string means the value passed, and messages are looked
 * up when a check runs, in the language current at that time.
 */
#include "global_components/form_rules.h"

#include "helpers/locale_number.h"
#include "translations.h"

namespace brivane::form_rules {

namespace {
QString tr_(const char *key)
{
    return allTranslations().text(QLatin1String(key));
}
} // namespace

QString tooLong(const QString &text, int max)
{
    // The service counts characters, not UTF-16 units.
    return text.toUcs4().size() > max ? tr_("textTooLong").replace(QStringLiteral("%1"), QString::number(max))
                                      : QString();
}

FormKey::TextRule text(int max, bool required, int min)
{
    return [max, required, min](const QString &value) {
        const QString trimmed = value.trimmed();
        if (trimmed.isEmpty())
            return required ? FormKey::requiredMessage() : QString();
        if (min > 0 && trimmed.size() < min)
            return tr_("enterMoreLetter3");
        // The upper limit counts the text as typed, outer spaces included, while the minimum above
        // looks at the trimmed text.
        return tooLong(value, max);
    };
}

FormKey::TextRule amount(Amount kind)
{
    return [kind](const QString &value) {
        const LocaleNumber::Reading reading = LocaleNumber::read(value);
        switch (reading.problem) {
        case LocaleNumber::Problem::Empty:
            // An empty field is an error only where an amount above zero is required.
            return kind == Amount::AboveZero ? FormKey::requiredMessage() : QString();
        case LocaleNumber::Problem::Malformed:
            return tr_("numberFormatInvalid");
        case LocaleNumber::Problem::Negative:
            return tr_(kind == Amount::AboveZero ? "amountWithoutSign" : "numberNotNegative");
        case LocaleNumber::Problem::TooLarge:
            return tr_("numberTooLarge");
        case LocaleNumber::Problem::None:
            break;
        }
        // Every reading with a problem has returned by now, so the value is dereferenced only for
        // a number that was read. Zero is refused here for AboveZero.
        if (kind == Amount::AboveZero && !(*reading.value > 0))
            return tr_("amountAboveZero");
        return QString();
    };
}

QString dateOrder(const std::optional<QDateTime> &start, const std::optional<QDateTime> &end)
{
    if (!start || !end || !start->isValid() || !end->isValid())
        return {};
    // Only the calendar days are compared, so a start at 10:00 and an end at 09:00 on the same day
    // pass.
    return start->date() > end->date() ? tr_("startAfterEnd") : QString();
}

QString saveFailure(const ApiError &error)
{
    switch (error.kind) {
    case ApiErrorKind::NoSession:
        return tr_("saveFailedSession");
    case ApiErrorKind::Network:
        return tr_("saveFailedNetwork");
    case ApiErrorKind::Timeout:
        return tr_("saveFailedTimeout");
    case ApiErrorKind::Refused:
        // The service's own words are quoted only when there are any; a blank message falls back
        // to the general sentence.
        if (!error.message.trimmed().isEmpty())
            return tr_("saveFailedRefused").replace(QStringLiteral("%1"), error.message.trimmed());
        return tr_("saveFailedOther");
    case ApiErrorKind::Malformed:
        break;
    }
    return tr_("saveFailedOther");
}

} // namespace brivane::form_rules
