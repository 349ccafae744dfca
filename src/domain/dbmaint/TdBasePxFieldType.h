#pragma once

#include "engine/storage/TFieldType.h"

#include <QString>
#include <optional>

namespace kv::dbmaint {

// The physical field types of Paradox and dBASE tables, in the order the restructure
// component knows them.
enum class TdBasePxFieldType {
    pxUnknown,
    pxAlpha,
    pxNumber,
    pxMoney,
    pxShort,
    pxLongInteger,
    pxBCD,
    pxDate,
    pxTime,
    pxTimestamp,
    pxMemo,
    pxFormattedMemo,
    pxGraphic,
    pxOLE,
    pxLogical,
    pxAutoincrement,
    pxBinary,
    pxBytes,
    dbCharacter,
    dbFloat,
    dbNumber,
    dbDate,
    dbMemo,
    dbLogical,
    dbOLE,
    dbBinary,
    dbLong,
    dbDateTime,
    dbDouble,
    dbAutoincrement,
    dbBytes,
    dbLock,
};

// Whether a table of this type ("PARADOX" or "DBASE") and level can hold a field of
// this type: Paradox level 3 holds alpha, number, money, short and date, level 4 adds
// memo, formatted memo, graphic, OLE and binary, level 5 every other Paradox type; dBASE
// level 3 holds character, number, date, memo and logical, level 4 adds float, level 5
// OLE and binary, level 7 the rest. pxUnknown fits no table.
bool TableCanHoldFieldType(const QString &tableType, int tableLevel, TdBasePxFieldType type);

// The stored field type a Paradox type becomes in our tables; nullopt for the types our
// storage has no column for (graphic, OLE, binary, bytes, time, the dBASE types).
std::optional<TFieldType> StoredFieldType(TdBasePxFieldType type);

} // namespace kv::dbmaint
