/*
 * Tests the record rules for inserting and deleting cultivars, sizes and size designations, on the
 * fixture's temporary tables. Each test seeds rows straight through the fixture helpers and calls
 * openAll. It then drives one dataset through Append, Delete or Post. Finally it checks the stored
 * rows with count and stored, the scripted Ui's messages and the refresh counter. Appending a
 * cultivar runs the new-cultivar dialog inside the Append call, so scriptNewCultivarDialog must be
 * registered before Append. Parameterized suites cover the "Alle" size for basis 1, designations
 * still in use, and blank sizes.
 */
#include "RecordFixture.h"

#include "platform/messages/ResourceStrings.h"

using namespace kv;
using namespace kv::test;

namespace {

// Adds a scripted new-cultivar dialog to the fixture, plus a count of how often the rules opened
// it.
class InsertAndDeleteTest : public RecordFixture {
protected:
    // The new-cultivar dialog as a user fills it in: a name, then OK (it posts) or Cancel.
    void scriptNewCultivarDialog(const QString &name, ModalResult answer)
    {
        // The lambda captures name and answer by value, so the registered handler stays valid
        // after this call returns. It writes Cultivar and posts only on OK, so on Cancel the
        // appended record is left unposted for the rules to deal with.
        ui.registerDialog(TRecordRules::NewCultivarDialog, [this, name, answer] {
            ++dialogRuns;
            tbCdata.FieldByName(QStringLiteral("Cultivar"))->SetAsString(name);
            if (answer == ModalResult::OK)
                tbCdata.Post();
            return answer;
        });
    }
    // Each test expects exactly one run per Append.
    int dialogRuns = 0;
};

// Cancel leaves tbCdata in browse with no row stored, yet the cultivar count is still refreshed
// once.
TEST_F(InsertAndDeleteTest, CancelledNewCultivarDialogAddsNothing)
{
    openAll();
    scriptNewCultivarDialog(QStringLiteral("Nieuw"), ModalResult::Cancel);
    // The dialog runs inside this call, as the dialogRuns check right after it shows.
    tbCdata.Append();
    EXPECT_EQ(dialogRuns, 1);
    EXPECT_EQ(tbCdata.State(), TDataSetState::dsBrowse);
    EXPECT_EQ(count("Cdata.DB"), 0);
    EXPECT_EQ(countRefreshes, 1);
}

// After OK the row posted in the dialog is stored with Status "Toegevoegd" and StdOogstType 0, the
// fixture's default basis. The table is put back into edit so the new record can still be filled
// in.
TEST_F(InsertAndDeleteTest, AcceptedNewCultivarIsStoredAsAddedAndOpenForEditing)
{
    openAll();
    scriptNewCultivarDialog(QStringLiteral("Nieuw"), ModalResult::OK);
    tbCdata.Append();
    EXPECT_EQ(tbCdata.State(), TDataSetState::dsEdit);
    EXPECT_EQ(stored("Cdata.DB", "Status", QStringLiteral("Cultivar = 'Nieuw'"), {}).toString(),
              QStringLiteral("Toegevoegd"));
    EXPECT_EQ(stored("Cdata.DB", "StdOogstType", QStringLiteral("Cultivar = 'Nieuw'"), {}).toInt(), 0);
    EXPECT_EQ(count("Csizes.DB"), 0); // basis 0: no size "Alle"
    // The designation table stays empty too, since nothing was seeded and basis 0 creates no
    // designation.
    EXPECT_EQ(count("Sizes.DB"), 0);
    EXPECT_EQ(countRefreshes, 1);
}

// One case: what Sizes.DB and the new cultivar's sizes hold beforehand, and what should exist
// after the append.
struct AlleCase {
    const char *name;
    const char *existingDesignation; // nullptr: none
    const char *existingSize;        // of the new cultivar's sizes; nullptr: none
    // Counts every Sizes.DB row, including the seeded "12/13". A value of 2 therefore means
    // exactly one other designation.
    int designationsAfter;
    const char *sizeAfter;
};

class AlleSizeTest : public InsertAndDeleteTest, public ::testing::WithParamInterface<AlleCase> {};

// With basis 1 the rules give a new cultivar exactly one size. In the cases, both "ALLE" and
// "allemaal" keep the designation count at 2, so neither gets a new "Alle" row. With no
// designation, an "Alle" row is added.
TEST_P(AlleSizeTest, BasisAllSizesTogetherMakesSureAlleExists)
{
    const AlleCase &c = GetParam();
    if (c.existingDesignation)
        addDesignation(QString::fromLatin1(c.existingDesignation));
    addDesignation(QStringLiteral("12/13"));
    if (c.existingSize)
        addSize(QStringLiteral("Nieuw"), QString::fromLatin1(c.existingSize), QStringLiteral("DLV/LBO"));
    // Returned to the rules through DefaultStdOogstType when the cultivar is appended.
    defaultBasis = 1;
    openAll();
    scriptNewCultivarDialog(QStringLiteral("Nieuw"), ModalResult::OK);
    tbCdata.Append();

    EXPECT_EQ(count("Sizes.DB"), c.designationsAfter);
    // QtyUnit 0 and Gebruikstype 1 differ from the 1 and 0 that addDesignation stores. Matching
    // them shows the "Alle" row was made by the rules.
    if (!c.existingDesignation) {
        EXPECT_EQ(stored("Sizes.DB", "QtyUnit", QStringLiteral("Size = 'Alle'"), {}), QVariant(0));
        EXPECT_EQ(stored("Sizes.DB", "Gebruikstype", QStringLiteral("Size = 'Alle'"), {}), QVariant(1));
    }
    EXPECT_EQ(count("Csizes.DB", QStringLiteral("Cultivar = 'Nieuw'")), 1);
    // A size "alle" that already exists is kept as written, and the count of 1 shows no second
    // "Alle" was added.
    EXPECT_EQ(stored("Csizes.DB", "Size", QStringLiteral("Cultivar = 'Nieuw'"), {}).toString(),
              QString::fromLatin1(c.sizeAfter));
    EXPECT_EQ(tbCdata.State(), TDataSetState::dsEdit);
}

// The last argument names each instance after its case, for example
// Cases/AlleSizeTest.BasisAllSizesTogetherMakesSureAlleExists/NothingYet.
INSTANTIATE_TEST_SUITE_P(Cases, AlleSizeTest,
                         ::testing::Values(AlleCase{"NothingYet", nullptr, nullptr, 2, "Alle"},
                                           AlleCase{"DesignationInCapitals", "ALLE", nullptr, 2, "Alle"},
                                           AlleCase{"DesignationBeginningWithAll", "allemaal", nullptr, 2,
                                                    "Alle"},
                                           AlleCase{"SizeAlreadyThere", "Alle", "alle", 2, "alle"}),
                         [](const auto &info) { return std::string(info.param.name); });

// No answer is queued, and the delete still goes ahead after the single confirmation message.
TEST_F(InsertAndDeleteTest, DeletingACultivarAsksOnceAndTakesItsSizesAndHarvestRecords)
{
    addCultivar(QStringLiteral("Apeldoorn"), QStringLiteral("DLV/LBO"));
    addCultivar(QStringLiteral("Blijft"), QStringLiteral("DLV/LBO"));
    // Apeldoorn gets three sizes with two harvest rows each, that is 3 size rows and 6 harvest
    // rows.
    for (const QString &size : {QStringLiteral("10/11"), QStringLiteral("11/12"), QStringLiteral("12/13")}) {
        addSize(QStringLiteral("Apeldoorn"), size, QStringLiteral("DLV/LBO"));
        addHarvest(QStringLiteral("Apeldoorn"), size, QStringLiteral("10/11"));
        addHarvest(QStringLiteral("Apeldoorn"), size, QStringLiteral("12/13"));
    }
    // Blijft keeps one size and one harvest row. The totals of 1 after the delete show that only
    // Apeldoorn's rows were removed.
    addSize(QStringLiteral("Blijft"), QStringLiteral("12/13"), QString());
    addHarvest(QStringLiteral("Blijft"), QStringLiteral("12/13"), QStringLiteral("12/13"));
    openAll();
    // Positions tbCdata so that Delete acts on Apeldoorn, with tbCsizes following as its detail.
    ASSERT_TRUE(tbCdata.Locate(QStringLiteral("Cultivar"), QStringLiteral("Apeldoorn")));

    tbCdata.Delete();

    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(
        ui.messages.first().text,
        QStringLiteral("Weet u zeker dat u deze Cultivar plus alle gegevens per zift wilt verwijderen?\r\n"
                       "Zo ja: druk op \"Ok\", zo nee: druk op \"Cancel\"."));
    EXPECT_EQ(ui.messages.first().type, MsgDlgType::Confirmation);
    EXPECT_EQ(ui.messages.first().buttons, MsgDlgBtn::OK | MsgDlgBtn::Cancel);
    EXPECT_EQ(count("Cdata.DB", QStringLiteral("Cultivar = 'Apeldoorn'")), 0);
    EXPECT_EQ(count("Csizes.DB", QStringLiteral("Cultivar = 'Apeldoorn'")), 0);
    EXPECT_EQ(count("Cstdoogst.DB", QStringLiteral("Cultivar = 'Apeldoorn'")), 0);
    EXPECT_EQ(count("Csizes.DB"), 1);
    EXPECT_EQ(count("Cstdoogst.DB"), 1);
    EXPECT_EQ(countRefreshes, 1);
}

// With Cancel queued, Delete ends in an abort ("<abort>" from errorOf), and all three tables keep
// their row.
TEST_F(InsertAndDeleteTest, CultivarDeleteNotConfirmedDeletesNothing)
{
    addCultivar(QStringLiteral("Apeldoorn"), QStringLiteral("Toegevoegd"));
    addSize(QStringLiteral("Apeldoorn"), QStringLiteral("12/13"), QString());
    addHarvest(QStringLiteral("Apeldoorn"), QStringLiteral("12/13"), QStringLiteral("12/13"));
    openAll();
    ui.queueAnswer(ModalResult::Cancel);
    EXPECT_EQ(errorOf([&] { tbCdata.Delete(); }), QStringLiteral("<abort>"));
    EXPECT_EQ(count("Cdata.DB"), 1);
    EXPECT_EQ(count("Csizes.DB"), 1);
    EXPECT_EQ(count("Cstdoogst.DB"), 1);
}

TEST_F(InsertAndDeleteTest, CopyInProgressDeletesWithoutQuestionOrCascade)
{
    // While a copy is in progress the rules ask nothing. Only Cdata is checked, since nothing else
    // was seeded.
    rules.CopyInProgress = [] { return true; };
    addCultivar(QStringLiteral("Apeldoorn"), QString());
    openAll();
    tbCdata.Delete();
    EXPECT_TRUE(ui.messages.isEmpty());
    EXPECT_EQ(count("Cdata.DB"), 0);
}

struct InUseCase {
    const char *name;
    bool usedBySize;
    bool usedAsHarvestSize;
    // Table named in the expected error text.
    const char *where; // nullptr: the designation is deleted
};

class DesignationInUseTest : public InsertAndDeleteTest, public ::testing::WithParamInterface<InUseCase> {};

// The harvest row's Size is "Alle", so only its OogstSize can point at "12/13". In NotInUse it is
// "12/13 " with a trailing blank, which does not count as a use. When both uses exist, the size
// record is the one reported.
TEST_P(DesignationInUseTest, DeleteIsRefusedWhileInUse)
{
    addDesignation(QStringLiteral("12/13"));
    addCultivar(QStringLiteral("Apeldoorn"), QString());
    addSize(QStringLiteral("Apeldoorn"),
            GetParam().usedBySize ? QStringLiteral("12/13") : QStringLiteral("Alle"), QString());
    addHarvest(QStringLiteral("Apeldoorn"), QStringLiteral("Alle"),
               GetParam().usedAsHarvestSize ? QStringLiteral("12/13") : QStringLiteral("12/13 "));
    openAll();
    ASSERT_TRUE(tbSizes.Locate(QStringLiteral("Size"), QStringLiteral("12/13")));
    const QString error = errorOf([&] { tbSizes.Delete(); });
    if (GetParam().where) {
        EXPECT_EQ(error, QStringLiteral("Error KDP 15\r\nKan Zift niet verwijderen,\ris ingebruik in %1.")
                             .arg(QString::fromLatin1(GetParam().where)));
        EXPECT_EQ(count("Sizes.DB"), 1);
    } else {
        EXPECT_EQ(error, QString());
        EXPECT_EQ(count("Sizes.DB"), 0);
    }
    // openAll never opens tbCstdOogstAll, and after the in-use check it is still not active.
    EXPECT_FALSE(tbCstdOogstAll.Active());
}

INSTANTIATE_TEST_SUITE_P(Uses, DesignationInUseTest,
                         ::testing::Values(InUseCase{"BySizeRecord", true, true, "Cultivargegevens"},
                                           InUseCase{"OnlyAsHarvestedSize", false, true, "Std.Oogstgegevens"},
                                           InUseCase{"NotInUse", false, false, nullptr}),
                         [](const auto &info) { return std::string(info.param.name); });

struct BlankSizeCase {
    const char *name;
    bool designation; // the size designation table, else a cultivar's size record
    const char *size;
};

class BlankSizeTest : public InsertAndDeleteTest, public ::testing::WithParamInterface<BlankSizeCase> {};

// An empty or blank-only Size is refused at Post. The refusal shows the KD 8 error once, throws an
// abort, leaves the record in insert and stores nothing.
TEST_P(BlankSizeTest, PostShowsErrorKd8AndKeepsTheRecordOpen)
{
    addCultivar(QStringLiteral("Apeldoorn"), QString());
    openAll();
    // tbCsizes is the detail of tbCdata, which is positioned on the only cultivar, Apeldoorn.
    TTable &table = GetParam().designation ? tbSizes : tbCsizes;
    table.Append();
    table.FieldByName(QStringLiteral("Size"))->SetAsString(QString::fromLatin1(GetParam().size));
    EXPECT_EQ(errorOf([&] { table.Post(); }), QStringLiteral("<abort>"));
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages.first().text, QStringLiteral("Error KD 8\r\nZift moet ingevuld zijn"));
    EXPECT_EQ(ui.messages.first().type, MsgDlgType::Error);
    EXPECT_EQ(table.State(), TDataSetState::dsInsert);
    EXPECT_EQ(count(GetParam().designation ? "Sizes.DB" : "Csizes.DB"), 0);
}

INSTANTIATE_TEST_SUITE_P(Blanks, BlankSizeTest,
                         ::testing::Values(BlankSizeCase{"SizeRecordEmpty", false, ""},
                                           BlankSizeCase{"SizeRecordBlanks", false, "   "},
                                           BlankSizeCase{"DesignationBlanks", true, "  "}),
                         [](const auto &info) { return std::string(info.param.name); });

// Appending a size while the cultivar is in edit first posts the cultivar. Kleur "paars" is then
// stored and tbCdata is back in browse.
TEST_F(InsertAndDeleteTest, NewSizeFirstPostsThePendingCultivarChange)
{
    addCultivar(QStringLiteral("Apeldoorn"), QStringLiteral("Toegevoegd"));
    openAll();
    tbCdata.Edit();
    tbCdata.FieldByName(QStringLiteral("Kleur"))->SetAsString(QStringLiteral("paars"));
    tbCsizes.Append();
    EXPECT_EQ(tbCdata.State(), TDataSetState::dsBrowse);
    // A where of TRUE is enough here, since Apeldoorn is the only cultivar row.
    EXPECT_EQ(stored("Cdata.DB", "Kleur", QStringLiteral("TRUE"), {}).toString(), QStringLiteral("paars"));
}

} // namespace
