#include "engine/sql/SqlFunctions.h"

#include "engine/sql/SqlErrors.h"
#include "engine/sql/SqlRowSink.h"
#include "engine/sql/WesternCollation.h"

#include <QString>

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
    const QString value = valueNull ? QString() : textArgument(arguments[0]);
    const QString pattern =
        sqlite3_value_type(arguments[1]) == SQLITE_NULL ? QString() : textArgument(arguments[1]);
    const int flags = sqlite3_value_int(arguments[2]);
    bool result = false;
    if (flags & 1) {
        // Without regard to case and accents, as the tables' order.
        const QString folded = WesternCollation::foldedKey(value);
        const QString wanted = WesternCollation::foldedKey(pattern);
        result = (flags & 2) ? folded.startsWith(wanted) : folded == wanted;
    } else {
        result = (flags & 2) ? value.startsWith(pattern) : value == pattern;
    }
    sqlite3_result_int(context, result ? 1 : 0);
}

void row(sqlite3_context *context, int count, sqlite3_value **arguments)
{
    auto *sink = static_cast<SqlRowSink *>(sqlite3_value_pointer(arguments[0], SqlRowSink::PointerType));
    if (sink && count >= 3)
        sink->receive(sqlite3_value_int64(arguments[1]), sqlite3_value_int(arguments[2]), arguments + 3,
                      count - 3);
    sqlite3_result_null(context);
}

} // namespace

void SqlFunctions::registerAll(sqlite3 *db)
{
    int rc = sqlite3_create_function_v2(db, "kv_match", 3, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, match,
                                        nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function_v2(db, "kv_row", -1, SQLITE_UTF8 | SQLITE_DIRECTONLY, nullptr, row,
                                        nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        SqlErrors::raise(db, rc);
    WesternCollation::registerWith(db);
}

} // namespace kv
