/*
 * Reads transactions and log entries from JSON, writes them back and formats their price, duration
 * and date for display. Both readers fill their fields in a fixed order and share strictDate,
 * which stops the reading on a date that does not parse. The stop is caught in the reader, so
 * callers get a partly filled record. The writers check the fields they need first and throw
 * IncompleteRecordError, which is where such a record is turned away.
 */
#include "model/log_object.h"
#include "helpers/logging.h"
#include "model/transaction_object.h"

#include "helpers/date_format.h"
#include "model/fields.h"
#include "model/json_reading.h"


#include <cmath>

namespace brivane {

namespace {
// Unlike the lenient dates of a project, a date that does not parse is no mere missing value here:
// the exception leaves every field after it unset.
QDateTime strictDate(const JsonFieldReader &r, const char *key)
{
    const QString text = r.requiredText(key);
    if (auto parsed = parseIsoDateTime(text))
        return *parsed;
    // Both placeholders are filled in a single arg call, so a "%2" inside the bad text stays as it
    // is; chained calls would replace it.
    throw RecordReadStop(QStringLiteral("FormatException: Invalid date format %1 in key \"%2\"")
                             .arg(text, QLatin1String(key))
                             .toStdString());
}
} // namespace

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
        // From here to the date the fields are required. A stop at the price leaves currency,
        // status and date unset, so toJson would throw for that record.
        t.price = parseDoubleStrict(r.requiredText("price"), "price");
        t.currency = SharedOptional<Currency>(readShared<Currency>(r.requiredObject("currency")));
        t.type = incomeTypeFromJson(r.requiredText("type"));
        t.status = transactionStatusFromJson(r.requiredText("status"));
        t.date = strictDate(r, "date");
        t.projectId = r.optInt("project_id");
        // The project is optional, and without it t.project stays empty while projectId may still
        // name one.
        if (auto project = r.optObject("project"))
            t.project = SharedOptional<Project>(readShared<Project>(*project));
    } catch (const RecordReadStop &e) {
        logReadStop("TransactionObject", e);
    }
    return t;
}

OrderedJsonObject TransactionObject::toJson() const
{
    // These checks must come before the inserts, which dereference currency, status and date. With
    // several missing, the message names the first one tested.
    if (!currency)
        throw IncompleteRecordError("TransactionObject.toJson: currency is not set");
    if (!status)
        throw IncompleteRecordError("TransactionObject.toJson: status is not set");
    if (!date)
        throw IncompleteRecordError("TransactionObject.toJson: date is not set");
    // The id of the attached project wins over projectId: 7 in the project and 3 in projectId
    // writes 7. A missing project, or one without an id, falls back to 3.
    const std::optional<qint64> writtenProjectId = (project && project->id) ? project->id : projectId;
    OrderedJsonObject o;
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
    // The symbol is tested separately because a currency can be set and still lack one.
    if (!price || !currency || !currency->symbols) {
        qCDebug(lcRecords).noquote() << toString() << "has no price or currency symbol to show";
        return {};
    }
    // Whole units, truncated toward zero; a negative zero shows no sign.
    const double whole = std::trunc(std::fabs(*price));
    const QString text = *currency->symbols + QString::number(whole, 'f', 0);
    // The sign is taken from the untruncated price and put before the symbol: -12.7 with "€" gives
    // "-€12", and -0.5 gives "-€0".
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

LogObject LogObject::fromMysqlDatabase(const QJsonObject &json)
{
    return fromMysqlDatabase(JsonObjectRef(json));
}

LogObject LogObject::fromMysqlDatabase(const JsonObjectRef &json)
{
    LogObject l;
    try {
        const JsonFieldReader r(json, "LogObject");
        l.id = r.optInt("id");
        l.projectId = r.optInt("project_id");
        l.second = r.optInt("second");
        // The title comes after the date, so an entry with a bad date loses its title too.
        l.date = strictDate(r, "date");
        l.title = r.optText("title");
    } catch (const RecordReadStop &e) {
        logReadStop("LogObject", e);
    }
    return l;
}

OrderedJsonObject LogObject::toJson() const
{
    if (!date)
        throw IncompleteRecordError("LogObject.toJson: date is not set");
    OrderedJsonObject o;
    o.insert(QStringLiteral("id"), jsonOrNull(id));
    o.insert(QStringLiteral("project_id"), jsonOrNull(projectId));
    o.insert(QStringLiteral("second"), jsonOrNull(second));
    o.insert(QStringLiteral("date"), toUnpaddedDate(*date));
    o.insert(QStringLiteral("title"), jsonOrNull(title));
    return o;
}

std::chrono::seconds LogObject::getasDuration() const
{
    return std::chrono::seconds(second.value_or(0));
}

QString LogObject::getFormattedDuration() const
{
    if (!second)
        return {};
    // Zero seconds is a set value and is formatted; only an unset one gives the empty string. For
    // example 3725 is 62 * 60 + 5 and shows as "62:05".
    return formatMinutesSeconds(*second);
}

QString LogObject::getFormattedDate() const
{
    if (!date)
        return {};
    return formatDateSkeleton(*date);
}

QString LogObject::toString() const
{
    return QStringLiteral("LogObject { LogObject: ") + idText(id) + QStringLiteral(" }");
}

} // namespace brivane
