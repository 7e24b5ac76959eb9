/*
 * Reads a feature suggestion with its optional author, writes it back as JSON and gives a masked
 * form of the author's address. A RecordReadStop is logged and the fields read so far are
 * returned. The author is read from "user" but written as "userObject", and isVoted is not
 * written.
 */
#include "model/feature_suggestion.h"

#include "model/json_reading.h"

namespace brivane {

FeatureSuggestion FeatureSuggestion::fromMysqlDatabase(const QJsonObject &json)
{
    return fromMysqlDatabase(JsonObjectRef(json));
}

FeatureSuggestion FeatureSuggestion::fromMysqlDatabase(const JsonObjectRef &json)
{
    FeatureSuggestion s;
    try {
        const JsonFieldReader r(json, "FeatureSuggestion");
        s.id = r.optInt("id");
        if (auto user = r.optObject("user"))
            s.userObject = UserObject::fromMysqlDatabase(*user);
        s.title = r.optText("title");
        s.description = r.optText("description");
        // The two required fields come last, so a stop at either one leaves the earlier fields
        // filled and this one at its default or read value.
        s.count = r.requiredInt("count");
        s.isVoted = r.requiredBool("isVoted");
    } catch (const RecordReadStop &e) {
        logReadStop("FeatureSuggestion", e);
    }
    return s;
}

OrderedJsonObject FeatureSuggestion::toJson() const
{
    OrderedJsonObject o;
    o.insert(QStringLiteral("id"), jsonOrNull(id));
    if (userObject)
        o.insert(QStringLiteral("userObject"), userObject->toJson());
    else
        o.insert(QStringLiteral("userObject"), QJsonValue(QJsonValue::Null));
    o.insert(QStringLiteral("title"), jsonOrNull(title));
    o.insert(QStringLiteral("description"), jsonOrNull(description));
    o.insert(QStringLiteral("count"), count);
    return o;
}

QString FeatureSuggestion::getUserEmail() const
{
    const QString anonym = QStringLiteral("Anonym");
    if (!userObject || !userObject->email)
        return anonym;
    const QString &email = *userObject->email;
    if (!email.contains(QLatin1Char('@')) || !email.contains(QLatin1Char('.')))
        return anonym;
    const QStringList parts = email.split(QLatin1Char('@'));
    const QString &local = parts.at(0);
    // at(1) exists because the address was checked for an "@" above.
    const QStringList domainPieces = parts.at(1).split(QLatin1Char('.'));
    // An address whose only dot sits in the local part has no second domain
    // piece to show; the service never stores such an address, so it stays
    // anonymous rather than half-masked.
    if (domainPieces.size() < 2)
        return anonym;
    // The last two characters of the local part are dropped: "sample" becomes "samp*****". The
    // lower bound of 0 matters for a single character, since left() with a negative count would
    // return the whole text.
    const QString masked = local.left(std::max<qsizetype>(0, local.size() - 2)) + QStringLiteral("*****");
    // Only the second domain piece is shown, so "mail.co.uk" appears as "*****.co".
    return masked + QStringLiteral("@*****.") + domainPieces.at(1);
}

QString FeatureSuggestion::toString() const
{
    return QStringLiteral("FeatureSuggestion { title: ") + idText(id) + QStringLiteral(" }");
}

} // namespace brivane
