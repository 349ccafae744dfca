/*
 * Wraps a connection's cursor: a statement owns the cursor it prepares, binds values by position
 * and hands each row to a row sink the storage does not feed itself; a transaction begins when
 * built and rolls back when destroyed unless committed.
 */
#include "engine/storage/SqlStatement.h"

namespace kv {

SqlStatement::SqlStatement(SqlConnection &connection, const QString &sql) : cursor_(connection.prepare(sql))
{
}

SqlStatement::~SqlStatement() = default;

SqlStatement &SqlStatement::bindAll(const QVariantList &values, int first)
{
    for (int i = 0; i < values.size(); ++i)
        bind(first + i, values.at(i));
    return *this;
}

void SqlStatement::handOver()
{
    // Column 0 holds the record number; each later column goes to the sink one per call as sink
    // column (column - 1), through the one reused cell_; a row with no other column still reaches
    // the sink once, without values.
    const qint64 id = cursor_->int64(0);
    const int count = cursor_->columnCount();
    if (count <= 1)
        afterStep_->receive(id, 0, nullptr, 0);
    for (int column = 1; column < count; ++column) {
        cursor_->cell(column, cell_);
        afterStep_->receive(id, column - 1, &cell_, 1);
    }
}

void SqlStatement::execute(SqlConnection &connection, const QString &sql, const QVariantList &params)
{
    SqlStatement statement(connection, sql);
    statement.bindAll(params);
    statement.exec();
}

QVariant SqlStatement::scalar(SqlConnection &connection, const QString &sql, const QVariantList &params)
{
    SqlStatement statement(connection, sql);
    statement.bindAll(params);
    return statement.step() ? statement.value(0) : QVariant();
}

QString SqlStatement::quoteIdentifier(const QString &name)
{
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

SqlTransaction::SqlTransaction(SqlConnection &connection) : connection_(connection)
{
    connection_.begin();
}

SqlTransaction::~SqlTransaction()
{
    if (!done_)
        connection_.rollback();
}

void SqlTransaction::commit()
{
    connection_.commit();
    // Set only after commit returns, so a commit that throws still rolls back in the destructor.
    done_ = true;
}

} // namespace kv
