/*
 * Checks the programme model from small parts up. It covers IsoWeek numbering and market-week
 * parsing, and HarvestDistribution's per-day shares and their rounding into whole flowers per
 * week. It then covers ProgrammeCalculation::planBatch for one batch, and compute for a whole
 * programme with its week loads, overflows and bulb orders. Batches are built from size record
 * values parsed from a compact text, and the calculation runs under nl_NL. planBatch is also
 * compared with the schedule window's harvest-end flow, so both paths must produce the same dates,
 * day counts, status and messages.
 */
#include "domain/programme/HarvestDistribution.h"
#include "domain/programme/IsoWeek.h"
#include "domain/programme/ProgrammeCalculation.h"
#include "domain/schedule/ScheduleScenario.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

using namespace kv;

namespace {

// Soil forcing data of one size: 21 days intermediate, cooling and greenhouse days per period.
const char *const soil = "DnaG20=21,Dk_p1=70,Dk_p2=84,Dk_p3=98,Dk_p4=105,Kd_p1=28,Kd_p2=24,Kd_p3=21,Kd_p4=18";

QDate day(const char *iso)
{
    return QDate::fromString(QString::fromLatin1(iso), Qt::ISODate);
}
std::string text(const QDate &date)
{
    // ISO text of a date, so a mismatch prints readably; a null date gives an empty string.
    return date.toString(Qt::ISODate).toStdString();
}

// Parses the value list, then sets each extra field on it. The shared pointer lets a record be
// handed to several batches.
std::shared_ptr<SizeRecordValues> record(const char *values,
                                         const QList<std::pair<const char *, QVariant>> &more = {})
{
    auto r = std::make_shared<SizeRecordValues>(SizeRecordValues::parse(QString::fromLatin1(values)));
    for (const auto &[field, value] : more)
        r->set(QString::fromLatin1(field), value);
    return r;
}

// Every batch is Abba from Flevoland. Size, market date, bulbs, record and method vary, with Grond
// as the default method.
ProgrammeBatch batch(int line, const char *size, const QDate &market, qint64 bulbs,
                     std::shared_ptr<SizeRecordValues> values, int method = MethodGrond)
{
    ProgrammeBatch b;
    b.line = line;
    b.cultivar = QStringLiteral("Abba");
    b.origin = QStringLiteral("Flevoland");
    b.size = QString::fromLatin1(size);
    b.method = method;
    b.marketDate = market;
    b.bulbs = bulbs;
    b.record = std::move(values);
    return b;
}

// Looks a week up by its text, such as 2001-W02. Returns nullptr when the result has no such week,
// which callers assert before use.
const WeekLoad *weekOf(const ProgrammeResult &result, const char *week)
{
    for (const WeekLoad &w : result.weeks)
        if (w.week.text() == QLatin1String(week))
            return &w;
    return nullptr;
}

class ProgrammeModel : public ::testing::Test {
protected:
    ProgrammeResult compute(const Programme &programme) const { return calculation.compute(programme); }
    test::TestEnvironment env;
    ProgrammeCalculation calculation{QLocale(QStringLiteral("nl_NL"))};
};

} // namespace

// --- weeks ---

struct WeekCase {
    const char *date;
    const char *week;
    const char *monday;
};

class IsoWeekCases : public ::testing::TestWithParam<WeekCase> {};

TEST_P(IsoWeekCases, NumbersTheWeekFromMondayToSunday)
{
    const IsoWeek week = IsoWeek::of(day(GetParam().date));
    EXPECT_EQ(week.text().toStdString(), GetParam().week);
    EXPECT_EQ(text(week.monday()), GetParam().monday);
}

// Sunday 3 January 2027 still belongs to 2026-W53, whose Monday is 28 December. Monday 30 December
// 2024 already starts 2025-W01.
INSTANTIATE_TEST_SUITE_P(Weeks, IsoWeekCases,
                         ::testing::Values(WeekCase{"2027-01-03", "2026-W53", "2026-12-28"},
                                           WeekCase{"2026-12-28", "2026-W53", "2026-12-28"},
                                           WeekCase{"2027-01-04", "2027-W01", "2027-01-04"},
                                           WeekCase{"2024-12-30", "2025-W01", "2024-12-30"},
                                           WeekCase{"2027-02-14", "2027-W06", "2027-02-08"}));

TEST(IsoWeek, AMarketWeekMeansItsFriday)
{
    // value_or(QDate()) turns a refused text into an empty string, so a failure shows as a
    // mismatch rather than a crash.
    EXPECT_EQ(text(IsoWeek::parseFriday(QStringLiteral("2027-W07")).value_or(QDate())), "2027-02-19");
    // 2026 has a week 53, whose Friday falls on 1 January 2027.
    EXPECT_EQ(text(IsoWeek::parseFriday(QStringLiteral("2026-W53")).value_or(QDate())), "2027-01-01");
    EXPECT_EQ(text(IsoWeek::parseFriday(QStringLiteral("2027-w07")).value_or(QDate())), "2027-02-19");
    // 2027 has no week 53. The week must be two digits after a dash, with nothing before the year.
    for (const char *bad : {"2027-W53", "2027-W00", "2027-W7", "2027W07", "2027-X07", " 2027-W07"})
        EXPECT_FALSE(IsoWeek::parseFriday(QString::fromLatin1(bad))) << bad;
}

// --- harvest distribution ---

struct DistributionCase {
    const char *name;
    HarvestDistribution::Kind kind;
    int days;
    std::vector<double> shares;
};

class DistributionCases : public ::testing::TestWithParam<DistributionCase> {};

TEST_P(DistributionCases, SharesTheHarvestDays)
{
    // One share per harvest day, compared to six decimals.
    const std::vector<double> shares = HarvestDistribution::dayShares(GetParam().kind, GetParam().days);
    ASSERT_EQ(shares.size(), GetParam().shares.size());
    for (size_t i = 0; i < shares.size(); ++i)
        EXPECT_NEAR(shares[i], GetParam().shares[i], 1e-6) << i;
}

// The Beta shares normalise the curve values. 7/64 and 15/64 sum to 44/64 over four days, giving
// 7/44 ≈ 0.159091 and 15/44 ≈ 0.340909. With zero harvest days, one day takes the whole harvest.
INSTANTIATE_TEST_SUITE_P(
    Kinds, DistributionCases,
    ::testing::Values(
        DistributionCase{"Uniform", HarvestDistribution::Uniform, 4, {0.25, 0.25, 0.25, 0.25}},
        // t(1-t) at t = 1/8, 3/8, 5/8, 7/8.
        DistributionCase{"Beta", HarvestDistribution::Beta, 4, {0.159091, 0.340909, 0.340909, 0.159091}},
        // Differences of the logistic curve 1 / (1 + exp(-10 (x - 0.5))).
        DistributionCase{"SCurve", HarvestDistribution::SCurve, 4, {0.070103, 0.429897, 0.429897, 0.070103}},
        DistributionCase{"NoHarvestDaysIsOneDay", HarvestDistribution::SCurve, 0, {1.0}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(HarvestDistribution, EmptyOrUnknownCountsAsUniform)
{
    // An absent value and an unknown code such as 7 both fall back to Uniform.
    EXPECT_EQ(HarvestDistribution::kindOf(std::nullopt), HarvestDistribution::Uniform);
    EXPECT_EQ(HarvestDistribution::kindOf(7), HarvestDistribution::Uniform);
    EXPECT_EQ(HarvestDistribution::kindOf(1), HarvestDistribution::Beta);
    EXPECT_EQ(HarvestDistribution::kindOf(2), HarvestDistribution::SCurve);
}

// days harvest days ending on harvestEnd, bulbs spread over them, and the expected whole flowers
// per ISO week.
struct WeeklyCase {
    const char *name;
    HarvestDistribution::Kind kind;
    int days;
    const char *harvestEnd;
    qint64 bulbs;
    std::vector<qint64> weeks; // first week first
};

class WeeklyHarvestCases : public ::testing::TestWithParam<WeeklyCase> {};

// Worked rounding: 100 bulbs over Sunday 7 to Tuesday 9 February give 33.33 to week 5 and 66.67 to
// week 6. Floors of 33 and 66 leave one flower, which goes to the larger remainder, giving 33 and
// 67. Two days ending Monday give 1.5 each, and the tie sends the spare flower to the earlier
// week. Beta over 5 to 8 February puts three days in week 5, 0.841 of 1000.
TEST_P(WeeklyHarvestCases, RoundsToWholeFlowersThatAddUp)
{
    const WeeklyCase &c = GetParam();
    // Each week is paired with its flower count; the sum check below proves rounding loses
    // nothing.
    const auto weeks = HarvestDistribution::byWeek(c.kind, c.days, day(c.harvestEnd), c.bulbs);
    std::vector<qint64> flowers;
    for (const auto &[week, n] : weeks)
        flowers.push_back(n);
    EXPECT_EQ(flowers, c.weeks);
    EXPECT_EQ(std::accumulate(flowers.begin(), flowers.end(), qint64(0)), c.bulbs);
}

// 2027-02-08 is a Monday, 2027-02-09 a Tuesday.
INSTANTIATE_TEST_SUITE_P(
    Rounding, WeeklyHarvestCases,
    ::testing::Values(
        WeeklyCase{"UniformLargestRemainder", HarvestDistribution::Uniform, 3, "2027-02-09", 100, {33, 67}},
        WeeklyCase{"TieGoesToTheEarlierWeek", HarvestDistribution::Uniform, 2, "2027-02-08", 3, {2, 1}},
        WeeklyCase{"Beta", HarvestDistribution::Beta, 4, "2027-02-08", 1000, {841, 159}},
        WeeklyCase{"SCurve", HarvestDistribution::SCurve, 4, "2027-02-08", 1000, {930, 70}},
        WeeklyCase{"WholeWeeksStayWhole", HarvestDistribution::Uniform, 14, "2027-02-14", 7000, {3500, 3500}},
        WeeklyCase{"OneWeek", HarvestDistribution::Beta, 5, "2027-02-12", 1, {1}}),
    [](const auto &info) { return std::string(info.param.name); });

// --- batches ---

// The programme plans a batch exactly as the schedule window's harvest-end flow does.
TEST_F(ProgrammeModel, BatchAgreesWithTheHarvestEndFlow)
{
    // The cases cover full soil data, a late market date, a record without Dk_p1, and one without
    // Kd_p1 but with a G-stage minimum.
    const std::pair<const char *, const char *> cases[] = {
        {soil, "2001-02-10"},
        {soil, "2001-05-03"}, // housing after March: the schedule warns
        {"DnaG20=21,Dk_p2=84,Dk_p3=98,Dk_p4=105,Kd_p1=28,Kd_p2=24,Kd_p3=21,Kd_p4=18", "2000-12-07"},
        {"DnaG20=21,Dk_p1=70,Dk_p2=84,Dk_p3=98,Dk_p4=105,Kd_p2=24,Kd_p3=21,Kd_p4=18,Gstagemin=15/10",
         "2001-02-10"},
    };
    for (const auto &[values, market] : cases) {
        const auto r = record(values);
        // planBatch takes the season year and the batch. The schedule calculation is set up
        // separately on the same record and driven from the harvest end.
        const BatchResult planned = calculation.planBatch(2000, batch(2, "12/+", day(market), 1000, r));
        ScheduleCalculation schedule;
        schedule.setLocale(QLocale(QStringLiteral("nl_NL")));
        schedule.setRecord(r.get());
        ScheduleScenario::Show(schedule, 2000, MethodGrond);
        ScheduleScenario::Change(schedule, ScheduleScenario::From::HarvestEnd, toDateTime(day(market)));
        // toJson gives the flow's dates as ISO text plus its day counts, status and messages, read
        // by key below.
        const QJsonObject flow = ScheduleScenario::toJson(schedule, 0);
        const auto iso = [&](const char *key) {
            return flow.value(QLatin1String(key)).toString().toStdString();
        };
        SCOPED_TRACE(values + std::string(" ") + market);
        EXPECT_EQ(text(planned.gStage), iso("g_stage"));
        EXPECT_EQ(text(planned.coolingStart), iso("cooling_start"));
        EXPECT_EQ(text(planned.housing), iso("housing"));
        EXPECT_EQ(text(planned.harvestEnd), iso("harvest_end"));
        EXPECT_EQ(planned.gDays, flow.value(QLatin1String("g_days")).toInt());
        EXPECT_EQ(planned.coolingDays, flow.value(QLatin1String("cooling_days")).toInt());
        EXPECT_EQ(planned.greenhouseDays, flow.value(QLatin1String("greenhouse_days")).toInt());
        EXPECT_EQ(planned.status, flow.value(QLatin1String("status")).toInt());
        EXPECT_EQ(QJsonArray::fromStringList(planned.messages),
                  flow.value(QLatin1String("messages")).toArray());
    }
}

TEST_F(ProgrammeModel, KnownBatchWithBoxesTraysAndHarvest)
{
    // Working the numbers: G-stage 5 October plus 21 intermediate days gives cooling start 26
    // October. 1001 bulbs need 11 boxes at 100 per box and 26 trays at 40 per tray, since a
    // part-filled unit still counts.
    const BatchResult b = calculation.planBatch(
        2000, batch(2, "12/+", day("2001-02-10"), 1001, record(soil, {{"Nperbox", 100}, {"Npertray", 40}})));
    EXPECT_EQ(text(b.gStage), "2000-10-05");
    EXPECT_EQ(b.gDays, 21);
    EXPECT_EQ(text(b.coolingStart), "2000-10-26");
    EXPECT_EQ(text(b.housing), "2001-01-18");
    EXPECT_EQ(text(b.harvestEnd), "2001-02-10");
    EXPECT_EQ(b.status, 0);
    EXPECT_EQ(b.lateDays, 0);
    EXPECT_EQ(b.boxes, 11);
    EXPECT_EQ(b.trays, 26);
    ASSERT_EQ(b.harvest.size(), 1); // one harvest day
    EXPECT_EQ(b.harvest.constFirst().second, 1001);
}

// Each method reads its own bulbs per tray, harvest days and distribution.
TEST_F(ProgrammeModel, TheMethodChoosesItsOwnFields)
{
    // Only the water fields carry period values, and the _w per-tray count and harvest days differ
    // from the plain ones. Reading the wrong fields would give 25 trays or one harvest day.
    const auto r = record(
        "DnaG20_w=21,Dk_p1_w=70,Dk_p2_w=84,Dk_p3_w=98,Dk_p4_w=105,Kd_p1_w=28,Kd_p2_w=24,"
        "Kd_p3_w=21,Kd_p4_w=18",
        {{"Nperbox", 100}, {"Npertray", 40}, {"Npertray_w", 50}, {"Oogstdagen", 1}, {"Oogstdagen_w", 7}});
    const BatchResult b =
        calculation.planBatch(2000, batch(2, "12/+", day("2001-02-10"), 1000, r, MethodWater));
    EXPECT_EQ(b.status, 0);
    EXPECT_EQ(b.trays, 20);
    // Seven harvest days ending Saturday 10 February start on Sunday 4, which closes the previous
    // ISO week, hence two weeks.
    qint64 total = 0;
    for (const auto &[week, n] : b.harvest)
        total += n;
    EXPECT_EQ(b.harvest.size(), 2); // Sunday 4 to Saturday 10 February
    EXPECT_EQ(total, 1000);
}

// A count per box or tray below 1 or empty gives no boxes or trays: the bulbs still count.
TEST_F(ProgrammeModel, EmptyPerUnitCountsCountBulbsOnly)
{
    // Capacities are zero, Nperbox is absent and Npertray is 0. Boxes and trays stay 0, while the
    // bulbs still load the cold room in week 50 and the greenhouse in week 4, and no overflow is
    // raised.
    Programme programme;
    programme.season = 2000;
    programme.coldRoomBoxes = 0;
    programme.greenhouseTrays = 0;
    programme.batches << batch(2, "12/+", day("2001-02-10"), 1000, record(soil, {{"Npertray", 0}}));
    const ProgrammeResult result = compute(programme);
    const BatchResult &b = result.batches.constFirst();
    EXPECT_FALSE(b.boxes);
    EXPECT_FALSE(b.trays);
    const WeekLoad *cold = weekOf(result, "2000-W50");
    const WeekLoad *greenhouse = weekOf(result, "2001-W04");
    ASSERT_TRUE(cold && greenhouse);
    EXPECT_EQ(cold->coldRoom.bulbs, 1000);
    EXPECT_EQ(cold->coldRoom.units, 0);
    EXPECT_EQ(greenhouse->greenhouse.bulbs, 1000);
    EXPECT_EQ(greenhouse->greenhouse.units, 0);
    EXPECT_TRUE(result.overflows.isEmpty());
}

// Bulbs housed on a Sunday spend that whole week's other days in the cold room; housed on
// a Monday, the week before is all cold room and their week all greenhouse.
TEST_F(ProgrammeModel, HousingOnASundayOrAMondayFallsInItsOwnWeek)
{
    Programme programme;
    programme.season = 2000;
    // Harvest ends 6 February: housed Sunday 14 January (week 2), 24 greenhouse days.
    programme.batches << batch(2, "12/+", day("2001-02-06"), 1000,
                               record(soil, {{"Nperbox", 100}, {"Npertray", 50}}));
    ProgrammeResult sunday = compute(programme);
    ASSERT_EQ(text(sunday.batches.constFirst().housing), "2001-01-14");
    // Week 2 holds the bulbs in both places: the cold room Monday to Saturday and the greenhouse
    // on Sunday. They are counted in each, as 10 boxes and 20 trays.
    const WeekLoad *w2 = weekOf(sunday, "2001-W02");
    const WeekLoad *w3 = weekOf(sunday, "2001-W03");
    ASSERT_TRUE(w2 && w3);
    EXPECT_EQ(w2->coldRoom.bulbs, 1000);
    EXPECT_EQ(w2->coldRoom.units, 10);
    EXPECT_EQ(w2->greenhouse.bulbs, 1000);
    EXPECT_EQ(w2->greenhouse.units, 20);
    EXPECT_EQ(w3->coldRoom.bulbs, 0);
    EXPECT_EQ(w3->greenhouse.units, 20);

    // One day later: housed Monday 15 January (week 3).
    programme.batches.first().marketDate = day("2001-02-07");
    // A market date one day later moves housing to Monday 15 January, so week 2 is cold room only
    // and week 3 greenhouse only.
    ProgrammeResult monday = compute(programme);
    ASSERT_EQ(text(monday.batches.constFirst().housing), "2001-01-15");
    w2 = weekOf(monday, "2001-W02");
    w3 = weekOf(monday, "2001-W03");
    ASSERT_TRUE(w2 && w3);
    EXPECT_EQ(w2->coldRoom.bulbs, 1000);
    EXPECT_EQ(w2->greenhouse.bulbs, 0);
    EXPECT_EQ(w3->coldRoom.bulbs, 0);
    EXPECT_EQ(w3->greenhouse.bulbs, 1000);
}

// Season 2026/2027 has a week 53: it sits between week 52 and week 1 like any other.
TEST_F(ProgrammeModel, ASeasonAcrossWeek53)
{
    Programme programme;
    programme.season = 2026;
    // Seven harvest days ending Tuesday 5 January 2027 start Wednesday 30 December. Five fall in
    // week 53, 700 × 5/7 = 500 flowers, and two in 2027-W01, 200 flowers.
    programme.batches << batch(2, "12/+", day("2027-01-05"), 700,
                               record(soil, {{"Nperbox", 100}, {"Npertray", 50}, {"Oogstdagen", 7}}));
    const ProgrammeResult result = compute(programme);
    ASSERT_EQ(result.batches.constFirst().status, 0);
    QStringList weeks;
    for (const WeekLoad &w : result.weeks)
        weeks << w.week.text();
    ASSERT_GE(weeks.size(), 3);
    // The weeks end at the harvest week, so the last three are W52, W53 and W01.
    EXPECT_EQ(weeks.mid(weeks.size() - 3).join(u' ').toStdString(), "2026-W52 2026-W53 2027-W01");
    const WeekLoad *w53 = weekOf(result, "2026-W53");
    ASSERT_TRUE(w53);
    EXPECT_EQ(text(w53->week.monday()), "2026-12-28");
    EXPECT_EQ(w53->harvest, 500); // 30 December to 3 January
    EXPECT_EQ(result.weeks.constLast().harvest, 200);
    EXPECT_EQ(w53->greenhouse.bulbs, 700);
    // The weeks run without gaps from the G-stage to the harvest end.
    EXPECT_EQ(result.weeks.constFirst().week, IsoWeek::of(result.batches.constFirst().gStage));
    for (qsizetype i = 1; i < result.weeks.size(); ++i)
        EXPECT_EQ(result.weeks.at(i - 1).week.monday().daysTo(result.weeks.at(i).week.monday()), 7);
}

TEST_F(ProgrammeModel, TheIntermediateStoreHoldsBulbsOnlyWithAnIntermediatePeriod)
{
    Programme programme;
    programme.season = 2000;
    // With the 21 intermediate days of soil, the bulbs sit in intermediate storage in week 40, as
    // 10 boxes.
    programme.batches << batch(2, "12/+", day("2001-02-10"), 1000, record(soil, {{"Nperbox", 100}}));
    const ProgrammeResult with = compute(programme);
    const WeekLoad *w40 = weekOf(with, "2000-W40"); // G-stage Thursday 5 October
    ASSERT_TRUE(w40);
    EXPECT_EQ(w40->intermediate.bulbs, 1000);
    EXPECT_EQ(w40->intermediate.units, 10);

    // DnaG20=0 removes the intermediate period. No week holds intermediate bulbs, and the weeks
    // begin at the cooling start instead of the G-stage.
    programme.batches.first().record =
        record("DnaG20=0,Dk_p1=70,Dk_p2=84,Dk_p3=98,Dk_p4=105,Kd_p1=28,Kd_p2=24,Kd_p3=21,Kd_p4=18",
               {{"Nperbox", 100}});
    const ProgrammeResult without = compute(programme);
    for (const WeekLoad &w : without.weeks)
        EXPECT_EQ(w.intermediate.bulbs, 0) << w.week.text().toStdString();
    EXPECT_EQ(without.weeks.constFirst().week, IsoWeek::of(without.batches.constFirst().coolingStart));
}

// A batch whose flow ends in an error is listed with its messages and counts nowhere.
TEST_F(ProgrammeModel, ABatchThatCannotBePlannedCountsNowhere)
{
    Programme programme;
    programme.season = 2000;
    // The second batch has only DnaG20, so its flow fails with status 2, while the first is
    // normal.
    programme.batches << batch(2, "12/+", day("2001-02-10"), 1000, record(soil, {{"Aantal", 5000}}))
                      << batch(3, "11/12", day("2001-02-10"), 800, record("DnaG20=21", {{"Aantal", 5000}}));
    const ProgrammeResult result = compute(programme);
    ASSERT_EQ(result.batches.size(), 2);
    const BatchResult &unplannable = result.batches.at(1);
    EXPECT_EQ(unplannable.line, 3);
    EXPECT_EQ(unplannable.status, 2);
    EXPECT_FALSE(unplannable.counted());
    EXPECT_FALSE(unplannable.messages.isEmpty());
    EXPECT_TRUE(unplannable.harvest.isEmpty());
    qint64 harvest = 0, mostInCold = 0;
    for (const WeekLoad &w : result.weeks) {
        harvest += w.harvest;
        mostInCold = std::max(mostInCold, w.coldRoom.bulbs);
    }
    // Only the first batch's 1000 bulbs count in harvest and cold room; the failed batch adds
    // nothing.
    EXPECT_EQ(harvest, 1000);
    EXPECT_EQ(mostInCold, 1000);
    // The failed batch's size, 11/12, gets no order either.
    ASSERT_EQ(result.orders.size(), 1);
    EXPECT_EQ(result.orders.constFirst().size.toStdString(), "12/+");

    // With only the failed batch left, the result has no weeks and no orders.
    programme.batches.removeFirst();
    const ProgrammeResult none = compute(programme);
    EXPECT_TRUE(none.weeks.isEmpty());
    EXPECT_TRUE(none.orders.isEmpty());
}

// The earliest G-stage date does not allow the market date: the harvest ends later.
TEST_F(ProgrammeModel, ABatchTooLateSaysByHowManyDays)
{
    // Gstagemin=15/10 forbids a G-stage before 15 October, so the G-stage is 15 October instead of
    // 5 October. Cooling starts 21 days later, on 5 November, and the harvest end moves back;
    // lateDays is the gap from the requested market date to it.
    const BatchResult b = calculation.planBatch(
        2000,
        batch(2, "12/+", day("2001-02-10"), 1000,
              record("DnaG20=21,Dk_p1=70,Dk_p2=84,Dk_p3=98,Dk_p4=105,Kd_p1=28,Kd_p2=24,Kd_p3=21,Kd_p4=18,"
                     "Gstagemin=15/10")));
    EXPECT_EQ(b.status, 0);
    EXPECT_EQ(text(b.gStage), "2000-10-15");
    EXPECT_EQ(text(b.coolingStart), "2000-11-05");
    EXPECT_GT(b.lateDays, 0);
    EXPECT_EQ(b.lateDays, day("2001-02-10").daysTo(b.harvestEnd));
}

TEST_F(ProgrammeModel, OverflowsAndOrders)
{
    Programme programme;
    programme.season = 2000;
    programme.coldRoomBoxes = 15;
    programme.greenhouseTrays = 30;
    // Aantal and Geboekt on the 12/+ record feed its order. The expectations read as remaining =
    // 3000 − 1000 = 2000 and shortfall = 2500 − 2000 = 500. The 11/12 record has neither, so its
    // remaining is 0 and all 600 bulbs are short.
    const auto big = record(soil, {{"Nperbox", 100}, {"Npertray", 50}, {"Aantal", 3000}, {"Geboekt", 1000}});
    const auto small = record(soil, {{"Nperbox", 100}, {"Npertray", 50}});
    programme.batches << batch(2, "12/+", day("2001-02-10"), 1000, big)
                      << batch(3, "11/12", day("2001-02-10"), 600, small)
                      << batch(4, "12/+", day("2001-03-10"), 1500, big);
    const ProgrammeResult result = compute(programme);
    // All three batches are in the cold room in December: 10 + 6 + 15 boxes.
    const WeekLoad *w50 = weekOf(result, "2000-W50");
    ASSERT_TRUE(w50);
    EXPECT_EQ(w50->coldRoom.units, 31);
    ASSERT_FALSE(result.overflows.isEmpty());
    bool coldOverflow = false, greenhouseOverflow = false;
    // Each overflow repeats its week's units and the capacity of its place. Weeks within both
    // limits get none.
    for (const Overflow &o : result.overflows) {
        const WeekLoad *w = weekOf(result, o.week.text().toLatin1().constData());
        ASSERT_TRUE(w);
        if (o.place == Overflow::ColdRoom) {
            coldOverflow = true;
            EXPECT_EQ(o.units, w->coldRoom.units);
            EXPECT_EQ(o.capacity, 15);
        } else {
            greenhouseOverflow = true;
            EXPECT_EQ(o.units, w->greenhouse.units);
            EXPECT_EQ(o.capacity, 30);
        }
    }
    EXPECT_TRUE(coldOverflow);
    EXPECT_TRUE(greenhouseOverflow);
    for (const WeekLoad &w : result.weeks) {
        if (w.coldRoom.units <= 15 && w.greenhouse.units <= 30) {
            for (const Overflow &o : result.overflows)
                EXPECT_NE(o.week, w.week);
        }
    }

    // Orders group batches by size. Both 12/+ batches add up to 2500 bulbs, and the earliest
    // G-stage and cooling start come from the first of them.
    ASSERT_EQ(result.orders.size(), 2);
    const BulbOrder &first = result.orders.at(0); // 11/12 sorts before 12/+
    const BulbOrder &second = result.orders.at(1);
    EXPECT_EQ(first.size.toStdString(), "11/12");
    EXPECT_EQ(first.bulbs, 600);
    EXPECT_EQ(first.remaining, 0);
    EXPECT_EQ(first.shortfall, 600);
    EXPECT_EQ(second.bulbs, 2500);
    EXPECT_EQ(second.remaining, 2000);
    EXPECT_EQ(second.shortfall, 500);
    EXPECT_EQ(second.firstGStage, result.batches.at(0).gStage);
    EXPECT_EQ(second.firstCoolingStart, result.batches.at(0).coolingStart);
}
