#include "domain/cultivardb/CultivarSchema.h"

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
    fields << nonNegative(QStringLiteral("DnaG20") + suffix, FT::ftSmallint);
    if (onePeriod) {
        fields << nonNegative(QStringLiteral("Dk_p_ice"), FT::ftSmallint)
               << nonNegative(QStringLiteral("Kd_p_ice"), FT::ftSmallint);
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
    return {TFieldDef::text(QStringLiteral("Cultivar"), 50, true), text(QStringLiteral("Source"), 30)};
}

} // namespace

TTableDef CultivarSchema::TableDefinition(const QString &name, QList<TFieldDef> fields, int keyCount)
{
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
    fields << text(QStringLiteral("Artikelcode"), 10) << text(QStringLiteral("Blad"), 1)
           << text(QStringLiteral("Kleur"), 20) << nonNegative(QStringLiteral("ProductType"), FT::ftSmallint)
           << text(QStringLiteral("CertifNr"), 20) << text(QStringLiteral("Klasse"), 10)
           << nonNegative(QStringLiteral("Hoofdgroep"), FT::ftSmallint)
           << text(QStringLiteral("BolArtikelcode"), 10) << text(QStringLiteral("Status"), 20)
           << of(QStringLiteral("PGvoorraad"), FT::ftBoolean)
           << of(QStringLiteral("Broeivoorraad"), FT::ftBoolean)
           << text(QStringLiteral("Country_of_Origin"), 20) << of(QStringLiteral("Remarks"), FT::ftMemo)
           << nonNegative(QStringLiteral("StdOogstType"), FT::ftInteger).withDefault(0)
           << text(QStringLiteral("SK1"), 3) << text(QStringLiteral("SK2"), 3)
           << text(QStringLiteral("SK3"), 3) << text(QStringLiteral("SK4"), 3);
    return table(CdataTable, fields, 2);
}

TTableDef CultivarSchema::Csizes()
{
    QList<TFieldDef> fields = cultivarKey();
    fields << text(QStringLiteral("Size"), 10) << nonNegative(QStringLiteral("Aantal"), FT::ftInteger)
           << nonNegative(QStringLiteral("Prijs"), FT::ftCurrency)
           << nonNegative(QStringLiteral("Kostprijs"), FT::ftCurrency);
    fields << forcingFields(QString(), false);
    fields << text(QStringLiteral("Status"), 20) << nonNegative(QStringLiteral("Oogstdagen"), FT::ftInteger)
           << nonNegative(QStringLiteral("Oogstverdeling"), FT::ftSmallint)
           << nonNegative(QStringLiteral("Nperbox"), FT::ftInteger)
           << nonNegative(QStringLiteral("Npertray"), FT::ftInteger)
           << of(QStringLiteral("Gstagemin"), FT::ftDate)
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
           << nonNegative(QStringLiteral("Geboekt"), FT::ftInteger) << text(QStringLiteral("PG_fustnaam"), 20)
           << nonNegative(QStringLiteral("PG_voorraad"), FT::ftFloat)
           << nonNegative(QStringLiteral("PG_unit"), FT::ftSmallint)
           << nonNegative(QStringLiteral("PG_perfust"), FT::ftFloat)
           << nonNegative(QStringLiteral("PG_geboekt"), FT::ftFloat)
           << nonNegative(QStringLiteral("PG_prijs"), FT::ftCurrency)
           << nonNegative(QStringLiteral("Std_Plant_dichtheid"), FT::ftFloat)
           << nonNegative(QStringLiteral("Std_teeltkosten_bol"), FT::ftCurrency)
           << nonNegative(QStringLiteral("Std_verwerkkosten_bol"), FT::ftCurrency)
           << nonNegative(QStringLiteral("Qtypermetermin"), FT::ftFloat)
           << nonNegative(QStringLiteral("Qtypermetermax"), FT::ftFloat)
           << text(QStringLiteral("Locatie_broei"), 20) << text(QStringLiteral("Locatie_pltgd"), 20);
    TTableDef def = table(CsizesTable, fields, 3);
    const QStringList key = {QStringLiteral("Cultivar"), QStringLiteral("Source"), QStringLiteral("Size")};
    def.masterRules << TMasterRule{CstdoogstTable, key, key};
    return def;
}

TTableDef CultivarSchema::Cstdoogst()
{
    QList<TFieldDef> fields = cultivarKey();
    fields << text(QStringLiteral("Size"), 10) << text(QStringLiteral("OogstSize"), 10)
           << nonNegative(QStringLiteral("Qtyunit"), FT::ftSmallint)
           << nonNegative(QStringLiteral("StdQty_per_m2"), FT::ftFloat);
    return table(CstdoogstTable, fields, 4);
}

TTableDef CultivarSchema::Sizes()
{
    return table(SizesTable,
                 {text(QStringLiteral("Size"), 10), nonNegative(QStringLiteral("QtyUnit"), FT::ftSmallint),
                  nonNegative(QStringLiteral("Gebruikstype"), FT::ftInteger),
                  nonNegative(QStringLiteral("StdBroeiKprijs"), FT::ftCurrency)},
                 1);
}

TTableDef CultivarSchema::Locaties()
{
    return table(LocatiesTable,
                 {text(QStringLiteral("Naam"), 20), of(QStringLiteral("Temp"), FT::ftFloat),
                  of(QStringLiteral("Humrel"), FT::ftFloat), of(QStringLiteral("Oppm2"), FT::ftFloat),
                  of(QStringLiteral("Inhm3"), FT::ftFloat), text(QStringLiteral("Opm"), 255)},
                 1);
}

TTableDef CultivarSchema::Kbroei14()
{
    QList<TFieldDef> fields = cultivarKey();
    fields << text(QStringLiteral("Size"), 10) << text(QStringLiteral("Artikelcode"), 10)
           << text(QStringLiteral("Blad"), 1) << text(QStringLiteral("Kleur"), 20)
           << of(QStringLiteral("ProductType"), FT::ftSmallint) << text(QStringLiteral("CertifNr"), 20)
           << text(QStringLiteral("Klasse"), 10) << of(QStringLiteral("Hoofdgroep"), FT::ftSmallint)
           << text(QStringLiteral("BolArtikelcode"), 10) << text(QStringLiteral("Status"), 20)
           << text(QStringLiteral("Country_of_Origin"), 20) << of(QStringLiteral("Remarks"), FT::ftMemo)
           << of(QStringLiteral("Aantal"), FT::ftInteger) << of(QStringLiteral("Prijs"), FT::ftCurrency);
    fields << forcingFields(QString(), false);
    fields << of(QStringLiteral("Oogstdagen"), FT::ftInteger)
           << of(QStringLiteral("Oogstverdeling"), FT::ftSmallint);
    return table(Kbroei14Table, fields, 3);
}

QList<TTableDef> CultivarSchema::CultivarTables()
{
    return {Cdata(), Csizes(), Cstdoogst(), Sizes(), Locaties()};
}

void CultivarSchema::CreateCultivarDatabase(const QString &databaseName)
{
    const std::shared_ptr<TDatabase> database = TDatabase::acquire(databaseName);
    TTableCatalog catalog(*database);
    for (const TTableDef &def : CultivarTables())
        if (!catalog.tableExists(def.tableName))
            catalog.createTable(def);
    ProgrammeStore::CreateMissingTables(*database);
}

} // namespace kv
