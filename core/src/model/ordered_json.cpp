/*
 * Builds JSON text whose keys stay in insertion order. Each insert encodes its value at once and
 * keeps it twice: as bytes in m_entries, which toJsonBytes joins, and as a Qt value in m_mirror,
 * which answers lookups. Nested ordered objects are added as their own finished bytes, so their
 * key order survives as well.
 */
#include "model/ordered_json.h"

#include <QJsonDocument>

namespace brivane {

QByteArray encodeJsonValue(const QJsonValue &value)
{
    if (value.isObject())
        return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    if (value.isArray())
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    if (value.isUndefined())
        return QByteArrayLiteral("null");
    // Scalars: encode inside a one-element array and strip the brackets.
    QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    // Drops the first and last byte, the brackets: [42] becomes 42 and ["a"] becomes "a".
    return wrapped.mid(1, wrapped.size() - 2);
}

namespace {
// Keys pass through the value encoder so that quotes and backslashes in them are escaped.
QByteArray encodeKey(const QString &key)
{
    return encodeJsonValue(QJsonValue(key));
}
} // namespace

OrderedJsonObject &OrderedJsonObject::insert(const QString &key, const QJsonValue &value)
{
    // Appended without looking for the key: a key inserted twice appears twice in the text, while
    // the mirror keeps the last value.
    m_entries.emplace_back(key, encodeJsonValue(value));
    m_mirror.insert(key, value);
    return *this;
}

OrderedJsonObject &OrderedJsonObject::insert(const QString &key, const OrderedJsonObject &value)
{
    m_entries.emplace_back(key, value.toJsonBytes());
    m_mirror.insert(key, value.toJsonObject());
    return *this;
}

OrderedJsonObject &OrderedJsonObject::insert(const QString &key, const std::vector<OrderedJsonObject> &values)
{
    QByteArray bytes("[");
    QJsonArray mirror;
    for (std::size_t i = 0; i < values.size(); ++i) {
        // The comma goes before each element except the first, so an empty vector yields [].
        if (i)
            bytes += ',';
        bytes += values[i].toJsonBytes();
        mirror.append(values[i].toJsonObject());
    }
    bytes += ']';
    m_entries.emplace_back(key, bytes);
    m_mirror.insert(key, mirror);
    return *this;
}

QByteArray OrderedJsonObject::toJsonBytes() const
{
    QByteArray out("{");
    bool first = true;
    for (const auto &[key, encoded] : m_entries) {
        if (!first)
            out += ',';
        first = false;
        out += encodeKey(key);
        out += ':';
        out += encoded;
    }
    out += '}';
    return out;
}

QStringList OrderedJsonObject::keys() const
{
    QStringList list;
    for (const auto &entry : m_entries)
        list.append(entry.first);
    return list;
}

} // namespace brivane
