#include "../EngineFixture.h"
#include "engine/sql/WesternCollation.h"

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

INSTANTIATE_TEST_SUITE_P(Pairs, CollationOrderTest,
                         ::testing::Values(OrderCase{"Apeldoorn", "Tête-à-Tête"},
                                           OrderCase{"Tête-à-Tête", "Tineke"}, OrderCase{"abba", "Apeldoorn"},
                                           OrderCase{"Élégance", "Fosteriana"}, OrderCase{"Bing", "élégance"},
                                           OrderCase{"Straße", "Strauss Z"}, OrderCase{"Ærø", "Af"},
                                           OrderCase{"O'Hara", "Oxford"},
                                           // equal in the order: the stored bytes decide, so keys stay apart
                                           OrderCase{"TETE", "Tete"}, OrderCase{"Tete", "Tête"}));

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
