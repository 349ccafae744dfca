/*
 * Checks how SeasonModel splits a forcing season into five periods once SetPeriodBounds has fixed
 * the season's start year. The bounds fall on 17 December of that year and on 25 January, 25
 * February and 25 March of the next. The static helpers are tested too: they build field and
 * period names, clamp years, pick the default season and fit a typed date into the season.
 */
#include "domain/season/SeasonModel.h"

#include <gtest/gtest.h>

using namespace kv;

namespace {
// Shorthand for the TDateTime of a calendar day, so bounds can be checked with plain day
// arithmetic.
TDateTime day(int y, int m, int d)
{
    return toDateTime(QDate(y, m, d));
}
} // namespace

struct PeriodCase {
    QDate date;
    int period;
};

class PeriodOfTest : public ::testing::TestWithParam<PeriodCase> {};

TEST_P(PeriodOfTest, MapsDateToHousingPeriodOfSeason2000)
{
    SeasonModel season;
    season.SetPeriodBounds(2000);
    EXPECT_EQ(season.PeriodOf(toDateTime(GetParam().date)), GetParam().period)
        << GetParam().date.toString().toStdString();
}

// Trace for season 2000: 16/12/2000 is still period 1, and each bound day (17/12, 25/1, 25/2,
// 25/3) opens the next period. Dates before the season, such as 1/1/2000, fall in period 1, and
// dates long after it, such as 1/4/2002, fall in period 5, so PeriodOf always answers 1 to 5.
INSTANTIATE_TEST_SUITE_P(Season2000, PeriodOfTest,
                         ::testing::Values(PeriodCase{{2000, 12, 16}, 1}, PeriodCase{{2000, 12, 17}, 2},
                                           PeriodCase{{2001, 1, 24}, 2}, PeriodCase{{2001, 1, 25}, 3},
                                           PeriodCase{{2001, 2, 24}, 3}, PeriodCase{{2001, 2, 25}, 4},
                                           PeriodCase{{2001, 3, 24}, 4}, PeriodCase{{2001, 3, 25}, 5},
                                           PeriodCase{{2000, 9, 1}, 1}, PeriodCase{{2000, 1, 1}, 1},
                                           PeriodCase{{2002, 4, 1}, 5}));

struct CompareCase {
    int n;
    QDate date;
    int expected;
};

class ComparePeriodTest : public ::testing::TestWithParam<CompareCase> {};

TEST_P(ComparePeriodTest, PlacesDateBeforeInOrAfterPeriod)
{
    SeasonModel season;
    season.SetPeriodBounds(2000);
    const CompareCase &c = GetParam();
    EXPECT_EQ(season.ComparePeriod(c.n, toDateTime(c.date)), c.expected);
}

// ComparePeriod answers -1 when the date lies before period n, 0 inside it and 1 after it. For n =
// 2, 24/1/2001 gives 0 and 25/1 gives 1. Period 1 has no lower bound and period 5 no upper one, so
// 16/12/2000 counts as inside 1 and 25/3/2001 as inside 5.
INSTANTIATE_TEST_SUITE_P(
    Bounds, ComparePeriodTest,
    ::testing::Values(CompareCase{1, {2000, 12, 16}, 0}, CompareCase{1, {2000, 12, 17}, 1},
                      CompareCase{2, {2000, 12, 16}, -1}, CompareCase{2, {2001, 1, 24}, 0},
                      CompareCase{2, {2001, 1, 25}, 1}, CompareCase{4, {2001, 2, 24}, -1},
                      CompareCase{4, {2001, 3, 25}, 1}, CompareCase{5, {2001, 3, 24}, -1},
                      CompareCase{5, {2001, 3, 25}, 0}));

TEST(SeasonModel, ToleranceKeepsABoundDayInTheLaterPeriod)
{
    SeasonModel season;
    season.SetPeriodBounds(2000);
    const TDateTime bound = day(2000, 12, 17);
    // The tolerance lies between the two offsets: 0.0009 day (about 78 seconds) before the bound
    // still counts as the bound day, but 0.002 day (about 173 seconds) does not.
    EXPECT_EQ(season.PeriodOf(bound - 0.0009), 2);
    EXPECT_EQ(season.PeriodOf(bound - 0.002), 1);
}

TEST(SeasonModel, Period4LastsTheDaysOfFebruaryAndItsBoundsStay)
{
    SeasonModel common;
    common.SetPeriodBounds(2001);
    SeasonModel leap;
    leap.SetPeriodBounds(2003);
    // Season 2001 ends in February 2002 (28 days) and season 2003 ends in February 2004 (29 days).
    // Only the length of period 4 changes, and the bounds stay on 25 February and 25 March.
    EXPECT_EQ(common.bound(4) - common.bound(3), 28);
    EXPECT_EQ(leap.bound(4) - leap.bound(3), 29);
    EXPECT_EQ(leap.bound(3), day(2004, 2, 25));
    EXPECT_EQ(leap.bound(4), day(2004, 3, 25));
}

struct FieldCase {
    const char *base;
    int n;
    int method;
    const char *expected;
};

class PeriodFieldNameTest : public ::testing::TestWithParam<FieldCase> {};

TEST_P(PeriodFieldNameTest, NamesPerMethodField)
{
    const FieldCase &c = GetParam();
    EXPECT_EQ(SeasonModel::PeriodFieldName(QString::fromUtf8(c.base), c.n, c.method).toStdString(),
              c.expected);
}

// Method 2 appends "_ice" and drops the period number, method 1 puts the number before "_w", and
// method 0 appends only the number. This matches the field names that forcingFields builds in
// OldDatabase.h.
INSTANTIATE_TEST_SUITE_P(Methods, PeriodFieldNameTest,
                         ::testing::Values(FieldCase{"Dk_p", 3, 2, "Dk_p_ice"},
                                           FieldCase{"Kd_p", 4, 1, "Kd_p4_w"},
                                           FieldCase{"Dk_p", 2, 0, "Dk_p2"}));

TEST(SeasonModel, PeriodNamesComeFromTheCatalogue)
{
    EXPECT_EQ(SeasonModel::PeriodName(1).toStdString(), "tot 17/12");
    EXPECT_EQ(SeasonModel::PeriodName(2).toStdString(), "17/12-24/1");
    EXPECT_EQ(SeasonModel::PeriodName(3).toStdString(), "25/1-24/2");
    EXPECT_EQ(SeasonModel::PeriodName(4).toStdString(), "25/2-24/3");
    // Period 5 has no catalogue name, and NormalizedMethod turns an unknown method such as 7 into
    // 0 while 2 stays 2.
    EXPECT_TRUE(SeasonModel::PeriodName(5).isEmpty());
    EXPECT_EQ(SeasonModel::NormalizedMethod(7), 0);
    EXPECT_EQ(SeasonModel::NormalizedMethod(2), 2);
}

struct EarliestCase {
    QDate typed;
    int season;
    QDate expected;
};

class EarliestGStageTest : public ::testing::TestWithParam<EarliestCase> {};

TEST_P(EarliestGStageTest, TakesDayAndMonthIntoTheSeasonStartYear)
{
    SeasonModel season;
    season.SetPeriodBounds(GetParam().season);
    EXPECT_EQ(toQDate(season.EarliestGStageDate(toDateTime(GetParam().typed))), GetParam().expected);
}

// Only the day and month of the typed date are used. The year becomes the season's start year, so
// 29/2/2004 moved into 2001 ends up as 28/2/2001.
INSTANTIATE_TEST_SUITE_P(Gstagemin, EarliestGStageTest,
                         ::testing::Values(EarliestCase{{1995, 10, 31}, 2000, {2000, 10, 31}},
                                           EarliestCase{{2011, 10, 31}, 1998, {1998, 10, 31}},
                                           EarliestCase{{2004, 2, 29}, 2001, {2001, 2, 28}},
                                           EarliestCase{{2004, 2, 29}, 2004, {2004, 2, 29}}));

TEST(SeasonModel, CaptionAndYearLimits)
{
    EXPECT_EQ(SeasonModel::SeasonCaption(2000).toStdString(), "2000/2001");
    EXPECT_EQ(SeasonModel::SeasonCaption(2999).toStdString(), "2999/3000");
    // Years are held between 1990 and 3000.
    EXPECT_EQ(SeasonModel::ClampYear(1989), 1990);
    EXPECT_EQ(SeasonModel::ClampYear(3001), 3000);
}

struct DefaultSeasonCase {
    int stored;
    QDate today;
    int expected;
};

class DefaultSeasonTest : public ::testing::TestWithParam<DefaultSeasonCase> {};

TEST_P(DefaultSeasonTest, StoredSeasonOrTheOneRunningToday)
{
    EXPECT_EQ(SeasonModel::DefaultSeason(GetParam().stored, GetParam().today), GetParam().expected);
}

// A stored season of 0, or one below 1990, gives way to the season running today: 15/3/2005 still
// belongs to season 2004 and 1/4/2005 to 2005. A stored year from 1990 up is kept even when it
// lies far from today.
INSTANTIATE_TEST_SUITE_P(Start, DefaultSeasonTest,
                         ::testing::Values(DefaultSeasonCase{0, {2005, 3, 15}, 2004},
                                           DefaultSeasonCase{0, {2005, 4, 1}, 2005},
                                           DefaultSeasonCase{1989, {2005, 1, 1}, 2004},
                                           DefaultSeasonCase{1990, {2005, 6, 1}, 1990},
                                           DefaultSeasonCase{2003, {2005, 6, 1}, 2003}));
