#pragma once

#include "domain/schedule/SizeRecordValues.h"

namespace kv {

// One size record (Csizes.DB) read from the database of a folder or a server, for
// headless use: the command line reads the record once, read-only, and the schedule
// works on the copy.
class StoredSizeRecord : public SizeRecordValues {
public:
    // folder: a database folder or a server address. Throws kv::Exception when it holds
    // no database, the table is missing or no record has this cultivar, origin and size
    // (names compare without regard to case).
    StoredSizeRecord(const QString &folder, const QString &cultivar, const QString &source,
                     const QString &size);
};

} // namespace kv
