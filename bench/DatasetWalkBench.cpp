// dataset-walk: walks a generated size table (the fields of Csizes.DB) once through
// TTable and once with a plain sqlite3_step loop, reading the same ten fields per
// record, and prints both times; the last line is "ratio R" (TTable time / raw time).

#include "bench/BenchRegistry.h"
#include "bench/SizeTableWalk.h"
#include "domain/cultivardb/CultivarSchema.h"
#include "engine/database/TDatabase.h"
#include "platform/core/Exceptions.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

#include <sqlite3.h>

namespace kv::bench {

namespace {

double walkRaw(const QString &folder, WalkChecksum &sum)
{
    QElapsedTimer timer;
    timer.start();
    TDatabase database;
    database.setDatabaseName(folder + QStringLiteral("/."));
    database.open();
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(database.handle(), "SELECT * FROM \"Csizes.DB\" ORDER BY Cultivar, Source, Size", -1,
                       &stmt, nullptr);
    // Column numbers of the ten fields in the table.
    const TTableDef def = CultivarSchema::Csizes();
    std::vector<int> columns;
    for (const QString &name : WalkedSizeFields())
        columns.push_back(def.fieldPosition(name));
    auto text = [&](int column) {
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, column)),
                                 sqlite3_column_bytes(stmt, column));
    };
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        sum.characters += text(columns[0]).size() + text(columns[1]).size() + text(columns[2]).size();
        sum.numbers +=
            sqlite3_column_int(stmt, columns[3]) + qint64(sqlite3_column_double(stmt, columns[4])) +
            sqlite3_column_int(stmt, columns[5]) + sqlite3_column_int(stmt, columns[6]) +
            sqlite3_column_int(stmt, columns[7]) + qint64(sqlite3_column_double(stmt, columns[8])) +
            qint64(sqlite3_column_double(stmt, columns[9]));
    }
    sqlite3_finalize(stmt);
    return double(timer.nsecsElapsed()) / 1e6;
}

int datasetWalk(const QStringList &args)
{
    int records = 100000;
    const qsizetype at = args.indexOf(QStringLiteral("--records"));
    if (at >= 0 && at + 1 < args.size())
        records = args.at(at + 1).toInt();
    if (records <= 0) {
        std::fprintf(stderr, "dataset-walk: --records needs a positive number\n");
        return 2;
    }
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "dataset-walk: no temporary folder\n");
        return 1;
    }
    try {
        {
            TDatabase database;
            database.setDatabaseName(dir.path());
            database.open();
            FillSizeTable(database, records);
        }
        // Best of three runs each, alternating, so that caches treat both alike.
        double table = 1e300;
        double raw = 1e300;
        WalkChecksum tableSum;
        WalkChecksum rawSum;
        for (int run = 0; run < 3; ++run) {
            tableSum = rawSum = WalkChecksum{};
            raw = std::min(raw, walkRaw(dir.path(), rawSum));
            table = std::min(table, WalkSizesThroughTTable(dir.path(), tableSum));
        }
        if (!(tableSum == rawSum)) {
            std::fprintf(stderr, "dataset-walk: the two walks read different values\n");
            return 1;
        }
        std::printf("records %d, fields per record %d\n", records, int(WalkedSizeFields().size()));
        std::printf("TTable walk %.1f ms\n", table);
        std::printf("raw sqlite3_step walk %.1f ms\n", raw);
        std::printf("ratio %.2f\n", table / raw);
    } catch (const Exception &e) {
        std::fprintf(stderr, "dataset-walk: %s\n", e.what());
        return 1;
    }
    return 0;
}

const Registration registration(QStringLiteral("dataset-walk"), datasetWalk);

} // namespace

} // namespace kv::bench
