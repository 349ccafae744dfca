/*
 * Declares the cultivar database tables as TTableDef values and creates the ones a database lacks.
 * The anonymous helpers build field definitions: nonNegative adds a minimum of 0, and
 * forcingFields produces the repeating block of Dk_p and Kd_p periods. Each public table function
 * starts from the shared Cultivar/Source key where it has one, appends its fields in column order
 * and passes the list through TableDefinition, which fixes the key count and the language driver.
 * CultivarTables lists the five tables that CreateCultivarDatabase creates when missing, before
 * the programme store adds its own missing tables.
 */
#include "domain/cultivardb/CultivarSchema.h"

#include "domain/cultivardb/CultivarFields.h"
#include "domain/programme/ProgrammeStore.h"
#include "engine/database/TDatabase.h"
#include "engine/schema/TTableCatalog.h"

namespace kv {

namespace {

using FT = TFieldType;

TFieldDef text(const QString &name, int size)
{
    return TFieldDef::text(name, size);
}
TFieldDef of(const QString &name, FT type)
{
    return TFieldDef::of(name, type);
}
// Counts, periods, prices and quantities are never negative; the database refuses them.
TFieldDef nonNegative(const QString &name, FT type)
{
    return TFieldDef::of(name, type).withMinimum(0);
}

QList<TFieldDef> forcingFields(const QString &suffix, bool onePeriod)
{
    QList<TFieldDef> fields;
    fields << nonNegative(CultivarField::DnaG20 + suffix, FT::ftSmallint);
    // With onePeriod only a single pair follows, named Dk_p_ice and Kd_p_ice whatever the suffix,
    // so this block has 3 fields.
    if (onePeriod) {
        fields << nonNegative(CultivarField::Dk_p_ice, FT::ftSmallint)
               << nonNegative(CultivarField::Kd_p_ice, FT::ftSmallint);
        return fields;
    }
    for (int period = 1; period <= 4; ++period)
        fields << nonNegative(QStringLiteral("Dk_p%1%2").arg(period).arg(suffix), FT::ftSmallint);
    for (int period = 1; period <= 4; ++period)
        fields << nonNegative(QStringLiteral("Kd_p%1%2").arg(period).arg(suffix), FT::ftSmallint);
    return fields;
}

TTableDef table(const QString &name, QList<TFieldDef> fields, int keyCount)
{
    return CultivarSchema::TableDefinition(name, std::move(fields), keyCount);
}

QList<TFieldDef> cultivarKey()
{
    // Cultivar (50 characters) and Source (30) head every cultivar-keyed table; the extra true
    // argument is passed to TFieldDef::text for Cultivar only.
    return {TFieldDef::text(CultivarField::Cultivar, 50, true), text(CultivarField::Source, 30)};
}

} // namespace

TTableDef CultivarSchema::TableDefinition(const QString &name, QList<TFieldDef> fields, int keyCount)
{
    // Every table gets the same language driver; the moved-in list is the column order, and its
    // first keyCount fields form the primary key.
    TTableDef def;
    def.tableName = name;
    def.fields = std::move(fields);
    def.primaryKeyCount = keyCount;
    def.languageDriver = QStringLiteral("DBWINWE0");
    return def;
}

TTableDef CultivarSchema::Cdata()
{
    QList<TFieldDef> fields = cultivarKey();
    // Cdata keys on the two cultivar fields only, so each cultivar and source has one record;
    // StdOogstType is the one field in this schema with a default, 0.
    fields << text(CultivarField::Artikelcode, 10) << text(CultivarField::Blad, 1)
           << text(CultivarField::Kleur, 20) << nonNegative(CultivarField::ProductType, FT::ftSmallint)
           << text(CultivarField::CertifNr, 20) << text(CultivarField::Klasse, 10)
           << nonNegative(CultivarField::Hoofdgroep, FT::ftSmallint)
           << text(CultivarField::BolArtikelcode, 10) << text(CultivarField::Status, 20)
           << of(CultivarField::PGvoorraad, FT::ftBoolean) << of(CultivarField::Broeivoorraad, FT::ftBoolean)
           << text(CultivarField::Country_of_Origin, 20) << of(CultivarField::Remarks, FT::ftMemo)
           << nonNegative(CultivarField::StdOogstType, FT::ftInteger).withDefault(0)
           << text(QStringLiteral("SK1"), 3) << text(QStringLiteral("SK2"), 3)
           << text(QStringLiteral("SK3"), 3) << text(QStringLiteral("SK4"), 3);
    return table(CdataTable, fields, 2);
}

TTableDef CultivarSchema::Csizes()
{
    QList<TFieldDef> fields = cultivarKey();
    // Csizes adds Size as a third key field; every number in this table gets a minimum of 0, and
    // Gstagemin is the only date.
    fields << text(CultivarField::Size, 10) << nonNegative(CultivarField::Aantal, FT::ftInteger)
           << nonNegative(CultivarField::Prijs, FT::ftCurrency)
           << nonNegative(QStringLiteral("Kostprijs"), FT::ftCurrency);
    // The unsuffixed forcing block (9 fields) follows the price fields; the "_w" (9) and "_ice"
    // (3) blocks come later, after Kostprijs_ice.
    fields << forcingFields(QString(), false);
    fields << text(CultivarField::Status, 20) << nonNegative(CultivarField::Oogstdagen, FT::ftInteger)
           << nonNegative(CultivarField::Oogstverdeling, FT::ftSmallint)
           << nonNegative(CultivarField::Nperbox, FT::ftInteger)
           << nonNegative(CultivarField::Npertray, FT::ftInteger) << of(CultivarField::Gstagemin, FT::ftDate)
           << nonNegative(QStringLiteral("Npertray_w"), FT::ftInteger)
           << nonNegative(QStringLiteral("Npertray_ice"), FT::ftInteger)
           << nonNegative(QStringLiteral("Kostprijs_w"), FT::ftCurrency)
           << nonNegative(QStringLiteral("Kostprijs_ice"), FT::ftCurrency);
    fields << forcingFields(QStringLiteral("_w"), false);
    fields << forcingFields(QStringLiteral("_ice"), true);
    fields << nonNegative(QStringLiteral("Oogstdagen_w"), FT::ftInteger)
           << nonNegative(QStringLiteral("Oogstdagen_ice"), FT::ftInteger)
           << nonNegative(QStringLiteral("Oogstverdeling_w"), FT::ftSmallint)
           << nonNegative(QStringLiteral("Oogstverdeling_ice"), FT::ftSmallint)
           << nonNegative(CultivarField::Geboekt, FT::ftInteger) << text(QStringLiteral("PG_fustnaam"), 20)
           << nonNegative(CultivarField::PG_voorraad, FT::ftFloat)
           << nonNegative(CultivarField::PG_unit, FT::ftSmallint)
           << nonNegative(CultivarField::PG_perfust, FT::ftFloat)
           << nonNegative(CultivarField::PG_geboekt, FT::ftFloat)
           << nonNegative(QStringLiteral("PG_prijs"), FT::ftCurrency)
           << nonNegative(QStringLiteral("Std_Plant_dichtheid"), FT::ftFloat)
           << nonNegative(QStringLiteral("Std_teeltkosten_bol"), FT::ftCurrency)
           << nonNegative(QStringLiteral("Std_verwerkkosten_bol"), FT::ftCurrency)
           << nonNegative(CultivarField::Qtypermetermin, FT::ftFloat)
           << nonNegative(CultivarField::Qtypermetermax, FT::ftFloat)
           << text(CultivarField::Locatie_broei, 20) << text(CultivarField::Locatie_pltgd, 20);
    // Key count 3 covers Cultivar, Source and Size; the master rule ties Cstdoogst records to a
    // Csizes record through those same three field names on both sides.
    TTableDef def = table(CsizesTable, fields, 3);
    const QStringList key = {CultivarField::Cultivar, CultivarField::Source, CultivarField::Size};
    def.masterRules << TMasterRule{CstdoogstTable, key, key};
    return def;
}

TTableDef CultivarSchema::Cstdoogst()
{
    QList<TFieldDef> fields = cultivarKey();
    fields << text(CultivarField::Size, 10) << text(CultivarField::OogstSize, 10)
           << nonNegative(CultivarField::Qtyunit, FT::ftSmallint)
           << nonNegative(QStringLiteral("StdQty_per_m2"), FT::ftFloat);
    // Key count 4 covers Cultivar, Source, Size and OogstSize, so one size can have a record per
    // harvest size.
    return table(CstdoogstTable, fields, 4);
}

TTableDef CultivarSchema::Sizes()
{
    // Sizes and Locaties do not start with the cultivar key; their first field alone is the key.
    return table(SizesTable,
                 {text(CultivarField::Size, 10), nonNegative(CultivarField::QtyUnit, FT::ftSmallint),
                  nonNegative(CultivarField::Gebruikstype, FT::ftInteger),
                  nonNegative(CultivarField::StdBroeiKprijs, FT::ftCurrency)},
                 1);
}

TTableDef CultivarSchema::Locaties()
{
    // The Locaties numbers are declared with of(), so they get no minimum, unlike the numbers of
    // the cultivar tables.
    return table(LocatiesTable,
                 {text(CultivarField::Naam, 20), of(QStringLiteral("Temp"), FT::ftFloat),
                  of(QStringLiteral("Humrel"), FT::ftFloat), of(QStringLiteral("Oppm2"), FT::ftFloat),
                  of(QStringLiteral("Inhm3"), FT::ftFloat), text(QStringLiteral("Opm"), 255)},
                 1);
}

TTableDef CultivarSchema::Kbroei14()
{
    QList<TFieldDef> fields = cultivarKey();
    // Kbroei14 keeps cultivar and size data in one record; its own numbers are declared with of()
    // and have no minimum, while the forcing block added next still carries one.
    fields << text(CultivarField::Size, 10) << text(CultivarField::Artikelcode, 10)
           << text(CultivarField::Blad, 1) << text(CultivarField::Kleur, 20)
           << of(CultivarField::ProductType, FT::ftSmallint) << text(CultivarField::CertifNr, 20)
           << text(CultivarField::Klasse, 10) << of(CultivarField::Hoofdgroep, FT::ftSmallint)
           << text(CultivarField::BolArtikelcode, 10) << text(CultivarField::Status, 20)
           << text(CultivarField::Country_of_Origin, 20) << of(CultivarField::Remarks, FT::ftMemo)
           << of(CultivarField::Aantal, FT::ftInteger) << of(CultivarField::Prijs, FT::ftCurrency);
    fields << forcingFields(QString(), false);
    fields << of(CultivarField::Oogstdagen, FT::ftInteger)
           << of(CultivarField::Oogstverdeling, FT::ftSmallint);
    return table(Kbroei14Table, fields, 3);
}

QList<TTableDef> CultivarSchema::CultivarTables()
{
    // Kbroei14 is not in this list, so CreateCultivarDatabase never creates it; the list order is
    // the creation order.
    return {Cdata(), Csizes(), Cstdoogst(), Sizes(), Locaties()};
}

void CultivarSchema::CreateCultivarDatabase(const QString &databaseName)
{
    // The shared pointer keeps the acquired database alive for the catalog and for the programme
    // store call at the end.
    const std::shared_ptr<TDatabase> database = TDatabase::acquire(databaseName);
    TTableCatalog catalog(*database);
    // Existing tables are left untouched, so on a complete database nothing is created and an
    // existing table keeps whatever definition it has.
    for (const TTableDef &def : CultivarTables())
        if (!catalog.tableExists(def.tableName))
            catalog.createTable(def);
    // Runs after the cultivar tables, whether or not any of them was created.
    ProgrammeStore::CreateMissingTables(*database);
}

} // namespace kv
