#pragma once

#include <QString>

namespace kv {

// Turns a server's failure (its SQLSTATE code, message, and the constraint or column it
// names) into the engine's error messages, the same texts as on SQLite: "Key violation.",
// "Minimum validity check failed.\r\nField: F", "Field value required.\r\nField: F",
// "Master has detail records. Cannot delete or modify.", the busy and read-only texts,
// and a clear text when the server cannot be reached.
class PgErrors {
public:
    struct Failure {
        QString sqlState;
        QString message;
        QString constraint;
        QString column;
    };
    static QString translate(const Failure &failure, const QString &databaseName);
    [[noreturn]] static void raise(const Failure &failure, const QString &databaseName);
};

} // namespace kv
