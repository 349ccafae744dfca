/*
 * Drives the bar calendar model through its public setters and checks columns, ranges, listeners
 * and text. The Calendar2000 fixture fixes "today" and sets up a 24-month range from 1 January
 * 2000 with 10 March 2000 selected, then counts calls to two listeners. The other tests cover
 * setting parts of the date with clipping, month arithmetic, marks and their effect on the date
 * text and day cells, and scrolling by whole months inside a bar of given width.
 */
#include "domain/calendar/BarCalendarModel.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace kv;

namespace {
// Converts a calendar date to the model's TDateTime, so expected values compare exactly with the
// model's.
TDateTime day(int y, int m, int d)
{
    return toDateTime(QDate(y, m, d));
}

// A calendar of 24 months from 1 January 2000 with its events counted.
struct Calendar2000 : ::testing::Test {
    void SetUp() override
    {
        // A fixed "now" keeps results that depend on today's date the same on every run.
        env.setNow(QDateTime(QDate(2000, 6, 1), QTime(10, 0)));
        cal = std::make_unique<BarCalendarModel>();
        cal->SetStartDate(day(2000, 1, 1));
        cal->SetMonthRange(24);
        // The date is set before the listeners are added, so both counters start at zero.
        cal->SetDate(day(2000, 3, 10));
        // Records CurrentDate at the time of the call, which shows whether the model holds the new
        // date before it tells its listeners.
        cal->OnDateChange([this] {
            ++dateChanges;
            seenDate = cal->CurrentDate();
        });
        cal->OnChange([this] { ++changes; });
    }
    kv::test::TestEnvironment env; // "today" is put back when the test ends
    std::unique_ptr<BarCalendarModel> cal;
    int dateChanges = 0;
    int changes = 0;
    TDateTime seenDate = 0;
};
} // namespace

TEST_F(Calendar2000, RangeOfTwentyFourMonths)
{
    // 2000 is a leap year: 366 + 365 = 731 day columns, numbered 0 to 730.
    EXPECT_EQ(cal->RangeEnd(), day(2001, 12, 31));
    EXPECT_EQ(cal->DayColumnCount(), 731);
    EXPECT_EQ(cal->MonthColumnCount(), 24);
    EXPECT_EQ(cal->DayColumnDate(730), day(2001, 12, 31));
}

TEST_F(Calendar2000, SetDateWithinAToleranceFiresNothingButApplyDateAlwaysFires)
{
    // A value this close to the current date counts as the same date, so no listener fires.
    cal->SetDate(day(2000, 3, 10) + 0.00005);
    EXPECT_EQ(dateChanges, 0);
    cal->ApplyDate(day(2000, 3, 10));
    EXPECT_EQ(dateChanges, 1);
    cal->SetDate(day(2000, 3, 11));
    EXPECT_EQ(dateChanges, 2);
    EXPECT_EQ(seenDate, day(2000, 3, 11)); // the listener ran inside SetDate, with the new date
    // Column 70 is 31 January days + 29 February days + 10 for 11 March, counted from 0. Month
    // column 2 is March.
    EXPECT_EQ(cal->SelectedDayColumn(), 70);
    EXPECT_EQ(cal->SelectedMonthColumn(), 2);
}

TEST_F(Calendar2000, DateOutsideTheRangeKeepsSelectionsWithoutAutoAdjust)
{
    cal->SetDate(day(2002, 3, 10));
    EXPECT_EQ(cal->RangeStart(), day(2000, 1, 1));
    // The date lies past the range, so the selection stays on 10 March 2000: 31 + 29 + 9 = column
    // 69.
    EXPECT_EQ(cal->SelectedDayColumn(), 69);
    EXPECT_EQ(cal->SelectedMonthColumn(), 2);
    EXPECT_EQ(cal->RangePosition(cal->CurrentDate()), 1);
    EXPECT_EQ(cal->RangePosition(day(1999, 12, 31)), -1);
    // The date-change listener still fires once, though the range doesn't move.
    EXPECT_EQ(dateChanges, 1);
}

TEST_F(Calendar2000, AutoRangeAdjustMovesTheRangeToTheDate)
{
    cal->SetAutoRangeAdjust(true);
    cal->SetDate(day(2002, 3, 10));
    // The range slides forward so that March 2002 becomes its last month (column 23), keeping its
    // 24 months.
    EXPECT_EQ(cal->RangeStart(), day(2000, 4, 1));
    EXPECT_EQ(cal->RangeEnd(), day(2002, 3, 31));
    EXPECT_EQ(cal->DayColumnDate(cal->SelectedDayColumn()), day(2002, 3, 10));
    EXPECT_EQ(cal->SelectedMonthColumn(), 23);

    cal->SetDate(day(1999, 7, 4));
    // A date before the range makes its month the first: July 1999 to June 2001.
    EXPECT_EQ(cal->RangeStart(), day(1999, 7, 1));
    EXPECT_EQ(cal->RangeEnd(), day(2001, 6, 30));
    EXPECT_EQ(cal->SelectedMonthColumn(), 0);
}

TEST_F(Calendar2000, RangeEndingInFebruaryStillStartsOnAFirst)
{
    cal->SetMonthRange(12);
    cal->SetEndDate(day(2001, 2, 28));
    // Twelve months ending in February start on 1 March of the year before, whatever the end's
    // day.
    EXPECT_EQ(cal->RangeStart(), day(2000, 3, 1));
    EXPECT_EQ(cal->RangeEnd(), day(2001, 2, 28));
}

struct PartCase {
    QDate start;
    char part; // 'd', 'm' or 'y'
    int value;
    QDate expected;
    // True where one change event is expected, and where UseCurrentDate must then turn false.
    bool changes;
};

class DatePartTest : public ::testing::TestWithParam<PartCase> {};

TEST_P(DatePartTest, WritesDatePartsWithClipping)
{
    const PartCase &c = GetParam();
    // A default model, so the fixture's range and listeners don't count here.
    BarCalendarModel cal;
    cal.SetDate(toDateTime(c.start));
    int changes = 0;
    cal.OnChange([&] { ++changes; });
    if (c.part == 'd')
        cal.SetDay(c.value);
    else if (c.part == 'm')
        cal.SetMonth(c.value);
    else
        cal.SetYear(c.value);
    EXPECT_EQ(toQDate(cal.CurrentDate()), c.expected);
    EXPECT_EQ(changes, c.changes ? 1 : 0);
    EXPECT_EQ(cal.UseCurrentDate(), !c.changes);
}

// Days 31 and 0 in April and month 13 are refused and leave the date as it was. Moving 31 January
// to February clips to 28 or 29, and moving 29 February 2000 to 2001 clips to 28 February.
INSTANTIATE_TEST_SUITE_P(Parts, DatePartTest,
                         ::testing::Values(PartCase{{2001, 4, 10}, 'd', 31, {2001, 4, 10}, false},
                                           PartCase{{2001, 4, 10}, 'd', 30, {2001, 4, 30}, true},
                                           PartCase{{2001, 4, 10}, 'd', 0, {2001, 4, 10}, false},
                                           PartCase{{2001, 1, 31}, 'm', 2, {2001, 2, 28}, true},
                                           PartCase{{2000, 1, 31}, 'm', 2, {2000, 2, 29}, true},
                                           PartCase{{2000, 1, 31}, 'm', 13, {2000, 1, 31}, false},
                                           PartCase{{2000, 2, 29}, 'y', 2001, {2001, 2, 28}, true},
                                           PartCase{{2000, 2, 29}, 'y', 2000, {2000, 2, 29}, false}));

TEST_F(Calendar2000, SetStartDateComparesWithTheGivenDate)
{
    cal->SetStartDate(day(2000, 1, 1));
    EXPECT_EQ(changes, 0);
    // The change is judged against the given date, so 15 January fires one event although the
    // range still starts on 1 January.
    cal->SetStartDate(day(2000, 1, 15));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(cal->RangeStart(), day(2000, 1, 1));
    EXPECT_EQ(cal->LeftMonthColumn(), 0);
}

TEST_F(Calendar2000, StartMonthAndYearMoveTheRange)
{
    cal->SetStartMonth(3);
    EXPECT_EQ(cal->RangeStart(), day(2000, 3, 1));
    cal->SetStartYear(2001);
    EXPECT_EQ(cal->RangeStart(), day(2001, 3, 1));
    cal->SetStartYear(2001);
    cal->SetStartMonth(13);
    // Setting the same year again and the invalid month 13 fire nothing, so only the first two
    // calls count.
    EXPECT_EQ(changes, 2);
    // 24 months from 1 March 2001 end on 28 February 2003.
    EXPECT_EQ(cal->RangeEnd(), day(2003, 2, 28));
}

struct MonthsCase {
    QDate date;
    int months;
    QDate expected;
};

class AddMonthsTest : public ::testing::TestWithParam<MonthsCase> {};

TEST_P(AddMonthsTest, KeepsTheDayClippedToTheMonth)
{
    // AddMonths is static and needs no model. The -13 case crosses two year boundaries back to
    // December 1998.
    EXPECT_EQ(toQDate(BarCalendarModel::AddMonths(toDateTime(GetParam().date), GetParam().months)),
              GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Months, AddMonthsTest,
                         ::testing::Values(MonthsCase{{2001, 1, 31}, 1, {2001, 2, 28}},
                                           MonthsCase{{2000, 1, 31}, 1, {2000, 2, 29}},
                                           MonthsCase{{2001, 3, 31}, -1, {2001, 2, 28}},
                                           MonthsCase{{2000, 12, 15}, 2, {2001, 2, 15}},
                                           MonthsCase{{2000, 1, 1}, -13, {1998, 12, 1}}));

TEST_F(Calendar2000, MonthColumnsLieOverTheirDays)
{
    cal->SetDayCellWidth(2);
    // With a day cell width of 2, a month is days × 3 − 1 wide: 31 × 3 − 1 = 92, 28 gives 83, 29
    // gives 86.
    EXPECT_EQ(cal->MonthColumnWidth(0), 92);  // January: 31 days
    EXPECT_EQ(cal->MonthColumnWidth(13), 83); // February 2001: 28 days
    EXPECT_EQ(cal->MonthColumnWidth(1), 86);  // February 2000: 29 days
    EXPECT_EQ(cal->MonthColumnName(1, QLocale(QStringLiteral("nl_NL"))).toStdString(), "februari");
}

TEST_F(Calendar2000, MarksReplaceTheDateTextAndHideThePeriod)
{
    const QLocale nl(QStringLiteral("nl_NL"));
    EXPECT_EQ(cal->DateText(nl).toStdString(), "vrijdag 10 maart 2000  ");
    cal->MarkMissing(QStringLiteral("gegevens ontbreken "), BarCalendarModel::MarkBar);
    // MarkBar alone reads back as flag 2 and leaves the date text as it was.
    EXPECT_EQ(cal->MarkFlags(), 2);
    EXPECT_EQ(cal->DateText(nl).toStdString(), "vrijdag 10 maart 2000  ");
    cal->MarkMissing(QStringLiteral("gegevens ontbreken "), BarCalendarModel::MarkDateText);
    EXPECT_EQ(cal->MarkFlags(), 3);
    // With MarkDateText added, the flags read 3 and the mark's text stands in for the date.
    EXPECT_EQ(cal->DateText(nl).toStdString(), "gegevens ontbreken ");
    cal->ClearMark();
    EXPECT_EQ(cal->MarkFlags(), 0);
    cal->SetHasParent(true);
    cal->SetDate(day(1999, 5, 1));
    // With a parent set, a date before the range is prefixed "<<< " and a date after it ends in
    // ">>>".
    EXPECT_EQ(cal->DateText(nl).toStdString(), "<<< zaterdag 1 mei 1999  ");
    cal->SetDate(day(2002, 5, 1));
    EXPECT_EQ(cal->DateText(nl).toStdString(), "woensdag 1 mei 2002   >>>");
}

TEST_F(Calendar2000, PeriodStartingOnSaturdayColoursSundayApart)
{
    cal->SetDate(day(2000, 3, 4)); // a Saturday
    cal->SetPeriod(7);
    using Cell = BarCalendarModel::DayCell;
    const int c = cal->SelectedDayColumn();
    EXPECT_EQ(cal->DayCellKind(c), Cell::Selected);
    EXPECT_EQ(cal->DayCellKind(c + 1), Cell::PeriodSunday);
    EXPECT_EQ(cal->DayCellKind(c + 2), Cell::Period);
    EXPECT_EQ(cal->DayCellKind(c + 6), Cell::Period);
    // A period of 7 covers the selected column and the six after it, so c + 7 is an ordinary day
    // again.
    EXPECT_EQ(cal->DayCellKind(c + 7), Cell::Day);
    EXPECT_EQ(cal->DayCellKind(c + 8), Cell::Sunday);
    cal->MarkMissing(QStringLiteral("x"), BarCalendarModel::MarkBar);
    // A bar mark hides the period, and its days go back to plain kinds.
    EXPECT_EQ(cal->DayCellKind(c + 2), Cell::Day);
}

TEST_F(Calendar2000, ScrollsWholeMonthsToBringADateIntoView)
{
    cal->SetDayCellWidth(2);
    int leftChanges = 0;
    cal->OnLeftMonthChanged([&] { ++leftChanges; });
    cal->SetBarWidth(3 * 93 - 1); // three 31-day months
    // 3 × 93 − 1 = 278 pixels hold 93 day columns at 3 pixels a day, the last one without its
    // extra pixel.
    EXPECT_EQ(cal->VisibleDayColumns(), 93);
    cal->ScrollIntoView(day(2000, 7, 20));
    // From 1 May to 20 July is 31 + 30 + 20 = 81 days, which fits in 93; starting in April would
    // need 111.
    EXPECT_EQ(cal->LeftMonthColumn(), 4); // 93 days from 1 May reach 20 July
    EXPECT_EQ(cal->LeftMonthStart(), day(2000, 5, 1));
    EXPECT_EQ(cal->VisiblePosition(day(2000, 7, 20)), 0);
    EXPECT_EQ(cal->VisiblePosition(day(2000, 4, 30)), -1);
    cal->ScrollIntoView(day(2000, 2, 1));
    EXPECT_EQ(cal->LeftMonthColumn(), 1);
    cal->ScrollByPercent(100);
    // Scrolling 100% puts the left month at the last month that still fills the bar.
    EXPECT_EQ(cal->LeftMonthColumn(), cal->LastLeftMonth());
    EXPECT_EQ(cal->ScrollPercent(), 100);
    EXPECT_GT(leftChanges, 2);
    cal->SetBarWidth(0); // everything fits: no scrolling, position 0
    EXPECT_EQ(cal->LastLeftMonth(), 0);
}
