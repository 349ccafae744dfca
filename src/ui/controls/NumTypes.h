#pragma once

#include "engine/text/NumberText.h"

#include <cstdint>

namespace kv {

// Storage type of a numeric input; it limits Min, Max and Value.
enum class TDataType { dtByte, dtDouble, dtExtended, dtInteger, dtShortint, dtSingle, dtSmallInt, dtWord };

struct TDataTypeLimits {
    Extended lowest;
    Extended highest;
};

constexpr bool isIntegerDataType(TDataType type)
{
    return type == TDataType::dtByte || type == TDataType::dtInteger || type == TDataType::dtShortint ||
           type == TDataType::dtSmallInt || type == TDataType::dtWord;
}

constexpr TDataTypeLimits dataTypeLimits(TDataType type)
{
    switch (type) {
    case TDataType::dtByte:
        return {0, 255};
    case TDataType::dtDouble:
        return {-1.7e308L, 1.7e308L};
    case TDataType::dtExtended:
        return {-1.1e4932L, 1.1e4932L};
    case TDataType::dtInteger:
        // One above the type's true minimum, so that every value has a negation.
        return {-2147483647, 2147483647};
    case TDataType::dtShortint:
        return {-128, 127};
    case TDataType::dtSingle:
        return {-3.4e38L, 3.4e38L};
    case TDataType::dtSmallInt:
        return {-32768, 32767};
    case TDataType::dtWord:
        return {0, 65535};
    }
    return {0, 0};
}

} // namespace kv
