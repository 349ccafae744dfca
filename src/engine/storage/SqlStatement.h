#pragma once

#include "engine/storage/SqlConnection.h"
#include "engine/storage/SqlRowSink.h"

#include <QString>
#include <QVariant>
#include <concepts>
#include <memory>

namespace kv {

// What holds an open storage and hands out its connection (a database).
template <typename T>
concept HoldsConnection = requires(T &holder)
{
    {
        holder.connection()
        } -> std::same_as<SqlConnection &>;
};

// A prepared statement with bound parameters (values never become SQL text), on
// whichever storage the database uses. Parameters are written "?" in the SQL.
// Errors throw EDatabaseError with the engine's message for the failure.
class SqlStatement {
public:
    SqlStatement(SqlConnection &connection, const QString &sql);
    template <HoldsConnection Holder>
    SqlStatement(Holder &holder, const QString &sql) : SqlStatement(holder.connection(), sql)
    {
    }
    ~SqlStatement();
    SqlStatement(const SqlStatement &) = delete;
    SqlStatement &operator=(const SqlStatement &) = delete;

    SqlStatement &bind(int index, const QVariant &value) // 1-based
    {
        cursor_->bind(index, value);
        return *this;
    }
    SqlStatement &bindAll(const QVariantList &values, int first = 1);
    // Steps once: true while a row is available (its values went to the row sink, if any).
    bool step()
    {
        if (!cursor_->step())
            return false;
        if (afterStep_)
            handOver();
        return true;
    }
    void exec()
    {
        while (step()) {
        }
    }
    // Ready to run again; the bindings and the row sink are cleared.
    void reset()
    {
        cursor_->reset();
        afterStep_ = nullptr;
    }
    // The rows the next steps read go to sink: the statement selects
    // SqlConnection::sinkColumns, its own parameters after SqlConnection::sinkParameters.
    void sinkRows(SqlRowSink *sink) { afterStep_ = cursor_->sinkRows(sink) ? nullptr : sink; }

    int columnCount() const { return cursor_->columnCount(); }
    QString columnName(int column) const { return cursor_->columnName(column); }
    QVariant value(int column) const { return cursor_->value(column); }
    qint64 int64(int column) const { return cursor_->int64(column); }
    bool isNull(int column) const { return cursor_->isNull(column); }
    QString text(int column) const { return cursor_->text(column); }
    void cell(int column, SqlCell &out) { cursor_->cell(column, out); }

    // Runs a statement without results.
    static void execute(SqlConnection &connection, const QString &sql, const QVariantList &params = {});
    template <HoldsConnection Holder>
    static void execute(Holder &holder, const QString &sql, const QVariantList &params = {})
    {
        execute(holder.connection(), sql, params);
    }
    // First column of the first row (null when there is no row).
    static QVariant scalar(SqlConnection &connection, const QString &sql, const QVariantList &params = {});
    template <HoldsConnection Holder>
    static QVariant scalar(Holder &holder, const QString &sql, const QVariantList &params = {})
    {
        return scalar(holder.connection(), sql, params);
    }
    static QString quoteIdentifier(const QString &name);

private:
    // Hands the row just read to the sink, value by value.
    void handOver();

    std::unique_ptr<SqlCursor> cursor_;
    SqlRowSink *afterStep_ = nullptr;
    SqlCell cell_;
};

// A transaction that rolls back unless committed. Nests as savepoints.
class SqlTransaction {
public:
    explicit SqlTransaction(SqlConnection &connection);
    template <HoldsConnection Holder>
    explicit SqlTransaction(Holder &holder) : SqlTransaction(holder.connection())
    {
    }
    ~SqlTransaction();
    SqlTransaction(const SqlTransaction &) = delete;
    SqlTransaction &operator=(const SqlTransaction &) = delete;
    void commit();

private:
    SqlConnection &connection_;
    bool done_ = false;
};

} // namespace kv
