/*
 * Table-driven tests of NumberText. They read text as numbers through four entry points, under the
 * Dutch locale or the C locale, and show numbers in several formats under the Dutch locale. Each
 * case carries a name that becomes its gtest parameter name, so a failure points to the case
 * directly.
 */
#include "engine/text/NumberText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

using namespace kv;

namespace {

// The Dutch locale uses a comma for decimals and a period for thousands, the opposite of C
// notation.
const QLocale dutch(QLocale::Dutch, QLocale::Netherlands);

// Picks which of the four NumberText reading functions a case goes through.
enum class Reading { Field, Ungrouped, NumericInput, Pasted };

struct ReadCase {
    const char *name;
    Reading reading;
    bool cLocale;
    const char *text;
    std::optional<double> expected;
};

// Sends the case's text to the chosen reader and turns each result into an optional double; no
// number gives nullopt. The return after the switch covers any value outside the enum.
std::optional<double> readWith(const ReadCase &c)
{
    const QLocale locale = c.cLocale ? QLocale::c() : dutch;
    const QString text = QString::fromUtf8(c.text);
    switch (c.reading) {
    case Reading::Field:
        return NumberText::read(text, locale);
    case Reading::Ungrouped:
        return NumberText::readUngrouped(text, locale);
    case Reading::NumericInput:
        if (const auto number = NumberText::toNumber(text, locale))
            return double(*number);
        return std::nullopt;
    case Reading::Pasted:
        if (const auto number = NumberText::fromDisplayText(text, TNumericType::ntCurrency, locale))
            return double(*number);
        return std::nullopt;
    }
    return std::nullopt;
}

class NumberTextReading : public ::testing::TestWithParam<ReadCase> {};

TEST_P(NumberTextReading, ReadsTheGrowersAndTheCNotation)
{
    const std::optional<double> read = readWith(GetParam());
    // Presence is compared first and asserted, so a missing result is never dereferenced below.
    ASSERT_EQ(read.has_value(), GetParam().expected.has_value()) << GetParam().text;
    if (read) {
        EXPECT_DOUBLE_EQ(*read, *GetParam().expected) << GetParam().text;
    }
}

// In Dutch "1.234,5" reads as 1234.5, yet "1.5" is still 1.5 by C notation and not 15. The C
// locale refuses "1,5", and the ungrouped reader refuses "2.500" instead of reading 2500.
INSTANTIATE_TEST_SUITE_P(Cases, NumberTextReading,
                         ::testing::Values(
                             // A number typed into a field: Dutch first, C notation as well.
                             ReadCase{"fieldDutchDecimal", Reading::Field, false, "1,5", 1.5},
                             ReadCase{"fieldBlanksAround", Reading::Field, false, " 2,25 ", 2.25},
                             ReadCase{"fieldDutchGrouped", Reading::Field, false, "1.234,5", 1234.5},
                             ReadCase{"fieldCNotation", Reading::Field, false, "1.5", 1.5},
                             ReadCase{"fieldExponent", Reading::Field, false, "1e3", 1000.0},
                             ReadCase{"fieldNegative", Reading::Field, false, "-7", -7.0},
                             ReadCase{"fieldNoNumber", Reading::Field, false, "abc", std::nullopt},
                             ReadCase{"fieldEmpty", Reading::Field, false, "", std::nullopt},
                             // CSV text of the sample data: C notation only.
                             ReadCase{"csvPoint", Reading::Field, true, "2.75", 2.75},
                             ReadCase{"csvComma", Reading::Field, true, "1,5", std::nullopt},
                             // Period texts: Dutch without thousands separators.
                             ReadCase{"periodHalfWeek", Reading::Ungrouped, false, "2,5", 2.5},
                             ReadCase{"periodBlanks", Reading::Ungrouped, false, " 3 ", 3.0},
                             ReadCase{"periodGrouped", Reading::Ungrouped, false, "2.500", std::nullopt},
                             ReadCase{"periodNoNumber", Reading::Ungrouped, false, "x", std::nullopt},
                             // The numeric input's kept characters.
                             ReadCase{"inputDecimal", Reading::NumericInput, false, "12,5", 12.5},
                             ReadCase{"inputExponent", Reading::NumericInput, false, "1,5E3", 1500.0},
                             ReadCase{"inputPlus", Reading::NumericInput, false, "+4", 4.0},
                             ReadCase{"inputTwoPlus", Reading::NumericInput, false, "++4", std::nullopt},
                             ReadCase{"inputEmpty", Reading::NumericInput, false, "", std::nullopt},
                             // A currency amount as shown or pasted.
                             ReadCase{"pastedAmount", Reading::Pasted, false, "€ 1.234,50", 1234.5},
                             ReadCase{"pastedBracketed", Reading::Pasted, false, "(12,00)", -12.0},
                             ReadCase{"pastedText", Reading::Pasted, false, "twaalf", std::nullopt}),
                         [](const ::testing::TestParamInfo<ReadCase> &info) {
                             // gtest parameter names may only hold letters, digits and
                             // underscores, which every name above keeps to.
                             return std::string(info.param.name);
                         });

struct ShowCase {
    const char *name;
    // A plain function pointer, so each format setting below is a named QString(double) function.
    QString (*show)(double value);
    double value;
    const char *expected;
};

class NumberTextShowing : public ::testing::TestWithParam<ShowCase> {};

TEST_P(NumberTextShowing, ShowsInTheGrowersNotation)
{
    EXPECT_EQ(GetParam().show(GetParam().value), QString::fromUtf8(GetParam().expected));
}

// Each wrapper fixes one format and its settings, so a case only supplies the value.
QString general15(double value)
{
    return NumberText::general(value, 15, 0, dutch);
}
QString numberTwoDecimals(double value)
{
    return NumberText::format(value, TNumericType::ntNumber, 15, 2, dutch);
}
QString fixedTwoDecimals(double value)
{
    return NumberText::format(value, TNumericType::ntFixed, 15, 2, dutch);
}
QString exponentFour(double value)
{
    return NumberText::format(value, TNumericType::ntExponent, 4, 2, dutch);
}
QString groupedPattern(double value)
{
    return NumberText::byPattern(QStringLiteral("#,##0.00"), value, dutch);
}
QString wholePattern(double value)
{
    return NumberText::byPattern(QStringLiteral("#0"), value, dutch);
}
QString noPattern(double value)
{
    return NumberText::byPattern(QString(), value, dutch);
}

// 2.345 must show as "2,35", and -0.004 as "0,00" with no minus sign. Four significant digits give
// "1,235E+04", "#0" turns -3.6 into "-4", and an empty pattern falls back to a plain "0,1".
INSTANTIATE_TEST_SUITE_P(Cases, NumberTextShowing,
                         ::testing::Values(ShowCase{"generalDecimal", general15, 1.5, "1,5"},
                                           ShowCase{"generalWhole", general15, 120.0, "120"},
                                           ShowCase{"generalLarge", general15, 1.5e20, "1,5E20"},
                                           ShowCase{"generalSmall", general15, 0.000001, "1E-6"},
                                           ShowCase{"numberGrouped", numberTwoDecimals, 1234.5, "1.234,50"},
                                           ShowCase{"fixedRoundsHalfUp", fixedTwoDecimals, 2.345, "2,35"},
                                           ShowCase{"fixedTinyNegative", fixedTwoDecimals, -0.004, "0,00"},
                                           ShowCase{"exponent", exponentFour, 12345.0, "1,235E+04"},
                                           ShowCase{"patternGrouped", groupedPattern, 1234.5, "1.234,50"},
                                           ShowCase{"patternWholeNegative", wholePattern, -3.6, "-4"},
                                           ShowCase{"patternNone", noPattern, 0.1, "0,1"}),
                         [](const ::testing::TestParamInfo<ShowCase> &info) {
                             return std::string(info.param.name);
                         });

} // namespace
