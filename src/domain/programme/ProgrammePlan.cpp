/*
 * Checks plan lines against the size records and the season's calendar window. Lines that pass
 * become programme batches, and each line that fails adds a problem instead. Each batch takes its
 * key texts from the record it found, not from the plan line.
 */
#include "domain/programme/ProgrammePlan.h"

#include "domain/cultivardb/CultivarFields.h"
#include "domain/schedule/ScheduleScenario.h"
#include "domain/schedule/SizeRecordLookup.h"

#include <algorithm>

namespace kv {

std::pair<QDate, QDate> ProgrammePlan::seasonDays(int season)
{
    // The window is read from the range of the Gcal calendar of a schedule shown for the season
    // with the ground method, whatever method a line uses.
    ScheduleCalculation schedule;
    ScheduleScenario::Show(schedule, season, MethodGrond);
    return {toQDate(schedule.Gcal().RangeStart()), toQDate(schedule.Gcal().RangeEnd())};
}

ProgrammeBatch ProgrammePlan::batchOf(const PlanLine &line)
{
    ProgrammeBatch batch;
    batch.line = line.line;
    batch.cultivar = line.cultivar;
    batch.origin = line.origin;
    batch.size = line.size;
    batch.method = line.method;
    batch.marketDate = line.marketDate;
    batch.bulbs = line.bulbs;
    return batch;
}

QList<ProgrammeBatch> ProgrammePlan::batches(int season, const QList<PlanLine> &lines,
                                             SizeRecordLookup &lookup, QList<PlanProblem> &problems)
{
    const auto [first, last] = seasonDays(season);
    QList<ProgrammeBatch> result;
    for (const PlanLine &line : lines) {
        // Both checks run before a line is skipped, so one problem can name a missing record and a
        // bad date together, joined by "; ".
        QStringList wrong;
        const std::shared_ptr<const SizeRecordValues> record =
            lookup.find(line.cultivar, line.origin, line.size);
        if (!record)
            wrong << QStringLiteral("no size record for cultivar %1, origin %2, size %3")
                         .arg(PlanReader::quoted(line.cultivar), PlanReader::quoted(line.origin),
                              PlanReader::quoted(line.size));
        if (!line.marketDate.isValid())
            wrong << QStringLiteral("no harvest_end");
        else if (line.marketDate < first || line.marketDate > last)
            wrong << QStringLiteral("harvest_end %1 lies outside the calendars of season %2 (%3 to %4)")
                         .arg(line.marketDate.toString(Qt::ISODate), SeasonModel::SeasonCaption(season),
                              first.toString(Qt::ISODate), last.toString(Qt::ISODate));
        if (!wrong.isEmpty()) {
            problems.append({line.line, wrong.join(QLatin1String("; "))});
            continue;
        }
        // The record's own texts replace the plan's, so the batch carries the spelling the record
        // is stored under.
        ProgrammeBatch batch = batchOf(line);
        batch.cultivar = record->text(CultivarField::Cultivar);
        batch.origin = record->text(CultivarField::Source);
        batch.size = record->text(CultivarField::Size);
        batch.record = record;
        result.append(batch);
    }
    // The sort also covers problems already in the list. Being stable, it keeps several problems
    // of one line in the order they were added.
    std::stable_sort(problems.begin(), problems.end(),
                     [](const PlanProblem &a, const PlanProblem &b) { return a.line < b.line; });
    return result;
}

} // namespace kv
