/*
 * Tests the pieces the upgrade is built from. TableCanHoldFieldType decides which field types a
 * table type and level can hold. TUpgradeRestructure loads a table's structure when its table name
 * is set, collects added fields in Field/AddField and writes them in one DoRestructure. It passes
 * any type the table cannot hold to OnFieldInappropriate. TTableUpgrader looks before each ALTER
 * TABLE and sends one OnChange line for each change it really made. The fixtures work on an old
 * Cdata.DB with four cultivars in a temporary directory.
 */
#include "OldDatabase.h"

#include "domain/dbmaint/TTableUpgrader.h"
#include "domain/dbmaint/TUpgradeRestructure.h"
#include "platform/core/Exceptions.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kv;
using namespace kv::dbmaint;
using namespace kv::test;

namespace {

using P = TdBasePxFieldType;

// One row of the type matrix: a table type, its level, a field type and whether the table can hold
// it.
struct FitCase {
    const char *tableType;
    int level;
    P type;
    bool fits;
};

class FieldTypeFitTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(FieldTypeFitTest, TableTypeAndLevelDecide)
{
    const FitCase &c = GetParam();
    EXPECT_EQ(TableCanHoldFieldType(QString::fromLatin1(c.tableType), c.level, c.type), c.fits);
}

// PARADOX level 3 holds alpha and date but not memo. Memo and binary come at level 4, and logical
// and bytes at level 5. pxUnknown and the dBASE types are refused even at level 7. DBASE takes
// float from level 4 and binary from level 5, but not dbLong at 5 or OLE at 4. It refuses Paradox
// types, and ASCII tables take neither.
INSTANTIATE_TEST_SUITE_P(
    Levels, FieldTypeFitTest,
    ::testing::Values(FitCase{"PARADOX", 3, P::pxAlpha, true}, FitCase{"PARADOX", 3, P::pxDate, true},
                      FitCase{"PARADOX", 3, P::pxMemo, false}, FitCase{"PARADOX", 4, P::pxMemo, true},
                      FitCase{"PARADOX", 4, P::pxBinary, true}, FitCase{"PARADOX", 4, P::pxLogical, false},
                      FitCase{"PARADOX", 5, P::pxLogical, true}, FitCase{"PARADOX", 5, P::pxBytes, true},
                      FitCase{"PARADOX", 7, P::pxUnknown, false},
                      FitCase{"PARADOX", 7, P::dbCharacter, false}, FitCase{"DBASE", 3, P::dbCharacter, true},
                      FitCase{"DBASE", 3, P::dbFloat, false}, FitCase{"DBASE", 4, P::dbFloat, true},
                      FitCase{"DBASE", 4, P::dbOLE, false}, FitCase{"DBASE", 5, P::dbBinary, true},
                      FitCase{"DBASE", 5, P::dbLong, false}, FitCase{"DBASE", 7, P::dbLock, true},
                      FitCase{"DBASE", 7, P::pxAlpha, false}, FitCase{"ASCII", 7, P::pxAlpha, false}));

class RestructureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The temporary directory is the database name for both the test's own connection and the
        // restructure object, so both see the same files.
        db.setDatabaseName(dir.path());
        db.open();
        TTableCatalog(db).createTable(oldCdata());
        // Each row's key is the cultivar name plus an empty source; the other fields get
        // sampleValue.
        fillTable(db, oldCdata(), 4, [](int n) { return QVariantList{cultivarName(n), QString()}; });
        restructor.SetDatabaseName(dir.path());
        // Setting the table name loads the structure, so the database name must be set first.
        restructor.SetTableName(QStringLiteral("Cdata.DB"));
    }
    QTemporaryDir dir;
    TDatabase db;
    TUpgradeRestructure restructor;
};

TEST_F(RestructureTest, FieldPositionIgnoresCaseAndCountsFromOne)
{
    // Positions count from 1 and ignore case, and 0 means the field is absent.
    EXPECT_EQ(restructor.FieldPosition(QStringLiteral("cultivar")), 1);
    EXPECT_EQ(restructor.FieldPosition(QStringLiteral("SOURCE")), 2);
    EXPECT_EQ(restructor.FieldPosition(QStringLiteral("SK1")), 0);
    // Field is the staging descriptor that AddField appends. After the add, SK1 is the last field,
    // and the two key fields (Cultivar and Source) are unchanged.
    restructor.Field = TFieldDesc{QStringLiteral("SK1"), P::pxAlpha, 3, 0};
    restructor.AddField(true);
    EXPECT_EQ(restructor.FieldPosition(QStringLiteral("sk1")), restructor.Fields().size());
    EXPECT_EQ(restructor.PrimaryIndexFieldCount, 2);
}

TEST_F(RestructureTest, AddedFieldsAreWrittenTogetherAndKeepTheRecords)
{
    const QList<QVariantMap> before = tableRows(db, QStringLiteral("Cdata.DB"));
    restructor.Field = TFieldDesc{QStringLiteral("SK1"), P::pxAlpha, 3, 0};
    restructor.AddField();
    restructor.Field = TFieldDesc{QStringLiteral("Teller"), P::pxLongInteger, 0, 0};
    restructor.AddField();
    // Nothing is written before DoRestructure.
    EXPECT_LT(TTableCatalog(db).definition(QStringLiteral("Cdata.DB")).fieldPosition(QStringLiteral("SK1")),
              0);
    // The two added fields are written together, in a single restructure.
    restructor.DoRestructure();

    const TTableDef now = TTableCatalog(db).definition(QStringLiteral("Cdata.DB"));
    ASSERT_NE(now.findField(QStringLiteral("SK1")), nullptr);
    EXPECT_EQ(now.findField(QStringLiteral("SK1"))->size, 3);
    // The pxLongInteger field is stored as ftInteger.
    EXPECT_EQ(now.findField(QStringLiteral("Teller"))->type, TFieldType::ftInteger);
    // The key still has two fields and every old value survives.
    EXPECT_EQ(now.primaryKeyCount, 2);
    const QList<QVariantMap> after = tableRows(db, QStringLiteral("Cdata.DB"));
    ASSERT_EQ(after.size(), before.size());
    for (int i = 0; i < after.size(); ++i)
        for (auto it = before[i].cbegin(); it != before[i].cend(); ++it)
            EXPECT_EQ(after[i].value(it.key()), it.value());
    // The structure is loaded again: no pending adds are left.
    for (const auto &field : restructor.Fields())
        EXPECT_EQ(field.operation, TUpgradeRestructure::TFieldOperation::None);
}

TEST_F(RestructureTest, TypeTheTableCannotHoldGoesToTheEventAndAddsNothing)
{
    QStringList refused;
    // The handler records every field the table refused.
    restructor.OnFieldInappropriate = [&](TUpgradeRestructure *, const TFieldDesc &field) {
        refused << field.Name;
    };
    const int count = restructor.Fields().size();
    for (P type : {P::pxUnknown, P::dbCharacter, P::pxGraphic}) {
        restructor.Field = TFieldDesc{QStringLiteral("F%1").arg(int(type)), type, 0, 0};
        // The table holds none of these three types, so each goes to the event and the field list
        // keeps its length.
        restructor.AddField(true);
    }
    EXPECT_EQ(refused.size(), 3);
    EXPECT_EQ(restructor.Fields().size(), count);
}

TEST_F(RestructureTest, BcdLengthGoesIntoTheSecondUnit)
{
    // For pxBCD, the given length of 12 moves into Precision and Length becomes 0.
    restructor.Field = TFieldDesc{QStringLiteral("Bedrag"), P::pxBCD, 12, 0};
    restructor.AddField();
    const TFieldDesc added = restructor.Fields().constLast().desc;
    EXPECT_EQ(added.Length, 0);
    EXPECT_EQ(added.Precision, 12);
}

TEST_F(RestructureTest, MissingTableCannotBeOpened)
{
    try {
        // A missing table throws from SetTableName itself, and the structure stays unloaded.
        restructor.SetTableName(QStringLiteral("Geen.DB"));
        FAIL() << "no error";
    } catch (const EDatabaseError &error) {
        EXPECT_TRUE(error.message().startsWith(QStringLiteral("Table could not be opened")));
    }
    EXPECT_FALSE(restructor.StructureLoaded());
}

TEST(TableUpgraderSql, AlterTableStatementsAreTwoLines)
{
    // The statement is split into two lines, and ADD and DROP name the field with its table in
    // front.
    EXPECT_EQ(TTableUpgrader::AddFieldSql(QStringLiteral("Cdata.DB"), QStringLiteral("StdOogstType"),
                                          QStringLiteral("INTEGER")),
              QStringList({QStringLiteral("ALTER TABLE \"Cdata.DB\" "),
                           QStringLiteral("ADD \"Cdata.DB\".\"StdOogstType\" INTEGER")}));
    EXPECT_EQ(TTableUpgrader::DropFieldSql(QStringLiteral("Cdata.DB"), QStringLiteral("CurrencyUnit")),
              QStringList({QStringLiteral("ALTER TABLE \"Cdata.DB\" "),
                           QStringLiteral("DROP \"Cdata.DB\".\"CurrencyUnit\"")}));
}

class TableUpgraderTest : public RestructureTest {
protected:
    void SetUp() override
    {
        RestructureTest::SetUp();
        upgrader.SetDatabaseName(dir.path());
        // Every change line the upgrader reports is collected, in order.
        upgrader.OnChange = [this](const QString &line) { changes << line; };
    }
    TTableUpgrader upgrader;
    QStringList changes;
};

TEST_F(TableUpgraderTest, EachOperationLooksFirst)
{
    const QString t = QStringLiteral("Cdata.DB");
    // The check ignores case: "stdoogsttype" finds the field just added, and the call answers
    // false.
    EXPECT_TRUE(upgrader.AddFieldIfMissing(t, QStringLiteral("StdOogstType"), QStringLiteral("INTEGER")));
    EXPECT_FALSE(upgrader.AddFieldIfMissing(t, QStringLiteral("stdoogsttype"), QStringLiteral("INTEGER")));
    EXPECT_TRUE(upgrader.AddAlphaFieldIfMissing(t, QStringLiteral("SK1"), 3));
    EXPECT_FALSE(upgrader.AddAlphaFieldIfMissing(t, QStringLiteral("SK1"), 3));
    // Repeated drops, renames and language-driver calls report only their first effect, as the
    // single lines in changes show.
    upgrader.DropFieldIfPresent(t, QStringLiteral("CurrencyUnit"));
    upgrader.DropFieldIfPresent(t, QStringLiteral("CurrencyUnit"));
    EXPECT_TRUE(upgrader.RenameFieldIfPresent(t, QStringLiteral("Klasse"), QStringLiteral("Klas")));
    EXPECT_FALSE(upgrader.RenameFieldIfPresent(t, QStringLiteral("Klasse"), QStringLiteral("Klas")));
    upgrader.SetTableLanguageDriver(t);
    upgrader.SetTableLanguageDriver(t);
    // An alpha field is reported as text(size); each other line repeats the operation with its
    // names.
    EXPECT_EQ(changes, QStringList({QStringLiteral("Cdata.DB: added field StdOogstType INTEGER"),
                                    QStringLiteral("Cdata.DB: added field SK1 text(3)"),
                                    QStringLiteral("Cdata.DB: dropped field CurrencyUnit"),
                                    QStringLiteral("Cdata.DB: renamed field Klasse to Klas"),
                                    QStringLiteral("Cdata.DB: language driver DBWINWE0")}));
}

TEST_F(TableUpgraderTest, FailingAddIsPassedOverButAnswersTrue)
{
    // A type the statement does not know makes the ALTER TABLE fail.
    EXPECT_TRUE(upgrader.AddFieldIfMissing(QStringLiteral("Cdata.DB"), QStringLiteral("Raar"),
                                           QStringLiteral("GRAPHIC")));
    EXPECT_LT(TTableCatalog(db).definition(QStringLiteral("Cdata.DB")).fieldPosition(QStringLiteral("Raar")),
              0);
    EXPECT_TRUE(changes.isEmpty());
}

TEST_F(TableUpgraderTest, DefaultIsGivenAndItsErrorsArePassedOver)
{
    upgrader.AddFieldIfMissing(QStringLiteral("Cdata.DB"), QStringLiteral("StdOogstType"),
                               QStringLiteral("INTEGER"));
    // The default is stored in the field's definition. For a field that does not exist the error
    // is passed over and nothing is thrown.
    upgrader.SetFieldDefault(QStringLiteral("Cdata.DB"), QStringLiteral("StdOogstType"), QVariant(qint32(0)));
    EXPECT_EQ(TTableCatalog(db)
                  .definition(QStringLiteral("Cdata.DB"))
                  .findField(QStringLiteral("StdOogstType"))
                  ->defaultValue,
              QVariant(0));
    EXPECT_NO_THROW(upgrader.SetFieldDefault(QStringLiteral("Cdata.DB"), QStringLiteral("Bestaatniet"),
                                             QVariant(qint32(0))));
}

struct IndexErrorCase {
    const char *name;
    int keyFields;
    const char *message;
};

class PrimaryIndexErrorTest : public TableUpgraderTest,
                              public ::testing::WithParamInterface<IndexErrorCase> {};

TEST_P(PrimaryIndexErrorTest, RaisesItsDatabaseError)
{
    // Sizes is created without a key. A count of 0 and a count above its number of fields must
    // both raise the given message and leave it keyless.
    TTableCatalog(db).createTable(oldSizes());
    try {
        upgrader.AddPrimaryIndex(QStringLiteral("Sizes.DB"), GetParam().keyFields, false);
        FAIL() << "no error";
    } catch (const EDatabaseError &error) {
        EXPECT_EQ(error.message(), QString::fromLatin1(GetParam().message));
    }
    EXPECT_EQ(TTableCatalog(db).definition(QStringLiteral("Sizes.DB")).primaryKeyCount, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Errors, PrimaryIndexErrorTest,
    ::testing::Values(IndexErrorCase{"NoFields", 0, "Field count must be greater than 0"},
                      IndexErrorCase{"MoreThanTheTableHas", 5,
                                     "Cannot specify more fields in an index than existing fields"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(TableUpgraderTest, PrimaryIndexOnlyWhenNoKeyLeavesAKeyedTableAlone)
{
    // With the last argument true, a table that already has a key keeps its two-field key, and no
    // change line is sent.
    upgrader.AddPrimaryIndex(QStringLiteral("Cdata.DB"), 1, true);
    EXPECT_EQ(TTableCatalog(db).definition(QStringLiteral("Cdata.DB")).primaryKeyCount, 2);
    EXPECT_TRUE(changes.isEmpty());
}

} // namespace
