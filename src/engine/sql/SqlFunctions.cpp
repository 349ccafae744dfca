/*
 * Registers kv_match with an SQLite connection as a deterministic three-argument text comparison
 * whose flags choose case-insensitivity and prefix matching.
 */
#include "engine/sql/SqlFunctions.h"

#include "engine/sql/SqlErrors.h"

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
    // A NULL value or pattern reads as empty text, so with flags 0 a NULL value equals an empty
    // pattern.
    const QString value = valueNull ? QString() : textArgument(arguments[0]);
    const QString pattern =
        sqlite3_value_type(arguments[1]) == SQLITE_NULL ? QString() : textArgument(arguments[1]);
    const int flags = sqlite3_value_int(arguments[2]);
    const Qt::CaseSensitivity sensitivity = (flags & 1) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    bool result = false;
    // Example: value Abcd with pattern ab yields 1 under flags 3 and 0 under flags 1.
    if (flags & 2)
        result = value.startsWith(pattern, sensitivity);
    else
        result = value.compare(pattern, sensitivity) == 0;
    sqlite3_result_int(context, result ? 1 : 0);
}

} // namespace

void SqlFunctions::registerAll(sqlite3 *db)
{
    const int rc = sqlite3_create_function_v2(db, "kv_match", 3, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                              match, nullptr, nullptr, nullptr);
    // A failed registration throws through SqlErrors::raise with the connection's error.
    if (rc != SQLITE_OK)
        SqlErrors::raise(db, rc);
}

} // namespace kv
