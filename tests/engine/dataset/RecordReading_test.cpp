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

namespace {

// One walk through a long list: its order, its filter, and the place (counted from 0)
// where the walk edits the colour of the record it stands on (-1: none).
struct LongWalk {
    const char *index;
    const char *filter;
    int editAt;
};

class LongWalkTest : public RecordReadingTest, public ::testing::WithParamInterface<LongWalk> {};

} // namespace

// A walk longer than the records a storage reads in one go visits every record of its
// view once, in the view's order: records with the same order values (here thousands
// with one colour) keep the order they were entered in across every read, a record
// without a colour comes first, the filter holds in every read, and an edit on the way
// changes that record only and the walk goes on from it.
TEST_P(LongWalkTest, VisitsEveryRecordOnceInOrder)
{
    constexpr int Records = 5000;
    struct Record {
        QString name;
        QString colour; // empty: none
        int group = 0;
    };
    // Entered out of name order; a few records without a colour.
    std::vector<Record> entered;
    for (int i = 0; i < Records; ++i) {
        const int n = int((qint64(i) * 7919) % Records);
        entered.push_back({QStringLiteral("C%1").arg(n, 5, 10, QLatin1Char('0')),
                           n % 1000 == 7 ? QString()
                           : n % 3 == 0  ? QStringLiteral("rood")
                                         : QStringLiteral("geel"),
                           n % 5});
    }
    {
        SqlTransaction fill(*database);
        SqlStatement insert(*database, QStringLiteral("INSERT INTO \"Cdata.DB\" (\"Cultivar\", \"Source\", "
                                                      "\"Kleur\", \"Hoofdgroep\") VALUES (?, 'NL', ?, ?)"));
        for (const Record &record : entered) {
            insert.reset();
            insert
                .bindAll({record.name, record.colour.isEmpty() ? QVariant() : QVariant(record.colour),
                          record.group})
                .exec();
        }
        fill.commit();
    }
    const LongWalk walk = GetParam();
    const QString index = QString::fromLatin1(walk.index);
    std::vector<Record> expected;
    for (const Record &record : entered)
        if (record.group >= 1 || !walk.filter)
            expected.push_back(record);
    // Equal order values keep the order of entry.
    std::stable_sort(expected.begin(), expected.end(), [&](const Record &a, const Record &b) {
        if (index == QLatin1String("Kleur"))
            return a.colour < b.colour;
        if (index == QLatin1String("Hoofdgroep;Cultivar"))
            return a.group != b.group ? a.group < b.group : a.name < b.name;
        return a.name < b.name;
    });
    TTable *t = table(QStringLiteral("Cdata.DB"), index);
    if (walk.filter) {
        t->SetFilter(QString::fromLatin1(walk.filter));
        t->SetFiltered(true);
    }
    t->Open();
    const auto text = [&](const char *name) { return t->FieldByName(QString::fromLatin1(name))->AsString(); };
    std::size_t at = 0;
    for (t->First(); !t->Eof(); t->Next(), ++at) {
        ASSERT_LT(at, expected.size());
        ASSERT_EQ(text("Cultivar"), expected[at].name) << "record " << at;
        ASSERT_EQ(text("Kleur"), expected[at].colour) << "record " << at;
        ASSERT_EQ(t->FieldByName(QStringLiteral("Hoofdgroep"))->AsInteger(), expected[at].group);
        if (int(at) == walk.editAt) {
            t->Edit();
            t->FieldByName(QStringLiteral("Remarks"))->SetAsString(QStringLiteral("bewerkt"));
            t->Post();
            ASSERT_EQ(text("Cultivar"), expected[at].name);
            ASSERT_EQ(text("Remarks"), QStringLiteral("bewerkt"));
        }
    }
    EXPECT_EQ(at, expected.size());
    // The edit reached the database and no other record.
    if (walk.editAt >= 0) {
        const QVariant edited = SqlStatement::scalar(
            *database, QStringLiteral("SELECT count(*) FROM \"Cdata.DB\" WHERE \"Remarks\" = 'bewerkt'"));
        EXPECT_EQ(edited.toInt(), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(OrdersFiltersAndEdits, LongWalkTest,
                         ::testing::Values(LongWalk{"Cultivar", nullptr, -1}, LongWalk{"Kleur", nullptr, -1},
                                           LongWalk{"Kleur", "Hoofdgroep >= 1", -1},
                                           LongWalk{"Hoofdgroep;Cultivar", nullptr, 3000},
                                           LongWalk{"Kleur", "Hoofdgroep >= 1", 2100}));
