// kelvadorn-bench upgrade [CULTIVARS]: time of the database upgrade on a generated old
// database (three sizes per cultivar, the previous version's table beside it), against
// the plain way of reaching the same tables: one rebuild per changed table, straight to
// its final shape, on a copy of the same old database.
#include "bench/BenchRegistry.h"
#include "domain/dbmaint/TDBaseTableUpgrade.h"
#include "engine/schema/TTableCatalog.h"
#include "engine/storage/SqlStatement.h"
#include "tests/domain/upgrade/OldDatabase.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <clocale>
#include <cstdio>

namespace {

int runUpgradeBench(const QStringList &args)
{
    std::setlocale(LC_NUMERIC, "C"); // figures with a decimal point, whatever the user's locale
    const int cultivars = args.isEmpty() ? 20000 : args.first().toInt();
    if (cultivars <= 0) {
        std::fprintf(stderr, "usage: kelvadorn-bench upgrade [CULTIVARS]\n");
        return 2;
    }
    QTemporaryDir dir;
    QTemporaryDir plainDir;
    kv::TDatabase db;
    db.setDatabaseName(dir.path());
    db.open();
    kv::test::buildOldDatabase(db, cultivars, 3, kv::test::QtyPerMeter::OldOnly, true);
    kv::TDatabase plain;
    plain.setDatabaseName(plainDir.path());
    plain.open();
    kv::test::buildOldDatabase(plain, cultivars, 3, kv::test::QtyPerMeter::OldOnly, true);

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

    // The floor: every changed table rebuilt once into its upgraded shape.
    timer.restart();
    {
        kv::TTableCatalog upgraded(db);
        kv::TTableCatalog old(plain);
        kv::SqlTransaction transaction(plain);
        for (const char *name : {"Kbroei14.DB", "Cdata.DB", "Csizes.DB", "Sizes.DB"}) {
            const QString table = QString::fromLatin1(name);
            const kv::TTableDef target = upgraded.definition(table);
            const kv::TTableDef before = old.definition(table);
            QStringList sources;
            for (const kv::TFieldDef &field : target.fields) {
                const bool renamed = field.name == QLatin1String("Qtypermetermin") &&
                                     !before.findField(field.name) &&
                                     before.findField(QStringLiteral("Qtypermeter"));
                sources.append(renamed ? QStringLiteral("Qtypermeter")
                                       : (before.findField(field.name) ? field.name : QString()));
            }
            old.rebuildTable(target, sources);
        }
        transaction.commit();
    }
    const qint64 floor = timer.elapsed();
    std::printf("one rebuild per changed table: %lld ms\n", static_cast<long long>(floor));
    std::printf("ratio upgrade-%d: %.2f\n", cultivars, floor > 0 ? double(first) / double(floor) : 0.0);
    return 0;
}

const kv::bench::Registration registration(QStringLiteral("upgrade"), runUpgradeBench);

} // namespace
