// programme-window [CULTIVARS]: a stored programme of 500 batches over a generated
// database (default 2000 cultivars) open in the programme window offscreen; one batch's
// market date edited in the grid, timed until the grid and the season chart are drawn
// again (the batch written to the database, the programme planned again, the order list
// and the weekly figures marked for their tabs). The plain way beside it: the domain's
// plan of the same programme alone, in this process.

#include "bench/BenchDatabase.h"
#include "bench/BenchPlan.h"
#include "bench/BenchRegistry.h"
#include "domain/cultivardb/GeneratedDatabase.h"
#include "domain/cultivardb/TDMod.h"
#include "domain/programme/ProgrammeCalculation.h"
#include "domain/programme/ProgrammePlan.h"
#include "domain/programme/ProgrammeStore.h"
#include "engine/database/ReadOnlyDatabaseFile.h"
#include "engine/database/TDatabase.h"
#include "ui/programme/ProgrammeSession.h"
#include "ui/programme/SeasonChart.h"
#include "ui/programme/TProgrammeForm.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTableView>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace kv::bench {

namespace {

constexpr int Season = 2026;
constexpr int Batches = 500;
constexpr int Edits = 21;

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

int run(const QStringList &args)
{
    const int cultivars = args.isEmpty() ? 2000 : std::max(1, args.first().toInt());
    QTemporaryDir dir;
    const QString folder = PrepareKelvaFolder(dir);
    GeneratedDatabase::Create(folder, cultivars);
    {
        Programme programme;
        programme.name = QStringLiteral("Seizoen");
        programme.season = Season;
        programme.coldRoomBoxes = 800;
        programme.greenhouseTrays = 2000;
        ReadOnlyDatabaseFile database(folder);
        for (const PlanLine &line : BenchPlan(database, Batches, Season))
            programme.batches << ProgrammePlan::batchOf(line);
        ProgrammeStore::Save(*TDatabase::acquire(folder), programme);
    }

    TDMod dmod;
    dmod.DataModuleCreate();
    TProgrammeForm form(dmod);
    form.resize(1280, 1000);
    form.ShowProgramme();
    QCoreApplication::processEvents();
    ProgrammeSession &session = form.session();
    if (session.programme().batches.size() != Batches) {
        std::fprintf(stderr, "programme-window: the programme did not open\n");
        return 1;
    }
    auto *grid = form.findChild<QTableView *>(QStringLiteral("BatchGrid"));
    SeasonChart *chart = form.seasonChart();

    // The grower moves one batch between two market weeks, again and again.
    QList<double> edits;
    for (int i = 0; i < Edits; ++i) {
        const QModelIndex cell = grid->model()->index(Batches / 2, 4);
        QElapsedTimer timer;
        timer.start();
        grid->model()->setData(cell, i % 2 ? QStringLiteral("wk 8") : QStringLiteral("wk 10"));
        grid->viewport()->repaint();
        chart->viewport()->repaint();
        edits << timer.nsecsElapsed() / 1e6;
    }

    QList<double> plain;
    const ProgrammeCalculation calculation(QLocale{});
    for (int i = 0; i < Edits; ++i) {
        QElapsedTimer timer;
        timer.start();
        const ProgrammeResult result = calculation.compute(session.programme());
        plain << timer.nsecsElapsed() / 1e6;
        if (result.batches.size() != Batches)
            return 1;
    }
    const double editMs = median(edits), plainMs = median(plain);
    std::printf("edit one batch of %d (%d weeks) until grid and chart are drawn: %.1f ms; "
                "the domain's plan alone: %.1f ms (medians of %d)\n",
                Batches, int(session.result().weeks.size()), editMs, plainMs, Edits);
    std::printf("ms programme-edit-%d: %.1f\n", Batches, editMs);
    std::printf("ratio programme-edit-%d: %.2f\n", Batches, editMs / std::max(plainMs, 0.001));
    form.hide();
    return 0;
}

const Registration registration(QStringLiteral("programme-window"), run);

} // namespace

} // namespace kv::bench
