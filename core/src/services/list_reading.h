#pragma once

#include "model/flat_json.h"
#include "model/json_reading.h"
#include "services/response_decoding.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>

#include <functional>
#include <memory>
#include <vector>

namespace brivane {

// Walks a list answer {"data": [ {...}, ... ], ...} in place: validates the
// whole text and hands each element of "data", an object, to `element` while
// it is parsed, so the answer's text, one element's nodes and the records
// built so far are all that is held. False (having handed out possibly some
// elements) when the answer is anything else: not strictly JSON, no single
// "data" list, an element that is not an object. The caller then throws the
// elements' records away and reads the answer with QJsonDocument, which
// gives the verdict and the message; so an answer with any part that is not
// JSON is still refused whole.
bool walkListAnswer(const QByteArray &utf8, FlatJsonDocument::SharedRecords *shared,
                    const std::function<void(const JsonObjectRef &)> &element);

// The records of a list answer's "data", in order. Throws ApiFault when the
// answer is not JSON, is not an object, has no "data" list or holds an
// element that is not an object.
template <typename T>
std::vector<std::shared_ptr<T>> readRecordList(const QByteArray &body, const QByteArray &contentType);

// QJsonDocument's road, kept for the answers the in-place walk declines:
// the "data" array, or ApiFault.
[[nodiscard]] QJsonArray listAnswerData(const QByteArray &utf8);
[[noreturn]] void throwElementNotObject();

template <typename T>
std::vector<std::shared_ptr<T>> readRecordList(const QByteArray &body, const QByteArray &contentType)
{
    const QByteArray utf8 = decodeToUtf8(body, contentType);
    std::vector<std::shared_ptr<T>> records;
    {
        // Nested records repeat in a list (a transaction's currency and
        // project); the same bytes are read once and shared.
        FlatJsonDocument::SharedRecords shared;
        const bool walked = walkListAnswer(utf8, &shared, [&](const JsonObjectRef &object) {
            records.push_back(std::make_shared<T>(T::fromMysqlDatabase(object)));
        });
        if (walked)
            return records;
    }
    records.clear();
    const QJsonArray array = listAnswerData(utf8);
    records.reserve(static_cast<std::size_t>(array.size()));
    for (const QJsonValue &element : array) {
        if (!element.isObject())
            throwElementNotObject();
        records.push_back(std::make_shared<T>(T::fromMysqlDatabase(element.toObject())));
    }
    return records;
}

} // namespace brivane
