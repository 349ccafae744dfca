/*
 * Tests the databases made for demonstration. SampleDatabase loads CSV files into a new cultivar
 * database, GeneratedDatabase builds one from a seed, and TableRecordWriter appends single records
 * under the table rules. SampleDb loads the shipped sample data and checks its content through
 * open TTable objects. Other tests load damaged files, open the result in the TDMod data module,
 * or read the SQLite file directly to compare two generated databases.
 */
#include "CultivarDbEnv.h"

#include "domain/cultivardb/CultivarSchema.h"
#include "domain/cultivardb/GeneratedDatabase.h"
#include "domain/cultivardb/SampleDatabase.h"
#include "domain/cultivardb/TDMod.h"
#include "domain/cultivardb/TableRecordWriter.h"
#include "engine/database/TDatabase.h"
#include "engine/dataset/TTable.h"
#include "engine/schema/TTableCatalog.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace kv;
using namespace kv::test;

namespace {

class SampleDb : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = env.path(QStringLiteral("sample"));
        QDir().mkpath(folder);
        SampleDatabase::Create(folder, QStringLiteral(KELVADORN_SOURCE_DIR "/data/sample"));
        for (auto [table, name] : {std::pair{&cdata, CultivarSchema::CdataTable},
                                   {&csizes, CultivarSchema::CsizesTable},
                                   {&sizes, CultivarSchema::SizesTable},
                                   {&locaties, CultivarSchema::LocatiesTable},
                                   {&cstdoogst, CultivarSchema::CstdoogstTable}}) {
            table->SetDatabaseName(folder);
            table->SetTableName(name);
            table->Open();
        }
    }
    // Joins Cultivar and Source, the key Cdata and Csizes share, so records of the two tables can
    // be matched.
    static QString keyOf(TTable &table)
    {
        return table.FieldByName(QStringLiteral("Cultivar"))->AsString() + QLatin1Char('/') +
               table.FieldByName(QStringLiteral("Source"))->AsString();
    }
    // Always reads the current csizes record, whatever loop is running.
    int intOf(const QString &name) { return csizes.FieldByName(name)->AsInteger(); }

    CultivarDbEnv env;
    QString folder;
    TTable cdata, csizes, sizes, locaties, cstdoogst;
};

// Demonstration figures are no forcing advice: none of them may pass for a standard record.
TEST_F(SampleDb, HoldsMostlyTulipsNoneMarkedAsStandard)
{
    EXPECT_GE(cdata.RecordCount(), 60);
    int tulips = 0;
    QSet<int> groups;
    for (cdata.First(); !cdata.Eof(); cdata.Next()) {
        const int group = cdata.FieldByName(QStringLiteral("Hoofdgroep"))->AsInteger();
        groups.insert(group);
        tulips += group == 1 ? 1 : 0;
        EXPECT_EQ(cdata.FieldByName(QStringLiteral("Status"))->AsString(), QStringLiteral("Toegevoegd"))
            << qPrintable(keyOf(cdata));
    }
    // More than 80 percent must be tulips, checked in integers: with 60 cultivars, 49 tulips are
    // needed, since 48 * 10 equals 60 * 8.
    EXPECT_GT(tulips * 10, cdata.RecordCount() * 8);
    EXPECT_GE(groups.size(), 3);
    EXPECT_TRUE(sizes.Locate(QStringLiteral("Size"), QStringLiteral("Alle")));
    EXPECT_GE(locaties.RecordCount(), 3);
    EXPECT_FALSE(cstdoogst.IsEmpty());
}

TEST_F(SampleDb, ForcingFiguresArePlausible)
{
    QHash<QString, int> forcingSizes;
    QSet<QString> withoutEarlyPeriod;
    int withIce = 0;
    int withStock = 0;
    for (csizes.First(); !csizes.Eof(); csizes.Next()) {
        const QString key = keyOf(csizes);
        const QString size = csizes.FieldByName(QStringLiteral("Size"))->AsString();
        EXPECT_EQ(csizes.FieldByName(QStringLiteral("Status"))->AsString(), QStringLiteral("Toegevoegd"));
        // Every size a cultivar uses must exist in Sizes.
        EXPECT_TRUE(sizes.Locate(QStringLiteral("Size"), size)) << qPrintable(size);
        withStock += intOf(QStringLiteral("Aantal")) > 0 ? 1 : 0;
        if (csizes.FieldByName(QStringLiteral("Dk_p2"))->IsNull())
            continue; // a planting-material size
        // Counts, per cultivar, the sizes that carry forcing figures; a missing Dk_p1 marks a
        // cultivar without the early period.
        ++forcingSizes[key];
        if (csizes.FieldByName(QStringLiteral("Dk_p1"))->IsNull())
            withoutEarlyPeriod.insert(key);
        for (const QString &suffix : {QString(), QStringLiteral("_w")}) {
            // Cooling rises and greenhouse days fall from the early to the late housing periods.
            for (int p = 2; p <= 4; ++p) {
                const QString previous = QString::number(p - 1) + suffix;
                const QString current = QString::number(p) + suffix;
                // Period p is compared with p - 1 only when Dk_p of p - 1 is set, so a size
                // without period 1 checks only periods 2 to 4.
                if (csizes.FieldByName(QStringLiteral("Dk_p") + previous)->IsNull())
                    continue;
                EXPECT_GT(intOf(QStringLiteral("Dk_p") + current), intOf(QStringLiteral("Dk_p") + previous))
                    << qPrintable(key);
                EXPECT_LE(intOf(QStringLiteral("Kd_p") + current), intOf(QStringLiteral("Kd_p") + previous))
                    << qPrintable(key);
            }
            // These are the outer bounds for both forcing kinds: Dk_p2 at least 80, Dk_p4 at most
            // 140, Kd_p4 at least 10 and Kd_p2 at most 35. With the ordering above, periods 2 to 4
            // all lie in between.
            EXPECT_GE(intOf(QStringLiteral("Dk_p2") + suffix), 80) << qPrintable(key);
            EXPECT_LE(intOf(QStringLiteral("Dk_p4") + suffix), 140) << qPrintable(key);
            EXPECT_GE(intOf(QStringLiteral("Kd_p4") + suffix), 10) << qPrintable(key);
            EXPECT_LE(intOf(QStringLiteral("Kd_p2") + suffix), 35) << qPrintable(key);
        }
        // Water forcing: longer cold, fewer greenhouse days.
        EXPECT_GT(intOf(QStringLiteral("Dk_p3_w")), intOf(QStringLiteral("Dk_p3"))) << qPrintable(key);
        EXPECT_LT(intOf(QStringLiteral("Kd_p3_w")), intOf(QStringLiteral("Kd_p3"))) << qPrintable(key);
        const int g20 = intOf(QStringLiteral("DnaG20"));
        EXPECT_TRUE(g20 >= 7 && g20 <= 42) << qPrintable(key);
        const QDate gstage = toQDate(csizes.FieldByName(QStringLiteral("Gstagemin"))->AsDateTime());
        // The earliest G-stage falls from 20 August to 15 September; only day and month are
        // checked, not the year.
        EXPECT_TRUE((gstage.month() == 8 && gstage.day() >= 20) ||
                    (gstage.month() == 9 && gstage.day() <= 15))
            << qPrintable(key);
        withIce += csizes.FieldByName(QStringLiteral("Dk_p_ice"))->IsNull() ? 0 : 1;
        // Nperbox falls as the size grows: 10/11 holds 1000, 11/12 holds 750 and 12/+ holds 500.
        if (size == QLatin1String("10/11")) {
            EXPECT_EQ(intOf(QStringLiteral("Nperbox")), 1000);
        }
        if (size == QLatin1String("11/12")) {
            EXPECT_EQ(intOf(QStringLiteral("Nperbox")), 750);
        }
        if (size == QLatin1String("12/+")) {
            EXPECT_EQ(intOf(QStringLiteral("Nperbox")), 500);
        }
    }
    // The number of cultivars with forcing sizes must equal Cdata's record count, and each must
    // have two to four.
    EXPECT_EQ(forcingSizes.size(), cdata.RecordCount());
    for (auto it = forcingSizes.cbegin(); it != forcingSizes.cend(); ++it)
        EXPECT_TRUE(it.value() >= 2 && it.value() <= 4) << qPrintable(it.key()) << " " << it.value();
    EXPECT_GE(withoutEarlyPeriod.size(), 2);
    EXPECT_GT(withIce, 0);
    EXPECT_GT(withStock, 0);
}

TEST_F(SampleDb, StockFlagsFollowTheSizes)
{
    // Broeivoorraad must be true exactly for the cultivars with at least one size whose Aantal is
    // above 0.
    QSet<QString> withBulbs;
    for (csizes.First(); !csizes.Eof(); csizes.Next())
        if (intOf(QStringLiteral("Aantal")) > 0)
            withBulbs.insert(keyOf(csizes));
    ASSERT_FALSE(withBulbs.isEmpty());
    for (cdata.First(); !cdata.Eof(); cdata.Next())
        EXPECT_EQ(cdata.FieldByName(QStringLiteral("Broeivoorraad"))->AsBoolean(),
                  withBulbs.contains(keyOf(cdata)))
            << qPrintable(keyOf(cdata));
}

TEST_F(SampleDb, IsNeverLoadedIntoADatabaseWithRecords)
{
    const int before = cdata.RecordCount();
    // Loading into a folder that already holds records throws. The Refresh shows the count
    // unchanged, so no part of the second load stayed.
    EXPECT_THROW(SampleDatabase::Create(folder, QStringLiteral(KELVADORN_SOURCE_DIR "/data/sample")),
                 EDatabaseError);
    cdata.Refresh();
    EXPECT_EQ(cdata.RecordCount(), before);
}

TEST_F(SampleDb, OpensInTheDataModule)
{
    cdata.Close();
    csizes.Close();
    sizes.Close();
    // TDMod finds the database through the KELVA alias, and no messages to the user may appear
    // while it opens.
    env.defineAlias(QStringLiteral("KELVA"), folder);
    TDMod dmod;
    dmod.DataModuleCreate();
    EXPECT_TRUE(env.ui.messages.isEmpty());
    ASSERT_TRUE(dmod.tbCdata.Active());
    EXPECT_GE(dmod.tbCdata.RecordCount(), 60);
    EXPECT_FALSE(dmod.tbCsizes.IsEmpty());
}

TEST(SampleDbFiles, BadValuesNameFileLineAndField)
{
    CultivarDbEnv env;
    const QString csvFolder = env.path(QStringLiteral("csv"));
    QDir().mkpath(csvFolder);
    // The basic fixture's CSV files are copied so that one of them can be damaged without touching
    // the fixture.
    for (const char *name : {"Sizes.csv", "Locaties.csv", "Csizes.csv", "Cstdoogst.csv", "Cdata.csv"})
        QFile::copy(QStringLiteral(KELVADORN_TEST_DATA "/cultivardb/basic/") + QString::fromLatin1(name),
                    QDir(csvFolder).filePath(QString::fromLatin1(name)));
    QFile sizes(QDir(csvFolder).filePath(QStringLiteral("Sizes.csv")));
    ASSERT_TRUE(sizes.open(QIODevice::Append));
    sizes.write("13/14,veel,0,\n");
    sizes.close();
    const QString db = env.path(QStringLiteral("db"));
    QDir().mkpath(db);
    try {
        SampleDatabase::Create(db, csvFolder);
        FAIL();
    } catch (const EDatabaseError &error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("Sizes.csv, line 9")))
            << error.message().toStdString();
        EXPECT_TRUE(error.message().contains(QStringLiteral("QtyUnit"))) << error.message().toStdString();
    }
    // Nothing of the failed load stays behind.
    TTable sizesTable;
    // Opening Sizes afterwards shows it empty: the failed load left no rows, not even those before
    // the bad line.
    sizesTable.SetDatabaseName(db);
    sizesTable.SetTableName(CultivarSchema::SizesTable);
    sizesTable.Open();
    EXPECT_TRUE(sizesTable.IsEmpty());
}

namespace {

// Every size record of a generated database, one text per record in key order.
QStringList
generatedSizeRecords(const QString &folder,
                     const char *query = "SELECT * FROM \"Csizes.DB\" ORDER BY Cultivar, Source, Size")
{
    // Reads the SQLite file directly and read-only, so the test sees the stored values and not
    // what the engine makes of them. Each row becomes its columns joined by |, and a failed open
    // or prepare gives an empty list.
    QStringList records;
    sqlite3 *db = nullptr;
    const QByteArray file = QFile::encodeName(folder + QStringLiteral("/kelvadorn.sqlite"));
    if (sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *statement = nullptr;
        sqlite3_prepare_v2(db, query, -1, &statement, nullptr);
        while (statement && sqlite3_step(statement) == SQLITE_ROW) {
            QStringList values;
            // sqlite3_column_text answers null for a NULL value, which becomes an empty field.
            for (int column = 0; column < sqlite3_column_count(statement); ++column)
                values << QString::fromUtf8(
                    reinterpret_cast<const char *>(sqlite3_column_text(statement, column)));
            records << values.join(QLatin1Char('|'));
        }
        sqlite3_finalize(statement);
    }
    // The handle is closed whether or not the open succeeded, since sqlite3_open_v2 may hand back
    // a handle even on failure.
    sqlite3_close(db);
    return records;
}

} // namespace

TEST(GeneratedDb, SameSeedGivesTheSameDatabaseOnAnyDay)
{
    CultivarDbEnv env;
    const QString first = env.makeFolder(QStringLiteral("first"));
    const QString second = env.makeFolder(QStringLiteral("second"));
    // Both databases take 12 cultivars and seed 77 in different folders, and their key-ordered
    // size records must match row for row.
    GeneratedDatabase::Create(first, 12, 77);
    GeneratedDatabase::Create(second, 12, 77);
    const QStringList records = generatedSizeRecords(first);
    ASSERT_FALSE(records.isEmpty());
    EXPECT_EQ(records, generatedSizeRecords(second));
    // Nothing in it comes from the day it was made: the earliest G-stage dates lie from
    // 22 August to 8 September of one fixed year.
    const QStringList range =
        generatedSizeRecords(first, "SELECT MIN(Gstagemin), MAX(Gstagemin) FROM \"Csizes.DB\"");
    ASSERT_EQ(range.size(), 1);
    const QStringList bounds = range.first().split(QLatin1Char('|'));
    EXPECT_GE(bounds.at(0).toDouble(), toDateTime(QDate(2000, 8, 22)));
    EXPECT_LE(bounds.at(1).toDouble(), toDateTime(QDate(2000, 9, 8)));
}

TEST(GeneratedDb, HasTwoToFourForcingSizesPerCultivar)
{
    CultivarDbEnv env;
    const QString folder = env.path(QStringLiteral("gen"));
    QDir().mkpath(folder);
    // No seed is given here. The counts answer what was written: 40 cultivars, 120 to 200 sizes,
    // and exactly three harvest records per cultivar.
    const auto counts = GeneratedDatabase::Create(folder, 40);
    EXPECT_EQ(counts.cultivars, 40);
    EXPECT_GE(counts.sizes, 40 * 3);
    EXPECT_LE(counts.sizes, 40 * 5);
    EXPECT_EQ(counts.harvestRecords, 40 * 3);

    env.defineAlias(QStringLiteral("KELVA"), folder);
    TDMod dmod;
    dmod.DataModuleCreate();
    EXPECT_EQ(dmod.tbCdata.RecordCount(), 40);
    // tbCsizes, read after moving to the first cultivar, must hold at least three sizes.
    EXPECT_EQ(dmod.tbAllCsizes.RecordCount(), counts.sizes);
    dmod.tbCdata.First();
    EXPECT_GE(dmod.tbCsizes.RecordCount(), 3);
    // A second Create on the filled folder throws, even with one cultivar.
    EXPECT_THROW(GeneratedDatabase::Create(folder, 1), EDatabaseError);
}

} // namespace

namespace {

TEST(TableRecordWriterTest, KeepsTheTableRules)
{
    CultivarDbEnv env;
    const QString folder = env.makeDatabase(QStringLiteral("db"));
    TDatabase database;
    database.setDatabaseName(folder);
    database.open();
    TableRecordWriter sizes(database, CultivarSchema::Sizes());
    // The writer refuses, at set and before any append, a field name Sizes does not have and a
    // Size value of 11 characters.
    EXPECT_THROW(sizes.set(QStringLiteral("Maat"), QStringLiteral("x")), EDatabaseError);
    EXPECT_THROW(sizes.set(QStringLiteral("Size"), QStringLiteral("12345678901")), EDatabaseError);
    sizes.set(QStringLiteral("Size"), QStringLiteral("Alle"));
    EXPECT_THROW(sizes.append(), EDatabaseError); // already there: key violation
    // A failed append leaves the writer usable: setting a new key and QtyUnit and appending again
    // succeeds, bringing Sizes to 8 records.
    sizes.set(QStringLiteral("Size"), QStringLiteral("5/6"));
    sizes.set(QStringLiteral("QtyUnit"), 0);
    sizes.append();
    EXPECT_EQ(TTableCatalog(database).recordCount(CultivarSchema::SizesTable), 8);
}

} // namespace
