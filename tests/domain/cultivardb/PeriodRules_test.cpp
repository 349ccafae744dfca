/*
 * Tests the period helpers, which store a period as whole days but show and take it in half weeks
 * when unit is 7 and in days when unit is 1. PeriodDisplayText turns stored days into text, and
 * PeriodDaysFromText turns typed text back into days or throws EDatabaseError. PeriodInputChars
 * gives the characters allowed for each unit, and the label functions give the label texts.
 */
#include "domain/cultivardb/PeriodRules.h"

#include "platform/core/Exceptions.h"

#include <gtest/gtest.h>

using namespace kv;

namespace {
const QLocale dutch(QLocale::Dutch, QLocale::Netherlands);
const QLocale british(QLocale::English, QLocale::UnitedKingdom);

// Dutch is the default, so most cases show a decimal comma.
std::string display(std::optional<qint64> days, int unit, const QLocale &locale = dutch)
{
    return PeriodDisplayText(days, unit, locale).toStdString();
}
} // namespace

struct PeriodDisplayCase {
    std::optional<qint64> stored;
    int unit;
    const char *expected;
};

class PeriodDisplay : public ::testing::TestWithParam<PeriodDisplayCase> {};

TEST_P(PeriodDisplay, ShowsDaysOrHalfWeeks)
{
    const PeriodDisplayCase &c = GetParam();
    EXPECT_EQ(display(c.stored, c.unit), std::string(c.expected));
}

// In weeks, days become the nearest count of half weeks, shown with a comma and no leading zero.
// For example, 10 days are 2.86 half weeks, rounded to 3 and shown as 1,5, and 6 days round to 2,
// shown as 1. Zero and no value both show empty in weeks; in days only no value is empty, and 0
// shows as 0.
INSTANTIATE_TEST_SUITE_P(Cases, PeriodDisplay,
                         ::testing::Values(PeriodDisplayCase{10, 7, "1,5"}, PeriodDisplayCase{14, 7, "2"},
                                           PeriodDisplayCase{3, 7, ",5"}, PeriodDisplayCase{0, 7, ""},
                                           PeriodDisplayCase{std::nullopt, 7, ""},
                                           PeriodDisplayCase{98, 7, "14"}, PeriodDisplayCase{105, 7, "15"},
                                           PeriodDisplayCase{17, 7, "2,5"},
                                           // 12 days are 3.43 half weeks: rounded to 3.
                                           PeriodDisplayCase{12, 7, "1,5"}, PeriodDisplayCase{6, 7, "1"},
                                           PeriodDisplayCase{25, 1, "25"}, PeriodDisplayCase{0, 1, "0"},
                                           PeriodDisplayCase{std::nullopt, 1, ""}));

TEST(PeriodDisplay, UsesTheLocaleDecimalSeparator)
{
    EXPECT_EQ(display(10, 7, british), "1.5");
}

TEST(PeriodDisplay, NegativeStoredDaysKeepTheirSign)
{
    EXPECT_EQ(display(-10, 7), "-1,5");
}

struct PeriodEntryCase {
    const char *typed;
    int unit;
    std::optional<qint64> expected;
};

class PeriodEntry : public ::testing::TestWithParam<PeriodEntryCase> {};

TEST_P(PeriodEntry, StoresWholeDays)
{
    const PeriodEntryCase &c = GetParam();
    EXPECT_EQ(PeriodDaysFromText(QString::fromUtf8(c.typed), c.unit, dutch), c.expected) << c.typed;
}

// Weeks are first rounded to whole half weeks, then turned into days with the half day dropped. So
// 2,5 weeks are 17.5 days, stored as 17; 1,2 rounds down to 1 week, 7 days; and 1,3 rounds up to
// 1,5 weeks, 10 days. Unit 1 rounds to whole days. Spaces and a leading + are allowed, and blank
// text stores nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, PeriodEntry,
    ::testing::Values(
        PeriodEntryCase{"2,5", 7, 17}, PeriodEntryCase{"1,2", 7, 7}, PeriodEntryCase{"1,3", 7, 10},
        PeriodEntryCase{"1,5", 7, 10}, PeriodEntryCase{"1", 7, 7}, PeriodEntryCase{"2", 7, 14},
        PeriodEntryCase{",5", 7, 3}, PeriodEntryCase{"+3", 7, 21}, PeriodEntryCase{"   ", 7, std::nullopt},
        PeriodEntryCase{"", 7, std::nullopt}, PeriodEntryCase{"25", 1, 25}, PeriodEntryCase{"3,5", 1, 3},
        PeriodEntryCase{"3,8", 1, 4}, PeriodEntryCase{" 14 ", 1, 14},
        // Quarter weeks are halves of half weeks: they go to the even neighbour.
        PeriodEntryCase{"1,25", 7, 7}, PeriodEntryCase{"1,75", 7, 14}, PeriodEntryCase{"3,25", 1, 3},
        PeriodEntryCase{"3,75", 1, 4}, PeriodEntryCase{"   ", 1, std::nullopt}));

TEST(PeriodEntry, DisplayedTextReadsBackToTheSameWeeks)
{
    // Each shown text must read back to days that show the same text again. 0 shows as empty text,
    // which reads back as no value, so value_or(0) closes that loop.
    for (qint64 days : {0, 3, 7, 10, 14, 17, 21, 98, 105, 119}) {
        const QString shown = PeriodDisplayText(days, 7, dutch);
        const auto back = PeriodDaysFromText(shown, 7, dutch);
        EXPECT_EQ(PeriodDisplayText(back.value_or(0), 7, dutch), shown) << days;
    }
}

class PeriodEntryRejects : public ::testing::TestWithParam<const char *> {};

TEST_P(PeriodEntryRejects, TextThatIsNoNumber)
{
    const QString typed = QString::fromUtf8(GetParam());
    try {
        PeriodDaysFromText(typed, 7, dutch);
        FAIL() << GetParam();
    } catch (const EDatabaseError &e) {
        // The message quotes the text exactly as typed.
        EXPECT_EQ(e.message(), QStringLiteral("'%1' is not a valid floating point value").arg(typed));
    }
}

// The thousands separator and the other locale's decimal point are no part of a period.
INSTANTIATE_TEST_SUITE_P(Cases, PeriodEntryRejects,
                         ::testing::Values("abc", "2.5", "1.000", "2,5x", "inf", "nan"));

TEST(PeriodEntry, OtherLocaleTakesItsOwnSeparator)
{
    EXPECT_EQ(PeriodDaysFromText(QStringLiteral("2.5"), 7, british), 17);
}

TEST(PeriodInputChars, DecimalSeparatorOnlyInWeeks)
{
    // Digits and + are always allowed, a decimal separator only for weeks, and a minus sign never,
    // although a negative stored value still displays.
    EXPECT_EQ(PeriodInputChars(7, dutch), QStringLiteral("+0123456789,"));
    EXPECT_EQ(PeriodInputChars(1, dutch), QStringLiteral("+0123456789"));
    EXPECT_EQ(PeriodInputChars(7, british), QStringLiteral("+0123456789."));
}

struct PeriodLabelCase {
    int unit;
    const char *tussen;
    const char *koude;
};

class PeriodLabels : public ::testing::TestWithParam<PeriodLabelCase> {};

TEST_P(PeriodLabels, NameTheUnit)
{
    const PeriodLabelCase &c = GetParam();
    EXPECT_EQ(TussenLabelFor(c.unit).toStdString(), std::string(c.tussen));
    EXPECT_EQ(KoudeLabelFor(c.unit).toStdString(), std::string(c.koude));
}

// Unit 3 gets the week labels, just like 7.
INSTANTIATE_TEST_SUITE_P(Cases, PeriodLabels,
                         ::testing::Values(PeriodLabelCase{7, "Weken 20oC na G", "Weken Koude:"},
                                           PeriodLabelCase{1, "Dagen 20oC na G", "Dagen Koude:"},
                                           PeriodLabelCase{3, "Weken 20oC na G", "Weken Koude:"}));
