#pragma once

#include <QString>

namespace kv {

// The stored field types of the cultivar tables.
enum class TFieldType {
    ftString,   // text(n): alphanumeric of at most n characters
    ftSmallint, // int16
    ftInteger,  // int32
    ftCurrency, // money: 8-byte floating point currency value
    ftFloat,    // float: 8-byte floating point number
    ftDate,     // date: day count (TDateTime) without time
    ftBoolean,  // logical
    ftMemo,     // memo text of any length
};

// The name under which a type is kept in the table catalogue ("text", "int16", ...).
QString fieldTypeName(TFieldType type);
// Reverse of fieldTypeName; also accepts the SQL type words of ALTER TABLE
// (CHAR, VARCHAR, SMALLINT, INTEGER, MONEY, FLOAT, NUMERIC, DATE, BOOLEAN, BLOB/MEMO).
// Returns false for an unknown name.
bool fieldTypeFromName(const QString &name, TFieldType &type);
bool isNumericType(TFieldType type);
bool isTextType(TFieldType type);

} // namespace kv
