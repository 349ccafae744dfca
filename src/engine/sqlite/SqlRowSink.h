#pragma once

#include <QtGlobal>

struct sqlite3_stmt;
struct sqlite3_value;

namespace kv {

// Takes the values of the records a statement reads straight from SQLite, as the SQL
// function kv_row hands them over: all columns of a record in one call instead of a
// call per value. The statement names the sink as parameter 1 (bind) and passes the
// columns in chunks of at most MaxColumns, each with the number of its first column:
//   SELECT rowid, kv_row(?1, rowid, 0, "Cultivar", "Source") FROM ... WHERE rowid = ?
// Only a sink bound by the program reaches the function; SQL text cannot make one up.
class SqlRowSink {
public:
    static constexpr int MaxColumns = 120; // SQLite allows 127 arguments per function
    static constexpr const char *PointerType = "kv_row_sink";

    virtual ~SqlRowSink() = default;
    // values[0 .. count) are the columns firstColumn, firstColumn + 1, ... of record id.
    // Runs inside SQLite: must not throw.
    virtual void receive(qint64 id, int firstColumn, sqlite3_value **values, int count) noexcept = 0;
    // Makes this sink parameter 1 of the statement.
    void bind(sqlite3_stmt *statement);
};

} // namespace kv
