/*
 * Tests MonthWeekNumbers::of, which for the first day of a month answers one mark per Tuesday of
 * that month, each with its day offset from the first and a week number. The table test checks
 * that offsets step by seven from the first Tuesday and that numbers match the case list in order,
 * so a case must list one number per Tuesday. An invalid date gives no marks.
 */
#include "domain/calendar/MonthWeekNumbers.h"

#include <gtest/gtest.h>

using namespace kv;

namespace {

struct WeekNumbersCase {
    const char *name;
    QDate firstOfMonth;
    int firstTuesdayOffset;
    QList<int> numbers;
};

class MonthWeekNumbersTable : public ::testing::TestWithParam<WeekNumbersCase> {};

TEST_P(MonthWeekNumbersTable, NumberEveryTuesdayFromTheFirstTuesdaysIsoWeek)
{
    const WeekNumbersCase &c = GetParam();
    const QList<MonthWeekNumbers::Mark> marks = MonthWeekNumbers::of(c.firstOfMonth);
    ASSERT_EQ(marks.size(), c.numbers.size());
    for (int i = 0; i < marks.size(); ++i) {
        // October 2002 begins on a Tuesday, so its offsets are 0, 7, 14, 21 and 28.
        EXPECT_EQ(marks[i].dayOffset, c.firstTuesdayOffset + 7 * i);
        EXPECT_EQ(marks[i].number, c.numbers[i]);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Months, MonthWeekNumbersTable,
    ::testing::Values(WeekNumbersCase{"MondayStartJanuary2001", QDate(2001, 1, 1), 1, {1, 2, 3, 4, 5}},
                      WeekNumbersCase{"TuesdayStartOctober2002", QDate(2002, 10, 1), 0, {40, 41, 42, 43, 44}},
                      WeekNumbersCase{"WednesdayStartDecember2004", QDate(2004, 12, 1), 6, {50, 51, 52, 53}},
                      // The last Tuesday lies in ISO week 1 of 2025; growers count on to 53.
                      WeekNumbersCase{
                          "CountsOnIntoTheNextIsoYear", QDate(2024, 12, 1), 2, {49, 50, 51, 52, 53}},
                      WeekNumbersCase{"SaturdayStartJanuary2000", QDate(2000, 1, 1), 3, {1, 2, 3, 4}}),
    [](const ::testing::TestParamInfo<WeekNumbersCase> &info) { return std::string(info.param.name); });

TEST(MonthWeekNumbers, InvalidMonthHasNoMarks)
{
    EXPECT_TRUE(MonthWeekNumbers::of(QDate()).isEmpty());
}

} // namespace
