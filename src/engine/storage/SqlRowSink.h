#pragma once

#include "engine/storage/SqlConnection.h"

namespace kv {

// Takes the values of the records a read hands over, as many columns of a record per call
// as the storage has at hand, instead of a call per value. A read names its sink with
// SqlStatement::sinkRows and selects SqlConnection::sinkColumns: the record number, then
// the columns it reads, which reach the sink as its columns 0, 1, ... in that order.
class SqlRowSink {
public:
    virtual ~SqlRowSink() = default;
    // values[0 .. count) are the columns firstColumn, firstColumn + 1, ... of record id,
    // valid during the call only. Runs inside the storage's step: must not throw.
    virtual void receive(qint64 id, int firstColumn, const SqlCell *values, int count) noexcept = 0;
};

} // namespace kv
