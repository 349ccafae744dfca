/*
 * Runs format strings with argument lists through FormatMessage and compares each result with the
 * expected text. It then checks that ResFmt fills a keyed message and that LoadResString returns
 * an empty string for an unknown key.
 */
#include "platform/messages/ResourceStrings.h"

#include <gtest/gtest.h>

using namespace kv;

struct FormatCase {
    const char *format;
    QVariantList args;
    const char *expected;
};

class FormatMessageTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatMessageTest, FillsPlaceholders)
{
    const FormatCase &c = GetParam();
    EXPECT_EQ(FormatMessage(QString::fromUtf8(c.format), c.args).toStdString(), std::string(c.expected));
}

// "%1:s %s" yields "b c": after an indexed placeholder, a plain %s takes the next argument. "%%"
// yields a single percent sign.
INSTANTIATE_TEST_SUITE_P(
    Placeholders, FormatMessageTest,
    ::testing::Values(FormatCase{"%s en %d", {QStringLiteral("a"), 3}, "a en 3"},
                      FormatCase{"%0:s-%1:s-%1:s", {QStringLiteral("x"), QStringLiteral("y")}, "x-y-y"},
                      FormatCase{
                          "%1:s %s", {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}, "b c"},
                      FormatCase{"100%% %s", {QStringLiteral("vol")}, "100% vol"},
                      FormatCase{"%g is te groot", {2.5}, "2.5 is te groot"},
                      FormatCase{"geen", {}, "geen"}));

// The second argument must appear twice in the filled text, and lines are separated by "\r\n".
TEST(ResourceStrings, ErrorDb1NamesTheApplicationTwice)
{
    const QString text =
        ResFmt(QStringLiteral("Error DB 1"),
               {QStringLiteral("Cultivargegevens"), QStringLiteral("Kelvadorn"), QStringLiteral("boom")});
    EXPECT_TRUE(text.startsWith(
        QStringLiteral("Error DB 1\r\nDe Cultivargegevensdatabase kan niet geopend worden.")));
    EXPECT_EQ(text.count(QStringLiteral("uw Kelvadorn versie")), 2);
    EXPECT_TRUE(text.contains(QStringLiteral("De foutmelding = boom\r\n")));
}

TEST(ResourceStrings, UnknownKeyIsEmpty)
{
    EXPECT_TRUE(LoadResString(QStringLiteral("Error KD 99")).isEmpty());
}
