/*
 * Checks the field rules a TDMod data module puts on its cultivar tables. It covers how period
 * fields show and take values in the days or weeks chosen by SetPeriodUnits, how day-month dates
 * and word fields turn typed text into stored values, which labels and formats fields carry, and
 * which callbacks reach registered windows. Each test starts from a fresh fixture database under
 * the KELVA alias with a data module created on it. It moves to a record with Locate, edits
 * through the TField text setters, then posts or cancels so the stored data stays as the next
 * check expects.
 */
#include "CultivarDbEnv.h"

#include "domain/cultivardb/TDMod.h"
#include "platform/core/Clock.h"
#include "platform/core/Exceptions.h"
#include "platform/settings/THMRegistry.h"

#include <gtest/gtest.h>

using namespace kv;
using namespace kv::test;

namespace {

class FieldRules : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Defines the alias before DataModuleCreate, so the module finds the fixture database when
        // it is created.
        env.defineAlias(QStringLiteral("KELVA"), env.makeDatabase(QStringLiteral("kelva")));
        dmod.DataModuleCreate();
    }
    // Makes the size record of a cultivar current.
    void goToSize(const QString &cultivar, const QString &source, const QString &size)
    {
        // Locating the cultivar first makes tbCsizes list that cultivar's sizes, so the second
        // Locate searches only among them.
        ASSERT_TRUE(dmod.tbCdata.Locate(QStringLiteral("Cultivar;Source"), {cultivar, source}));
        ASSERT_TRUE(dmod.tbCsizes.Locate(QStringLiteral("Size"), size));
    }
    // Returns the named field of the current size record; tests use it both to read and to set
    // values.
    TField *size(const char *name) { return dmod.tbCsizes.FieldByName(QString::fromLatin1(name)); }

    // Declared before dmod, so the environment is built before the data module and destroyed after
    // it.
    CultivarDbEnv env;
    TDMod dmod;
};

// Stored in the fixture: World's Favourite 11/12 has Dk_p1..4 = 10, 14, 3, 0 and DnaG20 14.
struct ShownCase {
    int koel;
    const char *field;
    const char *shown;
};

class PeriodFieldsShow : public FieldRules, public ::testing::WithParamInterface<ShownCase> {};

TEST_P(PeriodFieldsShow, InTheChosenUnit)
{
    // With weeks, a day count shows as weeks rounded to halves, with a comma and no leading zero.
    // Ten days is 1,43 weeks, shown 1,5; 3 days shows ,5; 0 shows empty. With days the count shows
    // as stored, 0 included. Text must match DisplayText.
    dmod.SetPeriodUnits(7, GetParam().koel);
    goToSize(QStringLiteral("World's Favourite"), QStringLiteral("Zeeland"), QStringLiteral("11/12"));
    EXPECT_EQ(size(GetParam().field)->DisplayText().toStdString(), std::string(GetParam().shown));
    EXPECT_EQ(size(GetParam().field)->Text().toStdString(), std::string(GetParam().shown));
}

INSTANTIATE_TEST_SUITE_P(Cases, PeriodFieldsShow,
                         ::testing::Values(ShownCase{7, "Dk_p1", "1,5"}, ShownCase{7, "Dk_p2", "2"},
                                           ShownCase{7, "Dk_p3", ",5"}, ShownCase{7, "Dk_p4", ""},
                                           ShownCase{7, "Dk_p1_w", ""}, ShownCase{1, "Dk_p1", "10"},
                                           ShownCase{1, "Dk_p4", "0"},
                                           // Greenhouse days are always days.
                                           ShownCase{7, "Kd_p1", "28"}));

// An empty stored value means the field must end up null after posting.
struct TypedCase {
    int koel;
    const char *typed;
    std::optional<int> stored;
};

class PeriodFieldsTake : public FieldRules, public ::testing::WithParamInterface<TypedCase> {};

TEST_P(PeriodFieldsTake, TextAsDaysOrHalfWeeks)
{
    dmod.SetPeriodUnits(7, GetParam().koel);
    goToSize(QStringLiteral("Abba"), QStringLiteral("Flevoland"), QStringLiteral("10/11"));
    dmod.tbCsizes.Edit();
    // Typed weeks snap to the nearest half week before becoming days, and a half day ends on the
    // lower day. So 1,2 becomes 1 week = 7, 1,3 becomes 1,5 weeks = 10,5 stored 10, and 2,5 weeks
    // = 17,5 stored 17. In days, 3,5 stores 3 and 3,8 stores 4; blank text stores null.
    size("Dk_p_ice")->SetText(QString::fromUtf8(GetParam().typed));
    dmod.tbCsizes.Post();
    // Null-ness is checked first, so AsInteger is read only when a value is expected.
    ASSERT_EQ(!size("Dk_p_ice")->IsNull(), GetParam().stored.has_value()) << GetParam().typed;
    if (GetParam().stored) {
        EXPECT_EQ(size("Dk_p_ice")->AsInteger(), *GetParam().stored);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, PeriodFieldsTake,
                         ::testing::Values(TypedCase{7, "2,5", 17}, TypedCase{7, "1,2", 7},
                                           TypedCase{7, "1,3", 10}, TypedCase{7, "   ", std::nullopt},
                                           TypedCase{1, "25", 25}, TypedCase{1, "3,5", 3},
                                           TypedCase{1, "3,8", 4}));

TEST_F(FieldRules, PeriodTextThatIsNoNumberKeepsTheValue)
{
    // Text that is no number makes SetText throw EDatabaseError with this message and leaves the
    // field at its stored 105; Cancel then ends the edit.
    goToSize(QStringLiteral("Abba"), QStringLiteral("Flevoland"), QStringLiteral("10/11"));
    dmod.tbCsizes.Edit();
    try {
        size("Dk_p2")->SetText(QStringLiteral("twee"));
        // Reached only when SetText does not throw.
        FAIL();
    } catch (const EDatabaseError &error) {
        EXPECT_EQ(error.message(), QStringLiteral("'twee' is not a valid floating point value"));
    }
    EXPECT_EQ(size("Dk_p2")->AsInteger(), 105);
    dmod.tbCsizes.Cancel();
}

TEST_F(FieldRules, PeriodBeyondTheFieldRangeIsRefused)
{
    // In the default week unit, 5000 is beyond what the field holds, so SetText throws and the old
    // 105 stays.
    goToSize(QStringLiteral("Abba"), QStringLiteral("Flevoland"), QStringLiteral("10/11"));
    dmod.tbCsizes.Edit();
    EXPECT_THROW(size("Dk_p2")->SetText(QStringLiteral("5000")), EDatabaseError); // 35000 days
    EXPECT_EQ(size("Dk_p2")->AsInteger(), 105);
    dmod.tbCsizes.Cancel();
}

TEST_F(FieldRules, UnitsChangeLabelsInputCharsAndTheScheduleWindow)
{
    QStringList labels;
    // The first callback receives the tussen and koude labels; it is called at registration and
    // again when the units change.
    dmod.RegisterScheduleWindow({[&](const QString &tussen, const QString &koude) {
                                     labels = {tussen, koude};
                                 },
                                 {}});
    EXPECT_EQ(labels, (QStringList{QStringLiteral("Weken 20oC na G"), QStringLiteral("Weken Koude:")}));
    // Under the default week units, a period field accepts a comma.
    EXPECT_TRUE(size("Dk_p1")->IsValidChar(QLatin1Char(',')));

    // SetPeriodUnits takes the tussen unit first and the koude unit second; here only tussen
    // becomes days.
    dmod.SetPeriodUnits(1, 7);
    EXPECT_EQ(labels, (QStringList{QStringLiteral("Dagen 20oC na G"), QStringLiteral("Weken Koude:")}));
    EXPECT_EQ(dmod.TussenLabelText(), QStringLiteral("Dagen 20oC na G"));
    // Tussen fields in days refuse a comma, while the koude field Dk_p_ice, still in weeks, keeps
    // accepting it.
    EXPECT_FALSE(size("DnaG20_w")->IsValidChar(QLatin1Char(',')));
    EXPECT_TRUE(size("Dk_p_ice")->IsValidChar(QLatin1Char(',')));
    // Both a tussen field and a koude field accept digits and '+' but refuse '-'.
    for (const char *name : {"DnaG20", "Dk_p3_w"}) {
        EXPECT_FALSE(size(name)->IsValidChar(QLatin1Char('-'))) << name;
        EXPECT_TRUE(size(name)->IsValidChar(QLatin1Char('+'))) << name;
        EXPECT_TRUE(size(name)->IsValidChar(QLatin1Char('7'))) << name;
    }
}

TEST_F(FieldRules, UnitsComeFromTheSettingsAtCreation)
{
    // The units are read from the settings store when DataModuleCreate runs, so a module created
    // after these writes starts with days for both, and the koude label follows.
    SettingsStore().WriteInteger(QStringLiteral("TussenTunit"), 1);
    SettingsStore().WriteInteger(QStringLiteral("Kperiodunit"), 1);
    TDMod second;
    second.DataModuleCreate();
    EXPECT_EQ(second.TussenTunit(), 1);
    EXPECT_EQ(second.Kperiodunit(), 1);
    EXPECT_EQ(second.KoudeLabelText(), QStringLiteral("Dagen Koude:"));
}

struct GstageCase {
    const char *typed;
    QDate stored; // invalid: null
    // The text DisplayText must give after posting.
    const char *shown;
};

class GstageminField : public FieldRules, public ::testing::WithParamInterface<GstageCase> {};

TEST_P(GstageminField, TakesDayAndMonthOfThisYear)
{
    // Fixes the clock so the year in which the typed day and month fall is known.
    env.setNow(QDateTime(QDate(2026, 12, 15), QTime(9, 0)));
    goToSize(QStringLiteral("Abba"), QStringLiteral("Flevoland"), QStringLiteral("10/11"));
    dmod.tbCsizes.Edit();
    // Input must be day/month with a slash. A day past the month's end moves to its last day: 31/4
    // becomes 30 April, and 29/2 becomes 28 February in the fixed year. Hyphenated or empty text
    // posts null.
    size("Gstagemin")->SetText(QString::fromUtf8(GetParam().typed));
    dmod.tbCsizes.Post();
    if (GetParam().stored.isValid()) {
        EXPECT_EQ(toQDate(size("Gstagemin")->AsDateTime()), GetParam().stored);
    } else {
        EXPECT_TRUE(size("Gstagemin")->IsNull());
    }
    // Only day and month are shown, with the locale's separator.
    EXPECT_EQ(size("Gstagemin")->DisplayText().toStdString(), std::string(GetParam().shown));
}

// The test locale is Dutch: its date separator is a hyphen.
INSTANTIATE_TEST_SUITE_P(Cases, GstageminField,
                         ::testing::Values(GstageCase{"15/9", QDate(2026, 9, 15), "15-09"},
                                           GstageCase{"31/4", QDate(2026, 4, 30), "30-04"},
                                           GstageCase{"29/2", QDate(2026, 2, 28), "28-02"},
                                           GstageCase{"15-09", QDate(), ""}, GstageCase{"15-9", QDate(), ""},
                                           GstageCase{"", QDate(), ""}));

// Typed text, the integer the field should then hold, and the word it should show; the unit and
// use-type tests share it.
struct WordCase {
    const char *typed;
    int stored;
    const char *shown;
};

class UnitField : public FieldRules, public ::testing::WithParamInterface<WordCase> {};

TEST_P(UnitField, TakesStuksOrAantal)
{
    goToSize(QStringLiteral("Abba"), QStringLiteral("Flevoland"), QStringLiteral("10/11"));
    dmod.tbCsizes.Edit();
    // Case and surrounding spaces are ignored. Stuks and aantal both store 1, shown Stuks; any
    // other word stores 0, shown Kg. The change is checked before posting and then cancelled.
    size("PG_unit")->SetText(QString::fromUtf8(GetParam().typed));
    EXPECT_EQ(size("PG_unit")->AsInteger(), GetParam().stored);
    EXPECT_EQ(size("PG_unit")->DisplayText().toStdString(), std::string(GetParam().shown));
    dmod.tbCsizes.Cancel();
}

INSTANTIATE_TEST_SUITE_P(Words, UnitField,
                         ::testing::Values(WordCase{"stuks", 1, "Stuks"}, WordCase{" Aantal ", 1, "Stuks"},
                                           WordCase{"KG", 0, "Kg"}, WordCase{"dozen", 0, "Kg"}));

class UseTypeField : public FieldRules, public ::testing::WithParamInterface<WordCase> {};

TEST_P(UseTypeField, TakesTheUseTypeWords)
{
    // tbSizes is used directly, with no cultivar located first.
    ASSERT_TRUE(dmod.tbSizes.Locate(QStringLiteral("Size"), QStringLiteral("8/9")));
    dmod.tbSizes.Edit();
    // Words map trimmed and case-insensitively: plantgoed 1, ongeraapt 2, overig 3, and anything
    // else, leverbaar included, 0.
    dmod.tbSizes.FieldByName(QStringLiteral("Gebruikstype"))->SetText(QString::fromUtf8(GetParam().typed));
    EXPECT_EQ(dmod.tbSizes.FieldByName(QStringLiteral("Gebruikstype"))->AsInteger(), GetParam().stored);
    EXPECT_EQ(dmod.tbSizes.FieldByName(QStringLiteral("Gebruikstype"))->DisplayText().toStdString(),
              std::string(GetParam().shown));
    dmod.tbSizes.Cancel();
}

INSTANTIATE_TEST_SUITE_P(Words, UseTypeField,
                         ::testing::Values(WordCase{"plantgoed", 1, "Plantgoed"},
                                           WordCase{"ONGERAAPT", 2, "Ongeraapt"},
                                           WordCase{" overig ", 3, "Overig"},
                                           WordCase{"Leverbaar", 0, "Leverbaar"},
                                           WordCase{"iets", 0, "Leverbaar"}));

TEST_F(FieldRules, SizeBringsItsUnit)
{
    goToSize(QStringLiteral("Abba"), QStringLiteral("Flevoland"), QStringLiteral("10/11"));
    dmod.tbCsizes.Edit();
    // Assigning Size sets PG_unit at once, before any post: 7/8 gives 0, 11/12 gives 1, and a size
    // the fixture does not know gives 0.
    size("Size")->SetAsString(QStringLiteral("7/8"));
    EXPECT_EQ(size("PG_unit")->AsInteger(), 0);
    size("Size")->SetAsString(QStringLiteral("11/12"));
    EXPECT_EQ(size("PG_unit")->AsInteger(), 1);
    size("Size")->SetAsString(QStringLiteral("99/100"));
    EXPECT_EQ(size("PG_unit")->AsInteger(), 0);
    dmod.tbCsizes.Cancel();
}

TEST_F(FieldRules, HarvestedSizeBringsItsUnit)
{
    ASSERT_TRUE(dmod.tbCdata.Locate(QStringLiteral("Cultivar"), QStringLiteral("Plantgoed Only")));
    // Stops with a clear failure if the cultivar has no harvest rows, before the Locate below.
    ASSERT_FALSE(dmod.tbCstdOogst.IsEmpty());
    ASSERT_TRUE(dmod.tbCstdOogst.Locate(QStringLiteral("OogstSize"), QStringLiteral("12/+")));
    dmod.tbCstdOogst.Edit();
    // Choosing Alle as the harvested size sets Qtyunit to 0, shown Kg.
    dmod.tbCstdOogst.FieldByName(QStringLiteral("OogstSize"))->SetAsString(QStringLiteral("Alle"));
    EXPECT_EQ(dmod.tbCstdOogst.FieldByName(QStringLiteral("Qtyunit"))->AsInteger(), 0);
    EXPECT_EQ(dmod.tbCstdOogst.FieldByName(QStringLiteral("Qtyunit"))->DisplayText(), QStringLiteral("Kg"));
    dmod.tbCstdOogst.Cancel();
}

TEST_F(FieldRules, MainGroupAndProductTypeNamesNeedTheCultivarDataWindow)
{
    ASSERT_TRUE(dmod.tbCdata.Locate(QStringLiteral("Cultivar"), QStringLiteral("Telstar")));
    TField *hoofdgroep = dmod.tbCdata.FieldByName(QStringLiteral("Hoofdgroep"));
    TField *productType = dmod.tbCdata.FieldByName(QStringLiteral("ProductType"));
    // Before the cultivar data window is registered, main group and product type show no names.
    EXPECT_TRUE(hoofdgroep->DisplayText().isEmpty());
    EXPECT_TRUE(productType->DisplayText().isEmpty());
    // Registering the window, even with empty callbacks, makes both fields show names and fills
    // HoofdGroepAfk.
    dmod.RegisterCdataWindow({});
    EXPECT_EQ(hoofdgroep->DisplayText(), QStringLiteral("Iris IR"));
    EXPECT_EQ(productType->DisplayText(), QStringLiteral("Irissen"));
    EXPECT_EQ(dmod.tbCdata.FieldByName(QStringLiteral("HoofdGroepAfk"))->AsString(), QStringLiteral("IR"));
    dmod.tbCdata.Edit();
    // Typing a product type name stores its number.
    productType->SetText(QStringLiteral("Rozen"));
    EXPECT_EQ(productType->AsInteger(), 2);
    dmod.tbCdata.Cancel();
}

TEST_F(FieldRules, LabelsAndFormats)
{
    struct Expect {
        TDataSet *dataSet;
        const char *field;
        const char *label;
        const char *format;
    };
    // An empty format expects DisplayFormat to return empty text.
    const Expect expects[] = {
        {&dmod.tbCsizes, "Qtypermetermin", "MinStks/m", "#0"},
        {&dmod.tbCsizes, "Qtypermetermax", "MaxStks/m", "#0"},
        {&dmod.tbCsizes, "Locatie_broei", "Loc.Broeibollen", ""},
        {&dmod.tbCsizes, "Locatie_pltgd", "Loc.Plantgoed", ""},
        {&dmod.tbCsizes, "PG_fusten", "PG_fusten", "#0.###"},
        {&dmod.tbCsizes, "PG_restfustqty", "PG_restfustqty", "#0.###"},
        {&dmod.tbSizes, "StdBroeiKprijs", "Std.Broei-kostprijs", ""},
        {&dmod.tbLocaties, "Temp", "Temp [oC]", ""},
        {&dmod.tbLocaties, "Humrel", "Rel.Vocht.[%]", ""},
        {&dmod.tbLocaties, "Oppm2", "Opp[m2]", ""},
        {&dmod.tbLocaties, "Inhm3", "Inh[m3]", ""},
    };
    for (const Expect &e : expects) {
        const TField *field = e.dataSet->FieldByName(QString::fromLatin1(e.field));
        EXPECT_EQ(field->DisplayLabel(), QString::fromLatin1(e.label)) << e.field;
        EXPECT_EQ(field->DisplayFormat(), QString::fromLatin1(e.format)) << e.field;
    }
}

TEST_F(FieldRules, EveryDataChangeReachesTheScheduleWindow)
{
    int applied = 0;
    // Only the second callback is set. It runs when data changes: here after scrolling tbCdata and
    // after a size field is set while editing.
    dmod.RegisterScheduleWindow({{}, [&] { ++applied; }});
    dmod.tbCdata.Next();
    EXPECT_GT(applied, 0);
    // The second check compares against the count after the scroll, since the test does not fix
    // how many calls one change makes.
    const int afterScroll = applied;
    dmod.tbCsizes.Edit();
    size("Kd_p2")->SetAsInteger(23);
    EXPECT_GT(applied, afterScroll);
    dmod.tbCsizes.Cancel();
}

} // namespace
