/*
 * Local edits are written twice in one transaction: to the changes table, which is the queue, and
 * to the records table, which holds what the user sees. A change enters through queueCreate,
 * queueUpdate or queueDelete and is handed out by nextWaiting in seq order. Around a send,
 * setInFlight marks it, and the outcome then goes to acknowledge, setAside or withdraw. A record
 * made here carries a local id until acknowledge swaps in the real one across both tables.
 * StoreError is thrown inside and caught in each method, so callers get it as a result value.
 */
#include "local_store/local_store.h"
#include "local_store/store_rows.h"

#include <QUuid>

// The queue of changes not yet acknowledged: each operation one transaction,
// the record here changing with it.
namespace brivane {

using namespace store_rows;

// Without `shown` the record displays the queued values, with a filled one it displays that
// instead, and with an empty one the change is queued but no record is written.
StoreResult<QueuedChange> LocalStore::queueCreate(RecordKind kind, QJsonObject values,
                                                  std::optional<QJsonObject> shown)
{
    try {
        SqliteTransaction transaction(m_db);
        // Local ids count downwards: if -5 is stored, this record becomes -5 and -6 is kept for
        // the next. Both steps sit in the transaction, so a failed creation uses up no id and no
        // two records share one.
        const qint64 localId = meta(m_db, "next_local_id");
        setMeta(m_db, "next_local_id", localId - 1);
        values.insert(QStringLiteral("id"), localId);
        QueuedChange change;
        change.kind = kind;
        change.operation = ChangeOperation::Create;
        change.recordId = localId;
        // Only creations get a key; updates and deletes leave it empty and appendChange stores
        // NULL for them.
        change.clientKey = QUuid::createUuid().toString(QUuid::WithoutBraces);
        change.values = values;
        if (!shown) {
            // The revision is 0 until an acknowledgement brings the service's own.
            putRecord(m_db, StoredRecord{kind, localId, 0, values});
        } else if (!shown->isEmpty()) {
            shown->insert(QStringLiteral("id"), localId);
            putRecord(m_db, StoredRecord{kind, localId, 0, *shown});
        }
        change = appendChange(m_db, std::move(change));
        transaction.commit();
        return change;
    } catch (const StoreError &error) {
        return error;
    }
}

// The new values replace the stored JSON as a whole and are not merged, so the caller passes the
// complete record. `shown` works as in queueCreate.
StoreResult<QueuedChange> LocalStore::queueUpdate(RecordKind kind, qint64 id, QJsonObject values,
                                                  std::optional<QJsonObject> shown)
{
    try {
        SqliteTransaction transaction(m_db);
        const std::optional<StoredRecord> current = findRecord(m_db, kind, id);
        // Returning without commit() lets the transaction's destructor roll back, here and at
        // every other early exit.
        if (!current)
            return StoreError{QStringLiteral("no %1 %2 is stored").arg(recordKindName(kind)).arg(id)};
        values.insert(QStringLiteral("id"), id);
        QueuedChange change;
        change.kind = kind;
        change.operation = ChangeOperation::Update;
        change.recordId = id;
        // The stored revision stays as it is until the service answers. Two edits in a row on
        // revision 7 are therefore both queued with base 7, and acknowledge moves the second one
        // on when told to.
        change.baseRevision = current->revision;
        change.values = values;
        if (!shown) {
            putRecord(m_db, StoredRecord{kind, id, current->revision, values});
        } else if (!shown->isEmpty()) {
            shown->insert(QStringLiteral("id"), id);
            putRecord(m_db, StoredRecord{kind, id, current->revision, *shown});
        }
        change = appendChange(m_db, std::move(change));
        transaction.commit();
        return change;
    } catch (const StoreError &error) {
        return error;
    }
}

namespace {
// The record here becomes `shown` (or goes, with none) unless a later change
// of it still waits: the record shows that change's values until it goes out.
void showUnlessAChangeWaits(sqlite3 *db, RecordKind kind, qint64 id, const std::optional<StoredRecord> &shown)
{
    // The change being settled must already be deleted or out of the waiting state, or it would be
    // found here itself and the record would never be updated.
    if (hasWaitingChange(db, kind, id))
        return;
    if (shown)
        putRecord(db, *shown);
    else
        removeRecord(db, kind, id);
}

// Whether the change has gone out to the service at least once.
bool wentOut(sqlite3 *db, qint64 order)
{
    SqliteStatement s(db, "SELECT sent FROM changes WHERE seq = ?");
    s.bind(1, order);
    // A change whose row is gone counts as sent.
    return !s.step() || s.integer(0) != 0;
}
} // namespace

// Tells whether the change had been marked as sent before this call. An order of 0 means nothing
// is in flight.
StoreResult<bool> LocalStore::setInFlight(qint64 order)
{
    // Set before the database is touched, so queueDelete respects it even if the statements below
    // fail.
    m_inFlight = order;
    if (order == 0)
        return false;
    try {
        // Must be read before the update, after which a creation would always look sent.
        const bool before = wentOut(m_db, order);
        // Only creations are marked, since queueDelete asks this of creations alone. The mark is
        // in the table, so it outlasts m_inFlight, which holds just the current order.
        SqliteStatement s(m_db, "UPDATE changes SET sent = 1 WHERE seq = ? AND operation = 'create' AND sent = 0");
        s.bind(1, order).run();
        return before;
    } catch (const StoreError &error) {
        return error;
    }
}

// An empty optional means that the creation was cancelled here and nothing needs sending;
// otherwise the queued delete is returned.
StoreResult<std::optional<QueuedChange>> LocalStore::queueDelete(RecordKind kind, qint64 id)
{
    try {
        SqliteTransaction transaction(m_db);
        const std::optional<StoredRecord> current = findRecord(m_db, kind, id);
        if (!current)
            return StoreError{QStringLiteral("no %1 %2 is stored").arg(recordKindName(kind)).arg(id)};
        // All three conditions are needed. If creation -3 is in flight or was ever sent, the
        // service may already hold the record, so a delete for -3 is queued behind it instead, and
        // acknowledge later gives that delete the real id.
        if (std::optional<QueuedChange> creation = waitingCreation(m_db, kind, id);
            creation && creation->order != m_inFlight && !wentOut(m_db, creation->order)) {
            // Never sent: the service need not hear of it, nor of the
            // edits waiting behind the creation.
            SqliteStatement s(m_db, "DELETE FROM changes WHERE kind = ? AND record_id = ? AND state = 'waiting'");
            s.bind(1, recordKindName(kind)).bind(2, id).run();
            removeRecord(m_db, kind, id);
            transaction.commit();
            return std::optional<QueuedChange>();
        }
        QueuedChange change;
        change.kind = kind;
        change.operation = ChangeOperation::Delete;
        change.recordId = id;
        // For a record made here and not yet answered this is 0, which acknowledge can replace
        // once the creation has a revision.
        change.baseRevision = current->revision;
        removeRecord(m_db, kind, id);
        change = appendChange(m_db, std::move(change));
        transaction.commit();
        return std::optional<QueuedChange>(std::move(change));
    } catch (const StoreError &error) {
        return error;
    }
}

// Only looks: the same change comes back until acknowledge, setAside or withdraw takes it out of
// the waiting state. Going by seq sends a creation before the edits made on it. An empty queue
// gives an empty optional.
StoreResult<std::optional<QueuedChange>> LocalStore::nextWaiting()
{
    try {
        const QByteArray sql = QByteArray("SELECT ") + kChangeColumns
            + " FROM changes WHERE state = 'waiting' ORDER BY seq LIMIT 1";
        SqliteStatement s(m_db, sql.constData());
        if (!s.step())
            return std::optional<QueuedChange>();
        return std::optional<QueuedChange>(readChange(s));
    } catch (const StoreError &error) {
        return error;
    }
}

StoreResult<std::vector<QueuedChange>> LocalStore::changes(std::optional<ChangeState> state)
{
    try {
        // The state is bound twice. When NULL is bound, the first test holds for every row and the
        // filter drops out.
        const QByteArray sql = QByteArray("SELECT ") + kChangeColumns
            + " FROM changes WHERE (? IS NULL OR state = ?) ORDER BY seq";
        SqliteStatement s(m_db, sql.constData());
        if (state)
            s.bind(1, stateName(*state)).bind(2, stateName(*state));
        else
            s.bindNull(1).bindNull(2);
        std::vector<QueuedChange> out;
        while (s.step())
            out.push_back(readChange(s));
        return out;
    } catch (const StoreError &error) {
        return error;
    }
}

StoreResult<qint64> LocalStore::waitingCount()
{
    try {
        SqliteStatement s(m_db, "SELECT COUNT(*) FROM changes WHERE state = 'waiting'");
        // COUNT yields exactly one row even for an empty table, so the result of step() needs no
        // check.
        s.step();
        return s.integer(0);
    } catch (const StoreError &error) {
        return error;
    }
}

StoreResult<LocalStore::ChangeCounts> LocalStore::changeCounts()
{
    try {
        // Each comparison is 1 or 0, so the sums count rows: waiting, refused, waiting gives 2 and
        // 1. SUM over no rows is NULL, which COALESCE turns into 0. One query keeps both figures
        // from the same moment.
        SqliteStatement s(m_db, "SELECT COALESCE(SUM(state = 'waiting'), 0), COALESCE(SUM(state <> 'waiting'), 0) "
                                "FROM changes");
        s.step();
        return ChangeCounts{s.integer(0), s.integer(1)};
    } catch (const StoreError &error) {
        return error;
    }
}

// Settles a change the service accepted. The steps build on each other: drop the change, move a
// local id to the real one, rebase later changes, then update the record. With no answer to a
// creation or update, only the queue row goes and the record stays as it is.
StoreResult<Done> LocalStore::acknowledge(const QueuedChange &change, std::optional<StoredRecord> answer,
                                         bool laterChangesFollow)
{
    try {
        SqliteTransaction transaction(m_db);
        {
            // Has to come first, so that hasWaitingChange below finds later changes only and not
            // this one.
            SqliteStatement s(m_db, "DELETE FROM changes WHERE seq = ?");
            s.bind(1, change.order).run();
        }
        const QString kind = recordKindName(change.kind);
        if (change.operation == ChangeOperation::Delete) {
            // queueDelete has already removed the row; if it is still absent, this does nothing.
            removeRecord(m_db, change.kind, change.recordId);
        } else if (answer) {
            const qint64 realId = answer->id;
            if (change.operation == ChangeOperation::Create && realId != change.recordId) {
                // Everything that named the record by its local id now names
                // it by the service's.
                // The record here moves to its real id with what it shows
                // (later waiting changes may have changed it since).
                removeRecord(m_db, change.kind, realId);
                {
                    // The pair of kind and id is unique, so a row already stored under the real id
                    // had to be removed before this one could take it. The id lives both in the
                    // column and in the JSON, and the two must move together. If the user has
                    // deleted the record meanwhile, no row matches.
                    SqliteStatement s(m_db, "UPDATE records SET id = ?, json = json_set(json, '$.id', ?) "
                                      "WHERE kind = ? AND id = ?");
                    s.bind(1, realId).bind(2, realId).bind(3, kind).bind(4, change.recordId).run();
                }
                {
                    // Covers changes in every state, set aside ones included. A queued delete has
                    // an empty JSON object with no id, and the CASE keeps it that way.
                    SqliteStatement s(m_db, "UPDATE changes SET record_id = ?, "
                                      "json = CASE WHEN json_extract(json, '$.id') IS NULL THEN json "
                                      "ELSE json_set(json, '$.id', ?) END "
                                      "WHERE kind = ? AND record_id = ?");
                    s.bind(1, realId).bind(2, realId).bind(3, kind).bind(4, change.recordId).run();
                }
                // If client -3 is answered as 42, projects whose client_id is -3 get 42, both as
                // shown and as queued. Otherwise a waiting project would go out naming an id the
                // service doesn't know. Transactions and logs have nothing referring to them, so
                // the loop is empty for them.
                for (RecordKind referring : kindsReferring(change.kind)) {
                    const QByteArray field = QByteArray("$.") + referenceField(referring);
                    const QString referringName = recordKindName(referring);
                    for (const char *table : {"changes", "records"}) {
                        // A table name can't be bound as a parameter; it comes from the fixed pair
                        // above.
                        const QByteArray sql = QByteArray("UPDATE ") + table
                            + " SET json = json_set(json, ?, ?) WHERE kind = ? AND json_extract(json, ?) = ?";
                        SqliteStatement s(m_db, sql.constData());
                        s.bind(1, field).bind(2, realId).bind(3, referringName).bind(4, field);
                        s.bind(5, change.recordId).run();
                    }
                }
            }
            // Later waiting changes of this record were made on top of this
            // one: they go out on the revision it got.
            if (laterChangesFollow) {
                // With two edits queued on revision 7 and the first answered as 8, the second now
                // goes out on 8. The rows are found by the real id, which they got above.
                // Creations keep their 0.
                SqliteStatement s(m_db, "UPDATE changes SET base_revision = ? "
                                  "WHERE kind = ? AND record_id = ? AND state = 'waiting' AND operation <> 'create'");
                s.bind(1, answer->revision).bind(2, kind).bind(3, realId).run();
            }
            if (hasWaitingChange(m_db, change.kind, realId)) {
                // The record here already shows the later values.
                SqliteStatement s(m_db, "UPDATE records SET revision = ? WHERE kind = ? AND id = ?");
                s.bind(1, answer->revision).bind(2, kind).bind(3, realId).run();
            } else {
                // Nothing else is waiting, so the service's values replace the ones shown here.
                putRecord(m_db, *answer);
            }
        }
        transaction.commit();
        return Done{};
    } catch (const StoreError &error) {
        return error;
    }
}

// Keeps the change but takes it out of the queue, so nextWaiting passes on to the next one. The
// state given must not be Waiting: the change would be sent again and would block the record's
// update below.
StoreResult<Done> LocalStore::setAside(const QueuedChange &change, ChangeState state, QString reason,
                                       std::optional<StoredRecord> serviceVersion)
{
    try {
        SqliteTransaction transaction(m_db);
        {
            SqliteStatement s(m_db, "UPDATE changes SET state = ?, reason = ?, service_json = ? WHERE seq = ?");
            s.bind(1, stateName(state)).bind(2, reason);
            // Only the JSON of the service's version is kept with the change; its revision goes
            // into the record row.
            if (serviceVersion)
                s.bind(3, jsonText(serviceVersion->record));
            else
                s.bindNull(3);
            s.bind(4, change.order).run();
        }
        // Refused or in conflict, the service's version stands and the
        // user's values stay in the change: the record here shows what the
        // service holds (nothing, for a creation it would not take or a
        // change of a record it never had), unless a later change of it is
        // still to go, whose values it shows until that one is answered.
        showUnlessAChangeWaits(m_db, change.kind, change.recordId, serviceVersion);
        transaction.commit();
        return Done{};
    } catch (const StoreError &error) {
        return error;
    }
}

// Removes only changes already set aside. A waiting or unknown order deletes nothing and still
// reports Done. The record needs no update, as setAside has already dealt with it.
StoreResult<Done> LocalStore::dismiss(qint64 order)
{
    try {
        SqliteTransaction transaction(m_db);
        SqliteStatement s(m_db, "DELETE FROM changes WHERE seq = ? AND state <> 'waiting'");
        s.bind(1, order).run();
        transaction.commit();
        return Done{};
    } catch (const StoreError &error) {
        return error;
    }
}

// Takes a change back whatever its state. The caller supplies the record as it was before; with
// none, as for a creation, the record is removed.
StoreResult<Done> LocalStore::withdraw(const QueuedChange &change, std::optional<StoredRecord> before)
{
    try {
        SqliteTransaction transaction(m_db);
        {
            SqliteStatement s(m_db, "DELETE FROM changes WHERE seq = ?");
            s.bind(1, change.order).run();
        }
        // A later change of the record was made on what the user saw after
        // this one: the record shows that until it goes out.
        showUnlessAChangeWaits(m_db, change.kind, change.recordId, before);
        transaction.commit();
        return Done{};
    } catch (const StoreError &error) {
        return error;
    }
}

// Goes one level down: a client gives its projects but not their logs. It reads the records as
// shown here, not the queue.
StoreResult<std::vector<std::pair<RecordKind, qint64>>> LocalStore::referringTo(RecordKind kind, qint64 id)
{
    try {
        std::vector<std::pair<RecordKind, qint64>> out;
        for (RecordKind referring : kindsReferring(kind)) {
            const QByteArray field = QByteArray("$.") + referenceField(referring);
            SqliteStatement s(m_db, "SELECT id FROM records WHERE kind = ? AND json_extract(json, ?) = ?");
            s.bind(1, recordKindName(referring)).bind(2, field).bind(3, id);
            while (s.step())
                out.emplace_back(referring, s.integer(0));
        }
        return out;
    } catch (const StoreError &error) {
        return error;
    }
}

} // namespace brivane
