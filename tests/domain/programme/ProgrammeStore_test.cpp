/*
 * Tests that ProgrammeStore saves a programme with its batches, finds it again by name in any
 * letter case, lists the stored names, and removes programmes. It also checks that a same-named
 * programme is replaced only when every new batch can be written, and that a lock held by another
 * program blocks both replace and remove. ProgrammeStoreTest gives each test a fresh database and
 * builds batches through ProgrammePlan::batches, so what is stored is exactly what planning
 * produces. ProgrammeRecordRules saves one programme and then opens the cultivar data module to
 * check that a cultivar or size used by a batch cannot be deleted. The remaining tests compare the
 * calculation of a stored or partly replanned programme with the calculation of the whole plan.
 */
#include "../cultivardb/CultivarDbEnv.h"
#include "support/Errors.h"
#include "support/OtherProgram.h"

#include "domain/cultivardb/CultivarSchema.h"
#include "domain/cultivardb/TDMod.h"
#include "domain/programme/ProgrammeCalculation.h"
#include "domain/programme/ProgrammePlan.h"
#include "domain/programme/ProgrammeStore.h"
#include "domain/schedule/SizeRecordLookup.h"
#include "domain/season/SeasonModel.h"
#include "engine/database/TDatabase.h"
#include "engine/schema/TTableCatalog.h"
#include "engine/storage/SqlStatement.h"

#include <gtest/gtest.h>

using namespace kv;
using namespace kv::test;

namespace {

// Builds one plan line with a fixed origin and method. The default cultivar and the origin are the
// pair that ProgrammeRecordRules::SetUp finds in the test database.
PlanLine line(int number, const char *size, const char *market, qint64 bulbs, const char *cultivar = "Abba")
{
    PlanLine l;
    l.line = number;
    l.cultivar = QString::fromUtf8(cultivar);
    l.origin = QStringLiteral("Flevoland");
    l.size = QString::fromLatin1(size);
    l.method = MethodGrond;
    // The market date is parsed as ISO yyyy-mm-dd, so "2027-02-12" becomes QDate(2027, 2, 12), as
    // the first test asserts after a reload. A malformed string gives an invalid QDate.
    l.marketDate = QDate::fromString(QString::fromLatin1(market), Qt::ISODate);
    l.bulbs = bulbs;
    return l;
}

// The batch records as a plan gives them, on the test's folder or server.
class ProgrammeStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test gets its own named database, so programmes saved by one test are not seen by
        // another.
        name = env.makeDatabase(QStringLiteral("kelva"));
        database = TDatabase::acquire(name);
    }
    // Turns plan lines into a programme with a fixed season and cold-room capacity, using the size
    // lookup on this test's database.
    Programme programme(const QString &title, const QList<PlanLine> &lines)
    {
        SizeRecordLookup lookup(database->connection());
        QList<PlanProblem> problems;
        Programme p;
        p.name = title;
        p.season = 2026;
        p.coldRoomBoxes = 800;
        p.batches = ProgrammePlan::batches(2026, lines, lookup, problems);
        // A planning problem fails the test with the first problem's text. The programme is still
        // returned, so the caller carries on.
        EXPECT_TRUE(problems.isEmpty()) << problems.value(0).text.toStdString();
        return p;
    }
    std::optional<ProgrammeStore::Stored> load(const QString &title)
    {
        // Returns an empty optional when no programme of that name is stored.
        return ProgrammeStore::Load(database->connection(), title);
    }

    CultivarDbEnv env;
    QString name;
    std::shared_ptr<TDatabase> database;
};

} // namespace

TEST_F(ProgrammeStoreTest, KeepsAProgrammeWithItsBatches)
{
    // The plan names the record in another case; the batch keeps the record's own key.
    QList<PlanLine> lines{line(2, "10/11", "2027-02-12", 5000, "abba"), line(5, "12/+", "2027-03-05", 700)};
    // The title is saved with a capital V. The load below uses lower case, which shows that names
    // are matched regardless of case.
    ProgrammeStore::Save(*database, programme(QStringLiteral("Voorjaar 2027"), lines));

    const auto stored = load(QStringLiteral("voorjaar 2027"));
    ASSERT_TRUE(stored);
    // The stored name keeps the spelling it was saved with, not the spelling used to look it up.
    EXPECT_EQ(stored->name, QStringLiteral("Voorjaar 2027"));
    EXPECT_EQ(stored->season, 2026);
    EXPECT_EQ(stored->coldRoomBoxes, 800);
    // programme() never sets greenhouseTrays, so it must come back false.
    EXPECT_FALSE(stored->greenhouseTrays);
    ASSERT_EQ(stored->lines.size(), 2);
    const PlanLine &first = stored->lines.at(0);
    EXPECT_EQ(first.line, 2);
    EXPECT_EQ(first.cultivar, QStringLiteral("Abba"));
    EXPECT_EQ(first.origin, QStringLiteral("Flevoland"));
    EXPECT_EQ(first.size, QStringLiteral("10/11"));
    EXPECT_EQ(first.method, MethodGrond);
    EXPECT_EQ(first.marketDate, QDate(2027, 2, 12));
    EXPECT_EQ(first.bulbs, 5000);
    EXPECT_EQ(stored->lines.at(1).line, 5);
    EXPECT_EQ(stored->lines.at(1).size, QStringLiteral("12/+"));
    // Exactly one name is listed, in its saved spelling.
    EXPECT_EQ(ProgrammeStore::Names(database->connection()), QStringList{QStringLiteral("Voorjaar 2027")});
    // An unknown name gives an empty optional rather than an error.
    EXPECT_FALSE(load(QStringLiteral("Najaar")));
}

TEST_F(ProgrammeStoreTest, ReplacesAProgrammeOnlyOnceTheNewOneIsComplete)
{
    const QString title = QStringLiteral("Voorjaar");
    ProgrammeStore::Save(*database, programme(title, {line(2, "10/11", "2027-02-12", 5000),
                                                      line(3, "12/+", "2027-03-05", 700)}));
    // A batch the table cannot take (a size name longer than the field): nothing changes.
    Programme broken = programme(title, {line(2, "10/11", "2027-02-19", 100)});
    broken.batches.append(broken.batches.constFirst());
    broken.batches.last().line = 3;
    broken.batches.last().size = QStringLiteral("much-too-long-a-size");
    // errorOf returns the text of what was thrown, so a non-empty text means Save failed.
    EXPECT_FALSE(errorOf([&] { ProgrammeStore::Save(*database, broken); }).isEmpty());
    auto stored = load(title);
    ASSERT_TRUE(stored);
    // Both of the earlier batches, with their original bulb counts, are still there. The failed
    // save therefore replaced nothing.
    ASSERT_EQ(stored->lines.size(), 2);
    EXPECT_EQ(stored->lines.at(0).bulbs, 5000);

    // A title that differs only in case replaces the stored programme instead of adding a second
    // one. Names then reports the new spelling.
    ProgrammeStore::Save(*database,
                         programme(QStringLiteral("VOORJAAR"), {line(4, "12/+", "2027-03-12", 300)}));
    EXPECT_EQ(ProgrammeStore::Names(database->connection()), QStringList{QStringLiteral("VOORJAAR")});
    stored = load(title);
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->lines.size(), 1);
    EXPECT_EQ(stored->lines.at(0).line, 4);
}

// A programme another program is editing is not replaced under its hands.
TEST_F(ProgrammeStoreTest, ALockedProgrammeIsNotReplaced)
{
    const QString title = QStringLiteral("Voorjaar");
    ProgrammeStore::Save(*database, programme(title, {line(2, "10/11", "2027-02-12", 5000)}));
    // Only one programme is stored at this point, so the first rowid in the programme table is
    // this programme's record. storageName gives the table's stored name, which is quoted before
    // it goes into the SQL.
    const qint64 id =
        SqlStatement::scalar(*database, QStringLiteral("SELECT rowid FROM %1")
                                            .arg(SqlStatement::quoteIdentifier(
                                                TTableCatalog::storageName(ProgrammeStore::ProgrammeTable))))
            .toLongLong();
    // A second program is started on the same database and locks the programme record as a named
    // user.
    OtherProgram other(*database);
    other.start();
    other.lock(ProgrammeStore::ProgrammeTable, id, QStringLiteral("Jan"));
    // Replacing the locked programme throws. The message begins with the engine's lock text and
    // carries a "User:" line with the locking user.
    const QString error = errorOf(
        [&] { ProgrammeStore::Save(*database, programme(title, {line(3, "12/+", "2027-03-05", 700)})); });
    EXPECT_TRUE(error.startsWith(QStringLiteral("Record locked by another user."))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("User: Jan"))) << error.toStdString();
    auto stored = load(title);
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->lines.size(), 1);
    EXPECT_EQ(stored->lines.at(0).line, 2);

    // Once the other program ends, its lock is gone and the same save now succeeds.
    other.end();
    ProgrammeStore::Save(*database, programme(title, {line(3, "12/+", "2027-03-05", 700)}));
    stored = load(title);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->lines.at(0).line, 3);
}

// A stored programme computes as the plan it came from.
TEST_F(ProgrammeStoreTest, AStoredProgrammeComputesAsItsPlan)
{
    const Programme planned = programme(QStringLiteral("Voorjaar"), {line(2, "10/11", "2027-02-12", 5000),
                                                                     line(3, "12/+", "2027-03-05", 700)});
    // The round trip is plan, then save, then load, then plan again from the stored lines.
    ProgrammeStore::Save(*database, planned);
    const auto stored = load(QStringLiteral("Voorjaar"));
    ASSERT_TRUE(stored);
    SizeRecordLookup lookup(database->connection());
    QList<PlanProblem> problems;
    Programme again;
    again.season = stored->season;
    again.coldRoomBoxes = stored->coldRoomBoxes;
    // The stored lines are planned again exactly as the original lines were, so any field lost in
    // storage would show up as a difference below.
    again.batches = ProgrammePlan::batches(stored->season, stored->lines, lookup, problems);
    ASSERT_TRUE(problems.isEmpty());
    const ProgrammeCalculation calculation(QLocale(QStringLiteral("nl_NL")));
    // Per batch, housing and boxes must match. Per week, cold-room units must match.
    const ProgrammeResult a = calculation.compute(planned), b = calculation.compute(again);
    ASSERT_EQ(a.batches.size(), b.batches.size());
    for (qsizetype i = 0; i < a.batches.size(); ++i) {
        EXPECT_EQ(a.batches.at(i).housing, b.batches.at(i).housing);
        EXPECT_EQ(a.batches.at(i).boxes, b.batches.at(i).boxes);
    }
    ASSERT_EQ(a.weeks.size(), b.weeks.size());
    for (qsizetype i = 0; i < a.weeks.size(); ++i)
        EXPECT_EQ(a.weeks.at(i).coldRoom.units, b.weeks.at(i).coldRoom.units);
}

// A database from before the programme gains its tables; its own tables stay as they were.
TEST(ProgrammeStoreUpgrade, AnOlderDatabaseGainsTheTablesOnly)
{
    CultivarDbEnv env;
    // A plain folder database holding only the Csizes table stands in for a database from before
    // programmes existed.
    TestStorage storage(env.makeFolder(QStringLiteral("older")));
    const std::shared_ptr<TDatabase> database = TDatabase::acquire(storage.name());
    TTableCatalog catalog(*database);
    catalog.createTable(CultivarSchema::Csizes());
    const TTableDef before = catalog.definition(CultivarSchema::CsizesTable);
    // With no programme tables present, Load gives an empty result and Names an empty list.
    // Neither call fails.
    EXPECT_FALSE(ProgrammeStore::Load(database->connection(), QStringLiteral("Voorjaar")));
    EXPECT_TRUE(ProgrammeStore::Names(database->connection()).isEmpty());

    // The programme has no batches and keeps the default cold-room capacity. Saving it must still
    // create both tables.
    Programme empty;
    empty.name = QStringLiteral("Voorjaar");
    empty.season = 2026;
    ProgrammeStore::Save(*database, empty);
    EXPECT_TRUE(catalog.tableExists(ProgrammeStore::ProgrammeTable));
    EXPECT_TRUE(catalog.tableExists(ProgrammeStore::BatchTable));
    // Creating the programme tables leaves the Csizes definition exactly as it was.
    EXPECT_EQ(catalog.definition(CultivarSchema::CsizesTable), before);
    // A programme with no batches still loads.
    EXPECT_TRUE(ProgrammeStore::Load(database->connection(), QStringLiteral("Voorjaar")));
}

// --- the cultivar data module refuses to delete what a programme plans with ---

class ProgrammeRecordRules : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString name = env.makeDatabase(QStringLiteral("kelva"));
        // The alias is defined before the data module is created below, pointing it at this test's
        // database.
        env.defineAlias(QStringLiteral("KELVA"), name);
        const std::shared_ptr<TDatabase> database = TDatabase::acquire(name);
        SizeRecordLookup lookup(database->connection());
        QList<PlanProblem> problems;
        Programme p;
        p.name = QStringLiteral("Voorjaar");
        p.season = 2026;
        // One batch is planned, for size 10/11 of Abba from Flevoland. The 12/+ size row stays
        // free of batches.
        p.batches = ProgrammePlan::batches(2026, {line(2, "10/11", "2027-02-12", 5000)}, lookup, problems);
        // Planning problems are not checked here. Exactly one batch must come out for the delete
        // rules to have something to find.
        ASSERT_EQ(p.batches.size(), 1);
        ProgrammeStore::Save(*database, p);
        dmod.DataModuleCreate();
        // Positions tbCdata on the planned cultivar, so a later Delete targets that record.
        ASSERT_TRUE(dmod.tbCdata.Locate(QStringLiteral("Cultivar;Source"),
                                        {QStringLiteral("Abba"), QStringLiteral("Flevoland")}));
    }
    // Searches tbAllCsizes for the cultivar, origin and size, so it is true only while that size
    // row still exists.
    bool sizeStored(const char *size)
    {
        return dmod.tbAllCsizes.Locate(
            QStringLiteral("Cultivar;Source;Size"),
            {QStringLiteral("Abba"), QStringLiteral("Flevoland"), QString::fromLatin1(size)});
    }

    CultivarDbEnv env;
    TDMod dmod;
};

TEST_F(ProgrammeRecordRules, APlannedSizeIsKept)
{
    ASSERT_TRUE(dmod.tbCsizes.Locate(QStringLiteral("Size"), QStringLiteral("10/11")));
    // Deleting the size that the saved batch uses throws a message naming the programme. The row
    // stays.
    EXPECT_EQ(errorOf([&] { dmod.tbCsizes.Delete(); }),
              QStringLiteral("Deze zift wordt gebruikt in broeiprogramma 'Voorjaar'.\r\nVerwijder eerst de "
                             "partijen ervan."));
    EXPECT_TRUE(sizeStored("10/11"));
    // A size no batch uses goes as before.
    ASSERT_TRUE(dmod.tbCsizes.Locate(QStringLiteral("Size"), QStringLiteral("12/+")));
    // No batch uses 12/+, so this delete goes through and the row is gone afterwards.
    dmod.tbCsizes.Delete();
    EXPECT_FALSE(sizeStored("12/+"));
}

TEST_F(ProgrammeRecordRules, APlannedCultivarIsKeptWithoutAQuestion)
{
    // The cultivar delete is refused with a message naming the programme.
    EXPECT_EQ(
        errorOf([&] { dmod.tbCdata.Delete(); }),
        QStringLiteral("Deze cultivar wordt gebruikt in broeiprogramma 'Voorjaar'.\r\nVerwijder eerst de "
                       "partijen ervan."));
    // No dialog was shown, so the refusal comes before any confirmation question.
    EXPECT_TRUE(env.ui.messages.isEmpty());
    // Both size rows still exist, so nothing under the cultivar was removed before the refusal.
    EXPECT_TRUE(sizeStored("10/11"));
    EXPECT_TRUE(sizeStored("12/+"));
}

// A removed programme goes with all its batches; one someone is editing stays whole.
TEST_F(ProgrammeStoreTest, RemovesAProgrammeWithItsBatchesUnlessItIsLocked)
{
    ProgrammeStore::Save(
        *database, programme(QStringLiteral("Voorjaar"),
                             {line(2, "10/11", "2027-02-12", 5000), line(3, "12/+", "2027-03-05", 700)}));
    ProgrammeStore::Save(*database,
                         programme(QStringLiteral("Najaar"), {line(2, "10/11", "2027-02-12", 900)}));
    // Returns the first batch rowid stored for the given programme name. When that programme has
    // no batches, the null result converts to 0.
    const auto batchIds = [&](const char *owner) {
        return SqlStatement::scalar(*database,
                                    QStringLiteral("SELECT rowid FROM %1 WHERE \"Programma\" = ?")
                                        .arg(SqlStatement::quoteIdentifier(
                                            TTableCatalog::storageName(ProgrammeStore::BatchTable))),
                                    {QString::fromLatin1(owner)})
            .toLongLong();
    };
    OtherProgram other(*database);
    other.start();
    // Only one batch of Voorjaar is locked, yet the whole removal must be refused.
    other.lock(ProgrammeStore::BatchTable, batchIds("Voorjaar"), QStringLiteral("Jan"));
    // The lower-case name still reaches the stored programme, and the error names the locking
    // user.
    const QString error = errorOf([&] { ProgrammeStore::Remove(*database, QStringLiteral("voorjaar")); });
    EXPECT_TRUE(error.contains(QStringLiteral("User: Jan"))) << error.toStdString();
    ASSERT_TRUE(load(QStringLiteral("Voorjaar")));
    // Both batches remain, so the refusal removed nothing.
    EXPECT_EQ(load(QStringLiteral("Voorjaar"))->lines.size(), 2);
    other.end();

    // After the lock is released, the same call removes the programme.
    ProgrammeStore::Remove(*database, QStringLiteral("voorjaar"));
    EXPECT_FALSE(load(QStringLiteral("Voorjaar")));
    // No batch row with the programme's name remains.
    EXPECT_EQ(batchIds("Voorjaar"), 0);
    // The other programme and its single batch are untouched.
    EXPECT_EQ(ProgrammeStore::Names(database->connection()), QStringList{QStringLiteral("Najaar")});
    EXPECT_EQ(load(QStringLiteral("Najaar"))->lines.size(), 1);
}

// A batch planned again alone and the season's figures aggregated give the whole plan.
TEST_F(ProgrammeStoreTest, AggregatingPlannedBatchesIsTheWholePlan)
{
    Programme p = programme(QStringLiteral("Voorjaar"),
                            {line(2, "10/11", "2027-02-12", 5000), line(3, "12/+", "2027-03-05", 700)});
    const ProgrammeCalculation calculation{QLocale(QLocale::Dutch, QLocale::Netherlands)};
    QList<BatchResult> planned = calculation.compute(p).batches;
    // Moves the second batch's market date 21 days later. Only that batch is then planned again,
    // and its result replaces the old one in the list.
    p.batches[1].marketDate = p.batches[1].marketDate.addDays(21);
    planned[1] = calculation.planBatch(p.season, p.batches[1]);
    // The aggregate of the per-batch results must equal a full compute of the changed programme,
    // week by week, including cold-room units, greenhouse bulbs and harvest.
    const ProgrammeResult aggregated = calculation.aggregate(p, planned);
    const ProgrammeResult whole = calculation.compute(p);
    ASSERT_EQ(aggregated.weeks.size(), whole.weeks.size());
    for (qsizetype i = 0; i < whole.weeks.size(); ++i) {
        EXPECT_EQ(aggregated.weeks[i].week, whole.weeks[i].week);
        EXPECT_EQ(aggregated.weeks[i].coldRoom.units, whole.weeks[i].coldRoom.units);
        EXPECT_EQ(aggregated.weeks[i].greenhouse.bulbs, whole.weeks[i].greenhouse.bulbs);
        EXPECT_EQ(aggregated.weeks[i].harvest, whole.weeks[i].harvest);
    }
    EXPECT_EQ(aggregated.overflows.size(), whole.overflows.size());
    ASSERT_EQ(aggregated.orders.size(), whole.orders.size());
    // The cooling start of the second order must also come out the same both ways.
    EXPECT_EQ(aggregated.orders[1].firstCoolingStart, whole.orders[1].firstCoolingStart);
}
