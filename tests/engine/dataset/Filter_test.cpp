/*
 * Tests filtering of the Cdata table by expression text and by the OnFilterRecord callback.
 * FilterTest adds five records whose names include a quote and text that reads like SQL. names()
 * walks the list from First to Eof and collects Cultivar/Source pairs in list order. The
 * expression cases check which records match and that RecordCount agrees. Unreadable expressions
 * must throw and leave the earlier filter in force. Further tests cover where the current record
 * lands when the filter changes, a posted record that stops matching, and how TFilterExpression
 * turns a comparison into SQL with the value as a bound parameter.
 */
#include "../EngineFixture.h"

#include "engine/dataset/TFilterExpression.h"

using namespace kv;
using namespace kv::test;

class FilterTest : public EngineTest {
protected:
    // As the filter cases show, the numeric and boolean arguments end up in Hoofdgroep and
    // Broeivoorraad. Zomer has an empty Source for the empty-string case.
    void SetUp() override
    {
        EngineTest::SetUp();
        t = table(QStringLiteral("Cdata.DB"));
        t->Open();
        addCultivar(t, QStringLiteral("O'Hara"), QStringLiteral("NL"), 3, true);
        addCultivar(t, QStringLiteral("O'Hara"), QStringLiteral("FR"), 1, false);
        addCultivar(t, QStringLiteral("Hara"), QStringLiteral("NL"), 3, false);
        addCultivar(t, QStringLiteral("x' OR '1'='1"), QStringLiteral("NL"), 0, true);
        addCultivar(t, QStringLiteral("Zomer"), QStringLiteral(""), 10, true);
    }
    // Moves the cursor as a side effect and leaves it at Eof.
    QStringList names()
    {
        QStringList result;
        for (t->First(); !t->Eof(); t->Next())
            result.append(t->FieldByName(QStringLiteral("Cultivar"))->AsString() + QLatin1Char('/') +
                          t->FieldByName(QStringLiteral("Source"))->AsString());
        return result;
    }
    TTable *t = nullptr;
};

struct FilterCase {
    const char *expression;
    QStringList expected;
};

class FilterExpressionTest : public FilterTest, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(FilterExpressionTest, SelectsExactlyTheMatchingRecords)
{
    t->SetFilter(QString::fromUtf8(GetParam().expression));
    t->SetFiltered(true);
    EXPECT_EQ(names(), GetParam().expected);
    EXPECT_EQ(t->RecordCount(), GetParam().expected.size());
}

// A quote inside a literal is doubled, so 'O''Hara' means O'Hara. The record named x' OR '1'='1
// matches only its exact text, and the "1=1 --" literal matches nothing. Quoted digits compare
// against the numeric Hoofdgroep. Kleur IS NULL AND Hoofdgroep <> 0 leaves out only the record
// with 0.
INSTANTIATE_TEST_SUITE_P(
    Expressions, FilterExpressionTest,
    ::testing::Values(
        FilterCase{"(Cultivar = 'O''Hara')", {QStringLiteral("O'Hara/FR"), QStringLiteral("O'Hara/NL")}},
        FilterCase{"(Hoofdgroep = '3')", {QStringLiteral("Hara/NL"), QStringLiteral("O'Hara/NL")}},
        FilterCase{"Cultivar = 'O''Hara' AND Source = 'NL'", {QStringLiteral("O'Hara/NL")}},
        // The text of a value never becomes part of the query.
        FilterCase{"Cultivar = 'x'' OR ''1''=''1'", {QStringLiteral("x' OR '1'='1/NL")}},
        FilterCase{"Cultivar = 'x'' OR 1=1 --'", {}}, FilterCase{"Source = ''", {QStringLiteral("Zomer/")}},
        FilterCase{"Hoofdgroep >= 3 and not (Source = 'NL')", {QStringLiteral("Zomer/")}},
        FilterCase{"[Hoofdgroep] = 1 OR Broeivoorraad = TRUE",
                   {QStringLiteral("O'Hara/FR"), QStringLiteral("O'Hara/NL"),
                    QStringLiteral("x' OR '1'='1/NL"), QStringLiteral("Zomer/")}},
        FilterCase{"Kleur IS NULL AND Hoofdgroep <> 0",
                   {QStringLiteral("Hara/NL"), QStringLiteral("O'Hara/FR"), QStringLiteral("O'Hara/NL"),
                    QStringLiteral("Zomer/")}}));

class BadFilterTest : public FilterTest, public ::testing::WithParamInterface<const char *> {};

// The earlier filter, with its two matching records, must survive a refused SetFilter.
TEST_P(BadFilterTest, UnreadableExpressionIsRefusedAndTheOldOneStays)
{
    t->SetFilter(QStringLiteral("Hoofdgroep = 3"));
    t->SetFiltered(true);
    EXPECT_THROW(t->SetFilter(QString::fromUtf8(GetParam())), EDatabaseError);
    EXPECT_EQ(t->Filter(), QStringLiteral("Hoofdgroep = 3"));
    EXPECT_EQ(t->RecordCount(), 2);
}

// The cases are an unclosed quote, an unknown field, non-numeric text for a number, an unclosed
// parenthesis, a second statement and a bare field name.
INSTANTIATE_TEST_SUITE_P(Bad, BadFilterTest,
                         ::testing::Values("Cultivar = 'open", "Onbekend = 1", "Hoofdgroep = 'drie'",
                                           "(Hoofdgroep = 3", "Hoofdgroep = 3; DROP TABLE x", "Cultivar"));

// Once Filtered is on, a record must pass both the expression and the callback: only O'Hara/NL has
// Hoofdgroep 3 and Broeivoorraad true. With an empty expression, after Refresh the callback alone
// decides.
TEST_F(FilterTest, FilteredOffShowsAllAndCallbackFilters)
{
    t->SetFilter(QStringLiteral("Hoofdgroep = 3"));
    EXPECT_EQ(t->RecordCount(), 5); // not yet switched on
    t->OnFilterRecord = [](TDataSet *ds, bool &accept) {
        accept = ds->FieldByName(QStringLiteral("Broeivoorraad"))->AsBoolean();
    };
    t->SetFiltered(true);
    EXPECT_EQ(names(), (QStringList{QStringLiteral("O'Hara/NL")}));
    t->SetFilter(QString());
    t->Refresh();
    EXPECT_EQ(names(), (QStringList{QStringLiteral("O'Hara/NL"), QStringLiteral("x' OR '1'='1/NL"),
                                    QStringLiteral("Zomer/")}));
    // With Filtered off, all five records are counted although the callback is still set.
    t->SetFiltered(false);
    EXPECT_EQ(t->RecordCount(), 5);
}

// A current record that still matches stays current (Hara). One that no longer matches gives way
// to a record that does (Zomer). With no match the list is empty and fields read null.
TEST_F(FilterTest, CurrentRecordStaysWhenStillInTheListElseAValidOne)
{
    ASSERT_TRUE(t->Locate(QStringLiteral("Cultivar;Source"), {QStringLiteral("Hara"), QStringLiteral("NL")}));
    t->SetFilter(QStringLiteral("Hoofdgroep = 3"));
    t->SetFiltered(true);
    EXPECT_EQ(t->FieldByName(QStringLiteral("Cultivar"))->AsString(), QStringLiteral("Hara"));
    t->SetFilter(QStringLiteral("Hoofdgroep = 10"));
    EXPECT_EQ(t->FieldByName(QStringLiteral("Cultivar"))->AsString(), QStringLiteral("Zomer"));
    t->SetFilter(QStringLiteral("Hoofdgroep = 7"));
    EXPECT_TRUE(t->IsEmpty());
    EXPECT_TRUE(t->FieldByName(QStringLiteral("Cultivar"))->IsNull());
}

// After the edit the record no longer has Hoofdgroep 3, so posting it drops it from the list,
// leaving one record.
TEST_F(FilterTest, ARecordPostedOutsideTheFilterLeavesTheList)
{
    t->SetFilter(QStringLiteral("Hoofdgroep = 3"));
    t->SetFiltered(true);
    t->First();
    t->Edit();
    t->FieldByName(QStringLiteral("Hoofdgroep"))->SetAsInteger(4);
    t->Post();
    EXPECT_EQ(t->RecordCount(), 1);
}

// The resolver returns the same text field for any name. The comparison is wrapped in IS TRUE, so
// in SQL a null comparison counts as no match. The literal, with its doubled quotes undone, goes
// to params and not into sql.
TEST(FilterExpressionCompile, ValuesAreParameters)
{
    const TFieldDef name = TFieldDef::text(QStringLiteral("Cultivar"), 50);
    const TFilterExpression compiled = TFilterExpression::compile(
        QStringLiteral("Cultivar = 'a'' OR ''1''=''1'"), [&](const QString &) { return &name; });
    EXPECT_EQ(compiled.sql, QStringLiteral("(\"Cultivar\" = ?) IS TRUE"));
    EXPECT_EQ(compiled.params, (QVariantList{QStringLiteral("a' OR '1'='1")}));
}
