#include "../EngineFixture.h"
#include "engine/storage/SqlStatement.h"
#include "engine/text/WesternCollation.h"

#include <algorithm>

using namespace kv;
using namespace kv::test;

// The tables' order: without regard to case and accents, as the Western European
// language driver sorts; equal texts in that order keep a fixed order (their bytes).
struct OrderCase {
    const char *before;
    const char *after;
};

class CollationOrderTest : public ::testing::TestWithParam<OrderCase> {};

TEST_P(CollationOrderTest, SortsBefore)
{
    const QString a = QString::fromUtf8(GetParam().before);
    const QString b = QString::fromUtf8(GetParam().after);
    EXPECT_LT(WesternCollation::compare(a, b), 0) << qPrintable(a) << " / " << qPrintable(b);
    EXPECT_GT(WesternCollation::compare(b, a), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, CollationOrderTest,
    ::testing::Values(OrderCase{"Apeldoorn", "Tête-à-Tête"}, OrderCase{"Tête-à-Tête", "Tineke"},
                      OrderCase{"abba", "Apeldoorn"}, OrderCase{"Élégance", "Fosteriana"},
                      OrderCase{"Bing", "élégance"}, OrderCase{"Straße", "Strauss Z"}, OrderCase{"Ærø", "Af"},
                      OrderCase{"O'Hara", "Oxford"},
                      // equal in the order: the stored bytes decide, so keys stay apart
                      OrderCase{"TETE", "Tete"}, OrderCase{"Tete", "Tête"},
                      // size designations: by the leading number, then as text
                      OrderCase{"7/8", "10/11"}, OrderCase{"9", "10"}, OrderCase{"10/11", "11/12"},
                      OrderCase{"11/12", "12/+"}, OrderCase{"12/+", "12/13"}, OrderCase{"12/13", "100"},
                      OrderCase{"07/8", "7/8"}, OrderCase{"12/+", "Abba"},
                      // a number read from the folded text (full-width digits)
                      OrderCase{"\xEF\xBC\x93/4", "10/11"}, OrderCase{"3", "\xEF\xBC\x93/4"}));

TEST(CollationTest, FoldedKeyAndPrefix)
{
    EXPECT_EQ(WesternCollation::foldedKey(QStringLiteral("Tête-à-Tête")), QStringLiteral("tete-a-tete"));
    EXPECT_EQ(WesternCollation::foldedKey(QStringLiteral("Straße")), QStringLiteral("strasse"));
    EXPECT_EQ(WesternCollation::compare(QStringLiteral("Tête"), QStringLiteral("Tête")), 0);
    EXPECT_TRUE(WesternCollation::startsWith(QStringLiteral("Tête-à-Tête"), QStringLiteral("TETE-A")));
    EXPECT_FALSE(WesternCollation::startsWith(QStringLiteral("Tineke"), QStringLiteral("te")));
}

class CollationTableTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        t = table(QStringLiteral("Cdata.DB"));
        t->Open();
        for (const char *name : {"Tineke", "Tête-à-Tête", "Apeldoorn", "abba", "tête-à-tête", "Zomerschoon"})
            addCultivar(t, QString::fromUtf8(name), QStringLiteral("NL"));
    }
    QString current() const { return t->FieldByName(QStringLiteral("Cultivar"))->AsString(); }
    TTable *t = nullptr;
};

TEST_F(CollationTableTest, IndexOrderFollowsTheCollation)
{
    EXPECT_EQ(column(t, QStringLiteral("Cultivar")),
              (QStringList{QStringLiteral("abba"), QStringLiteral("Apeldoorn"),
                           QString::fromUtf8("Tête-à-Tête"), QString::fromUtf8("tête-à-tête"),
                           QStringLiteral("Tineke"), QStringLiteral("Zomerschoon")}));
}

TEST_F(CollationTableTest, KeysStayUniqueAsStored)
{
    // "tête-à-tête" beside "Tête-à-Tête" is a key of its own; the same text twice is not.
    EXPECT_EQ(t->RecordCount(), 6);
    try {
        addCultivar(t, QString::fromUtf8("Tête-à-Tête"), QStringLiteral("NL"));
        FAIL() << "a duplicate key was accepted";
    } catch (const EDatabaseError &error) {
        EXPECT_TRUE(error.message().startsWith(QStringLiteral("Key violation")))
            << qPrintable(error.message());
    }
    t->Cancel();
    EXPECT_EQ(t->RecordCount(), 6);
}

struct PrefixCase {
    const char *typed;
    const char *found; // empty: not found, the record stays
};

class CollationPrefixTest : public CollationTableTest, public ::testing::WithParamInterface<PrefixCase> {};

TEST_P(CollationPrefixTest, TypeAheadFindsTheFirstInOrder)
{
    t->Last();
    const bool found = t->Locate(QStringLiteral("Cultivar"), QString::fromUtf8(GetParam().typed),
                                 loCaseInsensitive | loPartialKey);
    const QString expected = QString::fromUtf8(GetParam().found);
    EXPECT_EQ(found, !expected.isEmpty());
    EXPECT_EQ(current(), expected.isEmpty() ? QStringLiteral("Zomerschoon") : expected);
}

INSTANTIATE_TEST_SUITE_P(Typed, CollationPrefixTest,
                         ::testing::Values(PrefixCase{"tête", "Tête-à-Tête"},
                                           PrefixCase{"Tête", "Tête-à-Tête"},
                                           PrefixCase{"TETE", "Tête-à-Tête"}, PrefixCase{"ti", "Tineke"},
                                           PrefixCase{"A", "abba"}, PrefixCase{"ap", "Apeldoorn"},
                                           PrefixCase{"t", "Tête-à-Tête"}, PrefixCase{"Tx", ""},
                                           PrefixCase{"Zomerschoonx", ""}));

TEST_F(CollationTableTest, PrefixLocateHonoursTheView)
{
    // A filtered-out match is passed over for the next one in order.
    t->SetFilter(QString::fromUtf8("Cultivar <> 'Tête-à-Tête'"));
    t->SetFiltered(true);
    ASSERT_TRUE(
        t->Locate(QStringLiteral("Cultivar"), QStringLiteral("tete"), loCaseInsensitive | loPartialKey));
    EXPECT_EQ(current(), QString::fromUtf8("tête-à-tête"));
    // Exact without regard to case and accents.
    ASSERT_TRUE(t->Locate(QStringLiteral("Cultivar"), QStringLiteral("TINEKE"), loCaseInsensitive));
    EXPECT_EQ(current(), QStringLiteral("Tineke"));
    EXPECT_FALSE(t->Locate(QStringLiteral("Cultivar"), QStringLiteral("Tinek"), loCaseInsensitive));
}

TEST_F(CollationTableTest, LongListLocatesEveryName)
{
    // Past the short pages a jump reads: every record is found where the order puts it.
    for (int i = 0; i < 300; ++i)
        addCultivar(t, QStringLiteral("Kweek %1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("NL"));
    for (int i : {0, 77, 150, 299}) {
        const QString name = QStringLiteral("kweek %1").arg(i, 3, 10, QLatin1Char('0'));
        ASSERT_TRUE(t->Locate(QStringLiteral("Cultivar"), name, loCaseInsensitive | loPartialKey));
        EXPECT_EQ(current().toLower(), name);
        EXPECT_EQ(t->RecNo(), 3 + i);
    }
    t->Prior();
    EXPECT_EQ(current(), QStringLiteral("Kweek 298"));
}

TEST_F(EngineTest, SizesAreListedByTheirLeadingNumber)
{
    TTable *sizes = table(QStringLiteral("Csizes.DB"));
    sizes->Open();
    for (const char *size : {"12/+", "7/8", "11/12", "10/11", "12/13"}) {
        sizes->Append();
        sizes->FieldByName(QStringLiteral("Cultivar"))->SetAsString(QStringLiteral("Abba"));
        sizes->FieldByName(QStringLiteral("Source"))->SetAsString(QStringLiteral("NL"));
        sizes->FieldByName(QStringLiteral("Size"))->SetAsString(QString::fromUtf8(size));
        sizes->Post();
    }
    EXPECT_EQ(column(sizes, QStringLiteral("Size")),
              (QStringList{QStringLiteral("7/8"), QStringLiteral("10/11"), QStringLiteral("11/12"),
                           QStringLiteral("12/+"), QStringLiteral("12/13")}));
    // Listed by the beginning of the key (as a detail of its cultivar), the rest of the key
    // still orders them.
    TTable *byCultivar = table(QStringLiteral("Csizes.DB"), QStringLiteral("Cultivar;Source"));
    byCultivar->Open();
    EXPECT_EQ(column(byCultivar, QStringLiteral("Size")), column(sizes, QStringLiteral("Size")));
    // Texts that begin with "1" do not lie together in that order; they are still found.
    const struct {
        const char *typed;
        const char *found;
    } cases[] = {{"1", "10/11"}, {"12", "12/+"}, {"12/1", "12/13"}, {"7", "7/8"}};
    for (const auto &c : cases) {
        sizes->Last();
        ASSERT_TRUE(sizes->Locate(QStringLiteral("Size"), QString::fromUtf8(c.typed),
                                  loCaseInsensitive | loPartialKey))
            << c.typed;
        EXPECT_EQ(sizes->FieldByName(QStringLiteral("Size"))->AsString(), QString::fromUtf8(c.found));
    }
    EXPECT_FALSE(
        sizes->Locate(QStringLiteral("Size"), QStringLiteral("13"), loCaseInsensitive | loPartialKey));
}

TEST_F(EngineTest, AnIndexInTheEarlierOrderMakesWayOnOpen)
{
    // Built while "10/11" still sorted before "7/8": read through it, a list would come
    // out in that order, so opening the table replaces it.
    if (storage->onServer())
        GTEST_SKIP() << "indexes of the earlier order exist only in database files";
    const QString outdated = QStringLiteral("kv_order:Csizes.DB:Cultivar;Source;Size");
    SqlStatement::execute(*database,
                          QStringLiteral("CREATE INDEX \"%1\" ON \"Csizes.DB\" (Cultivar COLLATE KV_WE, "
                                         "Source COLLATE KV_WE, Size COLLATE KV_WE)")
                              .arg(outdated));
    // The sizes listed as a detail (by cultivar and origin) had an order of their own.
    const QString outdatedDetail = QStringLiteral("kv_order:Csizes.DB:Cultivar;Source");
    SqlStatement::execute(
        *database,
        QStringLiteral("CREATE INDEX \"%1\" ON \"Csizes.DB\" (Cultivar COLLATE KV_WE, Source COLLATE KV_WE)")
            .arg(outdatedDetail));
    table(QStringLiteral("Csizes.DB"))->Open();
    const auto count = [&](const QString &name) {
        return SqlStatement::scalar(
                   *database, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = ?"), {name})
            .toInt();
    };
    EXPECT_EQ(count(outdated), 0);
    EXPECT_EQ(count(outdatedDetail), 0);
    EXPECT_EQ(count(QStringLiteral("kv_order2:Csizes.DB:Cultivar;Source;Size")), 1);
}
