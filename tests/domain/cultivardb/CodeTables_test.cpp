/*
 * Tests the code tables that turn typed words into integer codes and codes back into names or list
 * items. Each word test feeds a UTF-8 text to a FromText function and compares the code. The name
 * test checks both Name functions for the same code, and the list tests check that item positions
 * follow the codes.
 */
#include "domain/cultivardb/CodeTables.h"

#include <gtest/gtest.h>

using namespace kv;

struct CodeWordCase {
    const char *typed;
    int code;
};

class QtyUnitEntry : public ::testing::TestWithParam<CodeWordCase> {};

TEST_P(QtyUnitEntry, KnowsStuksAndAantal)
{
    EXPECT_EQ(QtyUnitFromText(QString::fromUtf8(GetParam().typed)), GetParam().code) << GetParam().typed;
}

// Matching ignores surrounding spaces and letter case but not spelling, so "stuk" fails. Every
// unknown word, the empty text and "KG" all give 0, which is also the code named Kg.
INSTANTIATE_TEST_SUITE_P(Words, QtyUnitEntry,
                         ::testing::Values(CodeWordCase{"stuks", 1}, CodeWordCase{"  Aantal  ", 1},
                                           CodeWordCase{"STUKS", 1}, CodeWordCase{"KG", 0},
                                           CodeWordCase{"Kg", 0}, CodeWordCase{"stuk", 0},
                                           CodeWordCase{"", 0}, CodeWordCase{"Dozen", 0}));

class GebruikstypeEntry : public ::testing::TestWithParam<CodeWordCase> {};

TEST_P(GebruikstypeEntry, KnowsTheFourUseTypes)
{
    EXPECT_EQ(GebruikstypeFromText(QString::fromUtf8(GetParam().typed)), GetParam().code) << GetParam().typed;
}

// Leverbaar, the name of code 0, gives 0 just as an unknown word does, and an inner space breaks
// "plant goed".
INSTANTIATE_TEST_SUITE_P(Words, GebruikstypeEntry,
                         ::testing::Values(CodeWordCase{"plantgoed", 1}, CodeWordCase{" Ongeraapt ", 2},
                                           CodeWordCase{"OVERIG", 3}, CodeWordCase{"Leverbaar", 0},
                                           CodeWordCase{"", 0}, CodeWordCase{"plant goed", 0}));

struct CodeNameCase {
    int code;
    const char *qtyUnit;
    const char *gebruikstype;
};

class CodeNames : public ::testing::TestWithParam<CodeNameCase> {};

TEST_P(CodeNames, NameEveryCodeAndMarkUnknownOnes)
{
    EXPECT_EQ(QtyUnitName(GetParam().code).toStdString(), std::string(GetParam().qtyUnit));
    EXPECT_EQ(GebruikstypeName(GetParam().code).toStdString(), std::string(GetParam().gebruikstype));
}

INSTANTIATE_TEST_SUITE_P(Codes, CodeNames,
                         ::testing::Values(CodeNameCase{0, "Kg", "Leverbaar"},
                                           CodeNameCase{1, "Stuks", "Plantgoed"},
                                           CodeNameCase{2, "????", "Ongeraapt"},
                                           CodeNameCase{3, "????", "Overig"}, CodeNameCase{4, "????", "????"},
                                           CodeNameCase{-1, "????", "????"}));

TEST(Hoofdgroep, ItemsAndAbbreviationsFollowTheCode)
{
    const QStringList items = HoofdgroepItems();
    ASSERT_EQ(items.size(), 11);
    EXPECT_EQ(items.at(0), QStringLiteral("(algemeen)"));
    EXPECT_EQ(items.at(1), QStringLiteral("Tulpen TU"));
    EXPECT_EQ(items.at(10), QStringLiteral("Bijgoed BIJ"));
    // Item i belongs to code i and ends in a space and that code's abbreviation, e.g. code 1 is
    // "Tulpen TU". Codes 0, 11 and -1 have no abbreviation.
    for (int code = 1; code <= 10; ++code)
        EXPECT_TRUE(items.at(code).endsWith(QLatin1Char(' ') + HoofdgroepAbbreviation(code))) << code;
    EXPECT_TRUE(HoofdgroepAbbreviation(0).isEmpty());
    EXPECT_TRUE(HoofdgroepAbbreviation(11).isEmpty());
    EXPECT_TRUE(HoofdgroepAbbreviation(-1).isEmpty());
}

TEST(ProductType, ItemsInCodeOrder)
{
    EXPECT_EQ(ProductTypeItems(),
              (QStringList{QStringLiteral("(algemeen)"), QStringLiteral("Tulpen"), QStringLiteral("Irissen"),
                           QStringLiteral("Planten"), QStringLiteral("Rozen")}));
    EXPECT_EQ(CodeItemText(ProductTypeItems(), 4), QStringLiteral("Rozen"));
    // Past the end of the five items, code 7 comes back as its own digits.
    EXPECT_EQ(CodeItemText(ProductTypeItems(), 7), QStringLiteral("7"));
}
