#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <utility>
#include <vector>

namespace brivane {

// A JSON object that remembers the order its keys were inserted in.
// QJsonObject sorts its keys; the records' wire form lists them in a fixed
// order, so toJson() builds one of these and the REST client sends its bytes.
class OrderedJsonObject
{
public:
    OrderedJsonObject &insert(const QString &key, const QJsonValue &value);
    OrderedJsonObject &insert(const QString &key, const OrderedJsonObject &value);
    OrderedJsonObject &insert(const QString &key, const std::vector<OrderedJsonObject> &values);

    // Compact JSON text, keys in insertion order.
    [[nodiscard]] QByteArray toJsonBytes() const;
    // The same content as a plain (key-sorted) QJsonObject, for reading back.
    [[nodiscard]] QJsonObject toJsonObject() const { return m_mirror; }
    [[nodiscard]] QStringList keys() const;
    [[nodiscard]] QJsonValue value(const QString &key) const { return m_mirror.value(key); }
    [[nodiscard]] bool isEmpty() const { return m_entries.empty(); }

private:
    std::vector<std::pair<QString, QByteArray>> m_entries; // key, encoded value
    QJsonObject m_mirror;
};

// Encodes one JSON value (scalar, array or object) compactly.
[[nodiscard]] QByteArray encodeJsonValue(const QJsonValue &value);

} // namespace brivane
