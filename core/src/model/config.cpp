/*
 * Turns a decoded JSON record into a Config and back, and prints one as text. The QJsonObject
 * overload wraps its argument and passes it to the other, which does the reading. A RecordReadStop
 * is logged, not passed on, and the caller gets whatever was read before it.
 */
#include "model/config.h"

#include "model/json_reading.h"

#include <QJsonDocument>

namespace brivane {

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
        c.value = r.raw("value");
        // Undefined becomes null, so a record has one form for "no value". If reading stops
        // earlier, value keeps its default, which is null too.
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
    QString shown;
    // Scalars are handled one by one because a QJsonDocument holds only an object or an array at
    // its root; those two reach the last branch.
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

} // namespace brivane
