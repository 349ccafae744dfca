/*
 * Plans each batch of a programme through a ScheduleCalculation run from its market date, then
 * adds up the counted batches over the season. For each batch it reads the G-stage, cooling,
 * housing and harvest dates from the schedule's calendars and works out its containers and weekly
 * harvest. aggregate turns each batch's stay in the intermediate store, the cold room and the
 * greenhouse into per-day loads, takes the fullest day of each ISO week, compares it with the
 * nursery's capacity, and sums the bulbs per size record into orders. compute runs planBatch on
 * every batch and then aggregate, which may also be given batches planned earlier.
 */
#include "domain/programme/ProgrammeCalculation.h"

#include "domain/cultivardb/CultivarFields.h"
#include "domain/programme/HarvestDistribution.h"
#include "domain/schedule/ScheduleScenario.h"

#include <QMap>
#include <algorithm>
#include <array>
#include <tuple>
#include <vector>

namespace kv {

namespace {

// Whole containers for the bulbs; none where the record gives no count per container.
std::optional<qint64> containers(qint64 bulbs, std::optional<int> perContainer)
{
    // Rounds up: 250 bulbs at 100 per box give (250 + 99) / 100 = 3 boxes. A missing or
    // non-positive count gives no containers, so nothing is divided by zero.
    if (!perContainer || *perContainer < 1)
        return std::nullopt;
    return (bulbs + *perContainer - 1) / *perContainer;
}

// Bulbs and containers present per day, as running totals of what enters and leaves.
class DailyLoad {
public:
    // One slot per day from firstDay to lastDay, plus one for the day after lastDay, where a stay
    // that ends on lastDay is taken off.
    DailyLoad(qint64 firstDay, qint64 lastDay) : first_(firstDay), changes_(size_t(lastDay - firstDay + 2)) {}

    // The batch is present from `from` up to and including `to`.
    void add(qint64 from, qint64 to, qint64 bulbs, std::optional<qint64> units)
    {
        // A stay that ends before it starts adds nothing; from and to must lie within the days
        // given to the constructor.
        if (to < from)
            return;
        // Adding on the first day and subtracting on the day after makes the running sum count the
        // batch on each day in between. Example: 500 bulbs from day 3 to day 5 put +500 at 3 and
        // -500 at 6.
        changes_[size_t(from - first_)].bulbs += bulbs;
        changes_[size_t(to + 1 - first_)].bulbs -= bulbs;
        if (units) {
            changes_[size_t(from - first_)].units += *units;
            changes_[size_t(to + 1 - first_)].units -= *units;
        }
    }
    // Turns the changes into what is present on each day.
    void settle()
    {
        PlaceLoad running;
        // Runs once, after every add and before fullest; from then on each slot holds the day's
        // total rather than a change.
        for (PlaceLoad &day : changes_) {
            running.bulbs += day.bulbs;
            running.units += day.units;
            day = running;
        }
    }
    // The most bulbs and the most units on any day from `from` to `to`.
    PlaceLoad fullest(qint64 from, qint64 to) const
    {
        PlaceLoad most;
        // Days outside the range are skipped, and a week with nothing present gives zero bulbs and
        // units.
        for (qint64 d = std::max(from, first_); d <= to && d - first_ < qint64(changes_.size()); ++d) {
            const PlaceLoad &day = changes_[size_t(d - first_)];
            most.bulbs = std::max(most.bulbs, day.bulbs);
            most.units = std::max(most.units, day.units);
        }
        return most;
    }

private:
    qint64 first_;
    std::vector<PlaceLoad> changes_;
};

} // namespace

QString ProgrammeCalculation::methodField(const QString &base, int method)
{
    if (method == MethodWater)
        return base + QStringLiteral("_w");
    if (method == MethodIJstulpen)
        return base + QStringLiteral("_ice");
    return base;
}

BatchResult ProgrammeCalculation::planBatch(int season, const ProgrammeBatch &batch) const
{
    BatchResult result;
    result.line = batch.line;
    result.cultivar = batch.cultivar;
    result.origin = batch.origin;
    result.size = batch.size;
    result.method = batch.method;
    result.marketDate = batch.marketDate;
    result.bulbs = batch.bulbs;

    ScheduleCalculation schedule;
    schedule.setLocale(locale_);
    schedule.setRecord(batch.record.get());
    ScheduleScenario::Show(schedule, season, batch.method);
    ScheduleScenario::Change(schedule, ScheduleScenario::From::HarvestEnd, toDateTime(batch.marketDate));

    result.gDays = schedule.Gcal().Period();
    result.coolingStart = toQDate(schedule.Kcal().CurrentDate());
    result.coolingDays = schedule.Kcal().Period();
    result.housing = toQDate(schedule.Ical().CurrentDate());
    result.greenhouseDays = schedule.Ical().Period();
    // Falls back to the market date when the schedule gives no harvest end.
    result.harvestEnd = schedule.hasHarvestEnd() ? toQDate(schedule.harvestEnd()) : batch.marketDate;
    result.status = schedule.status();
    if (schedule.view().memoVisible)
        result.messages = schedule.view().memoLines;
    // The calendar's own date where the flow stopped early; otherwise cooling start minus
    // the intermediate period as the flow left it (the earliest G-stage date where that
    // stretched the period).
    result.gStage = result.counted() ? result.coolingStart.addDays(-result.gDays)
                                     : toQDate(schedule.Gcal().CurrentDate());
    // Counts the days the harvest ends after the market date, so an early harvest counts 0 and a
    // batch that is not counted is never late. Example: market date 10 February and harvest end 13
    // February give 3.
    result.lateDays =
        result.counted() ? int(std::max<qint64>(0, batch.marketDate.daysTo(result.harvestEnd))) : 0;

    const SizeRecordValues *record = batch.record.get();
    const auto field = [&](const QString &name) {
        return record ? record->intValue(name) : std::optional<int>();
    };
    result.boxes = containers(batch.bulbs, field(CultivarField::Nperbox));
    result.trays = containers(batch.bulbs, field(methodField(CultivarField::Npertray, batch.method)));
    if (result.counted()) {
        // Harvest days and distribution come from the method's own fields, and a missing or
        // non-positive day count means one day. Seven days give a harvest start six days before
        // the harvest end.
        const int days = std::max(1, field(methodField(CultivarField::Oogstdagen, batch.method)).value_or(1));
        const auto kind =
            HarvestDistribution::kindOf(field(methodField(CultivarField::Oogstverdeling, batch.method)));
        result.harvest = HarvestDistribution::byWeek(kind, days, result.harvestEnd, batch.bulbs);
        result.harvestStart = result.harvestEnd.addDays(1 - days);
    }
    return result;
}

ProgrammeResult ProgrammeCalculation::compute(const Programme &programme) const
{
    QList<BatchResult> batches;
    batches.reserve(programme.batches.size());
    for (const ProgrammeBatch &batch : programme.batches)
        batches.append(planBatch(programme.season, batch));
    return aggregate(programme, std::move(batches));
}

ProgrammeResult ProgrammeCalculation::aggregate(const Programme &programme, QList<BatchResult> batches) const
{
    ProgrammeResult result;
    result.season = programme.season;
    result.batches = std::move(batches);

    // The days the counted batches occupy or harvest.
    qint64 firstDay = 0, lastDay = 0;
    bool any = false;
    for (const BatchResult &b : std::as_const(result.batches)) {
        if (!b.counted())
            continue;
        // Takes the Monday of the first harvest week, so that the range covers that whole week.
        const qint64 harvestStart = b.harvest.isEmpty() ? b.harvestEnd.toJulianDay()
                                                        : b.harvest.constFirst().first.monday().toJulianDay();
        const qint64 from = std::min(
            {b.gStage.toJulianDay(), b.coolingStart.toJulianDay(), b.housing.toJulianDay(), harvestStart});
        const qint64 to = b.harvestEnd.toJulianDay();
        firstDay = any ? std::min(firstDay, from) : from;
        lastDay = any ? std::max(lastDay, to) : to;
        any = true;
    }
    if (!any)
        return result;
    // The range is widened to whole ISO weeks, Monday of the first to Sunday of the last, so every
    // week read below lies inside the DailyLoad slots.
    const qint64 firstMonday = IsoWeek::of(QDate::fromJulianDay(firstDay)).monday().toJulianDay();
    const qint64 lastSunday = IsoWeek::of(QDate::fromJulianDay(lastDay)).monday().toJulianDay() + 6;

    DailyLoad intermediate(firstMonday, lastSunday), coldRoom(firstMonday, lastSunday),
        greenhouse(firstMonday, lastSunday);
    QMap<IsoWeek, qint64> harvest;
    using Key = std::tuple<QString, QString, QString>;
    QMap<Key, BulbOrder> orders;
    for (qsizetype i = 0; i < result.batches.size(); ++i) {
        const BatchResult &b = result.batches.at(i);
        if (!b.counted())
            continue;
        const qint64 g = b.gStage.toJulianDay(), k = b.coolingStart.toJulianDay(),
                     h = b.housing.toJulianDay(), e = b.harvestEnd.toJulianDay();
        // The intermediate store holds the batch from its G-stage to the day before cooling, and
        // only when there is an intermediate period. The cold room holds it until the day before
        // housing, and the greenhouse from housing through the harvest end. Boxes count in the
        // first two places and trays in the greenhouse.
        if (b.gDays > 0)
            intermediate.add(g, k - 1, b.bulbs, b.boxes);
        coldRoom.add(k, h - 1, b.bulbs, b.boxes);
        greenhouse.add(h, e, b.bulbs, b.trays);
        for (const auto &[week, flowers] : b.harvest)
            harvest[week] += flowers;

        const Key key{b.cultivar, b.origin, b.size};
        auto order = orders.find(key);
        if (order == orders.end()) {
            BulbOrder fresh;
            fresh.cultivar = b.cultivar;
            fresh.origin = b.origin;
            fresh.size = b.size;
            // programme.batches and result.batches are matched by index, so aggregate needs one
            // result per batch in the programme's order. Without a record, remaining stays 0.
            const SizeRecordValues *record = programme.batches.at(i).record.get();
            if (record)
                fresh.remaining = qint64(record->intValue(CultivarField::Aantal).value_or(0)) -
                                  record->intValue(CultivarField::Geboekt).value_or(0);
            fresh.firstGStage = b.gStage;
            fresh.firstCoolingStart = b.coolingStart;
            order = orders.insert(key, fresh);
        }
        // Batches with the same cultivar, origin and size share one order: their bulbs add up, and
        // the earliest G-stage and cooling start are kept.
        order->bulbs += b.bulbs;
        order->firstGStage = std::min(order->firstGStage, b.gStage);
        order->firstCoolingStart = std::min(order->firstCoolingStart, b.coolingStart);
    }
    intermediate.settle();
    coldRoom.settle();
    greenhouse.settle();

    for (qint64 monday = firstMonday; monday <= lastSunday; monday += 7) {
        WeekLoad week;
        week.week = IsoWeek::of(QDate::fromJulianDay(monday));
        week.intermediate = intermediate.fullest(monday, monday + 6);
        week.coldRoom = coldRoom.fullest(monday, monday + 6);
        week.greenhouse = greenhouse.fullest(monday, monday + 6);
        week.harvest = harvest.value(week.week);
        // Only units are compared with the capacity, and batches without a container count add
        // none, so a week of such batches alone never overflows.
        if (programme.coldRoomBoxes && week.coldRoom.units > *programme.coldRoomBoxes)
            result.overflows.append(
                {week.week, Overflow::ColdRoom, week.coldRoom.units, *programme.coldRoomBoxes});
        if (programme.greenhouseTrays && week.greenhouse.units > *programme.greenhouseTrays)
            result.overflows.append(
                {week.week, Overflow::Greenhouse, week.greenhouse.units, *programme.greenhouseTrays});
        result.weeks.append(week);
    }
    // QMap runs in key order, so orders come out sorted by cultivar, origin and size. 1200 bulbs
    // planned against 1000 remaining give a shortfall of 200, and more remaining gives 0.
    for (BulbOrder &order : orders) {
        order.shortfall = std::max<qint64>(0, order.bulbs - order.remaining);
        result.orders.append(order);
    }
    return result;
}

} // namespace kv
