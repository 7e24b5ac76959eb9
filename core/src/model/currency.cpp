/*
 * Reads a currency record from decoded JSON and writes it back in a fixed field order. Both
 * readers end in the JsonObjectRef overload, which logs a RecordReadStop and returns the partly
 * filled record.
 */
#include "model/currency.h"

#include "model/json_reading.h"

namespace brivane {

Currency Currency::fromMysqlDatabase(const QJsonObject &json)
{
    return fromMysqlDatabase(JsonObjectRef(json));
}

Currency Currency::fromMysqlDatabase(const JsonObjectRef &json)
{
    Currency c;
    try {
        const JsonFieldReader r(json, "Currency");
        // The order decides what survives a stop: if "code" stops the reading, id and name stay
        // filled while code and symbols stay empty.
        c.id = r.optInt("id");
        c.name = r.optText("name");
        c.code = r.optText("code");
        c.symbols = r.optText("symbols");
    } catch (const RecordReadStop &e) {
        logReadStop("Currency", e);
    }
    return c;
}

OrderedJsonObject Currency::toJson() const
{
    OrderedJsonObject o;
    o.insert(QStringLiteral("id"), jsonOrNull(id));
    o.insert(QStringLiteral("name"), jsonOrNull(name));
    o.insert(QStringLiteral("code"), jsonOrNull(code));
    o.insert(QStringLiteral("symbols"), jsonOrNull(symbols));
    return o;
}

// The printed text identifies the currency by its id alone.
QString Currency::toString() const
{
    return QStringLiteral("Currency { Currencyname: ") + idText(id) + QStringLiteral(" }");
}

} // namespace brivane
