#pragma once

#include <QString>

namespace kv {

// The engine's error messages, the same from every storage, which the record rules
// recognise by their beginning: "Key violation", "Minimum validity check failed",
// "Master has detail records", "Field value required".
class SqlErrors {
public:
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
