#include "../EngineFixture.h"

#include "engine/storage/SqlStatement.h"

using namespace kv;
using namespace kv::test;

namespace {

// A table with a text key and `numbers` integer fields N1..Nn.
TTableDef wideTable(int numbers)
{
    TTableDef def;
    def.tableName = QStringLiteral("Wide.DB");
    def.fields = {TFieldDef::text(QStringLiteral("Name"), 20, true)};
    for (int i = 1; i <= numbers; ++i)
        def.fields.append(TFieldDef::of(QStringLiteral("N%1").arg(i), TFieldType::ftInteger));
    def.primaryKeyCount = 1;
    return def;
}

} // namespace

class RecordReadingTest : public EngineTest {
protected:
    // Cultivars C000, C001, ... with their number as main group, written in one go.
    void fillCultivars(int count)
    {
        SqlTransaction fill(*database);
        for (int i = 0; i < count; ++i)
            SqlStatement::execute(
                *database,
                QStringLiteral("INSERT INTO \"Cdata.DB\" (\"Cultivar\", \"Source\", \"Hoofdgroep\") "
                               "VALUES (?, 'NL', ?)"),
                {QStringLiteral("C%1").arg(i, 3, 10, QLatin1Char('0')), i});
        fill.commit();
    }
    // Every field of every record as text, walked through a freshly opened table.
    QStringList walk(const QString &tableName)
    {
        TTable *t = table(tableName);
        t->Open();
        QStringList records;
        for (t->First(); !t->Eof(); t->Next()) {
            QStringList values;
            for (int i = 0; i < t->FieldCount(); ++i)
                values.append(t->Fields(i)->IsNull() ? QStringLiteral("-") : t->Fields(i)->AsString());
            records.append(values.join(QLatin1Char('|')));
        }
        return records;
    }
};

class WideTableTest : public RecordReadingTest, public ::testing::WithParamInterface<int> {};

// Records are read whole however many fields they have (up to and past the number of
// values SQLite passes in one function call), empty fields included.
TEST_P(WideTableTest, EveryFieldOfEveryRecordReadsBack)
{
    const int numbers = GetParam();
    TTableCatalog(*database).createTable(wideTable(numbers));
    QStringList expected;
    {
        TTable *t = table(QStringLiteral("Wide.DB"));
        t->Open();
        for (int record = 0; record < 3; ++record) {
            t->Append();
            QStringList values{QStringLiteral("R%1").arg(record)};
            t->FieldByName(QStringLiteral("Name"))->SetAsString(values.front());
            for (int i = 1; i <= numbers; ++i) {
                // Every seventh field of the middle record stays empty.
                if (record == 1 && i % 7 == 0) {
                    values.append(QStringLiteral("-"));
                    continue;
                }
                t->FieldByName(QStringLiteral("N%1").arg(i))->SetAsInteger(record * 1000 + i);
                values.append(QString::number(record * 1000 + i));
            }
            t->Post();
            expected.append(values.join(QLatin1Char('|')));
        }
        t->Close();
    }
    EXPECT_EQ(walk(QStringLiteral("Wide.DB")), expected);
}

INSTANTIATE_TEST_SUITE_P(FieldCounts, WideTableTest, ::testing::Values(1, 119, 120, 121, 300));

// Records far apart in the file (most of the table deleted) are read by their ids.
TEST_F(RecordReadingTest, ScatteredRecordsReadTheirOwnValues)
{
    TTable *t = table(QStringLiteral("Cdata.DB"));
    t->Open();
    for (int i = 0; i < 40; ++i)
        addCultivar(t, QStringLiteral("C%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("NL"), i);
    SqlStatement::execute(*database,
                          QStringLiteral("DELETE FROM \"Cdata.DB\" WHERE \"Hoofdgroep\" % 10 <> 3"));
    t->Close();
    EXPECT_EQ(walk(QStringLiteral("Cdata.DB")),
              (QStringList{QStringLiteral("C03|NL|-|3|False|-"), QStringLiteral("C13|NL|-|13|False|-"),
                           QStringLiteral("C23|NL|-|23|False|-"), QStringLiteral("C33|NL|-|33|False|-")}));
}

// A record that another program removes after the list was read, but before its page
// of records is read, shows empty; the records around it keep their own values.
TEST_F(RecordReadingTest, RecordRemovedBeforeItsPageIsReadShowsEmpty)
{
    fillCultivars(600);
    TTable *t = table(QStringLiteral("Cdata.DB"));
    t->Open();
    t->SetRecNo(1); // reads the whole list (an open reads only its beginning)
    TDatabase other;
    other.setDatabaseName(storage->anotherName());
    other.open();
    SqlStatement::execute(other, QStringLiteral("DELETE FROM \"Cdata.DB\" WHERE \"Cultivar\" = 'C550'"));
    ASSERT_TRUE(t->Locate(QStringLiteral("Cultivar"), QStringLiteral("C549")));
    EXPECT_EQ(t->FieldByName(QStringLiteral("Hoofdgroep"))->AsInteger(), 549);
    t->Next();
    EXPECT_TRUE(t->FieldByName(QStringLiteral("Cultivar"))->IsNull());
    EXPECT_TRUE(t->FieldByName(QStringLiteral("Hoofdgroep"))->IsNull());
    t->Next();
    EXPECT_EQ(t->FieldByName(QStringLiteral("Cultivar"))->AsString(), QStringLiteral("C551"));
    EXPECT_EQ(t->FieldByName(QStringLiteral("Hoofdgroep"))->AsInteger(), 551);
}

// Type-ahead lands on records anywhere, also right after the records read so far; each
// shows its own values, and walking on from it in either direction reads the rest right.
TEST_F(RecordReadingTest, RecordsFoundNextToThoseReadShowTheirOwnValues)
{
    fillCultivars(600);
    TTable *t = table(QStringLiteral("Cdata.DB"));
    t->Open();
    const auto group = [&] { return t->FieldByName(QStringLiteral("Hoofdgroep"))->AsInteger(); };
    for (const int target : {32, 33, 40, 39, 48, 7, 599, 598, 300}) {
        ASSERT_TRUE(t->Locate(QStringLiteral("Cultivar"),
                              QStringLiteral("c%1").arg(target, 3, 10, QLatin1Char('0')),
                              loCaseInsensitive | loPartialKey));
        EXPECT_EQ(group(), target);
        EXPECT_EQ(t->FieldByName(QStringLiteral("Cultivar"))->AsString(),
                  QStringLiteral("C%1").arg(target, 3, 10, QLatin1Char('0')));
    }
    ASSERT_TRUE(t->Locate(QStringLiteral("Cultivar"), QStringLiteral("C100")));
    for (int expected = 101; expected < 600; ++expected) {
        t->Next();
        ASSERT_EQ(group(), expected);
    }
    ASSERT_TRUE(t->Locate(QStringLiteral("Cultivar"), QStringLiteral("C257")));
    for (int expected = 256; expected >= 0; --expected) {
        t->Prior();
        ASSERT_EQ(group(), expected);
    }
}

// A walk reads on its way only the fields it has read so far; a field it reads for the
// first time further on, a record edited there, a refresh and a walk back all still see
// every field of their own record.
TEST_F(RecordReadingTest, WalkReadingFewFieldsReadsTheOthersWhenTheyAreNeeded)
{
    fillCultivars(1500);
    TTable *t = table(QStringLiteral("Cdata.DB"));
    t->SetIndexFieldNames(QStringLiteral("Hoofdgroep"));
    t->Open();
    const auto field = [&](const char *name) { return t->FieldByName(QString::fromLatin1(name)); };
    const auto name = [](int i) { return QStringLiteral("C%1").arg(i, 3, 10, QLatin1Char('0')); };
    t->First();
    for (int i = 0; i < 700; ++i, t->Next())
        ASSERT_EQ(field("Hoofdgroep")->AsInteger(), i);
    EXPECT_EQ(field("Cultivar")->AsString(), name(700));
    EXPECT_EQ(field("Source")->AsString(), QStringLiteral("NL"));
    EXPECT_TRUE(field("Kleur")->IsNull());
    for (int i = 700; i < 1300; ++i, t->Next()) {
        ASSERT_EQ(field("Hoofdgroep")->AsInteger(), i);
        ASSERT_EQ(field("Cultivar")->AsString(), name(i));
    }
    t->Edit();
    EXPECT_EQ(field("Cultivar")->AsString(), name(1300));
    EXPECT_EQ(field("Source")->AsString(), QStringLiteral("NL"));
    field("Kleur")->SetAsString(QStringLiteral("rood"));
    t->Post();
    EXPECT_EQ(field("Hoofdgroep")->AsInteger(), 1300);
    EXPECT_EQ(field("Kleur")->AsString(), QStringLiteral("rood"));
    for (int i = 1301; i < 1450; ++i) {
        t->Next();
        ASSERT_EQ(field("Hoofdgroep")->AsInteger(), i);
    }
    t->Refresh();
    EXPECT_EQ(field("Cultivar")->AsString(), name(1449));
    EXPECT_EQ(field("Source")->AsString(), QStringLiteral("NL"));
    for (int i = 1448; i >= 0; --i) {
        t->Prior();
        ASSERT_EQ(field("Cultivar")->AsString(), name(i));
        ASSERT_EQ(field("Kleur")->AsString(), i == 1300 ? QStringLiteral("rood") : QString());
    }
}
