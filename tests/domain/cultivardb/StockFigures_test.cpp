/*
 * Checks the stock arithmetic for one size: how many boxes or trays a count needs, how planting
 * material splits into containers, what stock remains, and which cultivar stock flags a set of
 * sizes turns on. Parameterised cases call UnitsNeeded and ComputeSizeStock directly.
 * CultivarStockFlags is fed size by size through addSize, and its two flags are read afterwards.
 */
#include "domain/cultivardb/StockFigures.h"

#include <gtest/gtest.h>

using namespace kv;

// One UnitsNeeded case: a count, the number that fits one unit, and the expected unit count, where
// nullopt means no figure.
struct StockUnitsCase {
    std::optional<qint64> aantal;
    std::optional<qint64> perUnit;
    std::optional<qint32> expected;
};

class UnitsNeededTest : public ::testing::TestWithParam<StockUnitsCase> {};

TEST_P(UnitsNeededTest, RoundsUpToWholeBoxesAndTrays)
{
    const StockUnitsCase &c = GetParam();
    EXPECT_EQ(UnitsNeeded(c.aantal, c.perUnit), c.expected);
}

// The count is divided by the per-unit number and rounded up: 1001 by 100 gives 10.01, so 11, and
// 10 by 4 gives 3. A missing count counts as 0 and gives 0. A zero, negative or missing divisor
// gives no figure, and so does a result of 2^40, which is beyond the qint32 range.
INSTANTIATE_TEST_SUITE_P(Cases, UnitsNeededTest,
                         ::testing::Values(StockUnitsCase{1000, 100, 10}, StockUnitsCase{1001, 100, 11},
                                           StockUnitsCase{1000, 0, std::nullopt},
                                           StockUnitsCase{1000, -5, std::nullopt},
                                           StockUnitsCase{1000, std::nullopt, std::nullopt},
                                           StockUnitsCase{10, 4, 3}, StockUnitsCase{8, 4, 2},
                                           StockUnitsCase{std::nullopt, 4, 0}, StockUnitsCase{0, 4, 0},
                                           StockUnitsCase{2, 4, 1}, StockUnitsCase{1, 1, 1},
                                           StockUnitsCase{qint64(1) << 40, 1, std::nullopt}));

struct StockContainerCase {
    std::optional<double> voorraad;
    std::optional<double> perfust;
    std::optional<double> fusten;
    std::optional<qint32> used;
    std::optional<double> rest;
};

class ContainerFigures : public ::testing::TestWithParam<StockContainerCase> {};

// Only the stock and the amount per container are set. Presence is asserted before values, so a
// figure where none is expected fails instead of being compared.
TEST_P(ContainerFigures, SplitPlantingMaterialIntoContainers)
{
    const StockContainerCase &c = GetParam();
    SizeStockInput in;
    in.pgVoorraad = c.voorraad;
    in.pgPerfust = c.perfust;
    const SizeStockFigures out = ComputeSizeStock(in);
    ASSERT_EQ(out.pgFusten.has_value(), c.fusten.has_value());
    if (c.fusten) {
        EXPECT_DOUBLE_EQ(*out.pgFusten, *c.fusten);
    }
    EXPECT_EQ(out.pgFustenUsed, c.used);
    ASSERT_EQ(out.pgRestfustqty.has_value(), c.rest.has_value());
    if (c.rest) {
        EXPECT_DOUBLE_EQ(*out.pgRestfustqty, *c.rest);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ContainerFigures,
    ::testing::Values(StockContainerCase{1250, 500, 2.5, 3, 250},
                      StockContainerCase{1000, 500, 2, 2, std::nullopt},
                      // An odd whole number of containers stays: rounding up, never half to even.
                      StockContainerCase{1500, 500, 3, 3, std::nullopt},
                      StockContainerCase{0, 500, 0, 0, std::nullopt},
                      StockContainerCase{std::nullopt, 500, 0, 0, std::nullopt},
                      StockContainerCase{1250, 0, std::nullopt, std::nullopt, std::nullopt},
                      StockContainerCase{1250, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
                      StockContainerCase{1250, -500, std::nullopt, std::nullopt, std::nullopt},
                      StockContainerCase{1250, 1e-16, std::nullopt, std::nullopt, std::nullopt},
                      StockContainerCase{10.5, 4, 2.625, 3, 2.5}));

// Nulls count as zero on either side of the subtraction. With only 250 booked, the remainder is 0
// - 250 = -250; once 1000 are present it is 750. The planting-material remainder works the same
// way: 12.5 - 2.5 = 10.
TEST(SizeStock, RemainingStockCountsNullsAsZero)
{
    SizeStockInput in;
    in.geboekt = 250;
    in.pgVoorraad = 12.5;
    EXPECT_EQ(ComputeSizeStock(in).resterend, -250);
    EXPECT_DOUBLE_EQ(ComputeSizeStock(in).pgResterend, 12.5);
    in.aantal = 1000;
    in.pgGeboekt = 2.5;
    EXPECT_EQ(ComputeSizeStock(in).resterend, 750);
    EXPECT_DOUBLE_EQ(ComputeSizeStock(in).pgResterend, 10);
}

// Each count rounds up with its own divisor: 1000 bulbs make 2 boxes of 750, 10 trays of 100 and 9
// water trays of 120 (8.33 rounded up). An ice tray size of 0 gives no ice tray count.
TEST(SizeStock, EachTrayCountFollowsItsOwnMethod)
{
    SizeStockInput in;
    in.aantal = 1000;
    in.nperbox = 750;
    in.npertray = 100;
    in.npertrayW = 120;
    in.npertrayIce = 0;
    const SizeStockFigures out = ComputeSizeStock(in);
    EXPECT_EQ(out.nboxes, 2);
    EXPECT_EQ(out.ntrays, 10);
    EXPECT_EQ(out.ntraysW, 9);
    EXPECT_EQ(out.ntraysIce, std::nullopt);
}

struct StockFlagsCase {
    std::vector<std::pair<std::optional<double>, std::optional<qint64>>> sizes;
    bool pgVoorraad;
    bool broeivoorraad;
};

class StockFlags : public ::testing::TestWithParam<StockFlagsCase> {};

TEST_P(StockFlags, FollowTheTotalStockOfAnySize)
{
    CultivarStockFlags flags;
    for (const auto &[pg, aantal] : GetParam().sizes)
        flags.addSize(pg, aantal);
    EXPECT_EQ(flags.pgVoorraad, GetParam().pgVoorraad);
    EXPECT_EQ(flags.broeivoorraad, GetParam().broeivoorraad);
}

// A flag turns on only when some size holds positive stock of its kind. Nulls, a negative count
// and an amount as small as 1e-16 leave both flags off. In the last case, different sizes supply
// each flag.
INSTANTIATE_TEST_SUITE_P(Cases, StockFlags,
                         ::testing::Values(StockFlagsCase{{{0.5, 0}}, true, false},
                                           StockFlagsCase{{}, false, false},
                                           StockFlagsCase{{{std::nullopt, std::nullopt}}, false, false},
                                           StockFlagsCase{{{0, 1}}, false, true},
                                           StockFlagsCase{{{1e-16, -5}}, false, false},
                                           StockFlagsCase{{{0, 0}, {2.0, 0}, {0, 300}}, true, true}));
