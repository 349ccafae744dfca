#pragma once

#include <QtGlobal>
#include <optional>

namespace kv {

// The stock of one size record: forcing bulbs counted in pieces, planting material in
// its unit, packed in containers. A missing value counts as 0.
struct SizeStockInput {
    std::optional<qint64> aantal;
    std::optional<qint64> geboekt;
    std::optional<qint64> nperbox;
    std::optional<qint64> npertray;
    std::optional<qint64> npertrayW;
    std::optional<qint64> npertrayIce;
    std::optional<double> pgVoorraad;
    std::optional<double> pgPerfust;
    std::optional<double> pgGeboekt;
};

// What the grower sees derived from that stock; a missing value shows empty.
struct SizeStockFigures {
    qint64 resterend = 0;                // forcing bulbs remaining
    std::optional<qint32> nboxes;        // dry-cooling boxes for the stock
    std::optional<qint32> ntrays;        // planting trays, soil forcing
    std::optional<qint32> ntraysW;       // planting trays, water forcing
    std::optional<qint32> ntraysIce;     // planting trays, ice tulips
    double pgResterend = 0;              // planting material remaining
    std::optional<double> pgFusten;      // containers in stock, fractional
    std::optional<qint32> pgFustenUsed;  // containers in use, the last one partly filled
    std::optional<double> pgRestfustqty; // quantity in that last container
};

// A float at or below this counts as zero.
constexpr double StockZero = 1e-15;

SizeStockFigures ComputeSizeStock(const SizeStockInput &in);

// Containers in stock: stock over quantity per container; none without a usable quantity.
std::optional<double> PgFusten(std::optional<double> voorraad, std::optional<double> perfust);

// Boxes or trays needed for a number of bulbs, the last one partly filled; none when the
// count per box or tray is below 1 or the result does not fit a 32-bit count.
std::optional<qint32> UnitsNeeded(std::optional<qint64> aantal, std::optional<qint64> perUnit);

// The two stock flags of a cultivar, gathered over its size records: planting material
// in stock somewhere, forcing bulbs in stock somewhere (total stock, not the remainder).
struct CultivarStockFlags {
    bool pgVoorraad = false;
    bool broeivoorraad = false;

    void addSize(std::optional<double> sizePgVoorraad, std::optional<qint64> sizeAantal);
    bool complete() const { return pgVoorraad && broeivoorraad; }
};

} // namespace kv
