/*
 * Fills an empty cultivar database with generated records for load tests. Create makes the tables,
 * refuses any that already holds records, then drives four TableRecordWriters under one
 * transaction: the Sizes table first, then per cultivar its Csizes rows, a 7/8 planting-size row,
 * three Cstdoogst rows and finally its Cdata row, whose stock flags summarise the sizes just
 * written. All variation comes from one QRandomGenerator seeded with the caller's seed and drawn
 * in a fixed order, so the same seed and count give the same records.
 */
#include "domain/cultivardb/GeneratedDatabase.h"

#include "domain/cultivardb/CultivarSchema.h"
#include "domain/cultivardb/TableRecordWriter.h"
#include "engine/database/TDatabase.h"
#include "engine/schema/TTableCatalog.h"
#include "engine/storage/SqlStatement.h"
#include "platform/core/Exceptions.h"

#include <QDate>
#include <QRandomGenerator>

namespace kv {

namespace {

// One size kind: its name, its per-box and per-tray counts, and the tray count written to
// Npertray_w.
struct SizeKind {
    const char *size;
    int nperbox;
    int npertray;
    int npertrayW;
};

// A cultivar uses the first two to four of these in order, so 10/11 and 11/12 always appear and
// 12/13 only with four sizes.
const SizeKind sizeKinds[] = {
    {"10/11", 1000, 110, 100}, {"11/12", 750, 100, 95}, {"12/+", 500, 90, 85}, {"12/13", 600, 95, 90}};

} // namespace

GeneratedDatabase::Counts GeneratedDatabase::Create(const QString &databaseName, int cultivars, quint32 seed)
{
    if (cultivars < 0)
        throw EDatabaseError(QStringLiteral("The number of cultivars cannot be negative"));
    CultivarSchema::CreateCultivarDatabase(databaseName);
    const std::shared_ptr<TDatabase> held = TDatabase::acquire(databaseName);
    TDatabase &database = *held;
    TTableCatalog catalog(database);
    for (const TTableDef &def : CultivarSchema::CultivarTables())
        if (catalog.recordCount(def.tableName) > 0)
            throw EDatabaseError(QStringLiteral("%1 already holds records").arg(def.tableName));

    TableRecordWriter sizes(database, catalog.definition(CultivarSchema::SizesTable));
    TableRecordWriter cdata(database, catalog.definition(CultivarSchema::CdataTable));
    TableRecordWriter csizes(database, catalog.definition(CultivarSchema::CsizesTable));
    TableRecordWriter cstdoogst(database, catalog.definition(CultivarSchema::CstdoogstTable));
    // Field names are given as Latin-1 literals and converted here.
    const auto set = [](TableRecordWriter &writer, const char *field, const QVariant &value) {
        writer.set(QString::fromLatin1(field), value);
    };

    QRandomGenerator random(seed);
    Counts counts;
    SqlTransaction transaction(database);

    // Sizes gets the four kinds with QtyUnit 1 and Gebruikstype 0, then 7/8 with QtyUnit 0 and
    // Gebruikstype 1, the size the planting rows below use.
    for (const SizeKind &kind : sizeKinds) {
        set(sizes, "Size", QString::fromLatin1(kind.size));
        set(sizes, "QtyUnit", 1);
        set(sizes, "Gebruikstype", 0);
        sizes.append();
    }
    set(sizes, "Size", QStringLiteral("7/8"));
    set(sizes, "QtyUnit", 0);
    set(sizes, "Gebruikstype", 1);
    sizes.append();

    const int cooling[] = {98, 105, 112, 119};
    const int greenhouse[] = {28, 24, 21, 19};
    // The grower sees only day and month of the earliest G-stage; a fixed year keeps the
    // database of one seed the same on every day it is generated.
    const QDate gstageBase(2000, 8, 22);
    for (int n = 1; n <= cultivars; ++n) {
        // Six zero-padded digits, e.g. n = 42 gives "Testcultivar 000042"; the source cycles
        // through Herkomst 1 to 7, and n = 7 gives Herkomst 1.
        const QString cultivar = QStringLiteral("Testcultivar %1").arg(n, 6, 10, QLatin1Char('0'));
        const QString source = QStringLiteral("Herkomst %1").arg(n % 7 + 1);
        // bounded(3) gives 0..2, so 2 to 4 sizes; shift is -7..7 and moves every Dk_p value of
        // this cultivar by the same amount.
        const int sizeCount = 2 + int(random.bounded(3));
        const int shift = int(random.bounded(15)) - 7;
        bool broeivoorraad = false;

        for (int s = 0; s < sizeCount; ++s) {
            const SizeKind &kind = sizeKinds[s];
            set(csizes, "Cultivar", cultivar);
            set(csizes, "Source", source);
            set(csizes, "Size", QString::fromLatin1(kind.size));
            set(csizes, "Status", QStringLiteral("DLV/LBO"));
            // One size in three has stock, 25000 times 1..8, so 25000 to 200000; the second draw
            // happens only in that case, which is part of the fixed draw order.
            const qint64 aantal = random.bounded(3) == 0 ? 25000 * (1 + random.bounded(8)) : 0;
            broeivoorraad = broeivoorraad || aantal > 0;
            set(csizes, "Aantal", aantal);
            set(csizes, "Geboekt", 0);
            set(csizes, "Nperbox", kind.nperbox);
            set(csizes, "Npertray", kind.npertray);
            set(csizes, "Npertray_w", kind.npertrayW);
            set(csizes, "DnaG20", 7 * (1 + random.bounded(6)));
            set(csizes, "DnaG20_w", 7 * (1 + random.bounded(6)));
            for (int p = 0; p < 4; ++p) {
                csizes.set(QStringLiteral("Dk_p%1").arg(p + 1), cooling[p] + shift);
                // s / 2 is integer division, so the first two sizes keep the base Kd values and
                // the third and fourth get one less; with shift -7, Dk_p1 is 91 and Dk_p1_w is 98.
                csizes.set(QStringLiteral("Kd_p%1").arg(p + 1), greenhouse[p] - s / 2);
                csizes.set(QStringLiteral("Dk_p%1_w").arg(p + 1), cooling[p] + shift + 7);
                csizes.set(QStringLiteral("Kd_p%1_w").arg(p + 1), greenhouse[p] - 3);
            }
            set(csizes, "Gstagemin", gstageBase.addDays(random.bounded(18)));
            set(csizes, "Prijs", 0.12 + 0.03 * s);
            csizes.append();
            ++counts.sizes;
        }

        // The planting size with its standard harvest expectations.
        const double pgVoorraad = random.bounded(2) ? 1250.0 : 0.0;
        set(csizes, "Cultivar", cultivar);
        set(csizes, "Source", source);
        set(csizes, "Size", QStringLiteral("7/8"));
        set(csizes, "PG_voorraad", pgVoorraad);
        set(csizes, "PG_perfust", 500.0);
        set(csizes, "PG_unit", 0);
        csizes.append();
        // counts.sizes includes this planting-size row, so a cultivar with three sizes adds 4.
        ++counts.sizes;
        // One harvest record for each of the first three size kinds, with StdQty_per_m2 of 40, 50
        // or 60 plus 0..19.
        for (int s = 0; s < 3; ++s) {
            set(cstdoogst, "Cultivar", cultivar);
            set(cstdoogst, "Source", source);
            set(cstdoogst, "Size", QStringLiteral("7/8"));
            set(cstdoogst, "OogstSize", QString::fromLatin1(sizeKinds[s].size));
            set(cstdoogst, "Qtyunit", 1);
            set(cstdoogst, "StdQty_per_m2", 40.0 + 10 * s + random.bounded(20));
            cstdoogst.append();
            ++counts.harvestRecords;
        }

        set(cdata, "Cultivar", cultivar);
        set(cdata, "Source", source);
        set(cdata, "Hoofdgroep", n % 10 == 0 ? 7 : 1);
        set(cdata, "ProductType", 1);
        set(cdata, "StdOogstType", 0);
        set(cdata, "Status", QStringLiteral("DLV/LBO"));
        set(cdata, "Broeivoorraad", broeivoorraad);
        set(cdata, "PGvoorraad", pgVoorraad > 0);
        cdata.append();
        ++counts.cultivars;
    }
    // A single commit after the last cultivar covers every record written above.
    transaction.commit();
    return counts;
}

} // namespace kv
