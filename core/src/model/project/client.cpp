/*
 * Converts a client between the flat JSON object it is read from and the nested form it is written
 * in. On reading, every value is a top-level key; on writing, only id and name stay there and the
 * rest moves into a list of key/value pairs under "fields". A RecordReadStop ends the reading
 * early and the fields set so far are returned.
 */
#include "model/project/client.h"

#include "model/fields.h"
#include "model/json_reading.h"

namespace brivane {

Client Client::fromMysqlDatabase(const QJsonObject &json)
{
    return fromMysqlDatabase(JsonObjectRef(json));
}

Client Client::fromMysqlDatabase(const JsonObjectRef &json)
{
    Client c;
    try {
        const JsonFieldReader r(json, "Client");
        c.id = r.optInt("id");
        c.name = r.optText("name");
        c.whatsapp = r.optText("whatsapp");
        c.email = r.optText("email");
        c.phone = r.optText("phone");
        c.twitter = r.optText("twitter");
        c.linkedin = r.optText("linkedin");
        c.instagram = r.optText("instagram");
        c.privateNote = r.optText("private_note");
    } catch (const RecordReadStop &e) {
        logReadStop("Client", e);
    }
    return c;
}

OrderedJsonObject Client::toJson() const
{
    OrderedJsonObject o;
    o.insert(QStringLiteral("id"), jsonOrNull(id));
    o.insert(QStringLiteral("name"), jsonOrNull(name));
    // Each pair becomes an object such as {"key":"email","value":...}. An unset detail still gets
    // its entry, and the pairs are written in the order listed here, which differs from the
    // reading order above.
    o.insert(QStringLiteral("fields"), fieldPairs({
                                           {QStringLiteral("whatsapp"), jsonOrNull(whatsapp)},
                                           {QStringLiteral("phone"), jsonOrNull(phone)},
                                           {QStringLiteral("private_note"), jsonOrNull(privateNote)},
                                           {QStringLiteral("email"), jsonOrNull(email)},
                                           {QStringLiteral("twitter"), jsonOrNull(twitter)},
                                           {QStringLiteral("linkedin"), jsonOrNull(linkedin)},
                                           {QStringLiteral("instagram"), jsonOrNull(instagram)},
                                       }));
    return o;
}

QString Client::toString() const
{
    return QStringLiteral("Client { Clientname: ") + idText(id) + QStringLiteral(" }");
}

} // namespace brivane
