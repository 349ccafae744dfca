#include "../EngineFixture.h"

using namespace kv;
using namespace kv::test;

class MasterDetailTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        cultivars = table(QStringLiteral("Cdata.DB"), QStringLiteral("Cultivar;Source"));
        cultivars->Open();
        addCultivar(cultivars, QStringLiteral("Abba"), QStringLiteral("NL"));
        addCultivar(cultivars, QStringLiteral("Abba"), QStringLiteral("FR"));
        addCultivar(cultivars, QStringLiteral("Bing"), QStringLiteral(""));
        dsCultivars.SetDataSet(cultivars);
        sizes = table(QStringLiteral("Csizes.DB"), QStringLiteral("Cultivar;Source"));
        sizes->SetMasterSource(&dsCultivars);
        sizes->SetMasterFields(QStringLiteral("Cultivar;Source"));
        sizes->Open();
    }

    void addSize(const QString &size)
    {
        sizes->Append();
        sizes->FieldByName(QStringLiteral("Size"))->SetAsString(size);
        sizes->Post();
    }

    TTable *cultivars = nullptr;
    TTable *sizes = nullptr;
    TDataSource dsCultivars;
};

TEST_F(MasterDetailTest, DetailShowsExactlyTheMastersRecordsAndInsertFillsTheLink)
{
    ASSERT_TRUE(
        cultivars->Locate(QStringLiteral("Cultivar;Source"), {QStringLiteral("Abba"), QStringLiteral("NL")}));
    addSize(QStringLiteral("10/11"));
    addSize(QStringLiteral("12/+"));
    EXPECT_EQ(sizes->FieldByName(QStringLiteral("Cultivar"))->AsString(), QStringLiteral("Abba"));
    EXPECT_EQ(sizes->FieldByName(QStringLiteral("Source"))->AsString(), QStringLiteral("NL"));

    ASSERT_TRUE(
        cultivars->Locate(QStringLiteral("Cultivar;Source"), {QStringLiteral("Abba"), QStringLiteral("FR")}));
    EXPECT_EQ(sizes->RecordCount(), 0);
    addSize(QStringLiteral("5/6"));

    ASSERT_TRUE(cultivars->Locate(QStringLiteral("Cultivar"), QStringLiteral("Bing")));
    addSize(QStringLiteral("8/9")); // empty origin links too
    EXPECT_EQ(sizes->RecordCount(), 1);

    ASSERT_TRUE(
        cultivars->Locate(QStringLiteral("Cultivar;Source"), {QStringLiteral("Abba"), QStringLiteral("NL")}));
    EXPECT_EQ(column(sizes, QStringLiteral("Size")),
              (QStringList{QStringLiteral("10/11"), QStringLiteral("12/+")}));
    ASSERT_TRUE(
        cultivars->Locate(QStringLiteral("Cultivar;Source"), {QStringLiteral("Abba"), QStringLiteral("FR")}));
    EXPECT_EQ(column(sizes, QStringLiteral("Size")), (QStringList{QStringLiteral("5/6")}));
    ASSERT_TRUE(cultivars->Locate(QStringLiteral("Cultivar"), QStringLiteral("Bing")));
    EXPECT_EQ(column(sizes, QStringLiteral("Size")), (QStringList{QStringLiteral("8/9")}));
}

TEST_F(MasterDetailTest, InsertingMasterShowsNoDetails)
{
    addSize(QStringLiteral("10/11"));
    cultivars->Append();
    EXPECT_EQ(sizes->RecordCount(), 0);
    cultivars->Cancel();
    EXPECT_EQ(sizes->RecordCount(), 1);
}

TEST_F(MasterDetailTest, MasterWithDetailsCannotChangeKeyOrBeDeleted)
{
    cultivars->First();
    addSize(QStringLiteral("10/11"));
    TTable *harvest = table(QStringLiteral("Cstdoogst.DB"));
    harvest->Open();
    harvest->Append();
    for (const char *name : {"Cultivar", "Source", "Size"})
        harvest->FieldByName(QLatin1String(name))->SetValue(sizes->FieldByName(QLatin1String(name))->Value());
    harvest->FieldByName(QStringLiteral("OogstSize"))->SetAsString(QStringLiteral("Alle"));
    harvest->Post();

    sizes->Edit();
    sizes->FieldByName(QStringLiteral("Size"))->SetAsString(QStringLiteral("12/+"));
    try {
        sizes->Post();
        FAIL() << "key change of a master with details was accepted";
    } catch (const EDatabaseError &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Master has det"))) << e.what();
    }
    EXPECT_EQ(sizes->State(), TDataSetState::dsEdit);
    sizes->Cancel();
    // Other fields of the master may change.
    sizes->Edit();
    sizes->FieldByName(QStringLiteral("Aantal"))->SetAsInteger(5);
    sizes->Post();
    EXPECT_THROW(sizes->Delete(), EDatabaseError);
    EXPECT_EQ(sizes->RecordCount(), 1);

    harvest->First();
    harvest->Delete();
    sizes->Edit();
    sizes->FieldByName(QStringLiteral("Size"))->SetAsString(QStringLiteral("12/+"));
    sizes->Post();
    sizes->Delete();
    EXPECT_EQ(sizes->RecordCount(), 0);
}
