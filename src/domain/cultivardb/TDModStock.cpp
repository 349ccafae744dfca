// The derived stock figures of the cultivar data module: remaining stock, boxes and
// trays, containers of planting material, the main-group abbreviation, and the two stock
// flags of a cultivar kept up to date after every change of one of its sizes.
#include "domain/cultivardb/CodeTables.h"
#include "domain/cultivardb/CultivarFields.h"
#include "domain/cultivardb/StockFigures.h"
#include "domain/cultivardb/TDMod.h"

#include <limits>

namespace kv {

namespace {

// An empty field gives no value rather than zero, so the stock computation can tell a missing
// figure from a nought.
std::optional<qint64> intOf(const TField *field)
{
    return field->IsNull() ? std::nullopt : std::optional<qint64>(field->Value().toLongLong());
}

std::optional<double> floatOf(const TField *field)
{
    return field->IsNull() ? std::nullopt : std::optional<double>(field->AsFloat());
}

std::optional<qint64> intOf(TDataSet *dataSet, const char *name)
{
    return intOf(dataSet->FieldByName(QString::fromLatin1(name)));
}

std::optional<double> floatOf(TDataSet *dataSet, const char *name)
{
    return floatOf(dataSet->FieldByName(QString::fromLatin1(name)));
}

// An empty optional clears the field instead of writing zero, so a figure that cannot be computed
// shows as empty.
template <typename T> void put(TDataSet *dataSet, const char *name, std::optional<T> value)
{
    TField *field = dataSet->FieldByName(QString::fromLatin1(name));
    if (value)
        field->SetValue(QVariant::fromValue(*value));
    else
        field->Clear();
}

} // namespace

void TDMod::tbCdataCalcFields(TDataSet *dataSet)
{
    // The abbreviation is derived from the integer main-group code on each calculation, so it is
    // never stored and always follows the current code.
    dataSet->FieldByName(QStringLiteral("HoofdGroepAfk"))
        ->SetAsString(HoofdgroepAbbreviation(dataSet->FieldByName(CultivarField::Hoofdgroep)->AsInteger()));
}

void TDMod::tbCsizesCalcFields(TDataSet *dataSet)
{
    // Every input is read as an optional, so empty fields reach ComputeSizeStock as absent rather
    // than as zero.
    SizeStockInput in;
    in.aantal = intOf(dataSet, "Aantal");
    in.geboekt = intOf(dataSet, "Geboekt");
    in.nperbox = intOf(dataSet, "Nperbox");
    in.npertray = intOf(dataSet, "Npertray");
    in.npertrayW = intOf(dataSet, "Npertray_w");
    in.npertrayIce = intOf(dataSet, "Npertray_ice");
    in.pgVoorraad = floatOf(dataSet, "PG_voorraad");
    in.pgPerfust = floatOf(dataSet, "PG_perfust");
    in.pgGeboekt = floatOf(dataSet, "PG_geboekt");
    const SizeStockFigures out = ComputeSizeStock(in);

    put(dataSet, "PG_fusten", out.pgFusten);
    put(dataSet, "PG_fustenused", out.pgFustenUsed);
    put(dataSet, "PG_restfustqty", out.pgRestfustqty);
    // Unlike the other outputs, the remaining planting-material figure is always written; it is
    // wrapped here only to fit put.
    put(dataSet, "PG_Resterend", std::optional<double>(out.pgResterend));
    // Within the 32-bit range the figure is defined; beyond it the field stays empty.
    const bool fits = out.resterend >= std::numeric_limits<qint32>::min() &&
                      out.resterend <= std::numeric_limits<qint32>::max();
    put(dataSet, "Resterend", fits ? std::optional<qint32>(qint32(out.resterend)) : std::nullopt);
    put(dataSet, "Nboxes", out.nboxes);
    put(dataSet, "Ntrays", out.ntrays);
    put(dataSet, "Ntrays_w", out.ntraysW);
    put(dataSet, "Ntrays_ice", out.ntraysIce);
}

void TDMod::tbAllCsizesCalcFields(TDataSet *dataSet)
{
    const std::optional<double> voorraad = floatOf(dataSet, "PG_voorraad");
    put(dataSet, "PG_fusten", PgFusten(voorraad, floatOf(dataSet, "PG_perfust")));
    // Missing stock or booked amounts count as zero here. For example, stock 12.5 with booked
    // empty gives 12.5, and both empty give 0.
    put(dataSet, "PG_resterend",
        std::optional<double>(voorraad.value_or(0) - floatOf(dataSet, "PG_geboekt").value_or(0)));
}

void TDMod::tbCsizesAfterPost(TDataSet *)
{
    // With the once-per-cultivar option on, the flags are computed once and then kept. With it
    // off, stockFlagsCurrent_ is set back to false, so every size post recomputes them.
    if (stockFlagsOncePerCultivar_ && stockFlagsCurrent_)
        return;
    UpdateStockFlags();
    stockFlagsCurrent_ = stockFlagsOncePerCultivar_;
}

void TDMod::UpdateStockFlags()
{
    // A closed or empty cultivar table has no record to flag.
    if (!tbCdata.Active() || tbCdata.IsEmpty())
        return;
    // A cultivar locked by another user keeps its flags; its edit-error rule reports it.
    tbCdata.Edit();
    TField *pgVoorraad = tbCdata.FieldByName(CultivarField::PGvoorraad);
    TField *broeivoorraad = tbCdata.FieldByName(CultivarField::Broeivoorraad);
    pgVoorraad->SetAsBoolean(false);
    broeivoorraad->SetAsBoolean(false);
    const CultivarStockFlags flags = StockFlagsOfSizes();
    pgVoorraad->SetAsBoolean(flags.pgVoorraad);
    broeivoorraad->SetAsBoolean(flags.broeivoorraad);
    tbCdata.Post();
}

CultivarStockFlags TDMod::StockFlagsOfSizes()
{
    CultivarStockFlags flags;
    const TField *pgVoorraad = tbCsizes.FieldByName(QStringLiteral("PG_voorraad"));
    const TField *aantal = tbCsizes.FieldByName(QStringLiteral("Aantal"));
    // The scan moves the size cursor. The bookmark puts it back on the size the user had, and
    // DisableControls keeps bound controls from following each step.
    const TBookmark bookmark = tbCsizes.GetBookmark();
    tbCsizes.DisableControls();
    try {
        // The loop stops early once flags.complete() reports that both flags are decided, so later
        // sizes are not read.
        for (tbCsizes.First(); !tbCsizes.Eof() && !flags.complete(); tbCsizes.Next())
            flags.addSize(floatOf(pgVoorraad), intOf(aantal));
        if (tbCsizes.BookmarkValid(bookmark))
            tbCsizes.GotoBookmark(bookmark);
    } catch (...) {
        tbCsizes.EnableControls();
        throw;
    }
    tbCsizes.EnableControls();
    return flags;
}

} // namespace kv
