/*
 * Decides whether a Paradox or dBASE table of a given level can hold a physical field type, and
 * maps Paradox types to stored field types. Both family tests rely on the enum order: each family
 * is one contiguous range. The level tables are consulted only after the family test passes. A
 * table type other than "PARADOX" or "DBASE", compared without regard to case, holds nothing.
 */
#include "domain/dbmaint/TdBasePxFieldType.h"

namespace kv::dbmaint {

namespace {

using T = TdBasePxFieldType;

bool isParadoxType(T type)
{
    // pxUnknown lies before pxAlpha, so it falls outside this range, and every dBASE value lies
    // after pxBytes.
    return type >= T::pxAlpha && type <= T::pxBytes;
}

bool isDBaseType(T type)
{
    return type >= T::dbCharacter && type <= T::dbLock;
}

int paradoxLevelNeeded(T type)
{
    switch (type) {
    case T::pxAlpha:
    case T::pxNumber:
    case T::pxMoney:
    case T::pxShort:
    case T::pxDate:
        return 3;
    case T::pxMemo:
    case T::pxFormattedMemo:
    case T::pxGraphic:
    case T::pxOLE:
    case T::pxBinary:
        return 4;
    default:
        // Every Paradox type not listed needs level 5. For example, pxTime at level 4 gives 4 >=
        // 5, which is false.
        return 5;
    }
}

int dBaseLevelNeeded(T type)
{
    switch (type) {
    case T::dbCharacter:
    case T::dbNumber:
    case T::dbDate:
    case T::dbMemo:
    case T::dbLogical:
        return 3;
    case T::dbFloat:
        return 4;
    case T::dbOLE:
    case T::dbBinary:
        return 5;
    default:
        // Every dBASE type not listed needs level 7, so dbLong fits a level 5 table only when the
        // level is raised to 7.
        return 7;
    }
}

} // namespace

bool TableCanHoldFieldType(const QString &tableType, int tableLevel, TdBasePxFieldType type)
{
    if (tableType.compare(QLatin1String("PARADOX"), Qt::CaseInsensitive) == 0)
        return isParadoxType(type) && tableLevel >= paradoxLevelNeeded(type);
    if (tableType.compare(QLatin1String("DBASE"), Qt::CaseInsensitive) == 0)
        return isDBaseType(type) && tableLevel >= dBaseLevelNeeded(type);
    return false;
}

std::optional<TFieldType> StoredFieldType(TdBasePxFieldType type)
{
    switch (type) {
    case T::pxAlpha:
        return TFieldType::ftString;
    case T::pxNumber:
    case T::pxBCD:
        return TFieldType::ftFloat;
    case T::pxMoney:
        return TFieldType::ftCurrency;
    case T::pxShort:
        return TFieldType::ftSmallint;
    case T::pxLongInteger:
    case T::pxAutoincrement:
        return TFieldType::ftInteger;
    case T::pxDate:
        return TFieldType::ftDate;
    case T::pxMemo:
    case T::pxFormattedMemo:
        return TFieldType::ftMemo;
    case T::pxLogical:
        return TFieldType::ftBoolean;
    // Every type not listed gets nullopt, including all dBASE values and pxUnknown.
    default:
        return std::nullopt;
    }
}

} // namespace kv::dbmaint
