/*
 * Tests CsvText, whose parse turns text into one field list per record and whose readFile reads a
 * file. Both report bad input by throwing EDatabaseError.
 */
#include "domain/cultivardb/CsvText.h"

#include "platform/core/Exceptions.h"

#include <gtest/gtest.h>

using namespace kv;

namespace {
struct CsvCase {
    const char *text;
    QList<QStringList> expected;
};
} // namespace

class CsvParse : public ::testing::TestWithParam<CsvCase> {};

TEST_P(CsvParse, SplitsLinesAndFields)
{
    EXPECT_EQ(CsvText::parse(QString::fromUtf8(GetParam().text)), GetParam().expected) << GetParam().text;
}

// The cases cover CRLF endings and an empty last field. They also cover blank lines that yield no
// record and quoted fields holding a comma, an apostrophe, doubled quotes or a newline. A lone
// empty quoted field gives one empty field, and empty text gives no records.
INSTANTIATE_TEST_SUITE_P(
    Cases, CsvParse,
    ::testing::Values(CsvCase{"a,b\n1,2\n",
                              {{QStringLiteral("a"), QStringLiteral("b")},
                               {QStringLiteral("1"), QStringLiteral("2")}}},
                      CsvCase{"a,b\r\n1,\r\n",
                              {{QStringLiteral("a"), QStringLiteral("b")}, {QStringLiteral("1"), QString()}}},
                      CsvCase{"x\n\n\ny", {{QStringLiteral("x")}, {QStringLiteral("y")}}},
                      CsvCase{"\"World's Favourite\",\"a,b\"",
                              {{QStringLiteral("World's Favourite"), QStringLiteral("a,b")}}},
                      CsvCase{"\"say \"\"hi\"\"\",\"two\nlines\"",
                              {{QStringLiteral("say \"hi\""), QStringLiteral("two\nlines")}}},
                      CsvCase{"\"\"", {{QString()}}}, CsvCase{"", {}}));

TEST(CsvParse, UnclosedQuoteIsAnError)
{
    EXPECT_THROW(CsvText::parse(QStringLiteral("\"open,1\n")), EDatabaseError);
}

TEST(CsvParse, MissingFileIsAnError)
{
    EXPECT_THROW(CsvText::readFile(QStringLiteral("/nonexistent/kelvadorn/none.csv")), EDatabaseError);
}
