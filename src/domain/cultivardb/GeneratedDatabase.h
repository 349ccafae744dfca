#pragma once

#include <QString>

namespace kv {

// A cultivar database of any size with made-up but well-formed records, for speed
// measurements and load tests: every cultivar has two to four sizes with forcing data
// for soil and water, some stock, and standard harvest records for its planting size.
class GeneratedDatabase {
public:
    struct Counts {
        int cultivars = 0;
        int sizes = 0;
        int harvestRecords = 0;
    };

    // Creates the tables in the database folder (or alias) and fills them in one
    // transaction. The same seed gives the same database. Refuses a database whose
    // cultivar tables already hold records. Throws EDatabaseError.
    static Counts Create(const QString &databaseName, int cultivars, quint32 seed = 4018);
};

} // namespace kv
