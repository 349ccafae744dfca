/*
 * Wraps SQLite's C interface for one prepared statement and for one transaction scope.
 * SqlStatement prepares in its constructor, binds QVariant parameters by position, steps rows and
 * finalizes in its destructor. The static helpers build a temporary statement for one-shot use.
 * SqlTransaction opens BEGIN IMMEDIATE, or a savepoint when a transaction is already open, and its
 * destructor rolls back unless commit ran first.
 */
#include "engine/sql/SqlStatement.h"

#include "engine/sql/SqlErrors.h"

#include <sqlite3.h>

namespace kv {

SqlStatement::SqlStatement(sqlite3 *db, const QString &sql) : db_(db)
{
    const QByteArray utf8 = sql.toUtf8();
    // PERSISTENT tells SQLite the statement will be reused many times; a failing prepare throws,
    // so no object is left to finalize.
    const int rc = sqlite3_prepare_v3(db, utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT,
                                      &stmt_, nullptr);
    if (rc != SQLITE_OK)
        SqlErrors::raise(db, rc);
}

SqlStatement::~SqlStatement()
{
    sqlite3_finalize(stmt_);
}

SqlStatement &SqlStatement::bind(int index, const QVariant &value)
{
    int rc = SQLITE_OK;
    // Both an invalid QVariant and a typed null bind SQL NULL.
    if (!value.isValid() || value.isNull()) {
        rc = sqlite3_bind_null(stmt_, index);
    } else {
        switch (value.typeId()) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Long:
            // Booleans go in as 0 or 1.
            rc = sqlite3_bind_int64(stmt_, index, value.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(stmt_, index, value.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            // SQLITE_TRANSIENT makes SQLite copy the bytes at once, because bytes and utf8 are
            // locals that end with this case.
            rc = sqlite3_bind_blob64(stmt_, index, bytes.constData(), sqlite3_uint64(bytes.size()),
                                     SQLITE_TRANSIENT);
            break;
        }
        default: {
            // Strings and every type not listed above bind as the UTF-8 of QVariant::toString.
            const QByteArray utf8 = value.toString().toUtf8();
            rc = sqlite3_bind_text64(stmt_, index, utf8.constData(), sqlite3_uint64(utf8.size()),
                                     SQLITE_TRANSIENT, SQLITE_UTF8);
        }
        }
    }
    if (rc != SQLITE_OK)
        SqlErrors::raise(db_, rc);
    return *this;
}

SqlStatement &SqlStatement::bindAll(const QVariantList &values, int first)
{
    for (int i = 0; i < values.size(); ++i)
        bind(first + i, values.at(i));
    return *this;
}

bool SqlStatement::step()
{
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // Code and message are read first; the reset then readies the statement to be stepped again
    // after the exception.
    const int extended = sqlite3_extended_errcode(db_);
    const QString message = QString::fromUtf8(sqlite3_errmsg(db_));
    sqlite3_reset(stmt_);
    SqlErrors::raise(extended, message);
}

void SqlStatement::reset()
{
    // sqlite3_reset alone keeps the bound values, so sqlite3_clear_bindings sets them all back to
    // NULL.
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

int SqlStatement::columnCount() const
{
    return sqlite3_column_count(stmt_);
}

QVariant SqlStatement::value(int column) const
{
    // Integers come back as qint64, while NULL and any unlisted type come back as an invalid
    // QVariant.
    switch (sqlite3_column_type(stmt_, column)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(stmt_, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(stmt_, column));
    case SQLITE_TEXT:
        return QVariant(text(column));
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char *>(sqlite3_column_blob(stmt_, column)),
                                   sqlite3_column_bytes(stmt_, column)));
    default:
        return QVariant();
    }
}

qint64 SqlStatement::int64(int column) const
{
    // SQLite converts the column, so a NULL reads as 0.
    return sqlite3_column_int64(stmt_, column);
}

bool SqlStatement::isNull(int column) const
{
    return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

QString SqlStatement::text(int column) const
{
    // The text is fetched before the byte count, so the count measures the UTF-8 form; a NULL
    // column gives an empty string.
    const auto *chars = reinterpret_cast<const char *>(sqlite3_column_text(stmt_, column));
    return QString::fromUtf8(chars, sqlite3_column_bytes(stmt_, column));
}

void SqlStatement::execute(sqlite3 *db, const QString &sql, const QVariantList &params)
{
    SqlStatement statement(db, sql);
    statement.bindAll(params);
    statement.exec();
}

QVariant SqlStatement::scalar(sqlite3 *db, const QString &sql, const QVariantList &params)
{
    SqlStatement statement(db, sql);
    statement.bindAll(params);
    // Only the first row is read, and the statement is finalized when it goes out of scope.
    return statement.step() ? statement.value(0) : QVariant();
}

bool SqlStatement::sorts(sqlite3 *db, const QString &sql)
{
    // Each plan row carries its detail text in column 3; a TEMP B-TREE there means SQLite sorts
    // itself, for example for an ORDER BY that no index covers.
    SqlStatement plan(db, QStringLiteral("EXPLAIN QUERY PLAN ") + sql);
    while (plan.step())
        if (plan.text(3).contains(QLatin1String("TEMP B-TREE")))
            return true;
    return false;
}

QString SqlStatement::quoteIdentifier(const QString &name)
{
    QString quoted = name;
    // Example: the name a"b becomes "a""b", so any name stays a single identifier.
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

SqlTransaction::SqlTransaction(sqlite3 *db) : db_(db), nested_(!sqlite3_get_autocommit(db))
{
    SqlStatement::execute(db, nested_ ? QStringLiteral("SAVEPOINT kv_nested")
                                      : QStringLiteral("BEGIN IMMEDIATE"));
}

SqlTransaction::~SqlTransaction()
{
    if (done_)
        return;
    if (nested_) {
        // ROLLBACK TO undoes the changes but keeps the savepoint, so RELEASE then removes it.
        // Every level reuses one name, and SQLite applies it to the latest savepoint of that name.
        // Results go unchecked in the destructor.
        sqlite3_exec(db_, "ROLLBACK TO kv_nested; RELEASE kv_nested;", nullptr, nullptr, nullptr);
    } else {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
}

void SqlTransaction::commit()
{
    SqlStatement::execute(db_, nested_ ? QStringLiteral("RELEASE kv_nested") : QStringLiteral("COMMIT"));
    // Set only after success, so if COMMIT throws, the destructor still rolls back.
    done_ = true;
}

} // namespace kv
