// programme [CULTIVARS]: a season's forcing programme of 1,000 batches over a generated
// database (default 10000 cultivars): the size records looked up, every batch planned by
// the harvest-end flow, every week of the season aggregated. The floor is the same 1,000
// schedules computed alone, on records already in memory, in this process. Then 10,000
// batches, per batch against 1,000, to show the programme grows linearly.

#include "bench/BenchDatabase.h"
#include "bench/BenchPlan.h"
#include "bench/BenchRegistry.h"
#include "domain/cultivardb/GeneratedDatabase.h"
#include "domain/programme/ProgrammeCalculation.h"
#include "domain/programme/ProgrammePlan.h"
#include "domain/schedule/ScheduleScenario.h"
#include "domain/schedule/SizeRecordLookup.h"
#include "engine/database/ReadOnlyDatabaseFile.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace kv::bench {

namespace {

constexpr int Season = 2026;

struct Run {
    double ms = 0;
    int weeks = 0;
    int counted = 0;
};

// The programme as the command computes it, from the plan's lines.
Run programme(const QString &folder, const QList<PlanLine> &lines)
{
    QElapsedTimer timer;
    timer.start();
    ReadOnlyDatabaseFile database(folder);
    SizeRecordLookup lookup(database.connection());
    QList<PlanProblem> problems;
    Programme p;
    p.season = Season;
    p.coldRoomBoxes = 800;
    p.greenhouseTrays = 2000;
    p.batches = ProgrammePlan::batches(Season, lines, lookup, problems);
    const ProgrammeResult result =
        ProgrammeCalculation(QLocale(QLocale::Dutch, QLocale::Netherlands)).compute(p);
    Run run;
    run.ms = double(timer.nsecsElapsed()) / 1e6;
    run.weeks = int(result.weeks.size());
    for (const BatchResult &b : result.batches)
        run.counted += b.counted() ? 1 : 0;
    return run;
}

// The same schedules alone: the harvest-end flow on records already read.
Run floorRun(const QList<ProgrammeBatch> &batches)
{
    const QLocale locale(QLocale::Dutch, QLocale::Netherlands);
    QElapsedTimer timer;
    timer.start();
    Run run;
    for (const ProgrammeBatch &batch : batches) {
        ScheduleCalculation schedule;
        schedule.setLocale(locale);
        schedule.setRecord(batch.record.get());
        ScheduleScenario::Show(schedule, Season, batch.method);
        ScheduleScenario::Change(schedule, ScheduleScenario::From::HarvestEnd, toDateTime(batch.marketDate));
        run.counted += schedule.status() < ScheduleCalculation::Invalid ? 1 : 0;
    }
    run.ms = double(timer.nsecsElapsed()) / 1e6;
    return run;
}

int run(const QStringList &args)
{
    const int cultivars = args.isEmpty() ? 10000 : std::max(1, args.first().toInt());
    QTemporaryDir dir;
    const QString folder = PrepareKelvaFolder(dir);
    const auto counts = GeneratedDatabase::Create(folder, cultivars);

    ReadOnlyDatabaseFile database(folder);
    const QList<PlanLine> small = BenchPlan(database, 1000, Season);
    const QList<PlanLine> large = BenchPlan(database, 10000, Season);
    SizeRecordLookup lookup(database.connection());
    QList<PlanProblem> problems;
    const QList<ProgrammeBatch> inMemory = ProgrammePlan::batches(Season, small, lookup, problems);

    // Best of three, so that a busy machine disturbs the ratio less.
    Run best1000, best10000, floor;
    for (int round = 0; round < 3; ++round) {
        const Run f = floorRun(inMemory);
        if (round == 0 || f.ms < floor.ms)
            floor = f;
        const Run r1000 = programme(folder, small);
        if (round == 0 || r1000.ms < best1000.ms)
            best1000 = r1000;
        const Run r10000 = programme(folder, large);
        if (round == 0 || r10000.ms < best10000.ms)
            best10000 = r10000;
    }
    std::printf("database: %d cultivars, %d sizes\n", counts.cultivars, counts.sizes);
    std::printf("programme of %lld batches (%d planned, %d weeks): %.1f ms\n", qlonglong(small.size()),
                best1000.counted, best1000.weeks, best1000.ms);
    std::printf("floor, the same schedules alone on records in memory (%d planned): %.1f ms\n", floor.counted,
                floor.ms);
    std::printf("programme of %lld batches (%d planned, %d weeks): %.1f ms\n", qlonglong(large.size()),
                best10000.counted, best10000.weeks, best10000.ms);
    std::printf("ratio programme-1000: %.2f\n", best1000.ms / std::max(floor.ms, 0.001));
    std::printf("ratio programme-10000-vs-1000: %.2f\n",
                (best10000.ms / double(large.size())) / std::max(best1000.ms / double(small.size()), 1e-6));
    return 0;
}

const Registration registration(QStringLiteral("programme"), run);

} // namespace

} // namespace kv::bench
