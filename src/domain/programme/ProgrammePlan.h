#pragma once

#include "domain/programme/PlanReader.h"
#include "domain/programme/Programme.h"

#include <utility>

namespace kv {

class SizeRecordLookup;

// Turns a plan's lines into the batches of a season's programme: each size record looked
// up (the batch keeps the record's key as stored), each market date checked against the
// season's calendars. Every line that does not fit is a problem.
class ProgrammePlan {
public:
    // The batch a plan line asks for, as it stands: no size record looked up, nothing checked.
    static ProgrammeBatch batchOf(const PlanLine &line);
    static QList<ProgrammeBatch> batches(int season, const QList<PlanLine> &lines, SizeRecordLookup &lookup,
                                         QList<PlanProblem> &problems);
    // The first and last day the schedule window's calendars show for a season.
    static std::pair<QDate, QDate> seasonDays(int season);
};

} // namespace kv
