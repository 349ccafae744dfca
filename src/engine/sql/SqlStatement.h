#pragma once

#include <QString>
#include <QVariant>

struct sqlite3;
struct sqlite3_stmt;

namespace kv {

// A prepared SQLite statement with bound parameters (values never become SQL text).
// Errors throw EDatabaseError with the engine's message for the failure (see
// SqlErrors::translate).
class SqlStatement {
public:
    SqlStatement(sqlite3 *db, const QString &sql);
    ~SqlStatement();
    SqlStatement(const SqlStatement &) = delete;
    SqlStatement &operator=(const SqlStatement &) = delete;

    SqlStatement &bind(int index, const QVariant &value); // 1-based
    SqlStatement &bindAll(const QVariantList &values, int first = 1);
    // Steps once: true while a row is available.
    bool step();
    void exec()
    {
        while (step()) {
        }
    }
    void reset();

    int columnCount() const;
    QVariant value(int column) const;
    qint64 int64(int column) const;
    bool isNull(int column) const;
    QString text(int column) const;
    sqlite3_stmt *handle() const { return stmt_; }

    // Runs a statement without results.
    static void execute(sqlite3 *db, const QString &sql, const QVariantList &params = {});
    // First column of the first row (null when there is no row).
    static QVariant scalar(sqlite3 *db, const QString &sql, const QVariantList &params = {});
    static QString quoteIdentifier(const QString &name);
    // Whether SQLite sorts the rows of a query itself (no index gives its order).
    static bool sorts(sqlite3 *db, const QString &sql);

private:
    sqlite3 *db_;
    sqlite3_stmt *stmt_ = nullptr;
};

// BEGIN IMMEDIATE ... COMMIT; rolls back unless committed. Nests as savepoints.
class SqlTransaction {
public:
    explicit SqlTransaction(sqlite3 *db);
    ~SqlTransaction();
    SqlTransaction(const SqlTransaction &) = delete;
    SqlTransaction &operator=(const SqlTransaction &) = delete;
    void commit();

private:
    sqlite3 *db_;
    bool nested_;
    bool done_ = false;
};

} // namespace kv
