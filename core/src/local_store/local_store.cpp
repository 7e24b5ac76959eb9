/*
 * Names, opens and removes the SQLite file that holds an account's records, reads those records
 * and brings them up to date from the feed. Opening goes from the file's permissions to the
 * connection to the tables, and a store is handed out only once the tables are in place. The
 * helpers of store_rows report trouble by throwing StoreError; the methods that use them catch it
 * and return it as a StoreResult. A resync is a run of applyFeed calls without a revision, closed
 * by one finishResync.
 */
#include "local_store/local_store.h"

#include "helpers/logging.h"
#include "local_store/store_rows.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace brivane {

namespace {

// Run at every opening, so each statement must leave an existing store as it is: the seeds in meta
// do not reset counters already there. AUTOINCREMENT keeps the number of a deleted change from
// being given out again, so an order a caller still holds cannot come to mean another change.
constexpr const char *kSchema = R"sql(
CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY, value INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS records (
    kind TEXT NOT NULL, id INTEGER NOT NULL, revision INTEGER NOT NULL, json TEXT NOT NULL,
    PRIMARY KEY (kind, id));
CREATE TABLE IF NOT EXISTS changes (
    seq INTEGER PRIMARY KEY AUTOINCREMENT,
    kind TEXT NOT NULL, operation TEXT NOT NULL, record_id INTEGER NOT NULL,
    client_key TEXT, base_revision INTEGER NOT NULL DEFAULT 0, json TEXT NOT NULL DEFAULT '{}',
    state TEXT NOT NULL DEFAULT 'waiting', reason TEXT NOT NULL DEFAULT '', service_json TEXT,
    sent INTEGER NOT NULL DEFAULT 0);
CREATE INDEX IF NOT EXISTS changes_by_record ON changes (kind, record_id);
INSERT OR IGNORE INTO meta (key, value) VALUES ('feed_revision', 0), ('next_local_id', -1);
)sql";

// Makes the file (and its folder) owner-only before SQLite opens it; SQLite
// gives its write-ahead files the main file's permissions.
bool prepareOwnerOnlyFile(const QString &folder, const QString &path, QString *error)
{
    if (!QDir().mkpath(folder)) {
        *error = QStringLiteral("cannot make the folder %1").arg(folder);
        return false;
    }
    const QByteArray native = QFile::encodeName(path);
    // The mode given here counts only for a file made now; the fchmod below brings an existing one
    // to the same. Without O_TRUNC its contents stay.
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

using namespace store_rows;

// These names are stored in the kind columns and compared with the feed's, so changing one cuts
// off the rows already written under it.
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
    // A new kind must be added to this list too, or its name is taken for unknown. The comparison
    // is exact: "Client" finds nothing.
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

// The name is how open and remove find the same store, so changing the rule strands existing files
// with their waiting changes. Host Demo, port 8443, path /v1 and user 7 give
// records-demo_8443_v1-user7.sqlite.
QString LocalStore::fileName(const QUrl &service, qint64 userId)
{
    // Readable on purpose (a user looking into the folder sees whose it is),
    // with everything but letters, digits, dots and dashes made '_'.
    QString where = service.host().toLower();
    // port() is -1 when the address names none.
    if (service.port() > 0)
        where += QLatin1Char('_') + QString::number(service.port());
    // A bare "/" counts as no path, so both spellings of an address lead to one file.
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
    // Also tightens a folder that was there before, which mkpath leaves as it was.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    sqlite3 *db = nullptr;
    // No SQLITE_OPEN_CREATE: the file exists by now, and SQLite takes an empty one as a new
    // database.
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX,
                        nullptr)
        != SQLITE_OK) {
        // The message belongs to the connection, so it is copied before the close.
        StoreError failed{QString::fromUtf8(sqlite3_errmsg(db))};
        sqlite3_close_v2(db);
        return failed;
    }
    // From here the store owns the connection, and the failure return below closes it.
    std::unique_ptr<LocalStore> store(new LocalStore(db, path));
    try {
        // Set first, so that the statements below already wait up to 5 seconds for another
        // connection's lock instead of failing at once.
        sqlite3_busy_timeout(db, 5000);
        sqliteExecute(db, "PRAGMA journal_mode = WAL");
        sqliteExecute(db, "PRAGMA synchronous = FULL");
        sqliteExecute(db, kSchema);
        // Stores made before creations were marked as sent get the column;
        // what they hold counts as possibly sent (see queueDelete).
        bool hasSent = false;
        {
            // CREATE TABLE IF NOT EXISTS adds no column to a table already there, hence the look
            // at its actual columns. The block ends the query before the table is altered.
            SqliteStatement columns(db, "SELECT 1 FROM pragma_table_info('changes') WHERE name = 'sent'");
            hasSent = columns.step();
        }
        if (!hasSent)
            sqliteExecute(db, "ALTER TABLE changes ADD COLUMN sent INTEGER NOT NULL DEFAULT 1");
    } catch (const StoreError &failure) {
        return failure;
    }
    return store;
}

// Files that do not exist are passed over, so removing a store never made succeeds and a removal
// that failed halfway can be repeated. A LocalStore still open on the file is not closed here.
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
        // Records with local ids come first: -2, -1, 4.
        SqliteStatement s(m_db, "SELECT id, revision, json FROM records WHERE kind = ? ORDER BY id");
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
        SqliteTransaction transaction(m_db);
        for (const ChangeEntry &entry : entries) {
            const std::optional<RecordKind> kind = recordKindFromName(entry.kind);
            if (!kind) {
                // Skipped rather than failed, so a kind this program does not know cannot block
                // the feed; the revision still moves past it.
                qCWarning(lcData).noquote() << "A change of an unknown kind was skipped:" << entry.kind;
                continue;
            }
            // Holds for deletions as well. The entry is not asked for again once the revision has
            // moved on; the answer to the waiting change brings the record up to date instead.
            if (hasWaitingChange(m_db, *kind, entry.id))
                continue;
            if (entry.deleted)
                removeRecord(m_db, *kind, entry.id);
            else
                putRecord(m_db, StoredRecord{*kind, entry.id, entry.revision, entry.record});
        }
        // In the same transaction as the records: a revision stored without them would make the
        // next pull skip these entries.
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
        SqliteTransaction transaction(m_db);
        // Collected first and removed afterwards, so that no row is deleted while the query is
        // still walking the table.
        std::vector<std::pair<RecordKind, qint64>> gone;
        {
            // Negative ids are left out because the service cannot list records it has not
            // acknowledged. With 3, 5 and -1 stored and only 3 listed, 5 alone is gone.
            SqliteStatement s(m_db, "SELECT kind, id FROM records WHERE id > 0");
            while (s.step()) {
                const auto kind = recordKindFromName(s.text(0));
                if (kind && !listed.contains({*kind, s.integer(1)}))
                    gone.emplace_back(*kind, s.integer(1));
            }
        }
        for (const auto &[kind, id] : gone) {
            // A record with a waiting change stays although it was not listed, so the user's
            // values are kept until the service has answered that change.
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

} // namespace brivane
