#pragma once

struct sqlite3;

namespace kv {

// SQL functions the datasets use:
//   kv_match(value, pattern, flags): text comparison for Locate and Lookup; flags bit 1
//   ignores case (Unicode case folding), bit 2 accepts a value that begins with pattern.
class SqlFunctions {
public:
    static void registerAll(sqlite3 *db);
};

} // namespace kv
