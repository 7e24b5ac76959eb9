/*
 * Reads a transaction from JSON, writes it back in the shape used for sending, and formats its
 * price and date. The two shapes differ: reading takes whole currency and project objects, while
 * writing sends only their ids and puts the name into the "fields" pairs. A RecordReadStop ends
 * the reading early, and toJson refuses a record that lacks currency, status or date.
 */
#include "model/transaction_object.h"

#include "helpers/date_format.h"
#include "helpers/logging.h"
#include "model/fields.h"
#include "model/json_reading.h"

#include <cmath>

namespace brivane {

TransactionObject TransactionObject::fromMysqlDatabase(const QJsonObject &json)
{
    return fromMysqlDatabase(JsonObjectRef(json));
}

TransactionObject TransactionObject::fromMysqlDatabase(const JsonObjectRef &json)
{
    TransactionObject t;
    try {
        const JsonFieldReader r(json, "TransactionObject");
        t.id = r.optInt("id");
        t.name = r.optText("name");
        t.price = parseDoubleStrict(r.requiredText("price"), "price");
        // The SharedOptional takes over the pointer from readShared, so the currency itself is not
        // copied into the record.
        t.currency = SharedOptional<Currency>(readShared<Currency>(r.requiredObject("currency")));
        t.type = incomeTypeFromJson(r.requiredText("type"));
        t.status = transactionStatusFromJson(r.requiredText("status"));
        // Project id and project are read after the date, so a stop here leaves both unset.
        t.date = requiredIsoDate(r, "date");
        t.projectId = r.optInt("project_id");
        if (auto project = r.optObject("project"))
            t.project = SharedOptional<Project>(readShared<Project>(*project));
    } catch (const RecordReadStop &e) {
        logReadStop("TransactionObject", e);
    }
    return t;
}

OrderedJsonObject TransactionObject::toJson() const
{
    if (!currency)
        throw IncompleteRecordError("TransactionObject.toJson: currency is not set");
    if (!status)
        throw IncompleteRecordError("TransactionObject.toJson: status is not set");
    if (!date)
        throw IncompleteRecordError("TransactionObject.toJson: date is not set");
    // project is tested before project->id because an empty SharedOptional yields a null pointer.
    const std::optional<qint64> writtenProjectId = (project && project->id) ? project->id : projectId;
    OrderedJsonObject o;
    // The price is not among the checks above, so a record without one is still written. The id
    // and type are read but not written.
    o.insert(QStringLiteral("price"), jsonOrNull(price));
    o.insert(QStringLiteral("currency_id"), jsonOrNull(currency->id));
    o.insert(QStringLiteral("project_id"), jsonOrNull(writtenProjectId));
    o.insert(QStringLiteral("status"), transactionStatusToJson(*status));
    o.insert(QStringLiteral("date"), toUnpaddedDate(*date));
    o.insert(QStringLiteral("fields"), fieldPairs({{QStringLiteral("name"), jsonOrNull(name)}}));
    return o;
}

QString TransactionObject::getPrice() const
{
    if (!price || !currency || !currency->symbols) {
        qCDebug(lcRecords).noquote() << toString() << "has no price or currency symbol to show";
        return {};
    }
    // Whole units, truncated toward zero; a negative zero shows no sign.
    const double whole = std::trunc(std::fabs(*price));
    const QString text = *currency->symbols + QString::number(whole, 'f', 0);
    return *price < 0 ? QStringLiteral("-") + text : text;
}

QString TransactionObject::getFormattedDate() const
{
    if (!date)
        return {};
    return formatDateSkeleton(*date);
}

QString TransactionObject::toString() const
{
    return QStringLiteral("TransactionObject { Transactionname: ") + idText(id) + QStringLiteral(" }");
}

} // namespace brivane
