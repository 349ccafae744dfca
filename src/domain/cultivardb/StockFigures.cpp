/*
 * Derives the figures shown for one size record from its raw stock values, and gathers a
 * cultivar's two stock flags over its sizes. ComputeSizeStock calls PgFusten for the container
 * count and UnitsNeeded for each box and tray count. Both give no value where the per-container
 * quantity is unusable, and toInt32 turns an out-of-range count into no value rather than a
 * wrapped one.
 */
#include "domain/cultivardb/StockFigures.h"

#include "domain/cultivardb/PeriodRules.h"

#include <cmath>
#include <limits>

namespace kv {

namespace {
std::optional<qint32> toInt32(double value)
{
    // NaN, infinity and anything outside the 32-bit range give no value; a value inside the range
    // is truncated toward zero by the cast.
    if (!std::isfinite(value) || value < std::numeric_limits<qint32>::min() ||
        value > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return static_cast<qint32>(value);
}
} // namespace

std::optional<double> PgFusten(std::optional<double> voorraad, std::optional<double> perfust)
{
    const double per = perfust.value_or(0);
    if (per <= StockZero)
        return std::nullopt;
    // A missing stock counts as 0, so 0 containers rather than none; stock 250 at 100 per
    // container gives 2.5.
    return voorraad.value_or(0) / per;
}

std::optional<qint32> UnitsNeeded(std::optional<qint64> aantal, std::optional<qint64> perUnit)
{
    const qint64 per = perUnit.value_or(0);
    // With 100 per box, 1001 bulbs give 10.01 + 0.49999999, which rounds to 11, while exactly 1000
    // gives 10.49999999 and stays 10.
    if (per < 1)
        return std::nullopt;
    // The offset turns rounding to nearest into rounding up for any real remainder.
    return toInt32(
        RoundHalfEven(static_cast<double>(aantal.value_or(0)) / static_cast<double>(per) + 0.49999999));
}

SizeStockFigures ComputeSizeStock(const SizeStockInput &in)
{
    SizeStockFigures out;
    out.pgFusten = PgFusten(in.pgVoorraad, in.pgPerfust);
    if (out.pgFusten) {
        // Stock 250 at 100 per container gives 2.5 containers, 3 in use, and 0.5 × 100 = 50 in the
        // last one; exactly 200 leaves a remainder of 0, so pgRestfustqty stays empty.
        out.pgFustenUsed = toInt32(RoundHalfEven(*out.pgFusten + 0.499999999));
        double whole = 0;
        const double rest = std::modf(*out.pgFusten, &whole) * in.pgPerfust.value_or(0);
        if (rest > StockZero)
            out.pgRestfustqty = rest;
    }
    // Missing values count as 0 and nothing is clamped, so more booked than in stock gives a
    // negative remainder.
    out.pgResterend = in.pgVoorraad.value_or(0) - in.pgGeboekt.value_or(0);
    out.resterend = in.aantal.value_or(0) - in.geboekt.value_or(0);
    out.nboxes = UnitsNeeded(in.aantal, in.nperbox);
    out.ntrays = UnitsNeeded(in.aantal, in.npertray);
    out.ntraysW = UnitsNeeded(in.aantal, in.npertrayW);
    out.ntraysIce = UnitsNeeded(in.aantal, in.npertrayIce);
    return out;
}

// Only ever sets a flag and never clears it, so one fresh CultivarStockFlags is needed per
// cultivar; a size counts when its value is above zero.
void CultivarStockFlags::addSize(std::optional<double> sizePgVoorraad, std::optional<qint64> sizeAantal)
{
    if (sizePgVoorraad.value_or(0) > StockZero)
        pgVoorraad = true;
    if (sizeAantal.value_or(0) > 0)
        broeivoorraad = true;
}

} // namespace kv
