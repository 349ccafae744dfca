/*
 * Tests detail tables that follow the current record of a master through a TDataSource and
 * MasterFields. The fixture opens cultivars with three records and a sizes table linked on
 * Cultivar;Source, both ordered by those fields. addSize appends and posts a size under whichever
 * cultivar is current, and the link fills in the key fields. Tests check that the detail shows
 * only its master's records and none while the master inserts. They also check that a size with
 * harvest records elsewhere cannot change its key or be deleted. A chain fixture adds harvest
 * records below the sizes and checks that details read after moves, or heard through data-change
 * handlers, show the current records.
 */
#include "../EngineFixture.h"

using namespace kv;
using namespace kv::test;

class MasterDetailTest : public EngineTest {
protected:
    // The master and the detail are both ordered by Cultivar;Source, the same fields that link
    // them.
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

    // Only Size is set. Cultivar and Source come from the current master, as the first test
    // checks.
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
    // On Abba FR the detail is empty, because both sizes just added belong to Abba NL.
    EXPECT_EQ(sizes->RecordCount(), 0);
    addSize(QStringLiteral("5/6"));

    ASSERT_TRUE(cultivars->Locate(QStringLiteral("Cultivar"), QStringLiteral("Bing")));
    addSize(QStringLiteral("8/9")); // empty origin links too
    EXPECT_EQ(sizes->RecordCount(), 1);

    ASSERT_TRUE(
        cultivars->Locate(QStringLiteral("Cultivar;Source"), {QStringLiteral("Abba"), QStringLiteral("NL")}));
    // Returning to each master shows only its own sizes.
    EXPECT_EQ(column(sizes, QStringLiteral("Size")),
              (QStringList{QStringLiteral("10/11"), QStringLiteral("12/+")}));
    ASSERT_TRUE(
        cultivars->Locate(QStringLiteral("Cultivar;Source"), {QStringLiteral("Abba"), QStringLiteral("FR")}));
    EXPECT_EQ(column(sizes, QStringLiteral("Size")), (QStringList{QStringLiteral("5/6")}));
    ASSERT_TRUE(cultivars->Locate(QStringLiteral("Cultivar"), QStringLiteral("Bing")));
    EXPECT_EQ(column(sizes, QStringLiteral("Size")), (QStringList{QStringLiteral("8/9")}));
}

// While the master inserts, its new record has no values to link on, so the detail is empty.
// Cancel returns the master to its record and the size shows again.
TEST_F(MasterDetailTest, InsertingMasterShowsNoDetails)
{
    addSize(QStringLiteral("10/11"));
    cultivars->Append();
    EXPECT_EQ(sizes->RecordCount(), 0);
    cultivars->Cancel();
    EXPECT_EQ(sizes->RecordCount(), 1);
}

// The harvest record copies the size's Cultivar, Source and Size, which makes that size a master
// of a record in another table.
TEST_F(MasterDetailTest, MasterWithDetailsCannotChangeKeyOrBeDeleted)
{
    cultivars->First();
    addSize(QStringLiteral("10/11"));
    TTable *harvest = table(QStringLiteral("Cstdoogst.DB"));
    harvest->Open();
    harvest->Append();
    // Copies the key values of the current size into the harvest record.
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
    // The refused key change leaves the size in edit, and Cancel drops it before the next step.
    EXPECT_EQ(sizes->State(), TDataSetState::dsEdit);
    sizes->Cancel();
    // Other fields of the master may change.
    sizes->Edit();
    sizes->FieldByName(QStringLiteral("Aantal"))->SetAsInteger(5);
    sizes->Post();
    // Delete is refused too while the harvest record exists. Once it is deleted, both the key
    // change and the delete succeed.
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

// Sizes for every cultivar and harvest records for some sizes, with the harvest records
// as a detail of the sizes: cultivar -> size -> harvest record.
class MasterDetailChainTest : public MasterDetailTest {
protected:
    // harvest is linked to the sizes on all three key fields. For each row the cultivar is
    // located, and its size is found or added. Then one harvest record is appended for each
    // ';'-separated entry, and the link fills in its keys.
    void SetUp() override
    {
        MasterDetailTest::SetUp();
        harvest = table(QStringLiteral("Cstdoogst.DB"), QStringLiteral("Cultivar;Source;Size"));
        dsSizes.SetDataSet(sizes);
        harvest->SetMasterSource(&dsSizes);
        harvest->SetMasterFields(QStringLiteral("Cultivar;Source;Size"));
        harvest->Open();
        const struct {
            const char *cultivar, *source, *size, *harvestSizes;
        } rows[] = {{"Abba", "NL", "10/11", "10/11;12/+"},
                    {"Abba", "NL", "12/+", ""},
                    {"Abba", "FR", "5/6", "5/6"},
                    {"Bing", "", "8/9", "8/9;9/10;Alle"},
                    {"Bing", "", "9/10", ""}};
        for (const auto &row : rows) {
            ASSERT_TRUE(cultivars->Locate(QStringLiteral("Cultivar;Source"),
                                          {QString::fromUtf8(row.cultivar), QString::fromUtf8(row.source)}));
            // The comma expression runs addSize and then yields true, so the assertion holds
            // whether the size was found or added.
            ASSERT_TRUE(sizes->Locate(QStringLiteral("Size"), QString::fromUtf8(row.size)) ||
                        (addSize(QString::fromUtf8(row.size)), true));
            for (const QString &oogst : QString::fromUtf8(row.harvestSizes).split(u';', Qt::SkipEmptyParts)) {
                harvest->Append();
                harvest->FieldByName(QStringLiteral("OogstSize"))->SetAsString(oogst);
                harvest->Post();
            }
        }
    }

    // Moves through the cultivar list as type-ahead and navigation do, without reading
    // the details in between.
    void moveAround()
    {
        cultivars->Last();
        cultivars->First();
        // A case-insensitive partial "b" lands on Bing, and Prior then steps back one record.
        ASSERT_TRUE(cultivars->Locate(QStringLiteral("Cultivar"), QStringLiteral("b"),
                                      loCaseInsensitive | loPartialKey));
        cultivars->Prior();
    }

    TDataSource dsSizes;
    TTable *harvest = nullptr;
};

TEST_F(MasterDetailChainTest, DetailsNobodyFollowsAreRightWhenReadAfterMoves)
{
    // Nothing follows the sizes or the harvest records: they are read when used, and then
    // they show the records of the current cultivar and size, whichever is read first.
    struct Case {
        const char *cultivar, *source;
        bool harvestFirst;
        const char *sizes, *harvestOfFirstSize; // ';'-separated
    };
    // harvestFirst reads the harvest records before the sizes, so the harvest list must bring the
    // sizes into line itself. The other cases read the sizes first.
    const Case cases[] = {
        {"Abba", "NL", false, "10/11;12/+", "10/11;12/+"},
        {"Bing", "", true, "8/9;9/10", "8/9;9/10;Alle"},
        {"Abba", "FR", true, "5/6", "5/6"},
        {"Bing", "", false, "8/9;9/10", "8/9;9/10;Alle"},
    };
    const auto list = [](const char *values) { return QString::fromUtf8(values).split(u';'); };
    for (const Case &c : cases) {
        moveAround();
        ASSERT_TRUE(cultivars->Locate(QStringLiteral("Cultivar;Source"),
                                      {QString::fromUtf8(c.cultivar), QString::fromUtf8(c.source)}));
        if (c.harvestFirst) {
            EXPECT_EQ(column(harvest, QStringLiteral("OogstSize")), list(c.harvestOfFirstSize)) << c.cultivar;
            EXPECT_EQ(sizes->FieldByName(QStringLiteral("Size"))->AsString(), list(c.sizes).first())
                << c.cultivar;
        }
        EXPECT_EQ(column(sizes, QStringLiteral("Size")), list(c.sizes)) << c.cultivar;
        // Moving the sizes to their first record must move the harvest list with them.
        sizes->First();
        EXPECT_EQ(column(harvest, QStringLiteral("OogstSize")), list(c.harvestOfFirstSize)) << c.cultivar;
        // The harvest record's Cultivar confirms that the whole chain follows the located
        // cultivar.
        EXPECT_EQ(harvest->FieldByName(QStringLiteral("Cultivar"))->AsString(),
                  QString::fromUtf8(c.cultivar));
    }
    // A cultivar without sizes shows none, nor harvest records.
    addCultivar(cultivars, QStringLiteral("Corsica"), QStringLiteral("NL"));
    moveAround();
    ASSERT_TRUE(cultivars->Locate(QStringLiteral("Cultivar"), QStringLiteral("Corsica")));
    // Corsica has no sizes, so both levels below it are empty.
    EXPECT_TRUE(harvest->IsEmpty());
    EXPECT_EQ(sizes->RecordCount(), 0);
}

TEST_F(MasterDetailChainTest, HandlersOfRecordChangesHearEveryMoveWithTheNewDetails)
{
    // A handler of record changes on the sizes hears every new cultivar with its sizes in
    // place; a handler of field edits hears the edits only.
    QStringList heard;
    // A null field means a record change rather than a field edit, and only those are recorded.
    dsSizes.OnDataChange = [&](TDataSource *, TField *field) {
        if (!field)
            heard.append(cultivars->FieldByName(QStringLiteral("Cultivar"))->AsString() + QLatin1Char(':') +
                         sizes->FieldByName(QStringLiteral("Size"))->AsString());
    };
    QStringList edits;
    TDataSource dsHarvest(harvest);
    dsHarvest.OnFieldChange = [&](TDataSource *, TField *field) { edits.append(field->FieldName()); };

    // Starting from the first cultivar, Locate reaches Bing. The first entry shows Abba with its
    // size 5/6 and the last shows Bing with 8/9, so each move arrived with its sizes in place. No
    // field edit was heard.
    cultivars->First();
    ASSERT_TRUE(cultivars->Locate(QStringLiteral("Cultivar"), QStringLiteral("bi"),
                                  loCaseInsensitive | loPartialKey));
    ASSERT_FALSE(heard.isEmpty());
    EXPECT_EQ(heard.first(), QStringLiteral("Abba:5/6")); // Abba FR comes first
    EXPECT_EQ(heard.last(), QStringLiteral("Bing:8/9"));
    EXPECT_TRUE(edits.isEmpty());

    // A posted edit on harvest reaches OnFieldChange with only the edited field.
    harvest->Edit();
    harvest->FieldByName(QStringLiteral("StdQty_per_m2"))->SetAsFloat(45);
    harvest->Post();
    EXPECT_EQ(edits, (QStringList{QStringLiteral("StdQty_per_m2")}));

    // A handler on the harvest records makes the sizes between follow the cultivar too.
    dsSizes.OnDataChange = nullptr;
    // Only the harvest handler is set now. Moving the cultivar must still bring the sizes and the
    // harvest records up to date, so the last entry shows the new cultivar's first harvest size.
    QStringList harvestHeard;
    dsHarvest.OnDataChange = [&](TDataSource *, TField *field) {
        if (!field)
            harvestHeard.append(harvest->FieldByName(QStringLiteral("Cultivar"))->AsString() +
                                QLatin1Char(':') +
                                harvest->FieldByName(QStringLiteral("OogstSize"))->AsString());
    };
    ASSERT_TRUE(
        cultivars->Locate(QStringLiteral("Cultivar;Source"), {QStringLiteral("Abba"), QStringLiteral("FR")}));
    ASSERT_FALSE(harvestHeard.isEmpty());
    EXPECT_EQ(harvestHeard.last(), QStringLiteral("Abba:5/6"));
    harvestHeard.clear();
    cultivars->Last();
    ASSERT_FALSE(harvestHeard.isEmpty());
    EXPECT_EQ(harvestHeard.last(), QStringLiteral("Bing:8/9"));
}
