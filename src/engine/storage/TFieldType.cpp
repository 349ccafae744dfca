/*
 * Maps the stored field types to the names the table catalogue keeps and back, and sorts them into
 * numeric and text types.
 */
#include "engine/storage/TFieldType.h"

#include <QHash>

namespace kv {

QString fieldTypeName(TFieldType type)
{
    switch (type) {
    case TFieldType::ftString:
        return QStringLiteral("text");
    case TFieldType::ftSmallint:
        return QStringLiteral("int16");
    case TFieldType::ftInteger:
        return QStringLiteral("int32");
    case TFieldType::ftCurrency:
        return QStringLiteral("money");
    case TFieldType::ftFloat:
        return QStringLiteral("float");
    case TFieldType::ftDate:
        return QStringLiteral("date");
    case TFieldType::ftBoolean:
        return QStringLiteral("logical");
    case TFieldType::ftMemo:
        return QStringLiteral("memo");
    }
    // Reached only by a value outside the eight enumerators, which is then named as text.
    return QStringLiteral("text");
}

bool fieldTypeFromName(const QString &name, TFieldType &type)
{
    // Keys are upper case and the lookup upper-cases the name, so each name fieldTypeName gives
    // ("int16", "money", "logical" ...) maps back to its own type, next to SQL synonyms such as
    // VARCHAR or NUMERIC.
    static const QHash<QString, TFieldType> names = {
        {QStringLiteral("TEXT"), TFieldType::ftString},
        {QStringLiteral("CHAR"), TFieldType::ftString},
        {QStringLiteral("VARCHAR"), TFieldType::ftString},
        {QStringLiteral("ALPHA"), TFieldType::ftString},
        {QStringLiteral("INT16"), TFieldType::ftSmallint},
        {QStringLiteral("SMALLINT"), TFieldType::ftSmallint},
        {QStringLiteral("SHORT"), TFieldType::ftSmallint},
        {QStringLiteral("INT32"), TFieldType::ftInteger},
        {QStringLiteral("INTEGER"), TFieldType::ftInteger},
        {QStringLiteral("INT"), TFieldType::ftInteger},
        {QStringLiteral("LONGINT"), TFieldType::ftInteger},
        {QStringLiteral("MONEY"), TFieldType::ftCurrency},
        {QStringLiteral("CURRENCY"), TFieldType::ftCurrency},
        {QStringLiteral("FLOAT"), TFieldType::ftFloat},
        {QStringLiteral("NUMERIC"), TFieldType::ftFloat},
        {QStringLiteral("NUMBER"), TFieldType::ftFloat},
        {QStringLiteral("DOUBLE"), TFieldType::ftFloat},
        {QStringLiteral("DATE"), TFieldType::ftDate},
        {QStringLiteral("LOGICAL"), TFieldType::ftBoolean},
        {QStringLiteral("BOOLEAN"), TFieldType::ftBoolean},
        {QStringLiteral("MEMO"), TFieldType::ftMemo},
        {QStringLiteral("BLOB"), TFieldType::ftMemo},
    };
    // Trimming and upper-casing make " varchar " and "Varchar" match; on a miss, type keeps
    // whatever it held.
    const auto it = names.constFind(name.trimmed().toUpper());
    if (it == names.constEnd())
        return false;
    type = *it;
    return true;
}

bool isNumericType(TFieldType type)
{
    // Currency and float count as numeric like the two integer types; dates and logicals are
    // neither numeric nor text, and memo is text like string.
    return type == TFieldType::ftSmallint || type == TFieldType::ftInteger ||
           type == TFieldType::ftCurrency || type == TFieldType::ftFloat;
}

bool isTextType(TFieldType type)
{
    return type == TFieldType::ftString || type == TFieldType::ftMemo;
}

} // namespace kv
