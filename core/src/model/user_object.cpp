/*
 * Converts a user record from JSON and back, with its four fields optional throughout.
 */
#include "model/user_object.h"

#include "model/json_reading.h"

namespace brivane {

UserObject UserObject::fromMysqlDatabase(const QJsonObject &json)
{
    return fromMysqlDatabase(JsonObjectRef(json));
}

UserObject UserObject::fromMysqlDatabase(const JsonObjectRef &json)
{
    // Declared outside the try, so when reading stops at, say, "email", the id and name already
    // read are returned and the other two stay empty; the caller gets a partial user, not a
    // RecordReadStop.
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

} // namespace brivane
