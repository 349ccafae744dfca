// kelvadorn-bench upgrade [CULTIVARS]: time of the database upgrade on a generated old
// database (three sizes per cultivar, the previous version's table beside it).
#include "bench/BenchRegistry.h"
#include "domain/dbmaint/TDBaseTableUpgrade.h"
#include "tests/domain/upgrade/OldDatabase.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

namespace {

int runUpgradeBench(const QStringList &args)
{
    const int cultivars = args.isEmpty() ? 20000 : args.first().toInt();
    if (cultivars <= 0) {
        std::fprintf(stderr, "usage: kelvadorn-bench upgrade [CULTIVARS]\n");
        return 2;
    }
    QTemporaryDir dir;
    kv::TDatabase db;
    db.setDatabaseName(dir.path());
    db.open();
    kv::test::buildOldDatabase(db, cultivars, 3, kv::test::QtyPerMeter::OldOnly, true);

    QElapsedTimer timer;
    timer.start();
    kv::dbmaint::TDBaseTableUpgrade upgrade(dir.path());
    upgrade.Run();
    const qint64 first = timer.restart();
    kv::dbmaint::TDBaseTableUpgrade again(dir.path());
    again.Run();
    const qint64 second = timer.elapsed();
    std::printf("upgrade of %d cultivars, %d sizes: %lld ms (%lld changes); current database: %lld ms\n",
                cultivars, cultivars * 3, static_cast<long long>(first),
                static_cast<long long>(upgrade.Changes().size()), static_cast<long long>(second));
    return 0;
}

const kv::bench::Registration registration(QStringLiteral("upgrade"), runUpgradeBench);

} // namespace
