// cultivar-db [CULTIVARS]: generates a cultivar database (default 10000 cultivars), opens
// it in the cultivar data module and times the steps a grower waits for: generating,
// opening, the main-group and stock-only filters with their count, and walking the
// cultivar list with the sizes of each cultivar.

#include "bench/BenchDatabase.h"
#include "bench/BenchRegistry.h"
#include "domain/cultivardb/GeneratedDatabase.h"
#include "domain/cultivardb/TDMod.h"
#include "engine/session/TSession.h"
#include "platform/settings/THMRegistry.h"

#include <QDir>
#include <QElapsedTimer>
#include <QSettings>
#include <QTemporaryDir>
#include <cstdio>

namespace kv::bench {

namespace {

int run(const QStringList &args)
{
    const int cultivars = args.isEmpty() ? 10000 : args.first().toInt();
    QTemporaryDir dir;
    const QString folder = PrepareKelvaFolder(dir);

    QElapsedTimer timer;
    timer.start();
    const auto counts = GeneratedDatabase::Create(folder, cultivars);
    std::printf("generate %d cultivars, %d sizes: %lld ms\n", counts.cultivars, counts.sizes,
                timer.restart());

    TDMod dmod;
    dmod.DataModuleCreate();
    std::printf("open the cultivar tables: %lld ms\n", timer.restart());

    QString count;
    dmod.RegisterCdataWindow({[&](const QString &text) { count = text; }, {}, {}});
    dmod.SetHoofdgroepFilter(7);
    std::printf("main-group filter (%s): %lld ms\n", qPrintable(count), timer.restart());
    dmod.StockOnlyFilter = true;
    dmod.ApplyCultivarFilter();
    std::printf("plus stock-only filter (%s): %lld ms\n", qPrintable(count), timer.restart());
    dmod.ClearCultivarFilters();
    std::printf("clear filters (%s): %lld ms\n", qPrintable(count), timer.restart());

    qint64 sizes = 0;
    for (dmod.tbCdata.First(); !dmod.tbCdata.Eof(); dmod.tbCdata.Next())
        for (dmod.tbCsizes.First(); !dmod.tbCsizes.Eof(); dmod.tbCsizes.Next())
            sizes += dmod.tbCsizes.FieldByName(QStringLiteral("Ntrays"))->IsNull() ? 0 : 1;
    std::printf("walk every cultivar and its sizes (%lld with trays): %lld ms\n", sizes, timer.restart());
    return 0;
}

const Registration registration(QStringLiteral("cultivar-db"), run);

} // namespace

} // namespace kv::bench
