// copy [CULTIVARS] [--record-by-record]: the copy of soil forcing data into the water and
// ice fields of every size of every cultivar (default 10000 cultivars), through the data
// module with its record rules and stock flags, against one SQL UPDATE of the same columns
// as the floor. --record-by-record puts every size through its own edit and post, the
// way the set-based copy is compared with.
// The floor runs on a second database generated from the same seed: on the program's own
// file it would have copied the values already, and the program would then find nothing
// changed and write nothing.

#include "bench/BenchDatabase.h"
#include "bench/BenchRegistry.h"
#include "domain/cultivardb/GeneratedDatabase.h"
#include "domain/cultivardb/TDMod.h"
#include "engine/database/TDatabase.h"
#include "engine/schema/TTableCatalog.h"
#include "engine/session/TSession.h"
#include "engine/storage/SqlStatement.h"
#include "platform/settings/THMRegistry.h"

#include <QDir>
#include <QElapsedTimer>
#include <QSettings>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace kv::bench {

namespace {

const char *const CopySoilToWaterIceSql =
    "UPDATE %1 SET Dk_p1_w = Dk_p1, Dk_p2_w = Dk_p2, Dk_p3_w = Dk_p3, Dk_p4_w = Dk_p4, "
    "Kd_p1_w = Kd_p1, Kd_p2_w = Kd_p2, Kd_p3_w = Kd_p3, Kd_p4_w = Kd_p4, Npertray_w = Npertray, "
    "DnaG20_w = DnaG20, Kostprijs_w = Kostprijs, Oogstdagen_w = Oogstdagen, "
    "Oogstverdeling_w = Oogstverdeling, Dk_p_ice = Dk_p4, Kd_p_ice = Kd_p4, Npertray_ice = Npertray, "
    "DnaG20_ice = DnaG20, Kostprijs_ice = Kostprijs, Oogstdagen_ice = Oogstdagen, "
    "Oogstverdeling_ice = Oogstverdeling";

qint64 floorMs(TDatabase &database)
{
    const QString table =
        SqlStatement::quoteIdentifier(TTableCatalog::storageName(QStringLiteral("Csizes.DB")));
    QElapsedTimer timer;
    timer.start();
    SqlStatement::execute(database, QString::fromLatin1(CopySoilToWaterIceSql).arg(table));
    return std::max<qint64>(timer.elapsed(), 1);
}

int run(const QStringList &args)
{
    QStringList rest = args;
    const bool recordByRecord = rest.removeAll(QStringLiteral("--record-by-record")) > 0;
    const int cultivars = rest.isEmpty() ? 10000 : rest.first().toInt();
    QTemporaryDir dir;
    const QString folder = PrepareKelvaFolder(dir);

    const auto counts = GeneratedDatabase::Create(folder, cultivars);
    const QString floorFolder = dir.filePath(QStringLiteral("floor"));
    QDir().mkpath(floorFolder);
    GeneratedDatabase::Create(floorFolder, cultivars);
    const std::shared_ptr<TDatabase> floorDatabase = TDatabase::acquire(floorFolder);

    TDMod dmod;
    dmod.DataModuleCreate();
    if (recordByRecord)
        dmod.CopySoilToWaterIceAllWay = TDMod::CopyAllWay::RecordByRecord;
    const qint64 floorBefore = floorMs(*floorDatabase);
    QElapsedTimer timer;
    timer.start();
    dmod.CopySoilToWaterIceAll();
    const qint64 programMs = std::max<qint64>(timer.elapsed(), 1);
    // The second floor writes the values the first one wrote: the same work for the
    // storage, which rewrites every row it updates.
    const qint64 floor = std::min(floorBefore, floorMs(*floorDatabase));

    std::printf("copy soil to water/ice, all %d cultivars (%d sizes) through the data module: %lld ms\n",
                counts.cultivars, counts.sizes, programMs);
    std::printf("floor, one UPDATE of the same columns: %lld ms\n", floor);
    std::printf("ratio copy-soil-all-%d%s: %.2f\n", cultivars, recordByRecord ? "-record-by-record" : "",
                double(programMs) / double(floor));
    return 0;
}

const Registration registration(QStringLiteral("copy"), run);

} // namespace

} // namespace kv::bench
