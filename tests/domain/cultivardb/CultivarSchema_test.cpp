/*
 * Tests CultivarSchema: the fields and keys of each table definition, the definitions stored in a
 * created database, and the rules that database enforces on posts. StoredFields reads definitions
 * back through TTableCatalog from an opened TDatabase, while the key and field tests inspect the
 * TTableDef objects directly. SchemaRules posts changes through TTable on a database filled from
 * the basic fixture and checks the error text.
 */
#include "CultivarDbEnv.h"

#include "domain/cultivardb/CultivarSchema.h"
#include "engine/database/TDatabase.h"
#include "engine/dataset/TTable.h"
#include "engine/schema/TTableCatalog.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace kv;
using namespace kv::test;

namespace {

// In these cases only string fields have a size other than 0.
struct FieldCase {
    const char *table;
    const char *field;
    TFieldType type;
    int size;
    bool required;
};

class StoredFields : public ::testing::TestWithParam<FieldCase> {};

TEST_P(StoredFields, HaveTheirTypeAndSizeInTheDatabase)
{
    const FieldCase &c = GetParam();
    // Each case builds an empty database in a new environment folder, so cases never see each
    // other's tables.
    CultivarDbEnv env;
    const QString folder = env.path(QStringLiteral("db"));
    QDir().mkpath(folder);
    CultivarSchema::CreateCultivarDatabase(folder);
    TDatabase database;
    database.setDatabaseName(folder);
    database.open();
    // The definition is read back from the opened database, not taken from CultivarSchema, so the
    // case checks what creation actually stored.
    const TTableDef def = TTableCatalog(database).definition(QString::fromLatin1(c.table));
    const TFieldDef *field = def.findField(QString::fromLatin1(c.field));
    ASSERT_NE(field, nullptr) << c.table << " " << c.field;
    EXPECT_EQ(field->type, c.type) << c.field;
    EXPECT_EQ(field->size, c.size) << c.field;
    EXPECT_EQ(field->required, c.required) << c.field;
}

using FT = TFieldType;
INSTANTIATE_TEST_SUITE_P(Fields, StoredFields,
                         ::testing::Values(FieldCase{"Cdata.DB", "Cultivar", FT::ftString, 50, true},
                                           FieldCase{"Cdata.DB", "Source", FT::ftString, 30, false},
                                           FieldCase{"Cdata.DB", "Blad", FT::ftString, 1, false},
                                           FieldCase{"Cdata.DB", "Hoofdgroep", FT::ftSmallint, 0, false},
                                           FieldCase{"Cdata.DB", "PGvoorraad", FT::ftBoolean, 0, false},
                                           FieldCase{"Cdata.DB", "Remarks", FT::ftMemo, 0, false},
                                           FieldCase{"Cdata.DB", "StdOogstType", FT::ftInteger, 0, false},
                                           FieldCase{"Cdata.DB", "SK4", FT::ftString, 3, false},
                                           FieldCase{"Csizes.DB", "Size", FT::ftString, 10, false},
                                           FieldCase{"Csizes.DB", "Aantal", FT::ftInteger, 0, false},
                                           FieldCase{"Csizes.DB", "Prijs", FT::ftCurrency, 0, false},
                                           FieldCase{"Csizes.DB", "Dk_p4_w", FT::ftSmallint, 0, false},
                                           FieldCase{"Csizes.DB", "Kd_p_ice", FT::ftSmallint, 0, false},
                                           FieldCase{"Csizes.DB", "Oogstdagen_ice", FT::ftInteger, 0, false},
                                           FieldCase{"Csizes.DB", "Gstagemin", FT::ftDate, 0, false},
                                           FieldCase{"Csizes.DB", "PG_voorraad", FT::ftFloat, 0, false},
                                           FieldCase{"Csizes.DB", "PG_unit", FT::ftSmallint, 0, false},
                                           FieldCase{"Csizes.DB", "Locatie_pltgd", FT::ftString, 20, false},
                                           FieldCase{"Cstdoogst.DB", "OogstSize", FT::ftString, 10, false},
                                           FieldCase{"Cstdoogst.DB", "StdQty_per_m2", FT::ftFloat, 0, false},
                                           FieldCase{"Sizes.DB", "Gebruikstype", FT::ftInteger, 0, false},
                                           FieldCase{"Sizes.DB", "StdBroeiKprijs", FT::ftCurrency, 0, false},
                                           FieldCase{"Locaties.db", "Opm", FT::ftString, 255, false}));

TEST(CultivarSchema, KeysComeFirstInKeyOrder)
{
    struct Key {
        TTableDef def;
        QStringList key;
    };
    // Each table's key must match this list exactly and in order. Csizes' key is Cdata's plus
    // Size, Cstdoogst's is Csizes' plus OogstSize, and Kbroei14 carries the same key as Csizes.
    const Key keys[] = {
        {CultivarSchema::Cdata(), {QStringLiteral("Cultivar"), QStringLiteral("Source")}},
        {CultivarSchema::Csizes(),
         {QStringLiteral("Cultivar"), QStringLiteral("Source"), QStringLiteral("Size")}},
        {CultivarSchema::Cstdoogst(),
         {QStringLiteral("Cultivar"), QStringLiteral("Source"), QStringLiteral("Size"),
          QStringLiteral("OogstSize")}},
        {CultivarSchema::Sizes(), {QStringLiteral("Size")}},
        {CultivarSchema::Locaties(), {QStringLiteral("Naam")}},
        {CultivarSchema::Kbroei14(),
         {QStringLiteral("Cultivar"), QStringLiteral("Source"), QStringLiteral("Size")}},
    };
    for (const Key &k : keys)
        EXPECT_EQ(k.def.keyFieldNames(), k.key) << k.def.tableName.toStdString();
}

TEST(CultivarSchema, SizeTableCarriesEveryForcingField)
{
    // names is a copy, so removeDuplicates may change it. It answers how many entries it dropped,
    // and 0 means all 55 names differ.
    QStringList names = CultivarSchema::Csizes().fieldNames();
    EXPECT_EQ(names.size(), 55);
    EXPECT_EQ(names.removeDuplicates(), 0);
    // These loops require 16 names: Dk_p and Kd_p for periods 1 to 4, each bare and with _w, such
    // as Kd_p2_w.
    for (const QString &suffix : {QString(), QStringLiteral("_w")})
        for (int p = 1; p <= 4; ++p)
            for (const QString &base : {QStringLiteral("Dk_p"), QStringLiteral("Kd_p")})
                EXPECT_TRUE(names.contains(base + QString::number(p) + suffix)) << qPrintable(base) << p;
    // The previous version's table lacks what the upgrade adds to it.
    const QStringList old = CultivarSchema::Kbroei14().fieldNames();
    for (const char *added : {"Nperbox", "Gstagemin", "Kostprijs", "Dk_p1_w", "Kd_p_ice", "Geboekt"})
        EXPECT_FALSE(old.contains(QString::fromLatin1(added))) << added;
}

// Each test gets a new database filled from the basic fixture, with Cdata, Csizes and Sizes open,
// so posts in one test never reach another.
class SchemaRules : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = env.makeDatabase(QStringLiteral("db"));
        // The pairs hold pointers to the members, so the loop opens the fixture's own tables
        // rather than copies.
        for (auto [table, name] : {std::pair{&cdata, CultivarSchema::CdataTable},
                                   {&csizes, CultivarSchema::CsizesTable},
                                   {&sizes, CultivarSchema::SizesTable}}) {
            table->SetDatabaseName(folder);
            table->SetTableName(name);
            table->Open();
        }
    }
    // Runs change and posts, then answers the EDatabaseError message, or empty text when the post
    // succeeds. Cancel after a failure drops the pending insert or edit, so the table can take the
    // next Locate, Edit or Append.
    QString postError(TTable &table, const std::function<void()> &change)
    {
        try {
            change();
            table.Post();
        } catch (const EDatabaseError &error) {
            table.Cancel();
            return error.message();
        }
        return QString();
    }

    CultivarDbEnv env;
    QString folder;
    TTable cdata, csizes, sizes;
};

TEST_F(SchemaRules, DuplicateKeysAreKeyViolations)
{
    // Appends a Cultivar and Source pair that must already be in the fixture; Sizes is tried the
    // same way with Alle. Only the start of each message is compared.
    const QString error = postError(cdata, [&] {
        cdata.Append();
        cdata.FieldByName(QStringLiteral("Cultivar"))->SetAsString(QStringLiteral("Abba"));
        cdata.FieldByName(QStringLiteral("Source"))->SetAsString(QStringLiteral("Flevoland"));
    });
    EXPECT_TRUE(error.startsWith(QStringLiteral("Key violation"))) << error.toStdString();
    const QString sizeError = postError(sizes, [&] {
        sizes.Append();
        sizes.FieldByName(QStringLiteral("Size"))->SetAsString(QStringLiteral("Alle"));
    });
    EXPECT_TRUE(sizeError.startsWith(QStringLiteral("Key violation"))) << sizeError.toStdString();
}

TEST_F(SchemaRules, NegativeStockIsAMinimumViolation)
{
    // Locate moves to an Abba size record, and a negative Aantal must be refused at Post.
    ASSERT_TRUE(csizes.Locate(QStringLiteral("Cultivar"), QStringLiteral("Abba")));
    const QString error = postError(csizes, [&] {
        csizes.Edit();
        csizes.FieldByName(QStringLiteral("Aantal"))->SetAsInteger(-1);
    });
    EXPECT_TRUE(error.startsWith(QStringLiteral("Minimum va"))) << error.toStdString();
}

TEST_F(SchemaRules, SizeWithHarvestRecordsKeepsItsKey)
{
    // Locate takes the field names joined by ";" and the values in the same order. Renaming the
    // Size of this record must be refused with a master-detail error.
    ASSERT_TRUE(csizes.Locate(QStringLiteral("Cultivar;Size"),
                              {QStringLiteral("Plantgoed Only"), QStringLiteral("7/8")}));
    const QString error = postError(csizes, [&] {
        csizes.Edit();
        csizes.FieldByName(QStringLiteral("Size"))->SetAsString(QStringLiteral("8/9"));
    });
    EXPECT_TRUE(error.startsWith(QStringLiteral("Master has det"))) << error.toStdString();
    // A size without harvest records can change its key.
    ASSERT_TRUE(
        csizes.Locate(QStringLiteral("Cultivar;Size"), {QStringLiteral("Abba"), QStringLiteral("12/+")}));
    // The earlier failure was cancelled, so csizes can locate and edit again at once. An empty
    // answer means the post went through.
    EXPECT_TRUE(postError(csizes, [&] {
                    csizes.Edit();
                    csizes.FieldByName(QStringLiteral("Size"))->SetAsString(QStringLiteral("11/12"));
                }).isEmpty());
}

TEST_F(SchemaRules, CultivarNameIsRequired)
{
    // Only Source is set, leaving Cultivar empty; any error counts, whatever its wording.
    const QString error = postError(cdata, [&] {
        cdata.Append();
        cdata.FieldByName(QStringLiteral("Source"))->SetAsString(QStringLiteral("Nergens"));
    });
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(SchemaRules, CreatingAgainKeepsTheRecords)
{
    // Creating over a filled folder must keep its data: after Refresh the open table still counts
    // the basic fixture's 10 Cdata records.
    CultivarSchema::CreateCultivarDatabase(folder);
    cdata.Refresh();
    EXPECT_EQ(cdata.RecordCount(), 10);
}

} // namespace
