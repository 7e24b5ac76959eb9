/*
 * Converts currencies, configuration entries and users between JSON and records, and builds the
 * key/value pairs that other records send under "fields". The three readers work alike: fields are
 * assigned in order, and a RecordReadStop is passed to logReadStop and ends the reading, so the
 * record comes back with what was set before it. The writers insert every key even when its value
 * is unset; BackendFields is the exception and leaves its key out.
 */
#include "model/config.h"
#include "model/currency.h"
#include "model/fields.h"
#include "model/json_reading.h"
#include "model/user_object.h"

#include <QJsonDocument>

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
        // Symbols are read last, so a stop at any earlier field also leaves the currency without a
        // symbol, and TransactionObject::getPrice then returns an empty string.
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

QString Currency::toString() const
{
    return QStringLiteral("Currency { Currencyname: ") + idText(id) + QStringLiteral(" }");
}

Config Config::fromMysqlDatabase(const QJsonObject &json)
{
    return fromMysqlDatabase(JsonObjectRef(json));
}

Config Config::fromMysqlDatabase(const JsonObjectRef &json)
{
    Config c;
    try {
        const JsonFieldReader r(json, "Config");
        c.key = r.optText("key");
        // Taken as it is, without a type check, because a configuration value may be text, a
        // number, a flag, an array or an object.
        c.value = r.raw("value");
        // Undefined is turned into null so that "no value" has one form. It also keeps the key
        // readable after toJson: QJsonObject::insert removes a key that is given an undefined
        // value.
        if (c.value.isUndefined())
            c.value = QJsonValue(QJsonValue::Null);
    } catch (const RecordReadStop &e) {
        logReadStop("Config", e);
    }
    return c;
}

OrderedJsonObject Config::toJson() const
{
    OrderedJsonObject o;
    o.insert(QStringLiteral("key"), jsonOrNull(key));
    o.insert(QStringLiteral("value"), value);
    return o;
}

QString Config::toString() const
{
    // Scalars are handled one by one because a QJsonDocument holds only an array or an object at
    // its top level; those two reach the last branch. Text is shown without quotes. Numbers use
    // QString::number's default of six significant digits, so 1234567 appears as 1.23457e+06.
    QString shown;
    if (value.isString())
        shown = value.toString();
    else if (value.isNull() || value.isUndefined())
        shown = QStringLiteral("null");
    else if (value.isDouble())
        shown = QString::number(value.toDouble());
    else if (value.isBool())
        shown = value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    else
        shown = QString::fromUtf8(QJsonDocument::fromVariant(value.toVariant()).toJson(QJsonDocument::Compact));
    return QStringLiteral("Config { config  name: ") + key.value_or(QStringLiteral("null")) +
           QStringLiteral(" config value: ") + shown + QStringLiteral(" }");
}

UserObject UserObject::fromMysqlDatabase(const QJsonObject &json)
{
    return fromMysqlDatabase(JsonObjectRef(json));
}

UserObject UserObject::fromMysqlDatabase(const JsonObjectRef &json)
{
    UserObject u;
    try {
        const JsonFieldReader r(json, "UserObject");
        u.id = r.optInt("id");
        u.name = r.optText("name");
        u.email = r.optText("email");
        u.language = r.optText("language");
    } catch (const RecordReadStop &e) {
        logReadStop("UserObject", e);
    }
    return u;
}

OrderedJsonObject UserObject::toJson() const
{
    OrderedJsonObject o;
    o.insert(QStringLiteral("id"), jsonOrNull(id));
    o.insert(QStringLiteral("name"), jsonOrNull(name));
    o.insert(QStringLiteral("email"), jsonOrNull(email));
    o.insert(QStringLiteral("language"), jsonOrNull(language));
    return o;
}

QString UserObject::toString() const
{
    return QStringLiteral("UserObject { UserObjectname: ") + idText(id) + QStringLiteral(" }");
}

OrderedJsonObject Fields::toJson() const
{
    OrderedJsonObject o;
    o.insert(QStringLiteral("key"), key);
    o.insert(QStringLiteral("value"), value);
    return o;
}

OrderedJsonObject BackendFields::toJson() const
{
    OrderedJsonObject o;
    // Unset fields give {}, while a set but empty list gives {"fields":[]}, so the receiver can
    // tell the two apart.
    if (fields) {
        std::vector<OrderedJsonObject> list;
        for (const auto &f : *fields)
            list.push_back(f.toJson());
        o.insert(QStringLiteral("fields"), list);
    }
    return o;
}

// Turns each pair into a {"key":...,"value":...} object, in the order given. The values are
// encoded right away, so the result does not depend on the initializer list, whose elements end
// with the calling expression.
std::vector<OrderedJsonObject> fieldPairs(std::initializer_list<Fields> pairs)
{
    std::vector<OrderedJsonObject> list;
    list.reserve(pairs.size());
    for (const auto &f : pairs)
        list.push_back(f.toJson());
    return list;
}

} // namespace brivane
