/*
 * Tests the two Gstagemin helpers. GstageminFromText turns a typed day/month into a stored date in
 * the year of the given day, or into no value. GstageminDisplayText shows a stored date as a
 * two-digit day and month joined by the locale's separator. The last test ties the two together
 * and shows that a displayed text does not always read back.
 */
#include "domain/cultivardb/GstageminRules.h"

#include <gtest/gtest.h>

using namespace kv;

namespace {
const QLocale dutch(QLocale::Dutch, QLocale::Netherlands);       // dd-MM-yyyy
const QLocale british(QLocale::English, QLocale::UnitedKingdom); // dd/MM/yyyy
const QLocale german(QLocale::German, QLocale::Germany);         // dd.MM.yy
} // namespace

struct GstageEntryCase {
    const char *typed;
    QDate today;
    QDate expected; // invalid: the field is cleared
};

class GstageminEntry : public ::testing::TestWithParam<GstageEntryCase> {};

// An invalid expected date means the text must give no value. Otherwise the stored value, turned
// back into a QDate, must match exactly.
TEST_P(GstageminEntry, StoresDayAndMonthOfThisYear)
{
    const GstageEntryCase &c = GetParam();
    const auto stored = GstageminFromText(QString::fromUtf8(c.typed), c.today);
    if (!c.expected.isValid()) {
        EXPECT_FALSE(stored.has_value()) << c.typed;
        return;
    }
    ASSERT_TRUE(stored.has_value()) << c.typed;
    EXPECT_EQ(toQDate(*stored), c.expected) << c.typed;
}

// The year always comes from today, whatever the month: 15/9 typed on 15 December 2026 stores 15
// September 2026. Spaces and leading zeros are allowed. A day past the month's end is cut to its
// last day: 31/4 gives 30 April, 29/2 gives 28 February in 2026 and 29 February in 2028, and 99/9
// gives 30 September. A hyphen, an empty part, a month outside 1 to 12, a day of 0 or less, or a
// part that is no whole number gives nothing.
INSTANTIATE_TEST_SUITE_P(Cases, GstageminEntry,
                         ::testing::Values(GstageEntryCase{"15/9", QDate(2026, 12, 15), QDate(2026, 9, 15)},
                                           GstageEntryCase{"15/9", QDate(2027, 1, 1), QDate(2027, 9, 15)},
                                           GstageEntryCase{"01/09", QDate(2026, 3, 3), QDate(2026, 9, 1)},
                                           GstageEntryCase{" 28 / 8 ", QDate(2026, 3, 3), QDate(2026, 8, 28)},
                                           GstageEntryCase{"31/4", QDate(2026, 6, 1), QDate(2026, 4, 30)},
                                           GstageEntryCase{"29/2", QDate(2026, 6, 1), QDate(2026, 2, 28)},
                                           GstageEntryCase{"29/2", QDate(2028, 6, 1), QDate(2028, 2, 29)},
                                           GstageEntryCase{"99/9", QDate(2026, 6, 1), QDate(2026, 9, 30)},
                                           // Only the first "/" divides: the rest is the month text.
                                           GstageEntryCase{"15/9/2025", QDate(2026, 6, 1), QDate()},
                                           GstageEntryCase{"15-9", QDate(2026, 6, 1), QDate()},
                                           GstageEntryCase{"15-09", QDate(2026, 6, 1), QDate()},
                                           GstageEntryCase{"", QDate(2026, 6, 1), QDate()},
                                           GstageEntryCase{"/", QDate(2026, 6, 1), QDate()},
                                           GstageEntryCase{"15/13", QDate(2026, 6, 1), QDate()},
                                           GstageEntryCase{"15/0", QDate(2026, 6, 1), QDate()},
                                           GstageEntryCase{"0/9", QDate(2026, 6, 1), QDate()},
                                           GstageEntryCase{"-3/9", QDate(2026, 6, 1), QDate()},
                                           GstageEntryCase{"x/9", QDate(2026, 6, 1), QDate()},
                                           GstageEntryCase{"1,5/9", QDate(2026, 6, 1), QDate()}));

struct GstageDisplayCase {
    QLocale locale;
    const char *expected;
};

class GstageminDisplay : public ::testing::TestWithParam<GstageDisplayCase> {};

TEST_P(GstageminDisplay, ShowsDayAndMonthWithTheLocaleSeparator)
{
    const GstageDisplayCase &c = GetParam();
    // The date stays fixed at 15 September 2026, so only the separator changes between cases and
    // the year never shows.
    EXPECT_EQ(GstageminDisplayText(toDateTime(QDate(2026, 9, 15)), c.locale).toStdString(),
              std::string(c.expected));
}

INSTANTIATE_TEST_SUITE_P(Locales, GstageminDisplay,
                         ::testing::Values(GstageDisplayCase{dutch, "15-09"},
                                           GstageDisplayCase{british, "15/09"},
                                           GstageDisplayCase{german, "15.09"},
                                           GstageDisplayCase{QLocale::c(), "15/09"}));

TEST(GstageminDisplay, NullIsEmptyAndDaysKeepTwoDigits)
{
    // No stored value shows as empty text, and 3 August shows as 03/08.
    EXPECT_TRUE(GstageminDisplayText(std::nullopt, british).isEmpty());
    EXPECT_EQ(GstageminDisplayText(toDateTime(QDate(2026, 8, 3)), british), QStringLiteral("03/08"));
}

TEST(GstageminDisplay, HyphenTextTypedBackClearsTheFieldWhileSlashStores)
{
    const QDate today(2026, 6, 1);
    // Dutch shows 15-09, which entry refuses because only / divides, so typing the shown text back
    // clears the field.
    const QString shown = GstageminDisplayText(toDateTime(QDate(2026, 9, 15)), dutch);
    EXPECT_FALSE(GstageminFromText(shown, today).has_value());
    EXPECT_EQ(GstageminFromText(QStringLiteral("15/9"), today), toDateTime(QDate(2026, 9, 15)));
}
