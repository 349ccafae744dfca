/*
 * Runs the record rules as TDMod binds them in DataModuleCreate, on a database that CultivarDbEnv
 * builds under the alias KELVA. SetUp registers both window links before creating the module. The
 * schedule link counts calls in applyMethods, and the cultivar window link stores the count text
 * and reports windowShown. Tests rely on rows present in that database: Abba from Flevoland,
 * Plantgoed Only from Drenthe with harvest rows, and the size designation 10/11 in use. They
 * change settings through SettingsStore during the test.
 */
#include "../cultivardb/CultivarDbEnv.h"
#include "support/Errors.h"

#include "domain/cultivardb/TDMod.h"
#include "domain/records/TRecordRules.h"
#include "platform/core/Exceptions.h"
#include "platform/messages/ResourceStrings.h"
#include "platform/settings/THMRegistry.h"

#include <gtest/gtest.h>

using namespace kv;
using namespace kv::test;

namespace {

// The rules as the cultivar data module binds them, on the module's own datasets.
class TDModRecordRules : public ::testing::Test {
protected:
    void SetUp() override
    {
        env.defineAlias(QStringLiteral("KELVA"), env.makeDatabase(QStringLiteral("kelva")));
        // The callback counts calls in applyMethods, which shows whether the module's own
        // data-change handling still runs under the rules.
        dmod.RegisterScheduleWindow(TScheduleWindowLink{{}, [this] { ++applyMethods; }});
        // The first callback keeps the count text for checking, and the last tells the rules
        // whether the cultivar window is shown.
        dmod.RegisterCdataWindow(TCdataWindowLink{
            [this](const QString &text) { countText = text; }, {}, [this] { return windowShown; }});
        dmod.DataModuleCreate();
    }
    // A failed ASSERT here ends only this helper, and the calling test goes on.
    void goToCultivar(const char *cultivar, const char *source)
    {
        ASSERT_TRUE(dmod.tbCdata.Locate(QStringLiteral("Cultivar;Source"),
                                        {QString::fromUtf8(cultivar), QString::fromUtf8(source)}));
    }
    TField *cdata(const char *name) { return dmod.tbCdata.FieldByName(QString::fromLatin1(name)); }

    CultivarDbEnv env;
    TDMod dmod;
    int applyMethods = 0;
    QString countText;
    bool windowShown = false;
};

// The guard refuses the Source change first. After the setting is written, a Hoofdgroep change
// passes and Status becomes Aangepast.
TEST_F(TDModRecordRules, StandardCultivarIsGuardedUntilTheSettingAllowsIt)
{
    goToCultivar("Abba", "Flevoland");
    dmod.tbCdata.Edit();
    EXPECT_EQ(errorOf([&] { cdata("Source")->SetAsString(QStringLiteral("Zeeland")); }),
              LoadResString(QStringLiteral("Error KD 2")));
    EXPECT_EQ(dmod.tbCdata.State(), TDataSetState::dsBrowse);

    // Written after DataModuleCreate and still honoured, so the setting is read when the change is
    // made.
    SettingsStore().WriteBool(QStringLiteral("CanDelEditStdRecs"), true);
    const int before = applyMethods;
    dmod.tbCdata.Edit();
    cdata("Hoofdgroep")->SetAsInteger(2);
    EXPECT_EQ(cdata("Status")->AsString(), QStringLiteral("Aangepast"));
    EXPECT_GT(applyMethods, before); // the module's own data-change handler still runs
    dmod.tbCdata.Post();
}

TEST_F(TDModRecordRules, RulesStayWhenAWindowReplacesAnEventHandler)
{
    // The rules once lived only in the new-record handler: replacing it freed them under
    // every other handler.
    dmod.tbCdata.OnNewRecord = [](TDataSet *) {};
    goToCultivar("Abba", "Flevoland");
    dmod.tbCdata.Edit();
    EXPECT_EQ(errorOf([&] { cdata("Source")->SetAsString(QStringLiteral("Zeeland")); }),
              LoadResString(QStringLiteral("Error KD 2")));
    dmod.tbCdata.Cancel();
}

TEST_F(TDModRecordRules, NewCultivarWithBasisAllSizesGetsSizeAlle)
{
    // A StdOogstType setting of 1 makes the appended cultivar get the single size "Alle".
    SettingsStore().WriteInteger(QStringLiteral("StdOogstType"), 1);
    env.ui.registerDialog(TRecordRules::NewCultivarDialog, [this] {
        cdata("Cultivar")->SetAsString(QStringLiteral("Aafke"));
        dmod.tbCdata.Post();
        return ModalResult::OK;
    });
    // Counted before Append, so the expected count text uses cultivars + 1.
    const int cultivars = dmod.tbCdata.RecordCount();
    dmod.tbCdata.Append();

    EXPECT_EQ(dmod.tbCdata.State(), TDataSetState::dsEdit);
    EXPECT_EQ(cdata("Cultivar")->AsString(), QStringLiteral("Aafke"));
    EXPECT_EQ(cdata("Status")->AsString(), QStringLiteral("Toegevoegd"));
    EXPECT_EQ(cdata("StdOogstType")->AsInteger(), 1);
    ASSERT_EQ(dmod.tbCsizes.RecordCount(), 1);
    EXPECT_EQ(dmod.tbCsizes.FieldByName(QStringLiteral("Size"))->AsString(), QStringLiteral("Alle"));
    EXPECT_EQ(countText, QStringLiteral("Totaal %1 Cultivars").arg(cultivars + 1));
}

TEST_F(TDModRecordRules, DeletedCultivarTakesItsHarvestRecordsAlong)
{
    goToCultivar("Plantgoed Only", "Drenthe");
    ASSERT_GT(dmod.tbCstdOogst.RecordCount(), 0);
    dmod.tbCdata.Delete();
    EXPECT_EQ(env.ui.messages.size(), 1);
    // Opened here to search harvest rows of every cultivar, not only those under the current size.
    dmod.tbCstdOogstAll.Open();
    EXPECT_FALSE(dmod.tbCstdOogstAll.Locate(QStringLiteral("Cultivar"), QStringLiteral("Plantgoed Only")));
    EXPECT_FALSE(dmod.tbAllCsizes.Locate(QStringLiteral("Cultivar"), QStringLiteral("Plantgoed Only")));
}

TEST_F(TDModRecordRules, SizeDesignationInUseIsKept)
{
    // 10/11 is used by a size record, so Delete throws KDP 15 naming Cultivargegevens and the
    // designation stays.
    ASSERT_TRUE(dmod.tbSizes.Locate(QStringLiteral("Size"), QStringLiteral("10/11")));
    EXPECT_EQ(
        errorOf([&] { dmod.tbSizes.Delete(); }),
        QStringLiteral("Error KDP 15\r\nKan Zift niet verwijderen,\ris ingebruik in Cultivargegevens."));
    EXPECT_TRUE(dmod.tbSizes.Locate(QStringLiteral("Size"), QStringLiteral("10/11")));
}

} // namespace

TEST_F(TDModRecordRules, DuplicateSizeIsExplainedOnlyWhileTheCultivarWindowIsShown)
{
    goToCultivar("Abba", "Flevoland");
    ASSERT_GT(dmod.tbCsizes.RecordCount(), 0);
    const QString existing = dmod.tbCsizes.FieldByName(QStringLiteral("Size"))->AsString();
    // The first pass has the window hidden and expects KD 4, the second has it shown and expects
    // KD 11. Cancel after each failed Post drops the appended record, so the next pass starts
    // clean.
    for (const bool shown : {false, true}) {
        windowShown = shown;
        dmod.tbCsizes.Append();
        dmod.tbCsizes.FieldByName(QStringLiteral("Size"))->SetAsString(existing);
        const QString error = errorOf([&] { dmod.tbCsizes.Post(); });
        dmod.tbCsizes.Cancel();
        // Out of the window's sight a duplicate is only an invalid value.
        EXPECT_EQ(error, LoadResString(QString::fromLatin1(shown ? "Error KD 11" : "Error KD 4")));
    }
}
