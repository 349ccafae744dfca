#pragma once

#include "domain/schedule/SizeRecordValues.h"

namespace kv {

// One size record (Csizes.DB) read from the database of a folder, for headless use: the
// command line reads the record once, read-only, and the schedule works on the copy.
class SqliteSizeRecord : public SizeRecordValues {
public:
    // Throws kv::Exception when the folder has no database, the table is missing or no
    // record has this cultivar, origin and size (names compare without regard to case).
    SqliteSizeRecord(const QString &folder, const QString &cultivar, const QString &source,
                     const QString &size);
};

} // namespace kv
