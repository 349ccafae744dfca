/*
 * Registers the engine's custom SQL functions and the KV_WE collation with an SQLite connection.
 * kv_match and the collation both go through WesternCollation, and kv_prefix_low and
 * kv_prefix_high compute the bounds of a typed prefix from it. kv_row copies each record's values
 * into reusable per-thread cells and passes them to a sink that the program bound as a typed
 * pointer parameter.
 */
#include "engine/sqlite/SqlFunctions.h"

#include "engine/sqlite/SqliteErrors.h"
#include "engine/storage/SqlRowSink.h"
#include "engine/text/WesternCollation.h"

#include <QString>
#include <algorithm>
#include <array>

#include <sqlite3.h>

namespace kv {

namespace {

QString textArgument(sqlite3_value *value)
{
    const auto *chars = reinterpret_cast<const char *>(sqlite3_value_text(value));
    return QString::fromUtf8(chars, sqlite3_value_bytes(value));
}

void match(sqlite3_context *context, int, sqlite3_value **arguments)
{
    const bool valueNull = sqlite3_value_type(arguments[0]) == SQLITE_NULL;
    // A NULL value or pattern reads as empty text.
    const QString value = valueNull ? QString() : textArgument(arguments[0]);
    const QString pattern =
        sqlite3_value_type(arguments[1]) == SQLITE_NULL ? QString() : textArgument(arguments[1]);
    const int flags = sqlite3_value_int(arguments[2]);
    bool result = false;
    if (flags & 1) {
        // Without regard to case and accents, as the tables' order.
        const QString folded = WesternCollation::foldedKey(value);
        const QString wanted = WesternCollation::foldedKey(pattern);
        // Flag 2 makes this a prefix test; without it, the folded keys must be equal.
        result = (flags & 2) ? folded.startsWith(wanted) : folded == wanted;
    } else {
        result = (flags & 2) ? value.startsWith(pattern) : value == pattern;
    }
    sqlite3_result_int(context, result ? 1 : 0);
}

void row(sqlite3_context *context, int count, sqlite3_value **arguments)
{
    auto *sink =
        static_cast<SqlRowSink *>(sqlite3_value_pointer(arguments[0], SqlFunctions::RowSinkPointerType));
    // The call needs at least the sink, id and first column; with fewer arguments it only returns
    // NULL.
    if (sink && count >= 3) {
        // Filled anew for every record: no cell is made for nothing.
        thread_local std::array<SqlCell, SqlFunctions::RowSinkChunk> cells;
        // Example: kv_row(?1, rowid, 0, a, b) has count 5, so values is 2; any values beyond
        // RowSinkChunk are dropped.
        const int values = std::min(count - 3, SqlFunctions::RowSinkChunk);
        for (int i = 0; i < values; ++i) {
            sqlite3_value *value = arguments[3 + i];
            SqlCell &cell = cells[std::size_t(i)];
            switch (sqlite3_value_type(value)) {
            case SQLITE_NULL:
                cell.type = SqlCell::Null;
                break;
            case SQLITE_INTEGER:
                cell.type = SqlCell::Integer;
                cell.integer = sqlite3_value_int64(value);
                break;
            case SQLITE_FLOAT:
                cell.type = SqlCell::Real;
                cell.real = sqlite3_value_double(value);
                break;
            default:
                cell.type = SqlCell::Text;
                // Text and blobs point into SQLite's memory and stay valid only during this call,
                // so the sink must copy what it keeps.
                cell.utf8 = reinterpret_cast<const char *>(sqlite3_value_text(value));
                cell.bytes = sqlite3_value_bytes(value);
            }
        }
        // Cells past values may hold content from earlier calls, but only the first values entries
        // are passed on.
        sink->receive(sqlite3_value_int64(arguments[1]), sqlite3_value_int(arguments[2]), cells.data(),
                      values);
    }
    // The result is always NULL; the useful work is the call to the sink.
    sqlite3_result_null(context);
}

int collate(void *, int na, const void *a, int nb, const void *b)
{
    // Lengths are byte counts, since the collation is registered for UTF-8.
    return WesternCollation::compareUtf8(static_cast<const char *>(a), na, static_cast<const char *>(b), nb);
}

void prefixBound(sqlite3_context *context, sqlite3_value *pattern, bool high)
{
    const QByteArray bound = WesternCollation::prefixBound(textArgument(pattern), high);
    // TRANSIENT copies the bytes before the local bound is destroyed.
    sqlite3_result_text(context, bound.constData(), int(bound.size()), SQLITE_TRANSIENT);
}

void prefixLow(sqlite3_context *context, int, sqlite3_value **arguments)
{
    prefixBound(context, arguments[0], false);
}

void prefixHigh(sqlite3_context *context, int, sqlite3_value **arguments)
{
    prefixBound(context, arguments[0], true);
}

} // namespace

void SqlFunctions::registerAll(sqlite3 *db)
{
    int rc = sqlite3_create_function_v2(db, "kv_match", 3, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, match,
                                        nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function_v2(db, "kv_row", -1, SQLITE_UTF8 | SQLITE_DIRECTONLY, nullptr, row,
                                        nullptr, nullptr, nullptr);
    // The collation and the two bounds of a typed prefix in it (see WesternCollation).
    if (rc == SQLITE_OK)
        rc = sqlite3_create_collation_v2(db, "KV_WE", SQLITE_UTF8, nullptr, collate, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function_v2(db, "kv_prefix_low", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                        prefixLow, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function_v2(db, "kv_prefix_high", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                        prefixHigh, nullptr, nullptr, nullptr);
    // Each registration runs only if the previous one succeeded, and the first failure's code is
    // raised.
    if (rc != SQLITE_OK)
        SqliteErrors::raise(db, rc);
}

} // namespace kv
