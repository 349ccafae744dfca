// dataset-walk [--records N]: walks a generated size table (the fields of Csizes.DB) once
// through TTable and once with a plain sqlite3_step loop over the same rows in the same
// order, reading the same ten fields per record, at 20,000 and 100,000 records (or N), and
// prints both times and "ratio dataset-walk-N: R" (TTable time / plain time).

#include "bench/BenchRegistry.h"
#include "bench/PlainSqlite.h"
#include "bench/SizeTableWalk.h"
#include "domain/cultivardb/CultivarSchema.h"
#include "engine/database/TDatabase.h"
#include "platform/core/Exceptions.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <clocale>
#include <cstdio>
#include <vector>

namespace kv::bench {

namespace {

// The plain way: one statement in the list's order (the order index the program made),
// the ten fields read from each row.
double walkRaw(PlainSqlite &db, WalkChecksum &sum)
{
    QElapsedTimer timer;
    timer.start();
    PlainStatement select(db, "SELECT * FROM \"Csizes.DB\" ORDER BY Cultivar COLLATE KV_WE, "
                              "Source COLLATE KV_WE, Size COLLATE KV_WE, rowid");
    const TTableDef def = CultivarSchema::Csizes();
    std::vector<int> columns;
    for (const QString &name : WalkedSizeFields())
        columns.push_back(def.fieldPosition(name));
    auto text = [&](int column) { return QString::fromUtf8(select.utf8(column), select.bytes(column)); };
    while (select.step()) {
        sum.characters += text(columns[0]).size() + text(columns[1]).size() + text(columns[2]).size();
        sum.numbers += select.int64(columns[3]) + qint64(select.real(columns[4])) + select.int64(columns[5]) +
                       select.int64(columns[6]) + select.int64(columns[7]) + qint64(select.real(columns[8])) +
                       qint64(select.real(columns[9]));
    }
    return double(timer.nsecsElapsed()) / 1e6;
}

// Both walks of one table size; false when they read different values.
bool walkBoth(int records)
{
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "dataset-walk: no temporary folder\n");
        return false;
    }
    {
        TDatabase database;
        database.setDatabaseName(dir.path());
        database.open();
        FillSizeTable(database, records);
    }
    // The database is open while the tables are walked, as the program holds it open, and
    // the floor has its connection open too: the walks are timed, not the connections.
    TDatabase held;
    held.setDatabaseName(dir.path());
    held.open();
    PlainSqlite plain(QDir(dir.path()).filePath(TDatabase::FileName));
    // The program's first open builds the order index once; both walks then use it.
    WalkChecksum warmUp;
    WalkSizesThroughTTable(dir.path(), warmUp);
    // The fastest of a few runs each (the machine is shared), alternating, so that caches
    // treat both alike.
    double table = 1e300;
    double raw = 1e300;
    WalkChecksum tableSum;
    WalkChecksum rawSum;
    const int runs = records > 50000 ? 3 : 7;
    for (int run = 0; run < runs; ++run) {
        tableSum = rawSum = WalkChecksum{};
        raw = std::min(raw, walkRaw(plain, rawSum));
        table = std::min(table, WalkSizesThroughTTable(dir.path(), tableSum));
    }
    if (!(tableSum == rawSum)) {
        std::fprintf(stderr, "dataset-walk: the two walks read different values\n");
        return false;
    }
    std::printf("records %d, fields per record %d\n", records, int(WalkedSizeFields().size()));
    std::printf("TTable walk %.1f ms\n", table);
    std::printf("raw sqlite3_step walk %.1f ms\n", raw);
    std::printf("ratio dataset-walk-%d: %.2f\n", records, table / raw);
    std::fflush(stdout);
    return true;
}

int datasetWalk(const QStringList &args)
{
    std::setlocale(LC_NUMERIC, "C"); // figures with a decimal point, whatever the user's locale
    QList<int> sizes = {20000, 100000};
    const qsizetype at = args.indexOf(QStringLiteral("--records"));
    if (at >= 0 && at + 1 < args.size())
        sizes = {args.at(at + 1).toInt()};
    if (sizes.first() <= 0) {
        std::fprintf(stderr, "dataset-walk: --records needs a positive number\n");
        return 2;
    }
    try {
        for (const int records : sizes)
            if (!walkBoth(records))
                return 1;
    } catch (const Exception &e) {
        std::fprintf(stderr, "dataset-walk: %s\n", e.what());
        return 1;
    }
    return 0;
}

const Registration registration(QStringLiteral("dataset-walk"), datasetWalk);

} // namespace

} // namespace kv::bench
