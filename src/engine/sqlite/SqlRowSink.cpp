/*
 * Binds the sink as parameter 1, and SQLite never frees it.
 */
#include "engine/sqlite/SqlRowSink.h"

#include <sqlite3.h>

namespace kv {

void SqlRowSink::bind(sqlite3_stmt *statement)
{
    sqlite3_bind_pointer(statement, 1, this, PointerType, nullptr);
}

} // namespace kv
