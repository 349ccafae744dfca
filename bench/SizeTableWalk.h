#pragma once

#include <QString>
#include <QStringList>

namespace kv {
class TDatabase;
}

namespace kv::bench {

// A generated size table (Csizes.DB as the program keeps it) and the walk through it that
// the dataset benchmarks measure against the plain way of reading the same rows.

// Record i belongs to cultivar i / 6, origin "NL", the i % 6-th of six sizes.
QString GeneratedCultivarName(int record);
QString GeneratedSizeName(int record);
// Creates Csizes.DB in the open database and fills it with records in one transaction.
void FillSizeTable(TDatabase &database, int records);

// The ten fields each walk reads: three texts, then numbers and a date.
const QStringList &WalkedSizeFields();

// Sum-like use of the values read, so that no reading is optimised away and the two
// walks can be compared.
struct WalkChecksum {
    qint64 numbers = 0;
    qint64 characters = 0;
    bool operator==(const WalkChecksum &) const = default;
};

// Opens the size table of the database by name, in its key's order, reads the walked
// fields of every record and closes it again; milliseconds.
double WalkSizesThroughTTable(const QString &databaseName, WalkChecksum &sum);

} // namespace kv::bench
