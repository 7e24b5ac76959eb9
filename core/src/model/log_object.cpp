/*
 * Reads a log entry from JSON, writes it back with its keys in a fixed order, and formats its
 * duration and date for display. Fields are filled one after another, and a RecordReadStop ends
 * the reading early without reaching the caller, who then holds a partly filled entry. Writing is
 * stricter than reading: it throws when no date is set.
 */
#include "model/log_object.h"

#include "helpers/date_format.h"
#include "model/json_reading.h"

namespace brivane {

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
        // Read before the title, so a stop at the date leaves the title unset while id, projectId
        // and second keep their values.
        l.date = requiredIsoDate(r, "date");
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
    // An unset second counts as zero here, while getFormattedDuration returns an empty string for
    // it.
    return std::chrono::seconds(second.value_or(0));
}

QString LogObject::getFormattedDuration() const
{
    if (!second)
        return {};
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
