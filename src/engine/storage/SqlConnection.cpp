/*
 * Generic record copy: reads the columns from source in rowid order through one cursor and hands
 * it to writeRows, which inserts them into this connection's table.
 */
#include "engine/storage/SqlConnection.h"

#include "engine/storage/SqlStatement.h"

namespace kv {

qint64 SqlConnection::copyRows(SqlConnection &source, const QString &table, const QStringList &columns,
                               const std::function<void(qint64)> &progress)
{
    const std::unique_ptr<SqlCursor> rows =
        source.prepare(QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid")
                           .arg(columns.join(QLatin1String(", ")), SqlStatement::quoteIdentifier(table)));
    return writeRows(table, columns, *rows, progress);
}

} // namespace kv
