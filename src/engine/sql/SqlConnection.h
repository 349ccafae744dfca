#pragma once

#include <QString>
#include <QVariant>
#include <memory>

namespace kv {

// One prepared statement of a storage backend. Parameters are written "?" in the SQL
// and bound by position (1-based); values never become SQL text.
class SqlCursor {
public:
    virtual ~SqlCursor() = default;
    virtual void bind(int index, const QVariant &value) = 0;
    // Runs the statement on its first call; true while a row is available.
    virtual bool step() = 0;
    // Ready to run again; the bindings are cleared.
    virtual void reset() = 0;
    virtual int columnCount() const = 0;
    virtual QVariant value(int column) const = 0;
    virtual qint64 int64(int column) const { return value(column).toLongLong(); }
    virtual bool isNull(int column) const { return value(column).isNull(); }
    virtual QString text(int column) const { return value(column).toString(); }
};

// A connection to one storage: the SQLite file of a database folder, or a database on a
// PostgreSQL server. Everything the engine asks of its storage goes through here, so
// the datasets above work the same on both.
class SqlConnection {
public:
    enum class Backend { Sqlite, Postgres };

    virtual ~SqlConnection() = default;
    virtual Backend backend() const = 0;
    // Throws EDatabaseError with the engine's message when the SQL is wrong.
    virtual std::unique_ptr<SqlCursor> prepare(const QString &sql) = 0;

    // Transactions: begin() starts one, or a savepoint inside the one running.
    virtual bool inTransaction() const = 0;
    virtual void begin() = 0;
    virtual void commit() = 0;
    // Never throws: used while unwinding.
    virtual void rollback() noexcept = 0;

    // Rows changed by the last INSERT, UPDATE or DELETE.
    virtual qint64 changes() const = 0;
    // Whether the storage sorts the rows of this query itself (no index gives its order).
    virtual bool sorts(const QString &sql) = 0;
    // How messages name this storage (a file path, or server and database; never a
    // password).
    virtual QString displayName() const = 0;
};

} // namespace kv
