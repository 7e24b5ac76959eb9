#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>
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

    std::optional<qint64> optInt(const char *key) const;
    qint64 requiredInt(const char *key) const;
    std::optional<QString> optText(const char *key) const;
    QString requiredText(const char *key) const;
    bool requiredBool(const char *key) const;
    // A JSON object, or nullopt for a missing / null value.
    std::optional<QJsonObject> optObject(const char *key) const;
    QJsonObject requiredObject(const char *key) const;
    [[nodiscard]] QJsonValue raw(const char *key) const { return m_object.value(QLatin1String(key)); }

    [[noreturn]] void stop(const char *key, const char *expected) const;

private:
    const QJsonObject &m_object;
    const char *m_record;
};

// Logs why a reading stopped (the one place that does so).
void logReadStop(const char *record, const std::exception &error);

// ISO 8601 with a four-digit year, two-digit month and day, optionally a time
// of day after a space or "T" and a zone. A zone gives a UTC time; without one
// the time is local.
[[nodiscard]] std::optional<QDateTime> parseIsoDateTime(const QString &text);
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
