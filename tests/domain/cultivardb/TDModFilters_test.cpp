/*
 * Checks how TDMod filters its cultivar list by main group and stock. It also checks that the
 * module reports the listed count to a registered cultivar data window, keeps or moves the current
 * record when a filter changes, and quotes names for filter expressions. The fixture registers
 * that window with a callback that keeps the latest count text. cultivarList walks the filtered
 * tbCdata to give the visible cultivars in order.
 */
#include "CultivarDbEnv.h"

#include "domain/cultivardb/TDMod.h"

#include <gtest/gtest.h>

using namespace kv;
using namespace kv::test;

namespace {

// Walks every record the filter lets through, as Cultivar/Source. It then returns to the record
// that was current if its bookmark is still valid, so calling it does not move the cultivar the
// tests check afterwards.
QStringList cultivarList(TDMod &dmod)
{
    QStringList names;
    const TBookmark here = dmod.tbCdata.GetBookmark();
    for (dmod.tbCdata.First(); !dmod.tbCdata.Eof(); dmod.tbCdata.Next())
        names << dmod.tbCdata.FieldByName(QStringLiteral("Cultivar"))->AsString() + QLatin1Char('/') +
                     dmod.tbCdata.FieldByName(QStringLiteral("Source"))->AsString();
    if (dmod.tbCdata.BookmarkValid(here))
        dmod.tbCdata.GotoBookmark(here);
    return names;
}

class CultivarFilters : public ::testing::Test {
protected:
    void SetUp() override
    {
        env.defineAlias(QStringLiteral("KELVA"), env.makeDatabase(QStringLiteral("kelva")));
        dmod.DataModuleCreate();
        // The first callback gets the count text; the second is left empty.
        dmod.RegisterCdataWindow({[this](const QString &text) { countText = text; }, {}});
    }

    CultivarDbEnv env;
    TDMod dmod;
    QString countText;
};

// A hoofdgroep of 0 puts no condition on the main group, stockOnly keeps only cultivars with
// stock, and expected is the list in dataset order.
struct FilterCase {
    int hoofdgroep;
    bool stockOnly;
    QStringList expected;
};

class CultivarFilterCases : public CultivarFilters, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(CultivarFilterCases, BothConditionsTogetherAndTheCount)
{
    const FilterCase &c = GetParam();
    // StockOnlyFilter is set as a plain member before SetHoofdgroepFilter, which applies both
    // conditions together and reports the count.
    dmod.StockOnlyFilter = c.stockOnly;
    dmod.SetHoofdgroepFilter(c.hoofdgroep);
    EXPECT_EQ(cultivarList(dmod), c.expected);
    EXPECT_EQ(countText, QStringLiteral("Totaal %1 Cultivars").arg(c.expected.size()));
}

const QStringList allCultivars = {
    QStringLiteral("Abba/Flevoland"),        QStringLiteral("Jan Bos/Noord-Holland"),
    QStringLiteral("Nova Lux/Drenthe"),      QStringLiteral("Plantgoed Only/Drenthe"),
    QStringLiteral("Priscilla/Drenthe"),     QStringLiteral("Strong Gold/Flevoland"),
    QStringLiteral("Strong Gold/Frankrijk"), QStringLiteral("Telstar/Noord-Holland"),
    QStringLiteral("World/Zeeland"),         QStringLiteral("World's Favourite/Zeeland")};

// Group 3 alone lists three cultivars, and only one of them with stock only. Group 9 lists none,
// giving Totaal 0 Cultivars.
INSTANTIATE_TEST_SUITE_P(
    Cases, CultivarFilterCases,
    ::testing::Values(FilterCase{0, false, allCultivars},
                      FilterCase{3,
                                 false,
                                 {QStringLiteral("Nova Lux/Drenthe"),
                                  QStringLiteral("Plantgoed Only/Drenthe"),
                                  QStringLiteral("Priscilla/Drenthe")}},
                      FilterCase{3, true, {QStringLiteral("Nova Lux/Drenthe")}},
                      FilterCase{0,
                                 true,
                                 {QStringLiteral("Abba/Flevoland"), QStringLiteral("Jan Bos/Noord-Holland"),
                                  QStringLiteral("Nova Lux/Drenthe"), QStringLiteral("Strong Gold/Flevoland"),
                                  QStringLiteral("Telstar/Noord-Holland")}},
                      FilterCase{7, false, {QStringLiteral("Jan Bos/Noord-Holland")}},
                      FilterCase{9, false, {}}));

TEST_F(CultivarFilters, OpeningShowsTheWholeListAndItsCount)
{
    EXPECT_EQ(cultivarList(dmod), allCultivars);
    EXPECT_EQ(countText, QStringLiteral("Totaal 10 Cultivars"));
}

TEST_F(CultivarFilters, ClearingDropsBothConditions)
{
    // Clearing resets the stock flag, switches filtering off entirely and reports the whole list's
    // count again.
    dmod.StockOnlyFilter = true;
    dmod.SetHoofdgroepFilter(3);
    dmod.ClearCultivarFilters();
    EXPECT_FALSE(dmod.StockOnlyFilter);
    EXPECT_FALSE(dmod.tbCdata.Filtered());
    EXPECT_EQ(cultivarList(dmod), allCultivars);
    EXPECT_EQ(countText, QStringLiteral("Totaal 10 Cultivars"));
}

TEST_F(CultivarFilters, StaysOnTheCurrentCultivarWhenItRemainsListed)
{
    ASSERT_TRUE(dmod.tbCdata.Locate(QStringLiteral("Cultivar;Source"),
                                    {QStringLiteral("Priscilla"), QStringLiteral("Drenthe")}));
    dmod.SetHoofdgroepFilter(3);
    EXPECT_EQ(dmod.tbCdata.FieldByName(QStringLiteral("Cultivar"))->AsString(), QStringLiteral("Priscilla"));
}

TEST_F(CultivarFilters, CurrentCultivarFilteredOutLeavesAValidRecord)
{
    ASSERT_TRUE(dmod.tbCdata.Locate(QStringLiteral("Cultivar;Source"),
                                    {QStringLiteral("Telstar"), QStringLiteral("Noord-Holland")}));
    dmod.SetHoofdgroepFilter(3);
    // When the current cultivar is filtered out, the dataset moves to a cultivar that is still
    // listed instead of being left without a record.
    EXPECT_FALSE(dmod.tbCdata.Eof() && dmod.tbCdata.Bof());
    EXPECT_EQ(dmod.tbCdata.FieldByName(QStringLiteral("Hoofdgroep"))->AsInteger(), 3);
    // The size list follows the cultivar that is now current.
    EXPECT_EQ(dmod.tbCsizes.FieldByName(QStringLiteral("Cultivar"))->AsString(),
              dmod.tbCdata.FieldByName(QStringLiteral("Cultivar"))->AsString());
}

TEST_F(CultivarFilters, NoCountTextWithoutTheCultivarDataWindow)
{
    // After unregistering, filter changes send no count text; countText is cleared so the value
    // left by SetUp cannot pass the check.
    dmod.UnregisterCdataWindow();
    countText.clear();
    dmod.SetHoofdgroepFilter(3);
    EXPECT_TRUE(countText.isEmpty());
}

struct QuoteCase {
    const char *cultivar;
    QStringList expected;
};

class QuotedNames : public CultivarFilters, public ::testing::WithParamInterface<QuoteCase> {};

TEST_P(QuotedNames, SelectExactlyThatCultivar)
{
    // The quoted value goes between single quotes in the expression, so an apostrophe in a name
    // must not end the text. World's Favourite must match only itself, and World must not match it
    // either.
    const QString expression = QStringLiteral("Cultivar = '%1'")
                                   .arg(TDMod::QuoteFilterValue(QString::fromUtf8(GetParam().cultivar)));
    dmod.tbCdata.SetFilter(expression);
    dmod.tbCdata.SetFiltered(true);
    EXPECT_EQ(cultivarList(dmod), GetParam().expected) << expression.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Names, QuotedNames,
    ::testing::Values(QuoteCase{"World's Favourite", {QStringLiteral("World's Favourite/Zeeland")}},
                      QuoteCase{"World", {QStringLiteral("World/Zeeland")}},
                      // A value can never widen the query.
                      QuoteCase{"World' OR Cultivar <> '", {}}, QuoteCase{"x') OR ('1' = '1", {}}));

} // namespace
