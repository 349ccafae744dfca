#pragma once

#include <QString>
#include <QVariantList>

struct sqlite3;
struct sqlite3_stmt;

namespace kv::bench {

// The plain SQLite way for the benchmarks' floors: a connection of its own on a database
// file, with the program's collation and functions (the order the tables' indexes are in),
// so that a floor reads the same rows in the same order as the program. The only place in
// the benchmarks that speaks to SQLite itself.
class PlainSqlite {
public:
    // Opens the file read-only, or for writing (created when missing).
    explicit PlainSqlite(const QString &file, bool writable = false);
    ~PlainSqlite();
    PlainSqlite(const PlainSqlite &) = delete;
    PlainSqlite &operator=(const PlainSqlite &) = delete;

    // A prepared statement; reports a statement that cannot be prepared on stderr.
    sqlite3_stmt *prepare(const char *sql);
    void execute(const char *sql);
    sqlite3 *handle() const { return db_; }

private:
    sqlite3 *db_ = nullptr;
};

// Reads every column of the statement's row, as a record shown in a window is read: the
// lengths of the texts and the numbers, summed.
qint64 ReadRow(sqlite3_stmt *stmt);

// A statement of a PlainSqlite connection, finalized when it goes.
class PlainStatement {
public:
    PlainStatement(PlainSqlite &db, const char *sql) : stmt_(db.prepare(sql)) {}
    ~PlainStatement();
    PlainStatement(const PlainStatement &) = delete;
    PlainStatement &operator=(const PlainStatement &) = delete;

    // Steps once: true while a row is available.
    bool step();
    void reset();
    void bindText(int index, const QString &text);
    void bindInt64(int index, qint64 value);
    void bindDouble(int index, double value);
    void bindNull(int index);
    int columnCount() const;
    bool isText(int column) const;
    bool isNull(int column) const;
    qint64 int64(int column) const;
    double real(int column) const;
    // The column's text as UTF-8 bytes (valid until the next step).
    const char *utf8(int column) const;
    int bytes(int column) const;
    QString text(int column) const;
    qint64 readRow() const { return ReadRow(stmt_); }
    sqlite3_stmt *handle() const { return stmt_; }

private:
    sqlite3_stmt *stmt_ = nullptr;
};

} // namespace kv::bench
