#pragma once

struct sqlite3;

namespace kv {

// SQL functions the datasets use:
//   kv_match(value, pattern, flags): text comparison for Locate and Lookup; flags bit 1
//   ignores case and accents (WesternCollation), bit 2 accepts a value that begins with
//   pattern.
//   The collation KV_WE and its prefix bounds (WesternCollation).
//   kv_row(sink, id, firstColumn, values...): hands a record's values to an SqlRowSink.
class SqlFunctions {
public:
    // kv_row finds its sink by this pointer type (SQL text cannot make one up) and takes
    // at most this many values per call (SQLite allows 127 arguments per function).
    static constexpr const char *RowSinkPointerType = "kv_row_sink";
    static constexpr int RowSinkChunk = 120;

    static void registerAll(sqlite3 *db);
};

} // namespace kv
