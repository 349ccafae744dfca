/*
 * Tests of the stock figures and stock flags of the cultivar data module. They run against a fresh
 * database under the alias "KELVA". Each test moves tbCdata to a cultivar, and the size fields are
 * then read from tbCsizes, which the tests expect to follow the current cultivar. Calculated
 * figures are checked as soon as a cultivar is reached, and again after an Edit/Post of stored
 * quantities. The stored flags PGvoorraad and Broeivoorraad on tbCdata are checked after a post on
 * a size.
 */
#include "CultivarDbEnv.h"

#include "domain/cultivardb/TDMod.h"

#include <gtest/gtest.h>

using namespace kv;
using namespace kv::test;

namespace {

class StockRules : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The alias is defined before DataModuleCreate is called, so the module is created with
        // "KELVA" already naming the fresh database.
        env.defineAlias(QStringLiteral("KELVA"), env.makeDatabase(QStringLiteral("kelva")));
        dmod.DataModuleCreate();
    }
    void goToCultivar(const QString &cultivar, const QString &source)
    {
        // ASSERT_TRUE inside a helper only leaves this helper, so a failed Locate does not stop
        // the calling test by itself.
        ASSERT_TRUE(dmod.tbCdata.Locate(QStringLiteral("Cultivar;Source"), {cultivar, source}));
    }
    // Reads a field of the size row that tbCsizes is on at the moment, so the result depends on
    // the last goToCultivar or Locate.
    TField *size(const char *name) { return dmod.tbCsizes.FieldByName(QString::fromLatin1(name)); }
    // Reads a stored flag from the current cultivar row, not from the size.
    bool flag(const char *name) { return dmod.tbCdata.FieldByName(QString::fromLatin1(name))->AsBoolean(); }

    CultivarDbEnv env;
    TDMod dmod;
};

TEST_F(StockRules, CalculatedFiguresOfTheCurrentSize)
{
    // Nova Lux 10/11: Aantal 1001, Nperbox 4, Npertray 100, no water or ice trays.
    goToCultivar(QStringLiteral("Nova Lux"), QStringLiteral("Drenthe"));
    // Both counts round up: 1001 / 100 = 10.01 gives 11 trays, and 1001 / 4 = 250.25 gives 251
    // boxes.
    EXPECT_EQ(size("Ntrays")->AsInteger(), 11);
    EXPECT_EQ(size("Nboxes")->AsInteger(), 251);
    // Without water or ice trays these figures stay null rather than zero, and so does PG_fusten
    // when there is no planting material.
    EXPECT_TRUE(size("Ntrays_w")->IsNull());
    EXPECT_TRUE(size("Ntrays_ice")->IsNull());
    EXPECT_EQ(size("Resterend")->AsInteger(), 1001);
    EXPECT_TRUE(size("PG_fusten")->IsNull());

    // Strong Gold: Aantal 50000, Geboekt 12500.
    goToCultivar(QStringLiteral("Strong Gold"), QStringLiteral("Flevoland"));
    // Resterend is Aantal minus Geboekt: 50000 - 12500 = 37500.
    EXPECT_EQ(size("Resterend")->AsInteger(), 37500);
    EXPECT_EQ(size("Ntrays")->AsInteger(), 500);
    EXPECT_EQ(size("Ntrays_ice")->AsInteger(), 556);
    EXPECT_EQ(size("Nboxes")->AsInteger(), 67);
}

TEST_F(StockRules, ContainerFiguresFollowEdits)
{
    // Plantgoed Only 7/8: PG_voorraad 1250, PG_perfust 500, PG_geboekt 250.
    goToCultivar(QStringLiteral("Plantgoed Only"), QStringLiteral("Drenthe"));
    // 1250 / 500 = 2.5 containers, which takes 3 containers in use. The last one holds 1250 - 2 *
    // 500 = 250, and PG_Resterend is 1250 - 250 booked = 1000.
    EXPECT_DOUBLE_EQ(size("PG_fusten")->AsFloat(), 2.5);
    EXPECT_EQ(size("PG_fustenused")->AsInteger(), 3);
    EXPECT_DOUBLE_EQ(size("PG_restfustqty")->AsFloat(), 250);
    EXPECT_DOUBLE_EQ(size("PG_Resterend")->AsFloat(), 1000);
    // The display uses a comma as the decimal separator.
    EXPECT_EQ(size("PG_fusten")->DisplayText(), QStringLiteral("2,5"));

    dmod.tbCsizes.Edit();
    size("PG_voorraad")->SetAsFloat(1000);
    dmod.tbCsizes.Post();
    // 1000 / 500 = 2 whole containers, so no container is partly filled and PG_restfustqty becomes
    // null instead of 0.
    EXPECT_DOUBLE_EQ(size("PG_fusten")->AsFloat(), 2);
    EXPECT_EQ(size("PG_fustenused")->AsInteger(), 2);
    EXPECT_TRUE(size("PG_restfustqty")->IsNull());

    dmod.tbCsizes.Edit();
    size("Aantal")->Clear();
    size("Geboekt")->SetAsInteger(250);
    dmod.tbCsizes.Post();
    // A cleared Aantal counts as zero, so 0 - 250 gives a negative rest rather than null.
    EXPECT_EQ(size("Resterend")->AsInteger(), -250);
}

TEST_F(StockRules, AllSizesHaveTheirContainerFigures)
{
    ASSERT_TRUE(dmod.tbAllCsizes.Locate(QStringLiteral("Cultivar"), QStringLiteral("Plantgoed Only")));
    // The all-sizes table carries the same container figures. Its field is spelled PG_resterend
    // here.
    EXPECT_DOUBLE_EQ(dmod.tbAllCsizes.FieldByName(QStringLiteral("PG_fusten"))->AsFloat(), 2.5);
    EXPECT_DOUBLE_EQ(dmod.tbAllCsizes.FieldByName(QStringLiteral("PG_resterend"))->AsFloat(), 1000);
    // Period fields of all sizes are plain stored days.
    ASSERT_TRUE(dmod.tbAllCsizes.Locate(QStringLiteral("Cultivar"), QStringLiteral("Abba")));
    EXPECT_EQ(dmod.tbAllCsizes.FieldByName(QStringLiteral("Dk_p1"))->DisplayText(), QStringLiteral("98"));
}

struct FlagCase {
    const char *title;
    std::optional<qint64> aantal;
    std::optional<double> pgVoorraad;
    std::optional<qint64> geboekt;
    bool pgFlag;
    bool broeiFlag;
};

// Lets gtest print a case by its title instead of dumping the struct's bytes in failure messages.
void PrintTo(const FlagCase &c, std::ostream *os)
{
    *os << c.title;
}

class StockFlagsAfterPost : public StockRules, public ::testing::WithParamInterface<FlagCase> {};

TEST_P(StockFlagsAfterPost, FollowTheOnlySize)
{
    // Priscilla has one size and no stock at all.
    goToCultivar(QStringLiteral("Priscilla"), QStringLiteral("Drenthe"));
    ASSERT_FALSE(flag("PGvoorraad"));
    ASSERT_FALSE(flag("Broeivoorraad"));
    const FlagCase &c = GetParam();
    dmod.tbCsizes.Edit();
    // An empty optional is written as a null QVariant, which clears the field.
    size("Aantal")->SetValue(c.aantal ? QVariant(*c.aantal) : QVariant());
    size("PG_voorraad")->SetValue(c.pgVoorraad ? QVariant(*c.pgVoorraad) : QVariant());
    size("Geboekt")->SetValue(c.geboekt ? QVariant(*c.geboekt) : QVariant());
    dmod.tbCsizes.Post();
    EXPECT_EQ(flag("PGvoorraad"), c.pgFlag);
    EXPECT_EQ(flag("Broeivoorraad"), c.broeiFlag);
    // The flags are stored, not only shown.
    dmod.tbCdata.Refresh();
    goToCultivar(QStringLiteral("Priscilla"), QStringLiteral("Drenthe"));
    EXPECT_EQ(flag("Broeivoorraad"), c.broeiFlag);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StockFlagsAfterPost,
    ::testing::Values(FlagCase{"planting material only", 0, 0.5, 0, true, false},
                      FlagCase{"forcing bulbs only", 2000, std::nullopt, 0, false, true},
                      FlagCase{"all booked off still counts", 2000, 0, 2000, false, true},
                      FlagCase{"both", 1, 10, std::nullopt, true, true},
                      FlagCase{"nothing", std::nullopt, std::nullopt, std::nullopt, false, false}));

TEST_F(StockRules, StockOnlyFilterFollowsTheFlagsAfterAPost)
{
    goToCultivar(QStringLiteral("Priscilla"), QStringLiteral("Drenthe"));
    dmod.tbCsizes.Edit();
    size("PG_voorraad")->SetAsFloat(0.5);
    dmod.tbCsizes.Post();
    // StockOnlyFilter is set before SetHoofdgroepFilter is called, and the listing below is taken
    // after that call.
    dmod.StockOnlyFilter = true;
    dmod.SetHoofdgroepFilter(3);
    QStringList listed;
    for (dmod.tbCdata.First(); !dmod.tbCdata.Eof(); dmod.tbCdata.Next())
        listed << dmod.tbCdata.FieldByName(QStringLiteral("Cultivar"))->AsString();
    // Priscilla was just given planting-material stock, yet only Nova Lux is expected in this
    // list.
    EXPECT_EQ(listed, QStringList{QStringLiteral("Nova Lux")});
}

TEST_F(StockRules, FlagsStayOnTheSizeThatWasPosted)
{
    // Abba has two sizes; posting the second walks all sizes and comes back to it.
    goToCultivar(QStringLiteral("Abba"), QStringLiteral("Flevoland"));
    ASSERT_TRUE(dmod.tbCsizes.Locate(QStringLiteral("Size"), QStringLiteral("12/+")));
    dmod.tbCsizes.Edit();
    size("Aantal")->SetAsInteger(500);
    dmod.tbCsizes.Post();
    // After the post, the size cursor must be back on "12/+" even though all sizes were walked.
    EXPECT_EQ(size("Size")->AsString(), QStringLiteral("12/+"));
    EXPECT_TRUE(flag("Broeivoorraad"));
    EXPECT_FALSE(flag("PGvoorraad"));
}

} // namespace
