#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include "model/flat_json.h"

#include <memory>
#include <optional>
#include <typeindex>
#include <typeinfo>
#include <stdexcept>

namespace brivane {

// Thrown inside a reading constructor when a value does not have the expected
// shape. Readers catch it themselves: fields read so far keep their values,
// the rest keep their defaults, and the message goes to the debug log.
class RecordReadStop : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Thrown by toJson of a record that lacks a field the wire form needs.
class IncompleteRecordError : public std::logic_error
{
public:
    using std::logic_error::logic_error;
};

// One JSON object to read a record from: a decoded QJsonObject, or an object
// node of a FlatJsonDocument (the list reader's road, see flat_json.h).
class JsonObjectRef
{
public:
    explicit JsonObjectRef(const QJsonObject &object)
        : m_object(object)
    {
    }
    JsonObjectRef(const FlatJsonDocument &document, quint32 node)
        : m_flat(&document)
        , m_node(node)
    {
    }

    [[nodiscard]] const FlatJsonDocument *flat() const { return m_flat; }
    [[nodiscard]] quint32 node() const { return m_node; }
    [[nodiscard]] const QJsonObject &object() const { return m_object; }
    // The object as a QJsonObject (decoded again from its bytes when flat).
    [[nodiscard]] QJsonObject toObject() const;
    operator QJsonObject() const { return toObject(); }

private:
    QJsonObject m_object;
    const FlatJsonDocument *m_flat = nullptr;
    quint32 m_node = 0;
};

// Typed access to one decoded JSON object, key by key, in the caller's order.
// A missing key reads as null.
class JsonFieldReader
{
public:
    explicit JsonFieldReader(const QJsonObject &object, const char *record)
        : m_object(object)
        , m_record(record)
    {
    }
    explicit JsonFieldReader(const JsonObjectRef &object, const char *record)
        : m_object(object)
        , m_record(record)
    {
    }

    std::optional<qint64> optInt(const char *key) const;
    qint64 requiredInt(const char *key) const;
    std::optional<QString> optText(const char *key) const;
    QString requiredText(const char *key) const;
    bool requiredBool(const char *key) const;
    // A JSON object, or nullopt for a missing / null value.
    std::optional<JsonObjectRef> optObject(const char *key) const;
    JsonObjectRef requiredObject(const char *key) const;
    [[nodiscard]] QJsonValue raw(const char *key) const;

    [[noreturn]] void stop(const char *key, const char *expected) const;

private:
    // Flat objects only: the node of the member `key`, 0 when absent.
    [[nodiscard]] quint32 flatMember(const char *key) const
    {
        return m_object.flat()->member(m_object.node(), QLatin1StringView(key));
    }

    JsonObjectRef m_object;
    const char *m_record;
};

// Reads a nested record, sharing one instance between the records of a list
// that carry the same bytes for it (see FlatJsonDocument::SharedRecords).
template <typename T>
std::shared_ptr<const T> readShared(const JsonObjectRef &object)
{
    FlatJsonDocument::SharedRecords *shared = object.flat() ? object.flat()->sharedRecords() : nullptr;
    if (!shared)
        return std::make_shared<const T>(T::fromMysqlDatabase(object));
    const QByteArrayView bytes = object.flat()->bytesOf(object.node());
    const std::string_view key(bytes.data(), std::size_t(bytes.size()));
    auto &known = shared->byKind[std::type_index(typeid(T))];
    if (auto it = known.find(key); it != known.end())
        return std::static_pointer_cast<const T>(it->second);
    auto record = std::make_shared<const T>(T::fromMysqlDatabase(object));
    if (known.size() < shared->limit)
        known.emplace(std::string(key), record);
    return record;
}

// Logs why a reading stopped (the one place that does so).
void logReadStop(const char *record, const std::exception &error);

// ISO 8601 with a four-digit year, two-digit month and day, optionally a time
// of day after a space or "T" and a zone. A zone gives a UTC time; without one
// the time is local.
// Local date-times are built once per distinct value and zone; the zone is
// looked at again when TZ or /etc/localtime changes.
[[nodiscard]] std::optional<QDateTime> parseIsoDateTime(const QString &text);
[[nodiscard]] std::optional<QDateTime> parseIsoDateTime(QStringView text);
// A required field holding an ISO 8601 date and time: anything else stops
// the reading with the message of a failed date parse.
[[nodiscard]] QDateTime requiredIsoDate(const JsonFieldReader &r, const char *key);
// Forgets every local date-time built so far: for a zone change the
// application learns of by other means (QEvent::TimeZoneChange).
void localZoneChanged();
// Number conversions of wire text: lenient gives nullopt, strict throws.
[[nodiscard]] std::optional<double> parseDoubleLenient(const QString &text);
[[nodiscard]] double parseDoubleStrict(const QString &text, const char *key);

// A time in UTC (Qt::UTC, or the UTC time zone) as opposed to a local one.
[[nodiscard]] bool isUtc(const QDateTime &dateTime);
// 2024-03-05T00:00:00.000 for local time, ...Z for UTC.
[[nodiscard]] QString toIso8601WithMillis(const QDateTime &dateTime);
// 2024-3-5: year, month and day without leading zeros.
[[nodiscard]] QString toUnpaddedDate(const QDateTime &dateTime);
[[nodiscard]] QString toUnpaddedDate(const QDate &date);

// JSON helpers for optional fields.
template <typename T>
[[nodiscard]] QJsonValue jsonOrNull(const std::optional<T> &value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

[[nodiscard]] QString idText(const std::optional<qint64> &id);

} // namespace brivane
