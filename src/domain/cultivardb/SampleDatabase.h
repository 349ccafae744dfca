#pragma once

#include <QString>

namespace kv {

class TTable;

// The demonstration database shipped with the program: its records are kept as readable
// CSV files (one per table, data/sample in the source tree), loaded into a new database
// folder by "kelvadorn-cli sample-db".
class SampleDatabase {
public:
    // The folder of the sample files: "data/sample" beside or above the executable's
    // folder, else in the source tree the program was built from. Empty when none exists.
    static QString FindSampleFolder();

    // Creates the cultivar tables in the database folder (or alias) and loads the sample
    // records, all in one transaction. The stock flags of the cultivars are derived from
    // their sizes. Refuses a database whose cultivar tables already hold records, so that
    // a grower's data is never mixed with the demonstration data. Throws EDatabaseError.
    static void Create(const QString &databaseName, const QString &sampleFolder);

    // Appends the records of one CSV file (header line of field names; empty cell = null)
    // to an open table. Throws EDatabaseError naming file, line and field on bad values.
    static void LoadCsv(TTable &table, const QString &csvPath);
};

} // namespace kv
