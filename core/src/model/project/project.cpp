/*
 * Converts projects between JSON and records and formats their price. Dates and amounts are read
 * leniently: bad text leaves just that one field unset, while a RecordReadStop ends the whole
 * reading and returns what was filled so far. Writing keeps id, name, client id and status at the
 * top level and moves the rest into key/value pairs under "fields".
 */
#include "model/project/project.h"

#include "model/fields.h"
#include "model/json_reading.h"

namespace brivane {

namespace {
// Project dates and amounts arrive as text; text that does not parse is
// simply no value, but a value that is not text at all stops the reading.
std::optional<QDateTime> lenientDate(const JsonFieldReader &r, const char *key)
{
    const auto text = r.optText(key);
    return text ? parseIsoDateTime(*text) : std::nullopt;
}

std::optional<double> lenientAmount(const JsonFieldReader &r, const char *key)
{
    const auto text = r.optText(key);
    return text ? parseDoubleLenient(*text) : std::nullopt;
}

// An unset date is written as an explicit null, so its pair stays in the "fields" list instead of
// vanishing.
QJsonValue dateOrNull(const std::optional<QDateTime> &date)
{
    return date ? QJsonValue(toIso8601WithMillis(*date)) : QJsonValue(QJsonValue::Null);
}
} // namespace

Project Project::fromMysqlDatabase(const QJsonObject &json)
{
    return fromMysqlDatabase(JsonObjectRef(json));
}

Project Project::fromMysqlDatabase(const JsonObjectRef &json)
{
    Project p;
    try {
        const JsonFieldReader r(json, "Project");
        p.id = r.optInt("id");
        p.name = r.optText("name");
        p.clientId = r.optInt("client_id");
        p.clientName = r.optText("client_name");
        // A start_date that is not text stops here: id, name and client are already set, but the
        // later dates, amounts, currency and note stay unset.
        p.startDate = lenientDate(r, "start_date");
        p.endDate = lenientDate(r, "end_date");
        p.hourlyRate = lenientAmount(r, "hourly_rate");
        p.totalBudget = lenientAmount(r, "total_budget");
        p.currency = r.optText("currency");
        p.currencySymbol = r.optText("currency_symbol");
        p.privateNote = r.optText("private_note");
        const auto status = r.optText("status");
        // A missing status means active. The member also starts as active, so a reading that
        // stopped earlier ends with the same status.
        p.status = status ? projectStatusFromJson(*status) : ProjectStatus::active;
    } catch (const RecordReadStop &e) {
        logReadStop("Project", e);
    }
    return p;
}

OrderedJsonObject Project::toJson() const
{
    OrderedJsonObject o;
    o.insert(QStringLiteral("id"), jsonOrNull(id));
    o.insert(QStringLiteral("name"), jsonOrNull(name));
    o.insert(QStringLiteral("client_id"), jsonOrNull(clientId));
    o.insert(QStringLiteral("status"), status ? QJsonValue(projectStatusToJson(*status)) : QJsonValue(QJsonValue::Null));
    // The client's name is left out on purpose of the record's read-only clientName; the client is
    // written by its id alone.
    o.insert(QStringLiteral("fields"), fieldPairs({
                                           {QStringLiteral("start_date"), dateOrNull(startDate)},
                                           {QStringLiteral("end_date"), dateOrNull(endDate)},
                                           {QStringLiteral("private_note"), jsonOrNull(privateNote)},
                                           {QStringLiteral("hourly_rate"), jsonOrNull(hourlyRate)},
                                           {QStringLiteral("total_budget"), jsonOrNull(totalBudget)},
                                           {QStringLiteral("currency"), jsonOrNull(currency)},
                                           {QStringLiteral("currency_symbol"), jsonOrNull(currencySymbol)},
                                       }));
    return o;
}

QString Project::getRateOrBudget() const
{
    // The test is whether a rate is set, not whether it is above zero: a rate of 0 with a budget
    // of 500 shows 0.00.
    const std::optional<double> amount = hourlyRate ? hourlyRate : totalBudget;
    if (!amount)
        return {};
    // The prefix is currency, not currencySymbol, with no space between: "EUR" and 45.5 give
    // "EUR45.50".
    return currency.value_or(QString()) + QString::number(*amount, 'f', 2);
}

QString Project::toString() const
{
    return QStringLiteral("Project { Projectname: ") + idText(id) + QStringLiteral(" }");
}

} // namespace brivane
