/*
 * Small helpers translate between the store's C++ types and the rows of the meta, records and
 * changes tables. Those that touch the database run a single statement on the connection given and
 * open no transaction, so a caller that needs several to hold together must open one around them.
 * Failures come out as StoreError. Enums are stored as words, which the queue's SQL also spells
 * out literally.
 */
#pragma once

// The rows of the local store as its steps read and write them: shared by
// the records' side (local_store.cpp) and the queue's (local_store_queue.cpp).
#include "local_store/local_store.h"
#include "local_store/sqlite_statement.h"

#include <QJsonDocument>

namespace brivane::store_rows {

// These words are in stored rows and in SQL text such as that of waitingCreation, so changing one
// here alone would stop existing rows from matching.
inline const char *operationName(ChangeOperation operation)
{
    switch (operation) {
    case ChangeOperation::Create:
        return "create";
    case ChangeOperation::Update:
        return "update";
    case ChangeOperation::Delete:
        return "delete";
    }
    return "create";
}

// Any word other than these two reads as a creation.
inline ChangeOperation operationFromName(const QString &name)
{
    if (name == QLatin1String("update"))
        return ChangeOperation::Update;
    if (name == QLatin1String("delete"))
        return ChangeOperation::Delete;
    return ChangeOperation::Create;
}

inline const char *stateName(ChangeState state)
{
    switch (state) {
    case ChangeState::Waiting:
        return "waiting";
    case ChangeState::Refused:
        return "refused";
    case ChangeState::Conflict:
        return "conflict";
    }
    return "waiting";
}

// Any unknown word reads as Waiting, though SQL filters on 'waiting' would not match such a row.
inline ChangeState stateFromName(const QString &name)
{
    if (name == QLatin1String("refused"))
        return ChangeState::Refused;
    if (name == QLatin1String("conflict"))
        return ChangeState::Conflict;
    return ChangeState::Waiting;
}

inline QByteArray jsonText(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Text that doesn't parse, or isn't an object, gives an empty object and no error.
inline QJsonObject jsonObject(const QByteArray &text)
{
    return QJsonDocument::fromJson(text).object();
}

// The field of a record that names the record of the kind above it.
inline const char *referenceField(RecordKind referring)
{
    // Ask only for kinds that kindsReferring returns: a client refers to nothing and gives a null
    // pointer.
    switch (referring) {
    case RecordKind::Project:
        return "client_id";
    case RecordKind::Transaction:
    case RecordKind::Log:
        return "project_id";
    case RecordKind::Client:
        break;
    }
    return nullptr;
}

// Must agree with referenceField: each kind listed here needs a field there that holds the id of
// `to`.
inline std::vector<RecordKind> kindsReferring(RecordKind to)
{
    if (to == RecordKind::Client)
        return {RecordKind::Project};
    if (to == RecordKind::Project)
        return {RecordKind::Transaction, RecordKind::Log};
    return {};
}

// A key that was never set reads as 0, the same as a stored 0.
inline qint64 meta(sqlite3 *db, const char *key)
{
    SqliteStatement s(db, "SELECT value FROM meta WHERE key = ?");
    s.bind(1, key);
    return s.step() ? s.integer(0) : 0;
}

// Inserts the key or overwrites its value, so no key has to exist beforehand.
inline void setMeta(sqlite3 *db, const char *key, qint64 value)
{
    SqliteStatement s(db, "INSERT INTO meta (key, value) VALUES (?, ?) "
                          "ON CONFLICT (key) DO UPDATE SET value = excluded.value");
    s.bind(1, key).bind(2, value).run();
}

// Inserts or replaces by kind and id. The old JSON is overwritten whole, so fields absent from the
// new record are lost.
inline void putRecord(sqlite3 *db, const StoredRecord &record)
{
    SqliteStatement s(db, "INSERT INTO records (kind, id, revision, json) VALUES (?, ?, ?, ?) "
                    "ON CONFLICT (kind, id) DO UPDATE SET revision = excluded.revision, json = excluded.json");
    s.bind(1, recordKindName(record.kind)).bind(2, record.id).bind(3, record.revision);
    s.bind(4, jsonText(record.record)).run();
}

inline void removeRecord(sqlite3 *db, RecordKind kind, qint64 id)
{
    SqliteStatement s(db, "DELETE FROM records WHERE kind = ? AND id = ?");
    s.bind(1, recordKindName(kind)).bind(2, id).run();
}

inline std::optional<StoredRecord> findRecord(sqlite3 *db, RecordKind kind, qint64 id)
{
    SqliteStatement s(db, "SELECT revision, json FROM records WHERE kind = ? AND id = ?");
    s.bind(1, recordKindName(kind)).bind(2, id);
    if (!s.step())
        return std::nullopt;
    return StoredRecord{kind, id, s.integer(0), jsonObject(s.bytes(1))};
}

// A change in flight still counts, since its state stays 'waiting' until it is settled.
inline bool hasWaitingChange(sqlite3 *db, RecordKind kind, qint64 id)
{
    SqliteStatement s(db, "SELECT 1 FROM changes WHERE kind = ? AND record_id = ? AND state = 'waiting' LIMIT 1");
    s.bind(1, recordKindName(kind)).bind(2, id);
    return s.step();
}

// readChange takes these by position, so the order here and its column numbers must change
// together; new columns belong at the end.
inline constexpr const char *kChangeColumns =
    "seq, kind, operation, record_id, client_key, base_revision, json, state, reason, service_json";

inline QueuedChange readChange(const SqliteStatement &s)
{
    QueuedChange c;
    c.order = s.integer(0);
    // A kind name that isn't recognised falls back to Client.
    c.kind = recordKindFromName(s.text(1)).value_or(RecordKind::Client);
    c.operation = operationFromName(s.text(2));
    c.recordId = s.integer(3);
    c.clientKey = s.text(4);
    c.baseRevision = s.integer(5);
    c.values = jsonObject(s.bytes(6));
    c.state = stateFromName(s.text(7));
    c.reason = s.text(8);
    if (!s.isNull(9))
        c.serviceVersion = jsonObject(s.bytes(9));
    return c;
}

// The creation of a record made here that still waits to be sent.
inline std::optional<QueuedChange> waitingCreation(sqlite3 *db, RecordKind kind, qint64 id)
{
    const QByteArray sql = QByteArray("SELECT ") + kChangeColumns
        + " FROM changes WHERE kind = ? AND record_id = ? AND operation = 'create' AND state = 'waiting' LIMIT 1";
    SqliteStatement s(db, sql.constData());
    s.bind(1, recordKindName(kind)).bind(2, id);
    if (!s.step())
        return std::nullopt;
    return readChange(s);
}

// The state and sent columns are not named in the insert, so a new change starts with the table's
// defaults for them.
inline QueuedChange appendChange(sqlite3 *db, QueuedChange change)
{
    SqliteStatement s(db, "INSERT INTO changes (kind, operation, record_id, client_key, base_revision, json) "
                    "VALUES (?, ?, ?, ?, ?, ?)");
    s.bind(1, recordKindName(change.kind)).bind(2, operationName(change.operation)).bind(3, change.recordId);
    if (change.clientKey.isEmpty())
        s.bindNull(4);
    else
        s.bind(4, change.clientKey);
    s.bind(5, change.baseRevision).bind(6, jsonText(change.values)).run();
    // The row id just assigned on this connection is the change's seq. It has to be read before
    // another insert, and callers need the returned copy because the one they passed in has no
    // order.
    change.order = sqlite3_last_insert_rowid(db);
    return change;
}

} // namespace brivane::store_rows
