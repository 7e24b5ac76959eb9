/*
 * Two scope-bound wrappers turn SQLite's result codes into StoreError. A statement is prepared on
 * construction, bound, then stepped, and its columns are read before the next step. A transaction
 * declared ahead of its statements outlives them, so they are finalised before any rollback.
 */
#pragma once

#include "local_store/local_store.h"

#include <QByteArray>
#include <QString>

#include <sqlite3.h>

namespace brivane {

// The little of SQLite's C interface the local store needs, failing with
// StoreError: every value bound as a parameter, never spliced into the text.
// One prepared statement, parameters bound by position, finalised on scope exit.
class SqliteStatement
{
public:
    SqliteStatement(sqlite3 *db, const char *sql)
        : m_db(db)
    {
        // When this throws, the destructor does not run, but SQLite leaves the statement null on a
        // failed prepare, so nothing leaks.
        if (sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) != SQLITE_OK)
            throw StoreError{QString::fromUtf8(sqlite3_errmsg(db))};
    }
    ~SqliteStatement() { sqlite3_finalize(m_stmt); }
    SqliteStatement(const SqliteStatement &) = delete;
    SqliteStatement &operator=(const SqliteStatement &) = delete;

    // Parameter positions start at 1, while the column readers below start at 0. Returning the
    // statement allows chained calls.
    SqliteStatement &bind(int index, qint64 value)
    {
        check(sqlite3_bind_int64(m_stmt, index, value));
        return *this;
    }
    SqliteStatement &bind(int index, const QByteArray &value)
    {
        // SQLITE_TRANSIENT makes SQLite copy the bytes at once. The overloads below pass
        // temporaries that are gone before step() runs.
        check(sqlite3_bind_text(m_stmt, index, value.constData(), int(value.size()), SQLITE_TRANSIENT));
        return *this;
    }
    SqliteStatement &bind(int index, const QString &value) { return bind(index, value.toUtf8()); }
    SqliteStatement &bind(int index, const char *value) { return bind(index, QByteArray(value)); }
    SqliteStatement &bindNull(int index)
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
    // Steps to the end and discards rows, for statements run for their effect.
    void run()
    {
        while (step()) {
        }
    }

    qint64 integer(int column) const { return sqlite3_column_int64(m_stmt, column); }
    bool isNull(int column) const { return sqlite3_column_type(m_stmt, column) == SQLITE_NULL; }
    QByteArray bytes(int column) const
    {
        // The text must be fetched before its length, since fetching may convert the value and
        // change the byte count. The result is a copy that outlives the next step; NULL gives an
        // empty array.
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

inline void sqliteExecute(sqlite3 *db, const char *sql)
{
    char *message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        // The message is copied before SQLite's buffer is freed.
        StoreError error{QString::fromUtf8(message ? message : sqlite3_errmsg(db))};
        sqlite3_free(message);
        throw error;
    }
}

// One write step: BEGIN IMMEDIATE, COMMIT at commit(), rolled back otherwise.
class SqliteTransaction
{
public:
    explicit SqliteTransaction(sqlite3 *db)
        : m_db(db)
    {
        // Takes the write lock now, so what is read inside can't be changed by another connection
        // before the write. SQLite refuses a BEGIN inside an open transaction, so these can't be
        // nested.
        sqliteExecute(db, "BEGIN IMMEDIATE");
    }
    ~SqliteTransaction()
    {
        // A destructor must not throw, so the result is ignored.
        if (!m_done)
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    SqliteTransaction(const SqliteTransaction &) = delete;
    SqliteTransaction &operator=(const SqliteTransaction &) = delete;
    void commit()
    {
        sqliteExecute(m_db, "COMMIT");
        // Set only once COMMIT has succeeded; if it throws, the destructor still rolls back.
        m_done = true;
    }

private:
    sqlite3 *m_db;
    bool m_done = false;
};

} // namespace brivane
