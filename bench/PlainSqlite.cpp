/*
 * Wraps a raw SQLite connection and its prepared statements for the benchmarks' floors. The
 * constructor opens the file read-only, or read-write and created when missing, and registers the
 * program's SQL functions on the handle. prepare, execute and step print SQLite's message on
 * stderr and carry on rather than throw. PlainStatement owns one prepared statement, finalizes it
 * when destroyed, and passes binds and column reads straight to the SQLite C API. ReadRow folds
 * every column of the current row into one number, so each value is really read.
 */
#include "bench/PlainSqlite.h"

#include "engine/sqlite/SqlFunctions.h"

#include <cstdio>

#include <sqlite3.h>

namespace kv::bench {

PlainSqlite::PlainSqlite(const QString &file, bool writable)
{
    const int flags = writable ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READONLY;
    // On failure only the message is printed; construction goes on with the handle SQLite
    // returned, and the functions are still registered on it.
    if (sqlite3_open_v2(file.toUtf8().constData(), &db_, flags, nullptr) != SQLITE_OK)
        std::fprintf(stderr, "plain SQLite: %s\n", sqlite3_errmsg(db_));
    SqlFunctions::registerAll(db_);
}

PlainSqlite::~PlainSqlite()
{
    // Every PlainStatement of this connection must be destroyed first, because sqlite3_close
    // leaves the connection open while unfinalized statements remain.
    sqlite3_close(db_);
}

sqlite3_stmt *PlainSqlite::prepare(const char *sql)
{
    sqlite3_stmt *stmt = nullptr;
    // A length of -1 makes SQLite read the SQL up to its terminating NUL. On failure the returned
    // pointer is null.
    if (sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr) != SQLITE_OK)
        std::fprintf(stderr, "plain SQLite: %s\n", sqlite3_errmsg(db_));
    return stmt;
}

void PlainSqlite::execute(const char *sql)
{
    char *error = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK)
        std::fprintf(stderr, "plain SQLite: %s\n", error ? error : sqlite3_errmsg(db_));
    // sqlite3_free accepts a null pointer, so the message is freed unconditionally, whether or not
    // an error occurred.
    sqlite3_free(error);
}

PlainStatement::~PlainStatement()
{
    sqlite3_finalize(stmt_);
}

bool PlainStatement::step()
{
    const int result = sqlite3_step(stmt_);
    // SQLITE_DONE is the normal end of the rows. Any other code is printed, and false is returned
    // for it as well, so a read loop also stops on an error.
    if (result != SQLITE_ROW && result != SQLITE_DONE)
        std::fprintf(stderr, "plain SQLite: %s\n", sqlite3_errmsg(sqlite3_db_handle(stmt_)));
    return result == SQLITE_ROW;
}

void PlainStatement::reset()
{
    sqlite3_reset(stmt_);
}

void PlainStatement::bindText(int index, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, because the local utf8 buffer is destroyed
    // when this method returns.
    sqlite3_bind_text(stmt_, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

void PlainStatement::bindInt64(int index, qint64 value)
{
    sqlite3_bind_int64(stmt_, index, value);
}

void PlainStatement::bindDouble(int index, double value)
{
    sqlite3_bind_double(stmt_, index, value);
}

void PlainStatement::bindNull(int index)
{
    sqlite3_bind_null(stmt_, index);
}

int PlainStatement::columnCount() const
{
    return sqlite3_column_count(stmt_);
}

bool PlainStatement::isText(int column) const
{
    return sqlite3_column_type(stmt_, column) == SQLITE_TEXT;
}

bool PlainStatement::isNull(int column) const
{
    return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

qint64 PlainStatement::int64(int column) const
{
    return sqlite3_column_int64(stmt_, column);
}

double PlainStatement::real(int column) const
{
    return sqlite3_column_double(stmt_, column);
}

const char *PlainStatement::utf8(int column) const
{
    // The pointer stays valid only until the next step, reset or type conversion on this column.
    return reinterpret_cast<const char *>(sqlite3_column_text(stmt_, column));
}

int PlainStatement::bytes(int column) const
{
    return sqlite3_column_bytes(stmt_, column);
}

QString PlainStatement::text(int column) const
{
    // The text is fetched before its length, so that the byte count is the count of the UTF-8 form
    // that was returned.
    const char *data = utf8(column);
    return QString::fromUtf8(data, bytes(column));
}

qint64 ReadRow(sqlite3_stmt *stmt)
{
    qint64 sum = 0;
    for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
        // Text columns add their byte length, and other columns add their value as an integer. For
        // a row ("abc", 5, NULL) the sum is 3 + 5 + 0 = 8, and a real 2.7 adds 2.
        if (sqlite3_column_type(stmt, c) == SQLITE_TEXT)
            sum += sqlite3_column_bytes(stmt, c);
        else
            sum += sqlite3_column_int64(stmt, c);
    }
    return sum;
}

} // namespace kv::bench
