/*
 * Builds a plan by reading every cultivar, source and size key from the size table, then cycling
 * through those keys to fill the requested number of batch lines. Each line gets a varied method,
 * market date and bulb count.
 */
#include "bench/BenchPlan.h"

#include "domain/season/SeasonModel.h"
#include "engine/database/ReadOnlyDatabaseFile.h"
#include "engine/storage/SqlStatement.h"

#include <algorithm>

namespace kv::bench {

QList<PlanLine> BenchPlan(ReadOnlyDatabaseFile &database, int batches, int season)
{
    QList<PlanLine> keys;
    SqlStatement sizes(database.connection(),
                       QStringLiteral("SELECT \"Cultivar\", \"Source\", \"Size\" FROM \"Csizes.DB\""));
    while (sizes.step()) {
        PlanLine line;
        line.cultivar = sizes.text(0);
        line.origin = sizes.text(1);
        line.size = sizes.text(2);
        keys.append(line);
    }
    QList<PlanLine> plan;
    const qsizetype step = std::max<qsizetype>(1, keys.size() / batches);
    for (int i = 0; i < batches && !keys.isEmpty(); ++i) {
        // i*step spreads the lines over the keys, and i/size shifts each later pass by one. With 3
        // keys and 5 batches, step is 1 and the keys picked are 0, 1, 2, 1, 2.
        PlanLine line = keys.at((i * step + i / qsizetype(keys.size())) % keys.size());
        line.line = i + 2;
        line.method = i % 3 == 2 ? MethodWater : MethodGrond;
        // Dates run from 1 February of the season's second year up to 79 days later, and then wrap
        // around.
        line.marketDate = QDate(season + 1, 2, 1).addDays(i % 80);
        line.bulbs = 1000 + (i % 50) * 250;
        plan.append(line);
    }
    return plan;
}

} // namespace kv::bench
