#include "local_store/local_store.h"

#include "helpers/logging.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QUuid>

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace brivane {

namespace {

constexpr const char *kSchema = R"sql(
CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY, value INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS records (
    kind TEXT NOT NULL, id INTEGER NOT NULL, revision INTEGER NOT NULL, json TEXT NOT NULL,
    PRIMARY KEY (kind, id));
CREATE TABLE IF NOT EXISTS changes (
    seq INTEGER PRIMARY KEY AUTOINCREMENT,
    kind TEXT NOT NULL, operation TEXT NOT NULL, record_id INTEGER NOT NULL,
    client_key TEXT, base_revision INTEGER NOT NULL DEFAULT 0, json TEXT NOT NULL DEFAULT '{}',
    state TEXT NOT NULL DEFAULT 'waiting', reason TEXT NOT NULL DEFAULT '', service_json TEXT);
CREATE INDEX IF NOT EXISTS changes_by_record ON changes (kind, record_id);
INSERT OR IGNORE INTO meta (key, value) VALUES ('feed_revision', 0), ('next_local_id', -1);
)sql";

const char *operationName(ChangeOperation operation)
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

ChangeOperation operationFromName(const QString &name)
{
    if (name == QLatin1String("update"))
        return ChangeOperation::Update;
    if (name == QLatin1String("delete"))
        return ChangeOperation::Delete;
    return ChangeOperation::Create;
}

const char *stateName(ChangeState state)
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

ChangeState stateFromName(const QString &name)
{
    if (name == QLatin1String("refused"))
        return ChangeState::Refused;
    if (name == QLatin1String("conflict"))
        return ChangeState::Conflict;
    return ChangeState::Waiting;
}

QByteArray jsonText(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QJsonObject jsonObject(const QByteArray &text)
{
    return QJsonDocument::fromJson(text).object();
}

// The field of a record that names the record of the kind above it.
const char *referenceField(RecordKind referring)
{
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

std::vector<RecordKind> kindsReferring(RecordKind to)
{
    if (to == RecordKind::Client)
        return {RecordKind::Project};
    if (to == RecordKind::Project)
        return {RecordKind::Transaction, RecordKind::Log};
    return {};
}

// One prepared statement, parameters bound by position, finalised on scope exit.
class Statement
{
public:
    Statement(sqlite3 *db, const char *sql)
        : m_db(db)
    {
        if (sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) != SQLITE_OK)
            throw StoreError{QString::fromUtf8(sqlite3_errmsg(db))};
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    Statement &bind(int index, qint64 value)
    {
        check(sqlite3_bind_int64(m_stmt, index, value));
        return *this;
    }
    Statement &bind(int index, const QByteArray &value)
    {
        check(sqlite3_bind_text(m_stmt, index, value.constData(), int(value.size()), SQLITE_TRANSIENT));
        return *this;
    }
    Statement &bind(int index, const QString &value) { return bind(index, value.toUtf8()); }
    Statement &bind(int index, const char *value) { return bind(index, QByteArray(value)); }
    Statement &bindNull(int index)
    {
        check(sqlite3_bind_null(m_stmt, index));
        return *this;
    }

    // True while there is a row to read.
    bool step()
    {
        const int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        throw StoreError{QString::fromUtf8(sqlite3_errmsg(m_db))};
    }
    void run()
    {
        while (step()) {
        }
    }

    qint64 integer(int column) const { return sqlite3_column_int64(m_stmt, column); }
    bool isNull(int column) const { return sqlite3_column_type(m_stmt, column) == SQLITE_NULL; }
    QByteArray bytes(int column) const
    {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
        return text ? QByteArray(text, sqlite3_column_bytes(m_stmt, column)) : QByteArray();
    }
    QString text(int column) const { return QString::fromUtf8(bytes(column)); }

private:
    void check(int rc)
    {
        if (rc != SQLITE_OK)
            throw StoreError{QString::fromUtf8(sqlite3_errmsg(m_db))};
    }
    sqlite3 *m_db;
    sqlite3_stmt *m_stmt = nullptr;
};

void execute(sqlite3 *db, const char *sql)
{
    char *message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        StoreError error{QString::fromUtf8(message ? message : sqlite3_errmsg(db))};
        sqlite3_free(message);
        throw error;
    }
}

qint64 meta(sqlite3 *db, const char *key)
{
    Statement s(db, "SELECT value FROM meta WHERE key = ?");
    s.bind(1, key);
    return s.step() ? s.integer(0) : 0;
}

void setMeta(sqlite3 *db, const char *key, qint64 value)
{
    Statement s(db, "INSERT INTO meta (key, value) VALUES (?, ?) ON CONFLICT (key) DO UPDATE SET value = excluded.value");
    s.bind(1, key).bind(2, value).run();
}

void putRecord(sqlite3 *db, const StoredRecord &record)
{
    Statement s(db, "INSERT INTO records (kind, id, revision, json) VALUES (?, ?, ?, ?) "
                    "ON CONFLICT (kind, id) DO UPDATE SET revision = excluded.revision, json = excluded.json");
    s.bind(1, recordKindName(record.kind)).bind(2, record.id).bind(3, record.revision).bind(4, jsonText(record.record)).run();
}

void removeRecord(sqlite3 *db, RecordKind kind, qint64 id)
{
    Statement s(db, "DELETE FROM records WHERE kind = ? AND id = ?");
    s.bind(1, recordKindName(kind)).bind(2, id).run();
}

std::optional<StoredRecord> findRecord(sqlite3 *db, RecordKind kind, qint64 id)
{
    Statement s(db, "SELECT revision, json FROM records WHERE kind = ? AND id = ?");
    s.bind(1, recordKindName(kind)).bind(2, id);
    if (!s.step())
        return std::nullopt;
    return StoredRecord{kind, id, s.integer(0), jsonObject(s.bytes(1))};
}

bool hasWaitingChange(sqlite3 *db, RecordKind kind, qint64 id)
{
    Statement s(db, "SELECT 1 FROM changes WHERE kind = ? AND record_id = ? AND state = 'waiting' LIMIT 1");
    s.bind(1, recordKindName(kind)).bind(2, id);
    return s.step();
}

constexpr const char *kChangeColumns =
    "seq, kind, operation, record_id, client_key, base_revision, json, state, reason, service_json";

QueuedChange readChange(const Statement &s)
{
    QueuedChange c;
    c.order = s.integer(0);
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

QueuedChange appendChange(sqlite3 *db, QueuedChange change)
{
    Statement s(db, "INSERT INTO changes (kind, operation, record_id, client_key, base_revision, json) "
                    "VALUES (?, ?, ?, ?, ?, ?)");
    s.bind(1, recordKindName(change.kind)).bind(2, operationName(change.operation)).bind(3, change.recordId);
    if (change.clientKey.isEmpty())
        s.bindNull(4);
    else
        s.bind(4, change.clientKey);
    s.bind(5, change.baseRevision).bind(6, jsonText(change.values)).run();
    change.order = sqlite3_last_insert_rowid(db);
    return change;
}

// Makes the file (and its folder) owner-only before SQLite opens it; SQLite
// gives its write-ahead files the main file's permissions.
bool prepareOwnerOnlyFile(const QString &folder, const QString &path, QString *error)
{
    if (!QDir().mkpath(folder)) {
        *error = QStringLiteral("cannot make the folder %1").arg(folder);
        return false;
    }
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        *error = QStringLiteral("cannot open %1").arg(path);
        return false;
    }
    ::fchmod(fd, 0600);
    ::close(fd);
    return true;
}

} // namespace

// One write step: BEGIN IMMEDIATE, COMMIT at commit(), rolled back otherwise.
class StoreTransaction
{
public:
    explicit StoreTransaction(sqlite3 *db)
        : m_db(db)
    {
        execute(db, "BEGIN IMMEDIATE");
    }
    ~StoreTransaction()
    {
        if (!m_done)
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    StoreTransaction(const StoreTransaction &) = delete;
    StoreTransaction &operator=(const StoreTransaction &) = delete;
    void commit()
    {
        execute(m_db, "COMMIT");
        m_done = true;
    }

private:
    sqlite3 *m_db;
    bool m_done = false;
};

QString recordKindName(RecordKind kind)
{
    switch (kind) {
    case RecordKind::Client:
        return QStringLiteral("client");
    case RecordKind::Project:
        return QStringLiteral("project");
    case RecordKind::Transaction:
        return QStringLiteral("transaction");
    case RecordKind::Log:
        return QStringLiteral("log");
    }
    return QStringLiteral("client");
}

std::optional<RecordKind> recordKindFromName(const QString &name)
{
    for (RecordKind kind : {RecordKind::Client, RecordKind::Project, RecordKind::Transaction, RecordKind::Log}) {
        if (recordKindName(kind) == name)
            return kind;
    }
    return std::nullopt;
}

LocalStore::LocalStore(sqlite3 *db, QString path)
    : m_db(db)
    , m_path(std::move(path))
{
}

LocalStore::~LocalStore()
{
    sqlite3_close_v2(m_db);
}

QString LocalStore::fileName(const QUrl &service, qint64 userId)
{
    // Readable on purpose (a user looking into the folder sees whose it is),
    // with everything but letters, digits, dots and dashes made '_'.
    QString where = service.host().toLower();
    if (service.port() > 0)
        where += QLatin1Char('_') + QString::number(service.port());
    const QString path = service.path();
    if (!path.isEmpty() && path != QLatin1String("/"))
        where += path;
    static const QRegularExpression unsafe(QStringLiteral("[^a-z0-9.\\-]"));
    where.replace(unsafe, QStringLiteral("_"));
    return QStringLiteral("records-%1-user%2.sqlite").arg(where).arg(userId);
}

StoreResult<std::unique_ptr<LocalStore>> LocalStore::open(const QString &folder, const QUrl &service, qint64 userId)
{
    const QString path = QDir(folder).filePath(fileName(service, userId));
    QString error;
    if (!prepareOwnerOnlyFile(folder, path, &error))
        return StoreError{error};
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX,
                        nullptr)
        != SQLITE_OK) {
        StoreError failed{QString::fromUtf8(sqlite3_errmsg(db))};
        sqlite3_close_v2(db);
        return failed;
    }
    std::unique_ptr<LocalStore> store(new LocalStore(db, path));
    try {
        sqlite3_busy_timeout(db, 5000);
        execute(db, "PRAGMA journal_mode = WAL");
        execute(db, "PRAGMA synchronous = FULL");
        execute(db, kSchema);
    } catch (const StoreError &failure) {
        return failure;
    }
    return store;
}

StoreResult<Done> LocalStore::remove(const QString &folder, const QUrl &service, qint64 userId)
{
    const QString path = QDir(folder).filePath(fileName(service, userId));
    for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        if (QFile::exists(path + suffix) && !QFile::remove(path + suffix))
            return StoreError{QStringLiteral("cannot remove %1").arg(path + suffix)};
    }
    return Done{};
}

StoreResult<std::vector<StoredRecord>> LocalStore::records(RecordKind kind)
{
    try {
        Statement s(m_db, "SELECT id, revision, json FROM records WHERE kind = ? ORDER BY id");
        s.bind(1, recordKindName(kind));
        std::vector<StoredRecord> out;
        while (s.step())
            out.push_back(StoredRecord{kind, s.integer(0), s.integer(1), jsonObject(s.bytes(2))});
        return out;
    } catch (const StoreError &error) {
        return error;
    }
}

StoreResult<std::optional<StoredRecord>> LocalStore::record(RecordKind kind, qint64 id)
{
    try {
        return findRecord(m_db, kind, id);
    } catch (const StoreError &error) {
        return error;
    }
}

StoreResult<qint64> LocalStore::feedRevision()
{
    try {
        return meta(m_db, "feed_revision");
    } catch (const StoreError &error) {
        return error;
    }
}

StoreResult<Done> LocalStore::applyFeed(const std::vector<ChangeEntry> &entries, std::optional<qint64> revision)
{
    try {
        StoreTransaction transaction(m_db);
        for (const ChangeEntry &entry : entries) {
            const std::optional<RecordKind> kind = recordKindFromName(entry.kind);
            if (!kind) {
                qCWarning(lcData).noquote() << "A change of an unknown kind was skipped:" << entry.kind;
                continue;
            }
            if (hasWaitingChange(m_db, *kind, entry.id))
                continue;
            if (entry.deleted)
                removeRecord(m_db, *kind, entry.id);
            else
                putRecord(m_db, StoredRecord{*kind, entry.id, entry.revision, entry.record});
        }
        if (revision)
            setMeta(m_db, "feed_revision", *revision);
        transaction.commit();
        return Done{};
    } catch (const StoreError &error) {
        return error;
    }
}

StoreResult<Done> LocalStore::finishResync(const QSet<std::pair<RecordKind, qint64>> &listed, qint64 revision)
{
    try {
        StoreTransaction transaction(m_db);
        std::vector<std::pair<RecordKind, qint64>> gone;
        {
            Statement s(m_db, "SELECT kind, id FROM records WHERE id > 0");
            while (s.step()) {
                const auto kind = recordKindFromName(s.text(0));
                if (kind && !listed.contains({*kind, s.integer(1)}))
                    gone.emplace_back(*kind, s.integer(1));
            }
        }
        for (const auto &[kind, id] : gone) {
            if (!hasWaitingChange(m_db, kind, id))
                removeRecord(m_db, kind, id);
        }
        setMeta(m_db, "feed_revision", revision);
        transaction.commit();
        return Done{};
    } catch (const StoreError &error) {
        return error;
    }
}

StoreResult<QueuedChange> LocalStore::queueCreate(RecordKind kind, QJsonObject values)
{
    try {
        StoreTransaction transaction(m_db);
        const qint64 localId = meta(m_db, "next_local_id");
        setMeta(m_db, "next_local_id", localId - 1);
        values.insert(QStringLiteral("id"), localId);
        QueuedChange change;
        change.kind = kind;
        change.operation = ChangeOperation::Create;
        change.recordId = localId;
        change.clientKey = QUuid::createUuid().toString(QUuid::WithoutBraces);
        change.values = values;
        putRecord(m_db, StoredRecord{kind, localId, 0, values});
        change = appendChange(m_db, std::move(change));
        transaction.commit();
        return change;
    } catch (const StoreError &error) {
        return error;
    }
}

StoreResult<QueuedChange> LocalStore::queueUpdate(RecordKind kind, qint64 id, QJsonObject values)
{
    try {
        StoreTransaction transaction(m_db);
        const std::optional<StoredRecord> current = findRecord(m_db, kind, id);
        if (!current)
            return StoreError{QStringLiteral("no %1 %2 is stored").arg(recordKindName(kind)).arg(id)};
        values.insert(QStringLiteral("id"), id);
        QueuedChange change;
        change.kind = kind;
        change.operation = ChangeOperation::Update;
        change.recordId = id;
        change.baseRevision = current->revision;
        change.values = values;
        putRecord(m_db, StoredRecord{kind, id, current->revision, values});
        change = appendChange(m_db, std::move(change));
        transaction.commit();
        return change;
    } catch (const StoreError &error) {
        return error;
    }
}

StoreResult<QueuedChange> LocalStore::queueDelete(RecordKind kind, qint64 id)
{
    try {
        StoreTransaction transaction(m_db);
        const std::optional<StoredRecord> current = findRecord(m_db, kind, id);
        if (!current)
            return StoreError{QStringLiteral("no %1 %2 is stored").arg(recordKindName(kind)).arg(id)};
        QueuedChange change;
        change.kind = kind;
        change.operation = ChangeOperation::Delete;
        change.recordId = id;
        change.baseRevision = current->revision;
        removeRecord(m_db, kind, id);
        change = appendChange(m_db, std::move(change));
        transaction.commit();
        return change;
    } catch (const StoreError &error) {
        return error;
    }
}

StoreResult<std::optional<QueuedChange>> LocalStore::nextWaiting()
{
    try {
        const QByteArray sql = QByteArray("SELECT ") + kChangeColumns
            + " FROM changes WHERE state = 'waiting' ORDER BY seq LIMIT 1";
        Statement s(m_db, sql.constData());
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
        const QByteArray sql = QByteArray("SELECT ") + kChangeColumns
            + " FROM changes WHERE (? IS NULL OR state = ?) ORDER BY seq";
        Statement s(m_db, sql.constData());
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
        Statement s(m_db, "SELECT COUNT(*) FROM changes WHERE state = 'waiting'");
        s.step();
        return s.integer(0);
    } catch (const StoreError &error) {
        return error;
    }
}

StoreResult<Done> LocalStore::acknowledge(const QueuedChange &change, std::optional<StoredRecord> answer)
{
    try {
        StoreTransaction transaction(m_db);
        {
            Statement s(m_db, "DELETE FROM changes WHERE seq = ?");
            s.bind(1, change.order).run();
        }
        const QString kind = recordKindName(change.kind);
        if (change.operation == ChangeOperation::Delete) {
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
                    Statement s(m_db, "UPDATE records SET id = ?, json = json_set(json, '$.id', ?) "
                                      "WHERE kind = ? AND id = ?");
                    s.bind(1, realId).bind(2, realId).bind(3, kind).bind(4, change.recordId).run();
                }
                {
                    Statement s(m_db, "UPDATE changes SET record_id = ?, "
                                      "json = CASE WHEN json_extract(json, '$.id') IS NULL THEN json "
                                      "ELSE json_set(json, '$.id', ?) END "
                                      "WHERE kind = ? AND record_id = ?");
                    s.bind(1, realId).bind(2, realId).bind(3, kind).bind(4, change.recordId).run();
                }
                for (RecordKind referring : kindsReferring(change.kind)) {
                    const QByteArray field = QByteArray("$.") + referenceField(referring);
                    const QString referringName = recordKindName(referring);
                    for (const char *table : {"changes", "records"}) {
                        const QByteArray sql = QByteArray("UPDATE ") + table
                            + " SET json = json_set(json, ?, ?) WHERE kind = ? AND json_extract(json, ?) = ?";
                        Statement s(m_db, sql.constData());
                        s.bind(1, field).bind(2, realId).bind(3, referringName).bind(4, field).bind(5, change.recordId).run();
                    }
                }
            }
            // Later waiting changes of this record were made on top of this
            // one: they go out on the revision it got.
            {
                Statement s(m_db, "UPDATE changes SET base_revision = ? "
                                  "WHERE kind = ? AND record_id = ? AND state = 'waiting' AND operation <> 'create'");
                s.bind(1, answer->revision).bind(2, kind).bind(3, realId).run();
            }
            if (hasWaitingChange(m_db, change.kind, realId)) {
                // The record here already shows the later values.
                Statement s(m_db, "UPDATE records SET revision = ? WHERE kind = ? AND id = ?");
                s.bind(1, answer->revision).bind(2, kind).bind(3, realId).run();
            } else {
                putRecord(m_db, *answer);
            }
        }
        transaction.commit();
        return Done{};
    } catch (const StoreError &error) {
        return error;
    }
}

StoreResult<Done> LocalStore::setAside(const QueuedChange &change, ChangeState state, QString reason,
                                       std::optional<StoredRecord> serviceVersion)
{
    try {
        StoreTransaction transaction(m_db);
        {
            Statement s(m_db, "UPDATE changes SET state = ?, reason = ?, service_json = ? WHERE seq = ?");
            s.bind(1, stateName(state)).bind(2, reason);
            if (serviceVersion)
                s.bind(3, jsonText(serviceVersion->record));
            else
                s.bindNull(3);
            s.bind(4, change.order).run();
        }
        const bool laterWaiting = hasWaitingChange(m_db, change.kind, change.recordId);
        if (state == ChangeState::Conflict && !laterWaiting) {
            // The service's version stands; the user's values stay in the change.
            if (serviceVersion)
                putRecord(m_db, *serviceVersion);
            else
                removeRecord(m_db, change.kind, change.recordId);
        } else if (change.operation == ChangeOperation::Create && !laterWaiting) {
            // A creation the service would not take never existed there.
            removeRecord(m_db, change.kind, change.recordId);
        }
        transaction.commit();
        return Done{};
    } catch (const StoreError &error) {
        return error;
    }
}

StoreResult<Done> LocalStore::dismiss(qint64 order)
{
    try {
        StoreTransaction transaction(m_db);
        Statement s(m_db, "DELETE FROM changes WHERE seq = ? AND state <> 'waiting'");
        s.bind(1, order).run();
        transaction.commit();
        return Done{};
    } catch (const StoreError &error) {
        return error;
    }
}

} // namespace brivane
