#pragma once

#include <QString>

struct sqlite3;

namespace kv {

// Turns SQLite failures into the engine's error messages (SqlErrors), which the record
// rules recognise by their beginning.
class SqliteErrors {
public:
    [[noreturn]] static void raise(sqlite3 *db, int rc);
    [[noreturn]] static void raise(int extendedCode, const QString &sqliteMessage);
    static QString translate(int extendedCode, const QString &sqliteMessage);
};

} // namespace kv
