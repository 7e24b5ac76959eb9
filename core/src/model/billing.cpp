/*
 * Billing JSON from the service is read strictly into plain structs: a missing key or a wrong type
 * throws RecordReadStop. The typed readers all go through one checking helper, and BillingChoices
 * builds its lists from the two per-entry readers. Reading checks types only; whether a rule's
 * values are acceptable is a separate question for valid().
 */
#include "model/billing.h"

#include "model/json_reading.h"

#include <QJsonArray>

#include <algorithm>
#include <array>

namespace brivane {

namespace {

// `is` is the type test to apply. A missing key gives an undefined value, which fails each test
// used here, so it throws like a wrong type. The value is kept in the caller's `slot` because the
// returned reference must outlive this call.
const QJsonValue &member(const QJsonObject &json, const char *key, bool (QJsonValue::*is)() const,
                         const char *expected, QJsonValue &slot)
{
    slot = json.value(QLatin1String(key));
    if (!(slot.*is)())
        throw RecordReadStop(std::string("billing: \"") + key + "\" is not " + expected);
    return slot;
}

// A missing list throws, while an empty one is fine and yields no entries.
QJsonArray arrayOf(const QJsonObject &json, const char *key)
{
    QJsonValue slot;
    return member(json, key, &QJsonValue::isArray, "a list", slot).toArray();
}

QJsonObject objectIn(const QJsonValue &value)
{
    if (!value.isObject())
        throw RecordReadStop("billing: an entry is not an object");
    return value.toObject();
}

qint64 wholeNumber(const QJsonObject &json, const char *key)
{
    QJsonValue slot;
    const double n = member(json, key, &QJsonValue::isDouble, "a number", slot).toDouble();
    // JSON numbers arrive as doubles. 15.0 survives the round trip through an integer; 7.5 becomes
    // 7, differs and is refused.
    if (n != static_cast<double>(static_cast<qint64>(n)))
        throw RecordReadStop(std::string("billing: \"") + key + "\" is not a whole number");
    return static_cast<qint64>(n);
}

QString textOf(const QJsonObject &json, const char *key)
{
    QJsonValue slot;
    return member(json, key, &QJsonValue::isString, "text", slot).toString();
}

bool flag(const QJsonObject &json, const char *key)
{
    QJsonValue slot;
    return member(json, key, &QJsonValue::isBool, "true or false", slot).toBool();
}

} // namespace

// A rounding_minutes of 7 is read without complaint here, and valid() then returns false for it.
ProjectBilling ProjectBilling::fromJson(const QJsonObject &json)
{
    ProjectBilling out;
    out.projectId = wholeNumber(json, "project_id");
    out.roundingMode = textOf(json, "rounding_mode");
    out.roundingMinutes = static_cast<int>(wholeNumber(json, "rounding_minutes"));
    out.roundingScope = textOf(json, "rounding_scope");
    out.billableDefault = flag(json, "billable_default");
    return out;
}

bool ProjectBilling::validMode(const QString &mode)
{
    static const std::array<QLatin1String, 4> modes{QLatin1String("none"), QLatin1String("up"),
                                                    QLatin1String("nearest"), QLatin1String("down")};
    // The comparison is exact, so "Up" is not a valid mode.
    return std::find(modes.begin(), modes.end(), mode) != modes.end();
}

bool ProjectBilling::validMinutes(int minutes)
{
    static constexpr std::array<int, 7> intervals{1, 5, 6, 10, 15, 30, 60};
    return std::find(intervals.begin(), intervals.end(), minutes) != intervals.end();
}

bool ProjectBilling::validScope(const QString &scope)
{
    return scope == QLatin1String("entry") || scope == QLatin1String("total");
}

bool ProjectBilling::valid() const
{
    return validMode(roundingMode) && validMinutes(roundingMinutes) && validScope(roundingScope);
}

bool ProjectBilling::sameRule(const ProjectBilling &other) const
{
    return roundingMode == other.roundingMode && roundingMinutes == other.roundingMinutes
        && roundingScope == other.roundingScope && billableDefault == other.billableDefault;
}

LogBilling LogBilling::fromJson(const QJsonObject &json)
{
    LogBilling out;
    out.logId = wholeNumber(json, "log_id");
    // Null leaves `billable` unset, so the log follows its project. A missing key is undefined
    // rather than null and throws.
    const QJsonValue billable = json.value(QLatin1String("billable"));
    if (billable.isBool())
        out.billable = billable.toBool();
    else if (!billable.isNull())
        throw RecordReadStop("billing: \"billable\" is neither true, false nor null");
    return out;
}

// One bad entry throws and abandons the whole answer, so a caller never gets a partly read list.
BillingChoices BillingChoices::fromJson(const QJsonObject &json)
{
    BillingChoices out;
    for (const QJsonValue &entry : arrayOf(json, "projects"))
        out.projects.push_back(ProjectBilling::fromJson(objectIn(entry)));
    for (const QJsonValue &entry : arrayOf(json, "logs"))
        out.logs.push_back(LogBilling::fromJson(objectIn(entry)));
    return out;
}

} // namespace brivane
