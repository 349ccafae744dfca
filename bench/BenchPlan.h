#pragma once

#include "domain/programme/PlanReader.h"

namespace kv {
class ReadOnlyDatabaseFile;
}

namespace kv::bench {

// A plan of so many batches spread over the stored size records and over February to
// April of the season's second year; a third of them forced on water.
QList<PlanLine> BenchPlan(ReadOnlyDatabaseFile &database, int batches, int season);

} // namespace kv::bench
