#pragma once

#include <QString>

struct sqlite3;

namespace kv {

// Turns SQLite failures into the engine's error messages, which the record rules
// recognise by their beginning: "Key violation", "Minimum validity check failed",
// "Master has detail records", "Field value required".
class SqlErrors {
public:
    [[noreturn]] static void raise(sqlite3 *db, int rc);
    [[noreturn]] static void raise(int extendedCode, const QString &sqliteMessage);
    static QString translate(int extendedCode, const QString &sqliteMessage);

    // Names used in constraints so that the message can name the field.
    static QString minimumCheckName(const QString &fieldName) { return QStringLiteral("min:") + fieldName; }
    static inline const QString MasterRuleMessage =
        QStringLiteral("Master has detail records. Cannot delete or modify.");
    // The texts every storage gives for the same failures.
    static inline const QString KeyViolationMessage = QStringLiteral("Key violation.");
    static inline const QString BusyMessage =
        QStringLiteral("Table is busy: another program is writing to the database. Try again.");
    static inline const QString ReadOnlyMessage =
        QStringLiteral("The database is read-only: changes cannot be saved.");
    static QString minimumCheckMessage(const QString &fieldName);
    static QString requiredFieldMessage(const QString &fieldName);
};

} // namespace kv
