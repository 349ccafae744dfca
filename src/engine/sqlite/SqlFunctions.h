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
    static void registerAll(sqlite3 *db);
};

} // namespace kv
