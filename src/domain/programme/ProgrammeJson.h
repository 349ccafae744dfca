#pragma once

#include "domain/programme/ProgrammeResult.h"

#include <QByteArray>

namespace kv {

// A computed programme as JSON, keys in the order a reader expects (dates in schedule
// order): season, batches, weeks, overflows, orders. One batch, week, overflow or order
// per line.
class ProgrammeJson {
public:
    static QByteArray write(const ProgrammeResult &result);
    // "grond", "water", "ijstulpen".
    static QString methodName(int method);
};

} // namespace kv
