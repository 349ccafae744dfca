#include "engine/storage/SqlStatement.h"

#include "engine/database/TDatabase.h"
#include "engine/sqlite/SqliteConnection.h"

#include <sqlite3.h>

namespace kv {

namespace {
SqlConnection &connectionOf(TDatabase &database)
{
    return database.connection();
}
} // namespace

SqlStatement::SqlStatement(SqlConnection &connection, const QString &sql) : cursor_(connection.prepare(sql))
{
}

SqlStatement::SqlStatement(TDatabase &database, const QString &sql)
    : SqlStatement(connectionOf(database), sql)
{
}

SqlStatement::SqlStatement(sqlite3 *db, const QString &sql) : cursor_(std::make_unique<SqliteCursor>(db, sql))
{
}

SqlStatement::~SqlStatement() = default;

SqlStatement &SqlStatement::bindAll(const QVariantList &values, int first)
{
    for (int i = 0; i < values.size(); ++i)
        bind(first + i, values.at(i));
    return *this;
}

sqlite3_stmt *SqlStatement::handle() const
{
    const auto *sqlite = dynamic_cast<const SqliteCursor *>(cursor_.get());
    return sqlite ? sqlite->handle() : nullptr;
}

void SqlStatement::execute(SqlConnection &connection, const QString &sql, const QVariantList &params)
{
    SqlStatement statement(connection, sql);
    statement.bindAll(params);
    statement.exec();
}

void SqlStatement::execute(TDatabase &database, const QString &sql, const QVariantList &params)
{
    execute(connectionOf(database), sql, params);
}

void SqlStatement::execute(sqlite3 *db, const QString &sql, const QVariantList &params)
{
    SqlStatement statement(db, sql);
    statement.bindAll(params);
    statement.exec();
}

QVariant SqlStatement::scalar(SqlConnection &connection, const QString &sql, const QVariantList &params)
{
    SqlStatement statement(connection, sql);
    statement.bindAll(params);
    return statement.step() ? statement.value(0) : QVariant();
}

QVariant SqlStatement::scalar(TDatabase &database, const QString &sql, const QVariantList &params)
{
    return scalar(connectionOf(database), sql, params);
}

QVariant SqlStatement::scalar(sqlite3 *db, const QString &sql, const QVariantList &params)
{
    SqlStatement statement(db, sql);
    statement.bindAll(params);
    return statement.step() ? statement.value(0) : QVariant();
}

bool SqlStatement::sorts(sqlite3 *db, const QString &sql)
{
    SqliteCursor plan(db, QStringLiteral("EXPLAIN QUERY PLAN ") + sql);
    while (plan.step())
        if (plan.text(3).contains(QLatin1String("TEMP B-TREE")))
            return true;
    return false;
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

SqlTransaction::SqlTransaction(TDatabase &database) : SqlTransaction(connectionOf(database)) {}

SqlTransaction::SqlTransaction(sqlite3 *db)
    : borrowed_(std::make_unique<SqliteConnection>(db, false)), connection_(*borrowed_)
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
    done_ = true;
}

} // namespace kv
