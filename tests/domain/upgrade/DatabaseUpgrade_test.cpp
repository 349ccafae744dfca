/*
 * Upgrades an old cultivar database to this version's tables and checks the outcome. Each test
 * builds the old database with buildOldDatabase and takes snapshots of structures and rows. It
 * then runs the upgrade either through a program start (the fixture's start) or directly with
 * TDBaseTableUpgrade, and compares field shapes, keys and every stored value. A child program
 * started through OtherProgram can hold a record lock or just have the database open. Either must
 * stop the upgrade with an error naming its user, leave every table as it was and keep the version
 * mark unwritten; once that program ends, the next start upgrades.
 */
#include "../global/StartupFixture.h"
#include "OldDatabase.h"

#include "domain/dbmaint/TDBaseTableUpgrade.h"
#include "engine/dataset/TTable.h"
#include "support/OtherProgram.h"

#include <QProcess>

using namespace kv;
using namespace kv::test;

namespace {

const QString Cdata = QStringLiteral("Cdata.DB");
const QString Csizes = QStringLiteral("Csizes.DB");
const QString Sizes = QStringLiteral("Sizes.DB");
const QString Kbroei = QStringLiteral("Kbroei14.DB");

class DatabaseUpgradeTest : public StartupFixture {
protected:
    bool onServerToo() const override { return true; }
    void SetUp() override
    {
        StartupFixture::SetUp();
        // The database is opened before OtherProgram is built on it, because the child program
        // works on the same database.
        db.setDatabaseName(databaseName());
        db.open();
        other = std::make_unique<OtherProgram>(db);
    }
    void TearDown() override
    {
        // Teardown runs in reverse order: the other program is released while the database it was
        // built on is still open.
        other.reset();
        db.close();
        StartupFixture::TearDown();
    }
    // Reads the stored definition afresh on each call, so a comparison sees the table as it is on
    // disk at that moment.
    TTableDef def(const QString &table) { return TTableCatalog(db).definition(table); }

    // A record lock on the table held by a program that runs (a child process),
    // as another workstation editing a record leaves it.
    void lockByOtherProgram(const QString &table, const QString &user)
    {
        // The child program must be running before it can take the lock.
        other->start();
        other->lock(table, 1, user);
    }

    // A program that runs and merely has the database open.
    void openedByOtherProgram(const QString &user)
    {
        // Registers the user as having the database open, without locking any record.
        other->start();
        other->enter(user);
    }

    TDatabase db;
    std::unique_ptr<OtherProgram> other;
};

TEST_F(DatabaseUpgradeTest, OldDatabaseComesOutWithEveryFieldAndItsDataIntact)
{
    // 30 cultivars with 3 sizes each give 30 Cdata rows, 90 Csizes rows and 6 Sizes rows, plus 30
    // Kbroei14 rows because withKbroei is true.
    buildOldDatabase(db, 30, 3, QtyPerMeter::OldOnly, true);
    const QList<QVariantMap> cdataBefore = tableRows(db, Cdata);
    const QList<QVariantMap> csizesBefore = tableRows(db, Csizes);
    const QList<QVariantMap> sizesBefore = tableRows(db, Sizes);
    const QList<QVariantMap> kbroeiBefore = tableRows(db, Kbroei);
    // An old version mark "3.0" is written under the local-machine root. The upgrade must remove
    // it and store the current version in its place.
    SettingsStore().setAppRootKey(rhLocalMachine);
    SettingsStore().WriteString(QStringLiteral("DBaseVersion"), QStringLiteral("3.0"));

    auto module = start();

    EXPECT_TRUE(ui.messages.isEmpty());
    EXPECT_EQ(storedVersion(), QStringLiteral(KELVADORN_VERSION));
    SettingsStore().setAppRootKey(rhLocalMachine);
    EXPECT_FALSE(SettingsStore().ValueExists(QStringLiteral("DBaseVersion")));
    // fieldShapes ignores field order, so the structures are compared by name, type and size. The
    // key fields are compared on their own.
    for (const TTableDef &expected : {currentCdata(), currentCsizes(), currentSizes()}) {
        const TTableDef now = def(expected.tableName);
        EXPECT_EQ(fieldShapes(now), fieldShapes(expected)) << qPrintable(expected.tableName);
        EXPECT_EQ(now.keyFieldNames(), expected.keyFieldNames()) << qPrintable(expected.tableName);
    }

    // Every value is where it was; the renamed field carries the old values.
    const QList<QVariantMap> cdataAfter = tableRows(db, Cdata);
    ASSERT_EQ(cdataAfter.size(), cdataBefore.size());
    for (int i = 0; i < cdataAfter.size(); ++i) {
        for (auto it = cdataBefore[i].cbegin(); it != cdataBefore[i].cend(); ++it) {
            // CurrencyUnit is dropped by the upgrade, so it has no counterpart to compare.
            if (it.key() != QLatin1String("CurrencyUnit")) {
                EXPECT_EQ(cdataAfter[i].value(it.key()), it.value()) << qPrintable(it.key());
            }
        }
        // StdOogstType is added, and every existing cultivar gets 0 in it.
        EXPECT_EQ(cdataAfter[i].value(QStringLiteral("StdOogstType")), QVariant(0));
    }
    const QList<QVariantMap> csizesAfter = tableRows(db, Csizes);
    ASSERT_EQ(csizesAfter.size(), csizesBefore.size());
    for (int i = 0; i < csizesAfter.size(); ++i)
        for (auto it = csizesBefore[i].cbegin(); it != csizesBefore[i].cend(); ++it) {
            // Qtypermeter is renamed to Qtypermetermin, so each old value is looked up under the
            // new name.
            const QString now =
                it.key() == QLatin1String("Qtypermeter") ? QStringLiteral("Qtypermetermin") : it.key();
            EXPECT_EQ(csizesAfter[i].value(now), it.value()) << qPrintable(now);
        }
    // Sizes only gains a key, so its rows must be identical.
    EXPECT_EQ(tableRows(db, Sizes), sizesBefore);

    // The previous version's table got its new fields and lost the old index.
    const TTableDef kbroei = def(Kbroei);
    for (const QString &field : kbroeiAddedFields())
        EXPECT_GE(kbroei.fieldPosition(field), 0) << qPrintable(field);
    EXPECT_EQ(kbroei.languageDriver, QStringLiteral("DBWINWE0"));
    // The old CultivarNotCaseSens index that buildOldDatabase put on Kbroei14 is gone.
    EXPECT_TRUE(TTableCatalog(db).indexNames(Kbroei).isEmpty());
    const QList<QVariantMap> kbroeiAfter = tableRows(db, Kbroei);
    ASSERT_EQ(kbroeiAfter.size(), kbroeiBefore.size());
    for (int i = 0; i < kbroeiAfter.size(); ++i)
        for (auto it = kbroeiBefore[i].cbegin(); it != kbroeiBefore[i].cend(); ++it)
            EXPECT_EQ(kbroeiAfter[i].value(it.key()), it.value());

    // New cultivars start with StdOogstType 0.
    TTable table;
    table.SetDatabaseName(QStringLiteral("KELVA"));
    table.SetTableName(Cdata);
    table.Open();
    table.Append();
    table.FieldByName(QStringLiteral("Cultivar"))->SetAsString(QStringLiteral("Nieuw"));
    table.Post();
    ASSERT_TRUE(table.Locate(QStringLiteral("Cultivar"), QStringLiteral("Nieuw")));
    EXPECT_EQ(table.FieldByName(QStringLiteral("StdOogstType"))->AsInteger(), 0);
}

TEST_F(DatabaseUpgradeTest, SecondRunChangesNothing)
{
    // Running the upgrade twice must be harmless. The first run reports changes, and the second
    // reports none and leaves structures and rows untouched.
    buildOldDatabase(db, 5, 2, QtyPerMeter::OldOnly, true);
    dbmaint::TDBaseTableUpgrade first(databaseName());
    first.Run();
    EXPECT_FALSE(first.Changes().isEmpty());
    const TTableDef cdata = def(Cdata), csizes = def(Csizes), sizes = def(Sizes), kbroei = def(Kbroei);
    const QList<QVariantMap> rows = tableRows(db, Csizes);

    dbmaint::TDBaseTableUpgrade second(databaseName());
    second.Run();
    EXPECT_EQ(second.Changes(), QStringList());
    EXPECT_EQ(def(Cdata), cdata);
    EXPECT_EQ(def(Csizes), csizes);
    EXPECT_EQ(def(Sizes), sizes);
    EXPECT_EQ(def(Kbroei), kbroei);
    EXPECT_EQ(tableRows(db, Csizes), rows);
}

struct QtyCase {
    const char *name;
    QtyPerMeter shape;
    bool minKeepsValues; // Qtypermetermin holds the values of before
};

class QtyPerMeterTest : public DatabaseUpgradeTest, public ::testing::WithParamInterface<QtyCase> {};

TEST_P(QtyPerMeterTest, MinimumPerMeterEndsUpAloneAndKeepsWhatItHad)
{
    // All three shapes of Qtypermeter are built without Kbroei14.
    buildOldDatabase(db, 4, 2, GetParam().shape, false);
    const QList<QVariantMap> before = tableRows(db, Csizes);
    dbmaint::TDBaseTableUpgrade(databaseName()).Run();

    const TTableDef now = def(Csizes);
    EXPECT_LT(now.fieldPosition(QStringLiteral("Qtypermeter")), 0);
    ASSERT_GE(now.fieldPosition(QStringLiteral("Qtypermetermin")), 0);
    EXPECT_EQ(now.findField(QStringLiteral("Qtypermetermin"))->type, TFieldType::ftFloat);
    const QList<QVariantMap> after = tableRows(db, Csizes);
    ASSERT_EQ(after.size(), before.size());
    for (int i = 0; i < after.size(); ++i) {
        const QVariant min = after[i].value(QStringLiteral("Qtypermetermin"));
        // OldOnly: the renamed field carries the old values. Both: the old field is dropped and
        // Qtypermetermin keeps its own values. Neither: Qtypermetermin is added empty.
        if (GetParam().shape == QtyPerMeter::OldOnly)
            EXPECT_EQ(min, before[i].value(QStringLiteral("Qtypermeter")));
        else if (GetParam().shape == QtyPerMeter::Both)
            EXPECT_EQ(min, before[i].value(QStringLiteral("Qtypermetermin")));
        else
            EXPECT_TRUE(min.isNull());
        // The new maximum starts empty in every row.
        EXPECT_TRUE(after[i].value(QStringLiteral("Qtypermetermax")).isNull());
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, QtyPerMeterTest,
                         ::testing::Values(QtyCase{"OnlyTheOldName", QtyPerMeter::OldOnly, true},
                                           QtyCase{"BothNames", QtyPerMeter::Both, true},
                                           QtyCase{"Neither", QtyPerMeter::Neither, false}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(DatabaseUpgradeTest, ExistingStdOogstTypeValuesStay)
{
    TTableCatalog catalog(db);
    // This Cdata already has StdOogstType; every row is set to 1 so the test can see that the
    // upgrade does not overwrite it with a default.
    catalog.createTable(currentCdata());
    fillTable(db, currentCdata(), 3, [](int n) { return QVariantList{cultivarName(n), QString()}; });
    SqlStatement::execute(db, QStringLiteral("UPDATE \"Cdata.DB\" SET \"StdOogstType\" = 1"));
    dbmaint::TDBaseTableUpgrade(databaseName()).Run();
    for (const QVariantMap &row : tableRows(db, Cdata))
        EXPECT_EQ(row.value(QStringLiteral("StdOogstType")), QVariant(1));
}

TEST_F(DatabaseUpgradeTest, WithoutThePreviousVersionsTableTheOtherTablesAreUpgraded)
{
    // Kbroei14 is missing here; the upgrade must not create it and must still bring Cdata and
    // Csizes up to date.
    buildOldDatabase(db, 3, 1, QtyPerMeter::OldOnly, false);
    auto module = start();
    EXPECT_TRUE(ui.messages.isEmpty());
    EXPECT_EQ(storedVersion(), QStringLiteral(KELVADORN_VERSION));
    EXPECT_FALSE(TTableCatalog(db).tableExists(Kbroei));
    EXPECT_EQ(fieldShapes(def(Cdata)), fieldShapes(currentCdata()));
    EXPECT_EQ(fieldShapes(def(Csizes)), fieldShapes(currentCsizes()));
}

TEST_F(DatabaseUpgradeTest, SizesWithoutKeyGetsItsSizeAsKeyOnce)
{
    // Sizes is filled with "10/11" to "15/16" (n = 0 gives 10/11), so the insert below repeats an
    // existing size.
    buildOldDatabase(db, 1, 1, QtyPerMeter::OldOnly, false);
    dbmaint::TDBaseTableUpgrade first(databaseName());
    first.Run();
    EXPECT_EQ(def(Sizes).keyFieldNames(), QStringList{QStringLiteral("Size")});
    EXPECT_TRUE(first.Changes().contains(QStringLiteral("Sizes.DB: primary index on Size")));
    // With Size as the key, a duplicate size is refused.
    EXPECT_THROW(
        SqlStatement::execute(db, QStringLiteral("INSERT INTO \"Sizes.DB\" (\"Size\") VALUES ('10/11')")),
        EDatabaseError);
    // The key is added only once; a second run finds it and reports nothing.
    dbmaint::TDBaseTableUpgrade second(databaseName());
    second.Run();
    EXPECT_TRUE(second.Changes().isEmpty());
}

TEST_F(DatabaseUpgradeTest, TableInUseElsewhereStopsTheUpgradeAndLeavesEveryTableAsItWas)
{
    buildOldDatabase(db, 6, 2, QtyPerMeter::OldOnly, true);
    // Jansen's program holds a record lock on Csizes, the table that needs the rename.
    lockByOtherProgram(Csizes, QStringLiteral("Jansen"));
    const TTableDef cdata = def(Cdata), kbroei = def(Kbroei);
    const QList<QVariantMap> rows = tableRows(db, Cdata);

    std::optional<QString> error;
    // Passing error makes start return the upgrade's message instead of failing the test.
    auto module = start(&error);

    ASSERT_TRUE(error.has_value());
    EXPECT_TRUE(error->startsWith(QStringLiteral("Table could not be opened for exclusive access")));
    EXPECT_TRUE(error->contains(QStringLiteral("User: Jansen")));
    // Cdata.DB was done before Csizes.DB failed: that, too, is undone.
    EXPECT_EQ(def(Cdata), cdata);
    EXPECT_EQ(def(Kbroei), kbroei);
    EXPECT_EQ(tableRows(db, Cdata), rows);
    EXPECT_EQ(storedVersion(), QStringLiteral("<none>"));
    // The progress box shown during the upgrade is hidden after the failure.
    EXPECT_FALSE(ui.progressBoxes.first()->visible);

    // Once the other program is gone the next start upgrades.
    other->end();
    module.reset();
    auto next = start();
    EXPECT_EQ(storedVersion(), QStringLiteral(KELVADORN_VERSION));
    EXPECT_EQ(fieldShapes(def(Csizes)), fieldShapes(currentCsizes()));
}

// Only a field to add (no rename before it): the check for other programs must stop the
// upgrade, not be swallowed with a failing ALTER TABLE.
TEST_F(DatabaseUpgradeTest, LockElsewhereStopsAnUpgradeThatOnlyAddsAField)
{
    buildOldDatabase(db, 6, 2, QtyPerMeter::Neither, true);
    lockByOtherProgram(Csizes, QStringLiteral("Jansen"));
    try {
        dbmaint::TDBaseTableUpgrade(databaseName()).Run();
        FAIL() << "no error";
    } catch (const EDatabaseError &error) {
        EXPECT_TRUE(
            error.message().startsWith(QStringLiteral("Table could not be opened for exclusive access")));
        EXPECT_TRUE(error.message().contains(QStringLiteral("User: Jansen")));
    }
    // Neither Csizes nor Cdata got its new field, even though Cdata needs StdOogstType too.
    EXPECT_LT(def(Csizes).fieldPosition(QStringLiteral("Qtypermetermin")), 0);
    EXPECT_LT(def(Cdata).fieldPosition(QStringLiteral("StdOogstType")), 0);
}

// Another program that only has the tables open would read them as they were: the
// upgrade at start refuses and leaves the version mark unwritten.
TEST_F(DatabaseUpgradeTest, ProgramThatHasTheDatabaseOpenStopsTheUpgrade)
{
    buildOldDatabase(db, 6, 2, QtyPerMeter::OldOnly, true);
    // Pietersen's program has the database open but holds no record lock.
    openedByOtherProgram(QStringLiteral("Pietersen"));
    const TTableDef csizes = def(Csizes);

    std::optional<QString> error;
    auto module = start(&error);

    ASSERT_TRUE(error.has_value());
    EXPECT_TRUE(error->startsWith(QStringLiteral("Table could not be opened for exclusive access")));
    EXPECT_TRUE(error->contains(QStringLiteral("User: Pietersen")));
    EXPECT_EQ(def(Csizes), csizes);
    EXPECT_EQ(storedVersion(), QStringLiteral("<none>"));

    // A program that has ended no longer counts: its record is cleared.
    other->end();
    module.reset();
    auto next = start();
    EXPECT_EQ(storedVersion(), QStringLiteral(KELVADORN_VERSION));
    // After Pietersen's program ended, the next start removes its row from kv_sessions, so it no
    // longer blocks the upgrade.
    EXPECT_EQ(SqlStatement::scalar(db, QStringLiteral("SELECT count(*) FROM kv_sessions WHERE user_name = "
                                                      "'Pietersen'"))
                  .toInt(),
              0);
}

TEST_F(DatabaseUpgradeTest, SizesInUseElsewhereCannotGetItsKey)
{
    buildOldDatabase(db, 2, 1, QtyPerMeter::OldOnly, false);
    // The lock is on Sizes, which only needs a primary key; changing an index has its own message.
    lockByOtherProgram(Sizes, QStringLiteral("Pietersen"));
    try {
        dbmaint::TDBaseTableUpgrade(databaseName()).Run();
        FAIL() << "no error";
    } catch (const EDatabaseError &error) {
        EXPECT_TRUE(error.message().startsWith(
            QStringLiteral("Table must be opened exclusively to change the index")));
        EXPECT_TRUE(error.message().contains(QStringLiteral("User: Pietersen")));
    }
    // Sizes stays without a key, and Cdata is left without StdOogstType as well.
    EXPECT_EQ(def(Sizes).primaryKeyCount, 0);
    EXPECT_LT(def(Cdata).fieldPosition(QStringLiteral("StdOogstType")), 0);
}

} // namespace
