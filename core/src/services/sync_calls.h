#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace brivane {

// One change of a record as the change queue sends it: the method, the
// path below the base address, the JSON body (none for a deletion) and the
// headers that make it safe to send again (Idempotency-Key for a creation,
// If-Match for a change or a deletion).
struct RecordChangeRequest {
    QByteArray method;
    QString path;
    std::optional<QByteArray> body;
    QList<std::pair<QByteArray, QByteArray>> headers;
};

// The service's answer to a change, whatever its status.
struct RecordExchange {
    int status = 0;
    QJsonValue body;
    // The revision in the answer's ETag, when it has one.
    std::optional<qint64> revision;
};

// One entry of the changes feed: a record as it is now, or its tombstone.
struct ChangeEntry {
    QString kind; // "client", "project", "transaction", "log"
    qint64 id = 0;
    qint64 revision = 0;
    bool deleted = false;
    QJsonObject record; // empty for a tombstone
};

struct ChangesPage {
    // With `more`, the highest revision in the page (ask again from it);
    // without, the user's current revision.
    qint64 revision = 0;
    bool more = false;
    std::vector<ChangeEntry> changes;
};

// `"7"` -> 7; anything else (weak, unquoted, empty) -> none.
std::optional<qint64> revisionFromEtag(const QByteArray &etag);

} // namespace brivane
