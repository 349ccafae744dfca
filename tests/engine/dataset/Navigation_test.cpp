/*
 * Tests moving through and searching the Cdata table. It covers Locate with the case and
 * partial-key options, Lookup that reads without moving, bookmarks across a reorder, a filter and
 * a delete, ordering by IndexFieldNames, and ReadRecordAt, which reads another row while keeping
 * the current one. The fixture adds four cultivars, one with accented capitals, and gives them
 * Hoofdgroep 1 to 4 in the order added. current() reads the Cultivar of the current record.
 */
#include "../EngineFixture.h"

using namespace kv;
using namespace kv::test;

class NavigationTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        t = table(QStringLiteral("Cdata.DB"));
        t->Open();
        addCultivar(t, QStringLiteral("Apeldoorn"), QStringLiteral("NL"), 1);
        addCultivar(t, QStringLiteral("Abba"), QStringLiteral("NL"), 2);
        addCultivar(t, QStringLiteral("Élégance"), QStringLiteral("FR"), 3);
        addCultivar(t, QStringLiteral("Bing"), QStringLiteral("NL"), 4);
    }
    QString current() const { return t->FieldByName(QStringLiteral("Cultivar"))->AsString(); }
    TTable *t = nullptr;
};

// found names the record Locate must land on; an empty string means Locate must return false.
struct LocateCase {
    const char *value;
    TLocateOptions options;
    const char *found; // empty: not found
};

class LocateTest : public NavigationTest, public ::testing::WithParamInterface<LocateCase> {};

// Starting from Last makes a failed Locate visible: the cursor must stay on Élégance, the last
// record.
TEST_P(LocateTest, FindsTheFirstMatchInIndexOrderOrStays)
{
    t->Last();
    const bool found =
        t->Locate(QStringLiteral("Cultivar"), QString::fromUtf8(GetParam().value), GetParam().options);
    const QString expected = QString::fromUtf8(GetParam().found);
    EXPECT_EQ(found, !expected.isEmpty());
    EXPECT_EQ(current(), expected.isEmpty() ? QStringLiteral("Élégance") : expected);
}

// Without loCaseInsensitive the match is exact in case, so "bing" and "ap" fail. loPartialKey
// matches a prefix. The accented case shows that case folding also covers É.
INSTANTIATE_TEST_SUITE_P(Options, LocateTest,
                         ::testing::Values(LocateCase{"Bing", 0, "Bing"}, LocateCase{"bing", 0, ""},
                                           LocateCase{"bing", loCaseInsensitive, "Bing"},
                                           LocateCase{"A", loPartialKey, "Abba"},
                                           LocateCase{"Ap", loPartialKey, "Apeldoorn"},
                                           LocateCase{"ap", loPartialKey, ""},
                                           LocateCase{"ap", loCaseInsensitive | loPartialKey, "Apeldoorn"},
                                           LocateCase{"éLÉ", loCaseInsensitive | loPartialKey, "Élégance"},
                                           LocateCase{"Zomer", loCaseInsensitive | loPartialKey, ""}));

// One open table answers every kind of search in turn, each by its own condition: a
// statement kept from one kind of search must not answer another.
TEST_F(NavigationTest, EveryKindOfSearchOnOneTableFindsItsOwnMatch)
{
    // A name starting with a digit is added as one more case that case folding must handle.
    addCultivar(t, QStringLiteral("1e Kwaliteit"), QStringLiteral("NL"), 5);
    const LocateCase cases[] = {
        {"ap", loCaseInsensitive | loPartialKey, "Apeldoorn"},
        {"APELDOORN", loCaseInsensitive, "Apeldoorn"},
        {"1E", loCaseInsensitive | loPartialKey, "1e Kwaliteit"},
        {"1e kwaliteit", loCaseInsensitive, "1e Kwaliteit"},
        {"Bi", loPartialKey, "Bing"},
        {"bi", loCaseInsensitive | loPartialKey, "Bing"},
        {"Abba", 0, "Abba"},
        {"", 0, ""},
        {"", loPartialKey, "1e Kwaliteit"},
        {"ab", loCaseInsensitive, ""},
        {"ÉLÉGANCE", loCaseInsensitive, "Élégance"},
        {"bing", 0, ""},
    };
    // Each case also checks that Lookup with default options agrees with a plain Locate on whether
    // the value exists. The Locate inside the check moves the cursor, and the next pass starts
    // again from Last.
    for (const LocateCase &c : cases) {
        t->Last();
        const QString last = current();
        const QString value = QString::fromUtf8(c.value);
        const QString expected = QString::fromUtf8(c.found);
        const bool found = t->Locate(QStringLiteral("Cultivar"), value, c.options);
        EXPECT_EQ(found, !expected.isEmpty()) << c.value << " " << c.options;
        EXPECT_EQ(current(), found ? expected : last) << c.value << " " << c.options;
        EXPECT_EQ(t->Lookup(QStringLiteral("Cultivar"), {value}, QStringLiteral("Hoofdgroep")).isNull(),
                  t->Locate(QStringLiteral("Cultivar"), value) == false)
            << c.value;
    }
}

// For one result field Lookup returns a single value, and for several it returns a list with the
// integer as qint64. An unknown key gives a null QVariant. No Lookup moves the cursor off Bing.
TEST_F(NavigationTest, LocateOnNumbersAndLookupDoesNotMove)
{
    ASSERT_TRUE(t->Locate(QStringLiteral("Hoofdgroep"), 4));
    EXPECT_EQ(current(), QStringLiteral("Bing"));
    EXPECT_EQ(t->Lookup(QStringLiteral("Hoofdgroep"), {2}, QStringLiteral("Cultivar")).toString(),
              QStringLiteral("Abba"));
    const QVariant both =
        t->Lookup(QStringLiteral("Cultivar;Source"), {QStringLiteral("Élégance"), QStringLiteral("FR")},
                  QStringLiteral("Hoofdgroep;Source"));
    EXPECT_EQ(both.toList(), (QVariantList{qint64(3), QStringLiteral("FR")}));
    EXPECT_TRUE(
        t->Lookup(QStringLiteral("Cultivar"), {QStringLiteral("Geen")}, QStringLiteral("Source")).isNull());
    EXPECT_EQ(current(), QStringLiteral("Bing"));
}

TEST_F(NavigationTest, BookmarkReturnsToARecordThatStillExists)
{
    ASSERT_TRUE(t->Locate(QStringLiteral("Cultivar"), QStringLiteral("Bing")));
    TBookmark mark = t->GetBookmark();
    t->First();
    // Changing the order keeps the bookmark valid.
    t->SetIndexFieldNames(QStringLiteral("Hoofdgroep"));
    EXPECT_TRUE(t->BookmarkValid(mark));
    t->GotoBookmark(mark);
    EXPECT_EQ(current(), QStringLiteral("Bing"));
    // Filtered out: not valid; back in the list: valid again.
    t->SetFilter(QStringLiteral("Hoofdgroep < 3"));
    t->SetFiltered(true);
    EXPECT_FALSE(t->BookmarkValid(mark));
    EXPECT_THROW(t->GotoBookmark(mark), EDatabaseError);
    t->SetFiltered(false);
    t->GotoBookmark(mark);
    // Deleting the bookmarked record makes the bookmark invalid, and FreeBookmark clears assigned.
    t->Delete();
    EXPECT_FALSE(t->BookmarkValid(mark));
    t->FreeBookmark(mark);
    EXPECT_FALSE(mark.assigned);
}

// Hoofdgroep gives the order the records were added. Source;Cultivar puts FR before NL, then
// orders by Cultivar within NL. An unknown field throws.
TEST_F(NavigationTest, IndexFieldNamesOrder)
{
    t->SetIndexFieldNames(QStringLiteral("Hoofdgroep"));
    EXPECT_EQ(column(t, QStringLiteral("Cultivar")),
              (QStringList{QStringLiteral("Apeldoorn"), QStringLiteral("Abba"), QStringLiteral("Élégance"),
                           QStringLiteral("Bing")}));
    t->SetIndexFieldNames(QStringLiteral("Source;Cultivar"));
    EXPECT_EQ(column(t, QStringLiteral("Cultivar")),
              (QStringList{QStringLiteral("Élégance"), QStringLiteral("Abba"), QStringLiteral("Apeldoorn"),
                           QStringLiteral("Bing")}));
    EXPECT_THROW(t->SetIndexFieldNames(QStringLiteral("Geen")), EDatabaseError);
}

// Record numbers start at 1, so row 3 is Bing. The callback sees that row, and afterwards the
// cursor is back on Abba with RecNo 1.
TEST_F(NavigationTest, ReadRecordAtShowsOtherRowsWithoutMoving)
{
    t->First();
    QString seen;
    t->ReadRecordAt(3, [&] { seen = current(); });
    EXPECT_EQ(seen, QStringLiteral("Bing"));
    EXPECT_EQ(current(), QStringLiteral("Abba"));
    EXPECT_EQ(t->RecNo(), 1);
}

enum class NewRecord { Insert, Append };

class ReadRecordAtWhileInsertingTest : public NavigationTest,
                                       public ::testing::WithParamInterface<NewRecord> {};

// While a new record is being entered, every row (the one that was current included)
// shows its stored record, and the new record keeps what was typed.
TEST_P(ReadRecordAtWhileInsertingTest, RowsShowTheStoredRecords)
{
    // Insert starts the new record at Apeldoorn, Append at the end. Either way the reads cover
    // four rows and return the stored records, so the new record is not counted yet.
    t->First();
    t->Next(); // Apeldoorn
    GetParam() == NewRecord::Insert ? t->Insert() : t->Append();
    t->FieldByName(QStringLiteral("Cultivar"))->SetAsString(QStringLiteral("Nieuw"));
    QStringList seen;
    for (int recNo = 1; recNo <= t->RecordCount(); ++recNo)
        t->ReadRecordAt(recNo, [&] { seen.append(current()); });
    EXPECT_EQ(seen, (QStringList{QStringLiteral("Abba"), QStringLiteral("Apeldoorn"), QStringLiteral("Bing"),
                                 QStringLiteral("Élégance")}));
    // The insert state, the typed Cultivar and the modified flag survive the reads, and the Post
    // that follows adds Nieuw to the list.
    EXPECT_EQ(t->State(), TDataSetState::dsInsert);
    EXPECT_EQ(current(), QStringLiteral("Nieuw"));
    EXPECT_TRUE(t->Modified());
    t->Post();
    EXPECT_EQ(column(t, QStringLiteral("Cultivar")),
              (QStringList{QStringLiteral("Abba"), QStringLiteral("Apeldoorn"), QStringLiteral("Bing"),
                           QStringLiteral("Élégance"), QStringLiteral("Nieuw")}));
}

INSTANTIATE_TEST_SUITE_P(InsertAndAppend, ReadRecordAtWhileInsertingTest,
                         ::testing::Values(NewRecord::Insert, NewRecord::Append));
