#pragma once

#include "engine/storage/SqlConnection.h"

#include <QString>
#include <QVariant>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace kv {

class TDatabase;

// A prepared statement with bound parameters (values never become SQL text), on
// whichever storage the database uses. Parameters are written "?" in the SQL.
// Errors throw EDatabaseError with the engine's message for the failure.
class SqlStatement {
public:
    SqlStatement(SqlConnection &connection, const QString &sql);
    SqlStatement(TDatabase &database, const QString &sql);
    SqlStatement(sqlite3 *db, const QString &sql);
    ~SqlStatement();
    SqlStatement(const SqlStatement &) = delete;
    SqlStatement &operator=(const SqlStatement &) = delete;

    SqlStatement &bind(int index, const QVariant &value) // 1-based
    {
        cursor_->bind(index, value);
        return *this;
    }
    SqlStatement &bindAll(const QVariantList &values, int first = 1);
    // Steps once: true while a row is available.
    bool step() { return cursor_->step(); }
    void exec()
    {
        while (step()) {
        }
    }
    void reset() { cursor_->reset(); }

    int columnCount() const { return cursor_->columnCount(); }
    QString columnName(int column) const { return cursor_->columnName(column); }
    QVariant value(int column) const { return cursor_->value(column); }
    qint64 int64(int column) const { return cursor_->int64(column); }
    bool isNull(int column) const { return cursor_->isNull(column); }
    QString text(int column) const { return cursor_->text(column); }
    void cell(int column, SqlCell &out) { cursor_->cell(column, out); }
    // The SQLite statement for the engine's own fast readers; nullptr on a server.
    sqlite3_stmt *handle() const;

    // Runs a statement without results.
    static void execute(SqlConnection &connection, const QString &sql, const QVariantList &params = {});
    static void execute(TDatabase &database, const QString &sql, const QVariantList &params = {});
    static void execute(sqlite3 *db, const QString &sql, const QVariantList &params = {});
    // First column of the first row (null when there is no row).
    static QVariant scalar(SqlConnection &connection, const QString &sql, const QVariantList &params = {});
    static QVariant scalar(TDatabase &database, const QString &sql, const QVariantList &params = {});
    static QVariant scalar(sqlite3 *db, const QString &sql, const QVariantList &params = {});
    static QString quoteIdentifier(const QString &name);
    // Whether SQLite sorts the rows of a query itself (no index gives its order).
    static bool sorts(sqlite3 *db, const QString &sql);

private:
    std::unique_ptr<SqlCursor> cursor_;
};

// A transaction that rolls back unless committed. Nests as savepoints.
class SqlTransaction {
public:
    explicit SqlTransaction(SqlConnection &connection);
    explicit SqlTransaction(TDatabase &database);
    explicit SqlTransaction(sqlite3 *db);
    ~SqlTransaction();
    SqlTransaction(const SqlTransaction &) = delete;
    SqlTransaction &operator=(const SqlTransaction &) = delete;
    void commit();

private:
    std::unique_ptr<SqlConnection> borrowed_;
    SqlConnection &connection_;
    bool done_ = false;
};

} // namespace kv
