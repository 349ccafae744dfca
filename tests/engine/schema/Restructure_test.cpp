/*
 * Tests that schema changes made through TRestructure and through ALTER TABLE statements keep a
 * table's records and carry its rules along with them. Before each test the fixture fills
 * Csizes.DB with 50 records. snapshot reads chosen fields of every record as pipe-joined text, so
 * a test can compare the table before and after a change. restructure() builds a new TRestructure
 * on each call, so every change in a test goes through its own object against the shared database.
 * Later tests group changes in a RebuildBatch inside a transaction, and one kills a child process
 * mid-restructure to check that the table survives whole.
 */
#include "../ChildProcess.h"
#include "../EngineFixture.h"

#include "engine/dataset/TQuery.h"
#include "engine/schema/TRestructure.h"
#include "engine/storage/SqlStatement.h"

#include <QRandomGenerator>
#include <cstdio>

using namespace kv;
using namespace kv::test;

class RestructureTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // Cultivar is the zero-padded index, for example i = 7 gives "C07", so the 50 keys C00 to
        // C49 sort in the same order as i. Aantal runs 0, 10, … 490 and is never negative.
        TTable *t = table(QStringLiteral("Csizes.DB"));
        t->Open();
        for (int i = 0; i < 50; ++i) {
            t->Append();
            t->FieldByName(QStringLiteral("Cultivar"))
                ->SetAsString(QStringLiteral("C%1").arg(i, 2, 10, QLatin1Char('0')));
            t->FieldByName(QStringLiteral("Size"))->SetAsString(QStringLiteral("10/11"));
            t->FieldByName(QStringLiteral("Aantal"))->SetAsInteger(i * 10);
            // Only even records get a price, so half the rows keep Prijs null and snapshots
            // compare empty values too; i = 6 stores 6 / 4.0 = 1.5.
            if (i % 2 == 0)
                t->FieldByName(QStringLiteral("Prijs"))->SetAsFloat(i / 4.0);
            t->Post();
        }
        t->Close();
    }

    // Every record as text, in key order, for before/after comparisons.
    QStringList snapshot(const QStringList &fields)
    {
        TTable *t = table(QStringLiteral("Csizes.DB"));
        t->Open();
        QStringList rows;
        // The table is opened and closed around each snapshot, so the rows are read as the table
        // stands after the last restructure call.
        for (t->First(); !t->Eof(); t->Next()) {
            QStringList values;
            for (const QString &field : fields)
                values.append(t->FieldByName(field)->AsString());
            rows.append(values.join(QLatin1Char('|')));
        }
        t->Close();
        return rows;
    }
    // A new object per call keeps no state between changes; each one addresses the table by name
    // again.
    TRestructure restructure() { return TRestructure(*database, QStringLiteral("Csizes.DB")); }
};

TEST_F(RestructureTest, RenameKeepsEveryValue)
{
    const QStringList before =
        snapshot({QStringLiteral("Cultivar"), QStringLiteral("Aantal"), QStringLiteral("Prijs")});
    // The old name is given in lower case and later looked up in upper case, so field names are
    // matched without regard to case.
    restructure().renameField(QStringLiteral("aantal"), QStringLiteral("Voorraad"));
    EXPECT_EQ(restructure().fieldPosition(QStringLiteral("AANTAL")), -1);
    // The renamed field keeps its place, 3, instead of moving to the end.
    EXPECT_EQ(restructure().fieldPosition(QStringLiteral("voorraad")), 3);
    EXPECT_EQ(snapshot({QStringLiteral("Cultivar"), QStringLiteral("Voorraad"), QStringLiteral("Prijs")}),
              before);
    // The minimum check moved with the field.
    TTable *t = table(QStringLiteral("Csizes.DB"));
    t->Open();
    // After Open the cursor is on the first record (C00), whose Aantal of 0 is overwritten with
    // -5.
    t->Edit();
    t->FieldByName(QStringLiteral("Voorraad"))->SetAsInteger(-5);
    EXPECT_THROW(t->Post(), EDatabaseError);
}

TEST_F(RestructureTest, AddDropAndAlphaFieldsKeepData)
{
    const QStringList before = snapshot({QStringLiteral("Cultivar"), QStringLiteral("Aantal")});
    // Three separate changes are made in a row, and each goes through its own TRestructure; the
    // snapshot afterwards shows the key and the count survived all three.
    restructure().addField(QStringLiteral("Qtypermetermax"), TFieldType::ftFloat);
    restructure().addAlphaField(QStringLiteral("Locatie_broei"), 20);
    restructure().dropField(QStringLiteral("DnaG20"));
    EXPECT_EQ(snapshot({QStringLiteral("Cultivar"), QStringLiteral("Aantal")}), before);
    const TTableDef def = TTableCatalog(*database).definition(QStringLiteral("Csizes.DB"));
    EXPECT_EQ(def.findField(QStringLiteral("Locatie_broei"))->size, 20);
    EXPECT_EQ(def.findField(QStringLiteral("Qtypermetermax"))->type, TFieldType::ftFloat);
    EXPECT_EQ(def.findField(QStringLiteral("DnaG20")), nullptr);
    // Dropping a field outside the key leaves the three-field primary key as it was.
    EXPECT_EQ(def.primaryKeyCount, 3);
    // "aantal" matches the existing Aantal regardless of case, so it counts as a duplicate;
    // dropping a field that is not there is refused as well.
    EXPECT_THROW(restructure().addField(QStringLiteral("aantal"), TFieldType::ftInteger), EDatabaseError);
    EXPECT_THROW(restructure().dropField(QStringLiteral("Bestaatniet")), EDatabaseError);
}

TEST_F(RestructureTest, DefaultAppliesToNewRecordsAndLanguageDriverIsKept)
{
    restructure().addField(QStringLiteral("StdOogstType"), TFieldType::ftInteger);
    // The default is set in a second step, after the field exists, and it only affects records
    // appended later.
    restructure().setFieldDefault(QStringLiteral("StdOogstType"), 0);
    restructure().setLanguageDriver(QStringLiteral("DBWINWE0"));
    // A fresh TRestructure reads the driver back, so the value is stored with the table and not
    // kept in the object that set it.
    EXPECT_EQ(restructure().languageDriver(), QStringLiteral("DBWINWE0"));
    TTable *t = table(QStringLiteral("Csizes.DB"));
    t->Open();
    EXPECT_TRUE(t->FieldByName(QStringLiteral("StdOogstType"))->IsNull()); // existing records unchanged
    t->Append();
    // The default is already in the new record on Append, before anything is posted.
    EXPECT_EQ(t->FieldByName(QStringLiteral("StdOogstType"))->Value(), QVariant(qint64(0)));
    t->FieldByName(QStringLiteral("Cultivar"))->SetAsString(QStringLiteral("Nieuw"));
    t->Post();
    // After Post the value is still 0 and not null, so the default is written into the record
    // rather than only shown.
    EXPECT_EQ(t->FieldByName(QStringLiteral("StdOogstType"))->AsInteger(), 0);
    EXPECT_FALSE(t->FieldByName(QStringLiteral("StdOogstType"))->IsNull());
}

TEST_F(RestructureTest, PrimaryIndexOverTheFirstFields)
{
    // No primaryKeyCount is set, and the next checks show the table starts without a primary
    // index.
    TTableDef def;
    def.tableName = QStringLiteral("Sizes.DB");
    def.fields = {TFieldDef::text(QStringLiteral("Size"), 10),
                  TFieldDef::of(QStringLiteral("QtyUnit"), TFieldType::ftSmallint)};
    TTableCatalog(*database).createTable(def);
    TTable *sizes = table(QStringLiteral("Sizes.DB"));
    sizes->Open();
    // "Alle" appears twice, so an index over the first field alone has a duplicate key.
    for (const char *size : {"Alle", "12/+", "Alle"}) {
        sizes->Append();
        sizes->FieldByName(QStringLiteral("Size"))->SetAsString(QLatin1String(size));
        sizes->Post();
    }
    sizes->Close();
    TRestructure change(*database, QStringLiteral("Sizes.DB"));
    EXPECT_EQ(change.primaryIndexFieldCount(), 0);
    try {
        change.addPrimaryIndex(1);
        FAIL() << "duplicate keys accepted";
    } catch (const EDatabaseError &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Key violation"))) << e.what();
    }
    EXPECT_EQ(change.primaryIndexFieldCount(), 0);
    EXPECT_EQ(TTableCatalog(*database).recordCount(QStringLiteral("Sizes.DB")), 3);
    // The table has only two fields, so an index over three is refused.
    EXPECT_THROW(change.addPrimaryIndex(3), EDatabaseError);

    sizes->Open();
    // Whether records come back in insertion order or ordered by Size, the last one is an "Alle"
    // row, so deleting it makes the sizes unique.
    sizes->Last();
    sizes->Delete();
    sizes->Close();
    change.addPrimaryIndex(1);
    EXPECT_EQ(change.primaryIndexFieldCount(), 1);
    sizes->Open();
    sizes->Append();
    sizes->FieldByName(QStringLiteral("Size"))->SetAsString(QStringLiteral("Alle"));
    // With the index in place, a second "Alle" is refused on Post.
    EXPECT_THROW(sizes->Post(), EDatabaseError);
}

TEST_F(RestructureTest, MasterRuleFollowsARenamedKeyField)
{
    // Size is part of the master rule, so renaming it must update the rule's master fields,
    // checked next by name.
    restructure().renameField(QStringLiteral("Size"), QStringLiteral("Zift"));
    const TTableDef def = TTableCatalog(*database).definition(QStringLiteral("Csizes.DB"));
    ASSERT_EQ(def.masterRules.size(), 1);
    EXPECT_EQ(def.masterRules.first().masterFields.last(), QStringLiteral("Zift"));
    // The detail row is written with plain SQL under the detail table's own column name "Size";
    // only the master side was renamed.
    SqlStatement::execute(
        *database,
        QStringLiteral("INSERT INTO \"Cstdoogst.DB\" (\"Cultivar\", \"Source\", \"Size\", \"OogstSize\") "
                       "VALUES ('C01', '', '10/11', 'Alle')"));
    TTable *t = table(QStringLiteral("Csizes.DB"));
    t->Open();
    ASSERT_TRUE(t->Locate(QStringLiteral("Cultivar"), QStringLiteral("C01")));
    // C01 now has a detail row that matches on Cultivar and the renamed size field, so deleting it
    // breaks the rule and throws.
    EXPECT_THROW(t->Delete(), EDatabaseError);
}

// One ALTER statement split over the lines in sql, the field it touches, and whether that field
// should exist afterwards.
struct AlterCase {
    QStringList sql;
    const char *field;
    bool present;
};

class AlterTableTest : public RestructureTest, public ::testing::WithParamInterface<AlterCase> {};

// Each statement is given as two SQL lines, which ExecSQL has to join before running; afterwards
// the field is present or absent as the case says, and the existing data is unchanged.
TEST_P(AlterTableTest, TwoLineStatementsOfTheUpgrade)
{
    const QStringList before = snapshot({QStringLiteral("Cultivar"), QStringLiteral("Aantal")});
    TQuery query;
    query.SetDatabaseName(folder);
    query.SQL = GetParam().sql;
    query.ExecSQL();
    EXPECT_EQ(restructure().hasField(QString::fromUtf8(GetParam().field)), GetParam().present);
    EXPECT_EQ(snapshot({QStringLiteral("Cultivar"), QStringLiteral("Aantal")}), before);
}

INSTANTIATE_TEST_SUITE_P(
    Statements, AlterTableTest,
    ::testing::Values(AlterCase{{QStringLiteral("ALTER TABLE \"Csizes.DB\" "),
                                 QStringLiteral("ADD \"Csizes.DB\".\"StdOogstType\" INTEGER")},
                                "StdOogstType",
                                true},
                      AlterCase{{QStringLiteral("ALTER TABLE \"Csizes.DB\" "),
                                 QStringLiteral("ADD \"Csizes.DB\".\"Kd_p_ice\" SMALLINT")},
                                "Kd_p_ice",
                                true},
                      AlterCase{{QStringLiteral("ALTER TABLE \"Csizes.DB\" "),
                                 QStringLiteral("ADD \"Csizes.DB\".\"Kostprijs\" MONEY")},
                                "Kostprijs",
                                true},
                      AlterCase{{QStringLiteral("ALTER TABLE \"Csizes.DB\" "),
                                 QStringLiteral("DROP \"Csizes.DB\".\"DnaG20\"")},
                                "DnaG20",
                                false}));

// Each parameter is one statement that ExecSQL must refuse as a whole.
class BadAlterTest : public RestructureTest, public ::testing::WithParamInterface<const char *> {};

TEST_P(BadAlterTest, OtherStatementsAreRefused)
{
    TQuery query;
    query.SetDatabaseName(folder);
    query.SQL = QStringList{QString::fromUtf8(GetParam())};
    EXPECT_THROW(query.ExecSQL(), EDatabaseError);
    // All 50 records remain after every refused statement. In the combined case, the DELETE after
    // the semicolon never runs because the whole text is refused.
    EXPECT_EQ(TTableCatalog(*database).recordCount(QStringLiteral("Csizes.DB")), 50);
}

INSTANTIATE_TEST_SUITE_P(
    Bad, BadAlterTest,
    ::testing::Values("DELETE FROM \"Csizes.DB\"", "DROP TABLE \"Csizes.DB\"",
                      "ALTER TABLE \"Csizes.DB\" ADD \"Csizes.DB\".\"X\" WOMBAT",
                      "ALTER TABLE \"Csizes.DB\" ADD \"Csizes.DB\".\"X\" INTEGER; DELETE FROM \"Csizes.DB\"",
                      "ALTER TABLE \"Geen.DB\" ADD \"Geen.DB\".\"X\" INTEGER"));

TEST_F(RestructureTest, DeleteTableAndExists)
{
    TTable *t = table(QStringLiteral("Cstdoogst.DB"));
    EXPECT_TRUE(t->Exists());
    // Cstdoogst.DB is the detail table of the Csizes.DB master rule.
    t->DeleteTable();
    EXPECT_FALSE(t->Exists());
    EXPECT_THROW(t->Open(), EDatabaseError);
    // The master rule on the sizes no longer refers to it.
    TTable *sizes = table(QStringLiteral("Csizes.DB"));
    sizes->Open();
    // Deleting the first size succeeds only because the rule went away together with the detail
    // table.
    sizes->Delete();
    EXPECT_EQ(sizes->RecordCount(), 49);
}

TEST_F(RestructureTest, KilledDuringRestructureLeavesTheTableWithAllRecords)
{
    // 150000 rows give the child enough work that a kill 100 to 499 ms after it starts lands while
    // it is still running.
    constexpr int records = 150000;
    TTableDef def;
    def.tableName = QStringLiteral("Big.DB");
    def.fields = {TFieldDef::of(QStringLiteral("Nr"), TFieldType::ftInteger),
                  TFieldDef::text(QStringLiteral("Naam"), 20), TFieldDef::text(QStringLiteral("Kleur"), 20)};
    def.primaryKeyCount = 1;
    TTableCatalog(*database).createTable(def);
    {
        // One transaction and one prepared statement make the fill fast; reset() clears the
        // previous execution before each new bind.
        SqlTransaction fill(*database);
        SqlStatement insert(
            *database,
            QStringLiteral("INSERT INTO \"Big.DB\" (\"Nr\", \"Naam\", \"Kleur\") VALUES (?, ?, ?)"));
        for (int i = 1; i <= records; ++i) {
            insert.reset();
            // Kleur is never empty (i % 7 always gives text), so every record counts as coloured
            // after the kill.
            insert.bindAll({i, QStringLiteral("naam %1").arg(i), QStringLiteral("kleur %1").arg(i % 7)})
                .exec();
        }
        fill.commit();
    }
    // The kill moments come from a printed seed; KELVADORN_KILL_SEED repeats a run.
    const QByteArray givenSeed = qgetenv("KELVADORN_KILL_SEED");
    // With no seed in the environment a random one is drawn; it is printed and traced so a failing
    // run can be repeated.
    const quint32 seed = givenSeed.isEmpty() ? QRandomGenerator::system()->generate() : givenSeed.toUInt();
    std::printf("restructure kill: seed %u\n", seed);
    SCOPED_TRACE(QStringLiteral("seed %1").arg(seed).toStdString());
    QRandomGenerator killMoments(seed);
    const QString markers = dir.filePath(QStringLiteral("markers"));
    // Three rounds, each with its own marker folder, so markers from a killed round are not seen
    // by the next one.
    for (int round = 0; round < 3; ++round) {
        const QString roundMarkers = markers + QString::number(round);
        QDir().mkpath(roundMarkers);
        ChildProcess child(QStringLiteral("restructure"), folder, roundMarkers);
        ASSERT_TRUE(child.waitFor(QStringLiteral("started")));
        // bounded(400) gives 0 to 399, so the kill comes 100 to 499 ms after the child reports
        // started.
        QThread::msleep(100 + killMoments.bounded(400));
        // If the child had already exited, the kill would test nothing, so the round stops here.
        ASSERT_TRUE(child.running()); // killed while restructuring, not after a failure
        child.kill();

        TTable t;
        t.SetDatabaseName(folder);
        t.SetTableName(QStringLiteral("Big.DB"));
        t.Open();
        ASSERT_EQ(t.RecordCount(), records);
        // The column is accepted under either name, so the check holds whether the kill came
        // before or after the change took effect.
        const QString colour =
            t.FindField(QStringLiteral("Kleur")) ? QStringLiteral("Kleur") : QStringLiteral("Colour");
        ASSERT_NE(t.FindField(colour), nullptr);
        qint64 sum = 0;
        int coloured = 0;
        for (t.First(); !t.Eof(); t.Next()) {
            sum += t.FieldByName(QStringLiteral("Nr"))->AsInteger();
            coloured += t.FieldByName(colour)->IsNull() ? 0 : 1;
        }
        // The sum of 1..150000 is 150000 · 150001 / 2 = 11250075000, beyond 32 bits, hence qint64;
        // it only matches if no record was lost or duplicated.
        EXPECT_EQ(sum, qint64(records) * (records + 1) / 2);
        EXPECT_EQ(coloured, records);
        if (!storage->onServer()) {
            EXPECT_EQ(SqlStatement::scalar(*database, QStringLiteral("PRAGMA integrity_check")).toString(),
                      QStringLiteral("ok"));
        }
    }
}

namespace {
// Lists the columns the stored table really has, in storage order, so they can be compared with
// the catalogue's definition.
QStringList storedColumns(TDatabase &database)
{
    QStringList names;
    for (const SqlConnection::Column &column : database.connection().columns(QStringLiteral("Csizes.DB")))
        if (column.name != QLatin1String("rowid")) // the server's record number
            names.append(column.name);
    return names;
}
} // namespace

TEST_F(RestructureTest, BatchRewritesTheTableOnceWithEveryChange)
{
    const QStringList before =
        snapshot({QStringLiteral("Cultivar"), QStringLiteral("Aantal"), QStringLiteral("Prijs")});
    const QStringList columnsBefore = storedColumns(*database);
    {
        SqlTransaction transaction(*database);
        TTableCatalog::RebuildBatch batch(*database);
        // Inside the batch each change updates only the definition. Aantal is renamed twice, so
        // only the final name, Aantal_nu, must reach the records.
        restructure().renameField(QStringLiteral("Aantal"), QStringLiteral("Voorraad"));
        restructure().addField(QStringLiteral("Qtypermetermax"), TFieldType::ftFloat);
        restructure().dropField(QStringLiteral("DnaG20"));
        restructure().setFieldDefault(QStringLiteral("Qtypermetermax"), 2.5);
        restructure().renameField(QStringLiteral("Voorraad"), QStringLiteral("Aantal_nu"));
        // The definition has every change; the records are not rewritten yet.
        EXPECT_EQ(restructure().fieldPosition(QStringLiteral("Aantal_nu")), 3);
        EXPECT_EQ(storedColumns(*database), columnsBefore);
        // flush rewrites the table once with all changes, and it comes before commit so the
        // rewrite is part of the transaction.
        batch.flush();
        transaction.commit();
    }
    // After the rewrite the stored columns match the definition, in the same order.
    EXPECT_EQ(storedColumns(*database),
              TTableCatalog(*database).definition(QStringLiteral("Csizes.DB")).fieldNames());
    EXPECT_EQ(snapshot({QStringLiteral("Cultivar"), QStringLiteral("Aantal_nu"), QStringLiteral("Prijs")}),
              before);
    // As after one rewrite per change: the field added empty stays empty in the records
    // there were, new records get its default; the minimum check went with the renamed field.
    TTable *t = table(QStringLiteral("Csizes.DB"));
    t->Open();
    EXPECT_TRUE(t->FieldByName(QStringLiteral("Qtypermetermax"))->IsNull());
    t->Append();
    EXPECT_DOUBLE_EQ(t->FieldByName(QStringLiteral("Qtypermetermax"))->AsFloat(), 2.5);
    // Cancel drops the appended record, and Edit then works on the first existing record.
    t->Cancel();
    t->Edit();
    t->FieldByName(QStringLiteral("Aantal_nu"))->SetAsInteger(-5);
    EXPECT_THROW(t->Post(), EDatabaseError);
}

TEST_F(RestructureTest, BatchEndedByAnErrorLeavesTheTableAsItWas)
{
    // The definition is taken before the batch, so the checks afterwards compare against the table
    // as it was.
    const QStringList before = snapshot({QStringLiteral("Cultivar"), QStringLiteral("Aantal")});
    const TTableDef definition = TTableCatalog(*database).definition(QStringLiteral("Csizes.DB"));
    try {
        SqlTransaction transaction(*database);
        TTableCatalog::RebuildBatch batch(*database);
        restructure().addField(QStringLiteral("Qtypermetermax"), TFieldType::ftFloat);
        // The missing field throws. The transaction and batch unwind without flush or commit, so
        // the earlier addField is undone as well.
        restructure().dropField(QStringLiteral("Geen"));
        FAIL() << "dropping a missing field was accepted";
    } catch (const EDatabaseError &) {
    }
    EXPECT_EQ(TTableCatalog(*database).definition(QStringLiteral("Csizes.DB")).fieldNames(),
              definition.fieldNames());
    EXPECT_EQ(storedColumns(*database), definition.fieldNames());
    EXPECT_EQ(snapshot({QStringLiteral("Cultivar"), QStringLiteral("Aantal")}), before);
}
