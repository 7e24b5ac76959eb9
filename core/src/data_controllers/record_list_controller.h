#pragma once

#include "data_controllers/core_auth_controller.h"
#include "data_controllers/record_ids.h"
#include "data_controllers/record_list_model.h"
#include "helpers/detach.h"
#include "helpers/logging.h"
#include "local_store/account_records.h"
#include "model/user_object.h"
#include "services/api.h"
#include "state/controller.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QPointer>
#include <QSet>

#include <algorithm>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <variant>
#include <vector>

namespace brivane {

// A save as its caller learns of it: the record as listed now, and whether
// it is only kept on this computer so far (the service was not reached;
// the account's queue sends it when it can, and the list shows the record
// meanwhile, a new one under a local negative id).
template <typename T>
struct SaveOutcome {
    RecordPtr<T> record;
    bool queued = false;
};

// A removal as its caller learns of it: the record left the list; `queued`:
// the service has not heard of it yet.
struct RemoveOutcome {
    bool queued = false;
};

// The part of a data controller that does not depend on the record type:
// following the session. The list belongs to one owner at a time (see
// SessionOwner): an account, the samples of example mode, or nobody. When the
// session controller's owner changes, the list is emptied first and then
// filled for the new owner (the account's records are loaded, the samples
// shown), so nothing of one account is ever listed for the next one; and an
// answer to a request made for an earlier owner is dropped when it arrives.
class DataListController : public Controller
{
    Q_OBJECT
public:
    struct SessionRules {
        // A new user record of the account already listed (the same id) loads
        // the list again (projects); otherwise it changes nothing.
        bool reloadForSameAccount = false;
        // Load at once when a user is already signed in as the controller starts.
        bool loadAtStart = false;
        // A load without a signed-in user does nothing.
        bool loadNeedsUser = true;
    };

    void onInit() override;

protected:
    explicit DataListController(SessionRules rules, QObject *parent = nullptr);

    [[nodiscard]] bool exampleMode() const;
    [[nodiscard]] bool signedIn() const;
    [[nodiscard]] bool loadAllowed() const { return !m_rules.loadNeedsUser || signedIn(); }
    // Looked up at every call, so a test (or a host) that replaces the
    // process-wide client is followed.
    [[nodiscard]] static Api &api() { return Api::instance(); }

    // The session generation a request is made in; an answer is taken only
    // while it is still the current one (stillCurrent).
    [[nodiscard]] quint64 generation() const;
    [[nodiscard]] bool stillCurrent(quint64 madeIn) const { return generation() == madeIn; }

    // The signed-in account's local store, when one is open (never in
    // example mode).
    [[nodiscard]] AccountRecords *accountRecords() const;
    [[nodiscard]] std::shared_ptr<LocalStore> openStore() const;
    // What a pull of the changes feed brought into the store.
    virtual void takeChanges(const ChangesFeed::Outcome &outcome) { Q_UNUSED(outcome); }
    // The feed cannot serve this client: the list is read in full.
    virtual QCoro::Task<void> loadInFull() { co_return; }

    [[nodiscard]] virtual bool listEmpty() const = 0;
    virtual void emptyList() = 0;
    virtual QCoro::Task<void> loadList() = 0;
    virtual void showSamples() = 0;

    // The change listeners (their names follow the rest of the program's).
    void _handleAuthChanges(const std::shared_ptr<UserObject> &user);
    void _handleExampleModeChanges(bool flag);

private:
    // Empties the list and fills it for the session's owner when that is not
    // whom the list is held for; `userSignal`: a new user record arrived.
    void followOwner(bool userSignal);

    SessionRules m_rules;
    CoreAuthController *m_auth = nullptr;
    // Whom the list was last filled for.
    SessionOwner m_listOwner;
};

// A data controller over one record type: the one in-memory list of the
// user's records of that kind and every change made to it. The four data
// controllers (clients, projects, transactions, work logs) are this class
// with their record type, their order, their samples and the service calls
// of their kind; what is theirs alone (cross reloads, selections, totals)
// stays in them.
//
// One rule for every change: after it the list model has announced exactly
// what moved (a reset for a load, one inserted or removed row otherwise) and
// the controller's listeners have been notified (`updated()`). Kinds with an
// order (`Key` other than std::monostate) keep the list in that order: a load
// sorts it, a created or updated record is inserted at its place by binary
// search (after the entries that do not come after it, where an append
// followed by a stable sort would put it). A record fetched singly takes the
// row of the entry it replaces: opening a record never moves it. Records
// placed at the end on purpose (an example-mode client) leave the list out
// of order until the next change sorts it once more.
template <typename T, typename Key = std::monostate>
class RecordListController : public DataListController
{
public:
    using Model = RecordListModel<T>;
    static constexpr bool kOrdered = !std::is_same_v<Key, std::monostate>;

    [[nodiscard]] const RecordList<T> &items() const { return m_model->items(); }
    [[nodiscard]] Model *model() const { return m_model; }

    // The user's "ask again" (F5): the service's list replaces the held one
    // as a load does, but a failed request leaves the held list as it is and
    // says why to its caller. Example mode and a list without a signed-in
    // user have nothing to ask for; an answer that arrives for an owner who
    // is no longer the session's is dropped, as every answer is.
    QCoro::Task<ApiResult<Done>> reload()
    {
        if (exampleMode() || !loadAllowed())
            co_return Done{};
        QPointer self(this);
        const quint64 madeIn = generation();
        // With the account's store the list is the store's: the service's
        // full list would drop what was made here and waits to be sent. The
        // waiting changes go now, and one pull brings what changed there.
        if (AccountRecords *records = accountRecords(); records && storedKind() && openStore()) {
            records->sendNow();
            const ApiResult<ChangesFeed::Outcome> caught = co_await records->catchUp();
            if (!self || !stillCurrent(madeIn))
                co_return Done{};
            if (!caught.ok())
                co_return caught.error();
            co_return Done{};
        }
        const quint64 changesBefore = m_storedChanges;
        ApiResult<RecordList<T>> answer = co_await fetchAll();
        if (!self || !stillCurrent(madeIn))
            co_return Done{};
        if (!answer.ok())
            co_return answer.error();
        // Something was stored while the list was on its way: load() asks
        // until the list includes it.
        if (m_storedChanges != changesBefore) {
            co_await load();
            co_return Done{};
        }
        m_model->reset(std::move(answer).value());
        order();
        notifyListeners();
        co_return Done{};
    }

    // The first listed record with this id, or null.
    [[nodiscard]] RecordPtr<T> findById(qint64 id) const
    {
        for (const auto &record : items()) {
            if (record && record->id == id)
                return record;
        }
        return nullptr;
    }

    // The listed records the predicate picks, in list order.
    template <typename Pred>
    [[nodiscard]] RecordList<T> select(Pred picks) const
    {
        RecordList<T> out;
        for (const auto &record : items()) {
            if (record && picks(*record))
                out.push_back(record);
        }
        return out;
    }

    // The saves with their whole outcome. While an account's store is open
    // every write goes through its queue: it is recorded there first (a
    // creation with its key, a change with the revision it was made on),
    // sent with everything waiting before it, and the caller hears of that
    // change's outcome. The service's refusal comes back as its error, as
    // without the store (shown, and the record here goes back to what it
    // was); no answer keeps the change waiting and completes as queued. In
    // example mode and without a store the service is asked directly.
    QCoro::Task<ApiResult<SaveOutcome<T>>> saveNew(RecordPtr<T> record)
    {
        if (!record)
            co_return ApiError{ApiErrorKind::Malformed, 0, QStringLiteral("no record to create")};
        if (!exampleMode() && storedKind() && openStore())
            co_return co_await createQueued(std::move(record));
        ApiResult<RecordPtr<T>> direct = co_await createDirect(std::move(record));
        if (!direct.ok())
            co_return direct.error();
        co_return SaveOutcome<T>{std::move(direct).value(), false};
    }

    QCoro::Task<ApiResult<SaveOutcome<T>>> saveChange(RecordPtr<T> record)
    {
        if (!record)
            co_return ApiError{ApiErrorKind::Malformed, 0, QStringLiteral("no record to update")};
        if (std::optional<StoredRecord> before = storedBefore(*record))
            co_return co_await updateQueued(std::move(record), std::move(*before));
        ApiResult<RecordPtr<T>> direct = co_await updateDirect(std::move(record));
        if (!direct.ok())
            co_return direct.error();
        co_return SaveOutcome<T>{std::move(direct).value(), false};
    }

    QCoro::Task<ApiResult<RemoveOutcome>> saveRemoval(RecordPtr<T> record)
    {
        if (!record)
            co_return ApiError{ApiErrorKind::Malformed, 0, QStringLiteral("no record to remove")};
        if (std::optional<StoredRecord> before = storedBefore(*record))
            co_return co_await removeQueued(std::move(record), std::move(*before));
        ApiResult<bool> direct = co_await removeDirect(std::move(record));
        if (!direct.ok())
            co_return direct.error();
        co_return RemoveOutcome{false};
    }

protected:
    RecordListController(SessionRules rules, std::vector<typename Model::Role> roles, QObject *parent = nullptr)
        : DataListController(rules, parent)
        , m_model(new Model(std::move(roles), this))
    {
        // Someone else's reset or append (a test, a benchmark) may leave the
        // list in any order; the next change then sorts instead of inserting.
        connect(m_model, &QAbstractItemModel::modelReset, this, [this] { m_inOrder = false; });
        connect(m_model, &QAbstractItemModel::rowsInserted, this, [this] { m_inOrder = false; });
        // Any change the controller does not follow itself (see IdMirror)
        // leaves the mirror to be built again when next needed.
        connect(m_model, &QAbstractItemModel::modelReset, this, [this] { m_ids.valid = false; });
        connect(m_model, &QAbstractItemModel::rowsInserted, this, [this] { m_ids.valid = false; });
        connect(m_model, &QAbstractItemModel::rowsRemoved, this, [this] { m_ids.valid = false; });
        connect(m_model, &QAbstractItemModel::layoutChanged, this, [this] { m_ids.valid = false; });
        connect(m_model, &QAbstractItemModel::dataChanged, this, [this] { m_ids.valid = false; });
    }

    // --- what each record kind supplies
    virtual QCoro::Task<ApiResult<RecordList<T>>> fetchAll() = 0;
    virtual QCoro::Task<ApiResult<RecordPtr<T>>> fetchOne(qint64 id)
    {
        Q_UNUSED(id);
        co_return ApiError{ApiErrorKind::Malformed, 0, QStringLiteral("no single-record read for this kind")};
    }
    virtual QCoro::Task<ApiResult<RecordPtr<T>>> storeNew(const T &record) = 0;
    virtual QCoro::Task<ApiResult<RecordPtr<T>>> storeChange(const T &record) = 0;
    virtual QCoro::Task<ApiResult<bool>> erase(const T &record) = 0;
    [[nodiscard]] virtual RecordList<T> sampleRecords() const = 0;
    // The kind's name in the local store; none keeps the list to the
    // service alone.
    [[nodiscard]] virtual std::optional<RecordKind> storedKind() const { return std::nullopt; }
    // The record as the service answers it (and the store holds it): what
    // the list reads back while a write waits. The request bodies name the
    // optional fields in a list of key/value pairs; the answers carry them
    // as fields of the record. Kinds whose answers differ further (amounts
    // as text, a currency object) add that.
    [[nodiscard]] virtual QJsonObject shownJson(const T &record) const
    {
        QJsonObject shown = record.toJson().toJsonObject();
        const QJsonArray pairs = shown.take(QLatin1String("fields")).toArray();
        for (const QJsonValue &pair : pairs) {
            const QJsonObject field = pair.toObject();
            shown.insert(field.value(QLatin1String("key")).toString(), field.value(QLatin1String("value")));
        }
        return shown;
    }
    // Ordered kinds: the sort key of a record and how two keys compare.
    [[nodiscard]] virtual Key orderKey(const RecordPtr<T> &record) const
    {
        Q_UNUSED(record);
        return Key();
    }
    [[nodiscard]] virtual bool keyBefore(const Key &a, const Key &b) const { return a < b; }
    // A record created in example mode: what the kind fills in besides its id.
    virtual void prepareExampleRecord(T &record) const { Q_UNUSED(record); }
    // Example-mode creations go to the end instead of their place (clients).
    [[nodiscard]] virtual bool keepsExampleCreationsAtTheEnd() const { return false; }
    // An update keeps the record that was sent (the edit form wrote into it
    // and screens already show it) instead of the service's copy (clients).
    [[nodiscard]] virtual bool keepsSentRecordOnUpdate() const { return false; }
    // After a removal in example mode / on the service (cross reloads).
    virtual QCoro::Task<void> afterExampleRemoval() { co_return; }
    virtual QCoro::Task<void> afterServiceRemoval() { co_return; }

    // --- the operations, under the kinds' own names in the subclasses
    void order()
    {
        if constexpr (kOrdered) {
            m_model->sortByKey([this](const RecordPtr<T> &record) { return orderKey(record); },
                               [this](const Key &a, const Key &b) { return keyBefore(a, b); });
            m_inOrder = true;
        }
    }

    QCoro::Task<void> load()
    {
        if (!loadAllowed())
            co_return;
        QPointer self(this);
        const quint64 madeIn = generation();
        if (co_await loadFromStore())
            co_return;
        if (!self || !stillCurrent(madeIn))
            co_return;
        co_await loadInFull();
    }

    // The service's full list replaces the held one.
    QCoro::Task<void> loadInFull() override
    {
        if (!loadAllowed())
            co_return;
        QPointer self(this);
        const quint64 madeIn = generation();
        ApiResult<RecordList<T>> answer;
        for (int attempt = 0;; ++attempt) {
            const quint64 changesBefore = m_storedChanges;
            answer = co_await fetchAll();
            // The records of an account that is no longer the session's.
            if (!self || !stillCurrent(madeIn))
                co_return;
            // A record the service stored or removed while this list was on
            // its way is missing from it (or still in it): the list would
            // drop what the user just saved. The service has it by now, so
            // the list is asked for again, a bounded number of times.
            if (m_storedChanges == changesBefore || attempt >= 3)
                break;
        }
        // A failed load leaves an empty list; the user was told by Api where
        // there was something to tell.
        m_model->reset(std::move(answer).valueOr({}));
        order();
        notifyListeners();
    }

    // The list from the account's local store at once, then only what the
    // changes feed says changed (see takeChanges). False when the list must
    // come from the service in full instead: no store, or one that cannot
    // be read. A service that cannot tell what changed (an older one
    // without the feed, or one that refused to catch up) has every list
    // read in full (loadInFull); one out of reach leaves the records of the
    // last start listed.
    QCoro::Task<bool> loadFromStore()
    {
        const std::optional<RecordKind> kind = storedKind();
        AccountRecords *records = accountRecords();
        const std::shared_ptr<LocalStore> store = openStore();
        if (!kind || !records || !store)
            co_return false;
        StoreResult<std::vector<StoredRecord>> stored = store->records(*kind);
        if (!stored.ok())
            co_return false;
        m_model->reset(fromStore(stored.value()));
        order();
        notifyListeners();
        // Its outcome reaches every list through the store's signals.
        const ApiResult<ChangesFeed::Outcome> caught = co_await records->catchUp();
        Q_UNUSED(caught);
        co_return true;
    }

    void takeChanges(const ChangesFeed::Outcome &outcome) override
    {
        const std::optional<RecordKind> kind = storedKind();
        const std::shared_ptr<LocalStore> store = openStore();
        if (!kind || !store)
            return;
        QSet<qint64> ids;
        for (const auto &[changedKind, id] : outcome.touched) {
            if (changedKind == *kind)
                ids.insert(id);
        }
        // Many changes (a first start, a resync) are read in one go: one by
        // one, each would search the list and insert into it.
        if (outcome.resynced || ids.size() > kChangesTakenOneByOne) {
            StoreResult<std::vector<StoredRecord>> stored = store->records(*kind);
            if (!stored.ok())
                return;
            m_model->reset(fromStore(stored.value()));
            order();
            notifyListeners();
            return;
        }
        if (ids.isEmpty())
            return;
        for (const qint64 id : std::as_const(ids)) {
            StoreResult<std::optional<StoredRecord>> stored = store->record(*kind, id);
            if (!stored.ok())
                continue;
            removeById(id);
            if (stored.value()) {
                if (RecordPtr<T> record = fromStored(*stored.value()))
                    place(std::move(record));
            }
        }
        restoreOrder();
        notifyListeners();
    }

    void showSamples() override
    {
        m_model->reset(sampleRecords());
        order();
        notifyListeners();
    }

    void emptyList() override
    {
        m_model->reset({});
        notifyListeners();
    }

    // Fetches the full record of a listed one; it replaces the entry in its
    // row, with detailLoaded set, so that the list under the pointer stays as
    // it was when the user opened the record. Nothing in example mode, and
    // nothing when the entry left the list while the fetch ran.
    QCoro::Task<void> fetchDetail(qint64 id)
    {
        if (exampleMode() || !findById(id))
            co_return;
        QPointer self(this);
        const quint64 madeIn = generation();
        ApiResult<RecordPtr<T>> answer = co_await fetchOne(id);
        if (!self || !stillCurrent(madeIn) || !answer.ok() || !answer.value())
            co_return;
        RecordPtr<T> record = std::move(answer).value();
        std::vector<std::size_t> rows = rowsWithIds(id, id);
        if (rows.empty())
            co_return;
        if constexpr (requires { record->detailLoaded = true; })
            record->detailLoaded = true;
        const std::size_t row = rows.front();
        rows.erase(rows.begin());
        removeRows(rows); // later duplicates only: `row` stays where it is
        replaceAt(row, std::move(record));
        notifyListeners();
    }

    // The listed record (the stored copy, or the record itself in example
    // mode), or null when the service did not store it or the session it was
    // made in has ended meanwhile (it is not listed for the next one).
    QCoro::Task<RecordPtr<T>> create(RecordPtr<T> record)
    {
        ApiResult<RecordPtr<T>> outcome = co_await createRecord(std::move(record));
        co_return std::move(outcome).valueOr(RecordPtr<T>());
    }

    // The same, with why the service did not store it: a form tells its
    // user whether the service refused, timed out or was out of reach. A
    // record kept on this computer to be sent later is a success here (see
    // saveNew for the difference).
    QCoro::Task<ApiResult<RecordPtr<T>>> createRecord(RecordPtr<T> record)
    {
        ApiResult<SaveOutcome<T>> outcome = co_await saveNew(std::move(record));
        if (!outcome.ok())
            co_return outcome.error();
        co_return std::move(outcome).value().record;
    }

    QCoro::Task<ApiResult<RecordPtr<T>>> createDirect(RecordPtr<T> record)
    {
        if (!record)
            co_return ApiError{ApiErrorKind::Malformed, 0, QStringLiteral("no record to create")};
        if (exampleMode()) {
            record->id = randomExampleId();
            prepareExampleRecord(*record);
            if (keepsExampleCreationsAtTheEnd())
                appendAtEnd(record);
            else
                place(record);
            notifyListeners();
            co_return record;
        }
        QPointer self(this);
        const quint64 madeIn = generation();
        ApiResult<RecordPtr<T>> answer = co_await storeNew(*record);
        if (!self)
            co_return ApiError{ApiErrorKind::Network, 0, QStringLiteral("the list went away during the save")};
        // Stored for an account that is no longer the one signed in: the
        // next session does not list it, and the form that asked is gone.
        if (!stillCurrent(madeIn))
            co_return ApiError{ApiErrorKind::NoSession, 0, QStringLiteral("the session ended during the save")};
        if (!answer.ok())
            co_return answer;
        if (!answer.value())
            co_return ApiError{ApiErrorKind::Malformed, 0, QStringLiteral("the service answered without a record")};
        RecordPtr<T> stored = std::move(answer).value();
        ++m_storedChanges;
        keepInStore(*stored);
        place(stored);
        notifyListeners();
        co_return stored;
    }

    // Example mode changes the list only: nothing goes to the service.
    QCoro::Task<void> update(RecordPtr<T> record)
    {
        ApiResult<RecordPtr<T>> outcome = co_await updateRecord(std::move(record));
        Q_UNUSED(outcome);
    }

    // The same, with the record now listed in its place, or why the
    // service did not store it (the list then stays as it was).
    QCoro::Task<ApiResult<RecordPtr<T>>> updateRecord(RecordPtr<T> record)
    {
        ApiResult<SaveOutcome<T>> outcome = co_await saveChange(std::move(record));
        if (!outcome.ok())
            co_return outcome.error();
        co_return std::move(outcome).value().record;
    }

    QCoro::Task<ApiResult<RecordPtr<T>>> updateDirect(RecordPtr<T> record)
    {
        if (!record)
            co_return ApiError{ApiErrorKind::Malformed, 0, QStringLiteral("no record to update")};
        if (exampleMode()) {
            removeById(record->id);
            place(record);
            notifyListeners();
            co_return record;
        }
        QPointer self(this);
        const quint64 madeIn = generation();
        ApiResult<RecordPtr<T>> answer = co_await storeChange(*record);
        if (!self)
            co_return ApiError{ApiErrorKind::Network, 0, QStringLiteral("the list went away during the save")};
        if (!stillCurrent(madeIn))
            co_return ApiError{ApiErrorKind::NoSession, 0, QStringLiteral("the session ended during the save")};
        if (!answer.ok() || !answer.value()) {
            // A caller that wrote into the listed entry before sending it
            // sees its row as it now stands until the next load.
            refresh(record);
            if (!answer.ok())
                co_return answer;
            co_return ApiError{ApiErrorKind::Malformed, 0, QStringLiteral("the service answered without a record")};
        }
        RecordPtr<T> kept = keepsSentRecordOnUpdate() ? record : std::move(answer).value();
        const std::optional<qint64> sentId = record->id;
        const std::optional<qint64> keptId = kept->id;
        ++m_storedChanges;
        keepInStore(*kept);
        removeRows(rowsWithIds(sentId, keptId));
        place(kept);
        notifyListeners();
        co_return kept;
    }

    QCoro::Task<void> remove(RecordPtr<T> record)
    {
        ApiResult<bool> outcome = co_await removeRecord(std::move(record));
        Q_UNUSED(outcome);
    }

    // The same, with whether the record went: true once it is out of the
    // list (the service confirmed, the queue holds the removal, or example
    // mode), else why it stays.
    QCoro::Task<ApiResult<bool>> removeRecord(RecordPtr<T> record)
    {
        ApiResult<RemoveOutcome> outcome = co_await saveRemoval(std::move(record));
        if (!outcome.ok())
            co_return outcome.error();
        co_return true;
    }

    QCoro::Task<ApiResult<bool>> removeDirect(RecordPtr<T> record)
    {
        if (!record)
            co_return ApiError{ApiErrorKind::Malformed, 0, QStringLiteral("no record to remove")};
        QPointer self(this);
        const quint64 madeIn = generation();
        if (exampleMode()) {
            removeById(record->id);
            co_await afterExampleRemoval();
            if (self && stillCurrent(madeIn)) {
                restoreOrder();
                notifyListeners();
            }
            co_return true;
        }
        ApiResult<bool> answer = co_await erase(*record);
        if (!self)
            co_return ApiError{ApiErrorKind::Network, 0, QStringLiteral("the list went away during the removal")};
        if (!stillCurrent(madeIn))
            co_return ApiError{ApiErrorKind::NoSession, 0, QStringLiteral("the session ended during the removal")};
        if (!answer.ok())
            co_return answer;
        if (!answer.value())
            co_return ApiError{ApiErrorKind::Malformed, 0, QStringLiteral("the service did not remove the record")};
        ++m_storedChanges;
        if (AccountRecords *records = accountRecords(); records && storedKind() && record->id)
            records->forget(*storedKind(), *record->id);
        removeById(record->id);
        co_await afterServiceRemoval();
        if (self && stillCurrent(madeIn)) {
            restoreOrder();
            notifyListeners();
        }
        co_return true;
    }

    // The screens' delete buttons pass ids: starts the removal of the listed
    // entry with this id; an id that is not listed changes nothing.
    void removeListed(qint64 id, const char *what)
    {
        if (RecordPtr<T> entry = findById(id))
            detach(remove(entry), what);
    }

    void removeById(std::optional<qint64> id) { removeRows(rowsWithIds(id, id)); }

    [[nodiscard]] bool listEmpty() const override { return m_model->empty(); }
    QCoro::Task<void> loadList() override { return load(); }

private:
    static constexpr qsizetype kChangesTakenOneByOne = 64;

    using Submitted = AccountRecords::Submitted;

    // The stored record an edit or removal of `record` goes on, when the
    // write goes through the queue: none in example mode, without a store,
    // or for a record the store does not hold (read in full from a service
    // without the changes feed), which the service is asked about directly.
    [[nodiscard]] std::optional<StoredRecord> storedBefore(const T &record) const
    {
        const std::optional<RecordKind> kind = storedKind();
        if (exampleMode() || !kind || !record.id)
            return std::nullopt;
        const std::shared_ptr<LocalStore> store = openStore();
        if (!store)
            return std::nullopt;
        StoreResult<std::optional<StoredRecord>> stored = store->record(*kind, *record.id);
        if (!stored.ok())
            return std::nullopt;
        return std::move(stored).value();
    }

    // The record's JSON as the service's calls send it, and as the list
    // reads it back; a record that cannot be written fails only this save.
    [[nodiscard]] std::optional<std::pair<QJsonObject, QJsonObject>> valuesOf(const T &record, QString *why) const
    {
        try {
            return std::make_pair(record.toJson().toJsonObject(), shownJson(record));
        } catch (const std::exception &error) {
            *why = QString::fromUtf8(error.what());
            return std::nullopt;
        }
    }

    // The list shows these records as the store holds them now.
    void showStored(std::vector<std::pair<RecordKind, qint64>> touched)
    {
        ChangesFeed::Outcome changed;
        changed.touched = std::move(touched);
        takeChanges(changed);
    }

    [[nodiscard]] RecordPtr<T> listedOrStored(qint64 id)
    {
        if (RecordPtr<T> listed = findById(id))
            return listed;
        const std::shared_ptr<LocalStore> store = openStore();
        if (!store || !storedKind())
            return nullptr;
        StoreResult<std::optional<StoredRecord>> stored = store->record(*storedKind(), id);
        return stored.ok() && stored.value() ? fromStored(*stored.value()) : nullptr;
    }

    // Why a change did not stand, as its caller hears it. A refusal is shown
    // as the service's direct answer is; a conflict is not, it waits among
    // the set-aside changes with the service's version listed.
    [[nodiscard]] ApiError notStored(const Submitted &submitted) const
    {
        if (submitted.result == Submitted::Result::Ended || !submitted.settled)
            return ApiError{ApiErrorKind::NoSession, 0, QStringLiteral("the session ended during the save")};
        const ChangeQueue::Settled &settled = *submitted.settled;
        if (submitted.result == Submitted::Result::Conflict) {
            const StoreResult<std::vector<QueuedChange>> setAside = accountRecords()->setAsideChanges();
            QString reason;
            if (setAside.ok()) {
                for (const QueuedChange &change : setAside.value()) {
                    if (change.order == settled.change.order)
                        reason = change.reason;
                }
            }
            return ApiError{ApiErrorKind::Refused, settled.status, reason};
        }
        if (settled.status == 0)
            return ApiError{ApiErrorKind::Refused, 0, settled.change.reason};
        try {
            return ApiError{ApiErrorKind::Refused, settled.status, api().handleError(settled.body)};
        } catch (const std::exception &error) {
            qCWarning(lcApi).noquote() << "A refusal could not be read:" << error.what();
            return ApiError{ApiErrorKind::Malformed, settled.status, QString::fromUtf8(error.what())};
        }
    }

    QCoro::Task<ApiResult<SaveOutcome<T>>> createQueued(RecordPtr<T> record)
    {
        const RecordKind kind = *storedKind();
        AccountRecords *records = accountRecords();
        const std::shared_ptr<LocalStore> store = openStore();
        QString why;
        std::optional<std::pair<QJsonObject, QJsonObject>> values = valuesOf(*record, &why);
        if (!values)
            co_return ApiError{ApiErrorKind::Malformed, 0, why};
        StoreResult<QueuedChange> queued = store->queueCreate(kind, std::move(values->first), std::move(values->second));
        if (!queued.ok())
            co_return ApiError{ApiErrorKind::Malformed, 0, queued.error().message};
        const qint64 localId = queued.value().recordId;
        showStored({{kind, localId}});
        QPointer self(this);
        const quint64 madeIn = generation();
        const Submitted submitted = co_await records->submit(queued.value(), std::nullopt);
        if (!self)
            co_return ApiError{ApiErrorKind::Network, 0, QStringLiteral("the list went away during the save")};
        if (!stillCurrent(madeIn))
            co_return ApiError{ApiErrorKind::NoSession, 0, QStringLiteral("the session ended during the save")};
        co_return savedOrWhy(submitted, localId);
    }

    QCoro::Task<ApiResult<SaveOutcome<T>>> updateQueued(RecordPtr<T> record, StoredRecord before)
    {
        const RecordKind kind = *storedKind();
        AccountRecords *records = accountRecords();
        const std::shared_ptr<LocalStore> store = openStore();
        const qint64 id = *record->id;
        QString why;
        std::optional<std::pair<QJsonObject, QJsonObject>> values = valuesOf(*record, &why);
        if (!values)
            co_return ApiError{ApiErrorKind::Malformed, 0, why};
        StoreResult<QueuedChange> queued =
            store->queueUpdate(kind, id, std::move(values->first), std::move(values->second));
        if (!queued.ok())
            co_return ApiError{ApiErrorKind::Malformed, 0, queued.error().message};
        showStored({{kind, id}});
        QPointer self(this);
        const quint64 madeIn = generation();
        const Submitted submitted = co_await records->submit(queued.value(), std::move(before));
        if (!self)
            co_return ApiError{ApiErrorKind::Network, 0, QStringLiteral("the list went away during the save")};
        if (!stillCurrent(madeIn))
            co_return ApiError{ApiErrorKind::NoSession, 0, QStringLiteral("the session ended during the save")};
        co_return savedOrWhy(submitted, id);
    }

    ApiResult<SaveOutcome<T>> savedOrWhy(const Submitted &submitted, qint64 idHere)
    {
        switch (submitted.result) {
        case Submitted::Result::Applied: {
            ++m_storedChanges;
            // The queue's answer has put the service's record in the list
            // (under its real id for a creation).
            const qint64 id = submitted.settled->record ? submitted.settled->record->id : idHere;
            RecordPtr<T> listed = listedOrStored(id);
            if (!listed)
                return ApiError{ApiErrorKind::Malformed, 0, QStringLiteral("the service answered without a record")};
            return SaveOutcome<T>{std::move(listed), false};
        }
        case Submitted::Result::Kept: {
            RecordPtr<T> listed = listedOrStored(idHere);
            if (!listed)
                return ApiError{ApiErrorKind::Malformed, 0, QStringLiteral("the kept record cannot be read")};
            return SaveOutcome<T>{std::move(listed), true};
        }
        case Submitted::Result::Refused:
        case Submitted::Result::Conflict:
        case Submitted::Result::Ended:
            break;
        }
        return notStored(submitted);
    }

    QCoro::Task<ApiResult<RemoveOutcome>> removeQueued(RecordPtr<T> record, StoredRecord before)
    {
        const RecordKind kind = *storedKind();
        AccountRecords *records = accountRecords();
        const std::shared_ptr<LocalStore> store = openStore();
        const qint64 id = *record->id;
        StoreResult<std::optional<QueuedChange>> queued = store->queueDelete(kind, id);
        if (!queued.ok())
            co_return ApiError{ApiErrorKind::Malformed, 0, queued.error().message};
        showStored({{kind, id}});
        records->refreshStatus();
        // Made here and never sent: taking its creation back was all.
        if (!queued.value())
            co_return RemoveOutcome{false};
        QPointer self(this);
        const quint64 madeIn = generation();
        const Submitted submitted = co_await records->submit(*queued.value(), std::move(before));
        if (!self)
            co_return ApiError{ApiErrorKind::Network, 0, QStringLiteral("the list went away during the removal")};
        if (!stillCurrent(madeIn))
            co_return ApiError{ApiErrorKind::NoSession, 0, QStringLiteral("the session ended during the removal")};
        if (submitted.result == Submitted::Result::Kept)
            co_return RemoveOutcome{true};
        if (submitted.result != Submitted::Result::Applied)
            co_return notStored(submitted);
        ++m_storedChanges;
        // What went with it on the service (a client's projects and their
        // transactions) is read again.
        co_await afterServiceRemoval();
        if (self && stillCurrent(madeIn)) {
            restoreOrder();
            notifyListeners();
        }
        co_return RemoveOutcome{false};
    }

    [[nodiscard]] static RecordPtr<T> fromStored(const StoredRecord &stored)
    {
        try {
            auto record = std::make_shared<T>(T::fromMysqlDatabase(stored.record));
            record->id = stored.id;
            return record;
        } catch (const std::exception &error) {
            qCWarning(lcData).noquote() << "A stored record could not be read:" << error.what();
            return nullptr;
        }
    }

    [[nodiscard]] static RecordList<T> fromStore(const std::vector<StoredRecord> &stored)
    {
        RecordList<T> out;
        out.reserve(stored.size());
        for (const StoredRecord &entry : stored) {
            if (RecordPtr<T> record = fromStored(entry))
                out.push_back(std::move(record));
        }
        return out;
    }

    // A record the service stored, kept for the next start.
    void keepInStore(const T &record)
    {
        AccountRecords *records = accountRecords();
        if (records && storedKind() && record.id)
            records->keep(*storedKind(), *record.id, shownJson(record));
    }

    // The ids of the listed entries, row by row, so that finding the
    // entries of an id does not fetch every record from memory: once a sort
    // has put a long list out of allocation order that costs a cache miss per
    // entry (about 1 ms at 100,000). The controller keeps it in step with its
    // own inserts and removals; any other change of the model (a load, a
    // sort, an edit shown in place, someone else's insert) only marks it
    // stale, and it is read again from the records at the next use.
    struct IdMirror {
        std::vector<std::optional<qint64>> ids;
        bool valid = false;
    };

    void ensureIdMirror()
    {
        if (m_ids.valid)
            return;
        const auto &list = items();
        m_ids.ids.clear();
        m_ids.ids.reserve(list.size());
        for (const auto &entry : list)
            m_ids.ids.push_back(entry ? entry->id : std::nullopt);
        m_ids.valid = true;
    }

    // The rows (ascending) of the listed entries whose id is `a` or `b`.
    [[nodiscard]] std::vector<std::size_t> rowsWithIds(const std::optional<qint64> &a, const std::optional<qint64> &b)
    {
        ensureIdMirror();
        std::vector<std::size_t> rows;
        const auto &list = items();
        for (std::size_t row = 0; row < m_ids.ids.size(); ++row) {
            if ((m_ids.ids[row] == a || m_ids.ids[row] == b) && list[row])
                rows.push_back(row);
        }
        return rows;
    }

    // Removes the entries at these rows (the model's pass compares pointers
    // only) and keeps the mirror in step.
    void removeRows(const std::vector<std::size_t> &rows)
    {
        if (rows.empty())
            return;
        std::vector<const T *> entries;
        entries.reserve(rows.size());
        for (std::size_t row : rows)
            entries.push_back(items()[row].get());
        const bool mirrored = m_ids.valid;
        const std::size_t before = items().size();
        m_model->removeIf([&](const RecordPtr<T> &entry) {
            return std::find(entries.begin(), entries.end(), entry.get()) != entries.end();
        });
        // The same record listed twice under another id (it cannot be: an
        // entry's id is its record's) would have gone too; then read afresh.
        if (mirrored && before - items().size() == rows.size()) {
            for (auto it = rows.rbegin(); it != rows.rend(); ++it)
                m_ids.ids.erase(m_ids.ids.begin() + static_cast<std::ptrdiff_t>(*it));
            m_ids.valid = true;
        }
    }

    void insertAt(std::size_t row, RecordPtr<T> record)
    {
        const bool mirrored = m_ids.valid;
        const std::optional<qint64> id = record ? record->id : std::nullopt;
        m_model->insert(static_cast<int>(row), std::move(record));
        if (mirrored) {
            m_ids.ids.insert(m_ids.ids.begin() + static_cast<std::ptrdiff_t>(row), id);
            m_ids.valid = true;
        }
    }

    void place(RecordPtr<T> record)
    {
        if constexpr (kOrdered) {
            if (m_inOrder) {
                const Key key = orderKey(record);
                const auto &list = m_model->items();
                const auto at = std::upper_bound(list.begin(), list.end(), key,
                                                 [this](const Key &k, const RecordPtr<T> &entry) {
                                                     return keyBefore(k, orderKey(entry));
                                                 });
                insertAt(static_cast<std::size_t>(at - list.begin()), std::move(record));
                m_inOrder = true;
                return;
            }
            m_model->append(std::move(record));
            order();
            return;
        }
        m_model->append(std::move(record));
    }

    // The service's copy may sort elsewhere (renamed on another computer):
    // it stays in the row, and the next change sorts the list again.
    void replaceAt(std::size_t row, RecordPtr<T> record)
    {
        if constexpr (kOrdered) {
            if (m_inOrder) {
                const auto &list = items();
                const Key key = orderKey(record);
                const bool afterPrevious = row == 0 || !keyBefore(key, orderKey(list[row - 1]));
                const bool beforeNext = row + 1 >= list.size() || !keyBefore(orderKey(list[row + 1]), key);
                m_inOrder = afterPrevious && beforeNext;
            }
        }
        const bool mirrored = m_ids.valid;
        const std::optional<qint64> id = record ? record->id : std::nullopt;
        m_model->replace(row, std::move(record));
        if (mirrored) {
            m_ids.ids[row] = id;
            m_ids.valid = true;
        }
    }

    void appendAtEnd(RecordPtr<T> record)
    {
        insertAt(items().size(), std::move(record)); // leaves the order (see the constructor)
    }

    void restoreOrder()
    {
        if (!m_inOrder)
            order();
    }

    void refresh(const RecordPtr<T> &record)
    {
        m_model->refresh(record.get());
        m_inOrder = false; // the edited entry may no longer be at its place
    }

    Model *m_model;
    // Creations, updates and removals the service acknowledged (see load).
    quint64 m_storedChanges = 0;
    bool m_inOrder = false;
    IdMirror m_ids;
};

} // namespace brivane
