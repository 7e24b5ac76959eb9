/*
 * Turns key/value pairs into ordered JSON objects, either as the "fields" list of a request body
 * or as a plain list, with the order of the pairs kept.
 */
#include "model/fields.h"

namespace brivane {

OrderedJsonObject Fields::toJson() const
{
    OrderedJsonObject o;
    o.insert(QStringLiteral("key"), key);
    o.insert(QStringLiteral("value"), value);
    return o;
}

OrderedJsonObject BackendFields::toJson() const
{
    OrderedJsonObject o;
    // Without a list the "fields" key is left out; an empty list still writes it.
    if (fields) {
        std::vector<OrderedJsonObject> list;
        for (const auto &f : *fields)
            list.push_back(f.toJson());
        o.insert(QStringLiteral("fields"), list);
    }
    return o;
}

std::vector<OrderedJsonObject> fieldPairs(std::initializer_list<Fields> pairs)
{
    std::vector<OrderedJsonObject> list;
    list.reserve(pairs.size());
    for (const auto &f : pairs)
        list.push_back(f.toJson());
    return list;
}

} // namespace brivane
