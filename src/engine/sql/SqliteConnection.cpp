/*
 * Implements the storage interfaces over one SQLite handle. SqliteCursor follows the same prepare,
 * bind, step and read rules as SqlStatement, behind the SqlCursor interface. SqliteConnection
 * hands out cursors and maps begin, commit and rollback onto BEGIN IMMEDIATE or a kv_nested
 * savepoint. It keeps a stack that records which of the two each open level used, so the matching
 * statement closes it.
 */
#include "engine/sql/SqliteConnection.h"

#include "engine/sql/SqlErrors.h"

#include <sqlite3.h>

namespace kv {

SqliteCursor::SqliteCursor(sqlite3 *db, const QString &sql) : db_(db)
{
    const QByteArray utf8 = sql.toUtf8();
    const int rc = sqlite3_prepare_v3(db, utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT,
                                      &stmt_, nullptr);
    // A failed prepare throws, so the destructor never sees a half-built cursor.
    if (rc != SQLITE_OK)
        SqlErrors::raise(db, rc);
}

SqliteCursor::~SqliteCursor()
{
    sqlite3_finalize(stmt_);
}

void SqliteCursor::bind(int index, const QVariant &value)
{
    int rc = SQLITE_OK;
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
            rc = sqlite3_bind_int64(stmt_, index, value.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(stmt_, index, value.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            // TRANSIENT makes SQLite copy the bytes, since they belong to locals that end with
            // this case.
            rc = sqlite3_bind_blob64(stmt_, index, bytes.constData(), sqlite3_uint64(bytes.size()),
                                     SQLITE_TRANSIENT);
            break;
        }
        default: {
            const QByteArray utf8 = value.toString().toUtf8();
            rc = sqlite3_bind_text64(stmt_, index, utf8.constData(), sqlite3_uint64(utf8.size()),
                                     SQLITE_TRANSIENT, SQLITE_UTF8);
        }
        }
    }
    if (rc != SQLITE_OK)
        SqlErrors::raise(db_, rc);
}

bool SqliteCursor::step()
{
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    const int extended = sqlite3_extended_errcode(db_);
    const QString message = QString::fromUtf8(sqlite3_errmsg(db_));
    // The error is read first and the statement reset afterwards, so it can be stepped again.
    sqlite3_reset(stmt_);
    SqlErrors::raise(extended, message);
}

void SqliteCursor::reset()
{
    sqlite3_reset(stmt_);
    // Without sqlite3_clear_bindings, the old values would stay bound on the next run.
    sqlite3_clear_bindings(stmt_);
}

int SqliteCursor::columnCount() const
{
    return sqlite3_column_count(stmt_);
}

QVariant SqliteCursor::value(int column) const
{
    switch (sqlite3_column_type(stmt_, column)) {
    case SQLITE_INTEGER:
        // Integers always come back as qint64, and NULL comes back as an invalid QVariant.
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

qint64 SqliteCursor::int64(int column) const
{
    return sqlite3_column_int64(stmt_, column);
}

bool SqliteCursor::isNull(int column) const
{
    return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

QString SqliteCursor::text(int column) const
{
    const auto *chars = reinterpret_cast<const char *>(sqlite3_column_text(stmt_, column));
    // The text is read before the byte count, so the count is of the UTF-8 form; a NULL column
    // yields an empty string.
    return QString::fromUtf8(chars, sqlite3_column_bytes(stmt_, column));
}

SqliteConnection::SqliteConnection(sqlite3 *db, bool owns) : db_(db), owns_(owns) {}

SqliteConnection::~SqliteConnection()
{
    // A borrowed handle is left open; sqlite3_close_v2 defers the close until every statement on
    // it is finalized.
    if (owns_)
        sqlite3_close_v2(db_);
}

std::unique_ptr<SqlCursor> SqliteConnection::prepare(const QString &sql)
{
    return std::make_unique<SqliteCursor>(db_, sql);
}

bool SqliteConnection::inTransaction() const
{
    return !sqlite3_get_autocommit(db_);
}

void SqliteConnection::begin()
{
    // Stepping the temporary cursor runs the statement, and the cursor finalizes at the end of the
    // expression. If the step throws, nothing is pushed, so the stack stays in step with the open
    // levels.
    const bool nested = inTransaction();
    SqliteCursor(db_, nested ? QStringLiteral("SAVEPOINT kv_nested") : QStringLiteral("BEGIN IMMEDIATE"))
        .step();
    // Example: two begin calls push false, then true; the first commit releases the savepoint, and
    // the second commits.
    nested_.push_back(nested);
}

void SqliteConnection::commit()
{
    // With an empty stack, a plain COMMIT is sent.
    const bool nested = !nested_.empty() && nested_.back();
    SqliteCursor(db_, nested ? QStringLiteral("RELEASE kv_nested") : QStringLiteral("COMMIT")).step();
    // The level is popped only after success, so a failed COMMIT leaves it for rollback.
    if (!nested_.empty())
        nested_.pop_back();
}

void SqliteConnection::rollback() noexcept
{
    const bool nested = !nested_.empty() && nested_.back();
    // The level is popped before the statement runs, and sqlite3_exec's result is ignored, so
    // rollback cannot throw.
    if (!nested_.empty())
        nested_.pop_back();
    if (nested)
        sqlite3_exec(db_, "ROLLBACK TO kv_nested; RELEASE kv_nested;", nullptr, nullptr, nullptr);
    else
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

qint64 SqliteConnection::changes() const
{
    return sqlite3_changes64(db_);
}

bool SqliteConnection::sorts(const QString &sql)
{
    SqliteCursor plan(db_, QStringLiteral("EXPLAIN QUERY PLAN ") + sql);
    // The detail text is column 3 of each plan row, and a TEMP B-TREE entry marks a sort SQLite
    // does itself.
    while (plan.step())
        if (plan.text(3).contains(QLatin1String("TEMP B-TREE")))
            return true;
    return false;
}

QString SqliteConnection::displayName() const
{
    // Returns the path of the main database; SQLite gives an empty name for an in-memory database.
    return QString::fromUtf8(sqlite3_db_filename(db_, "main"));
}

} // namespace kv
