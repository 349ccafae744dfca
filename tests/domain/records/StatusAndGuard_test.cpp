/*
 * Tests how the record rules guard standard cultivar and size records and keep their Status field
 * up to date. Changing a guarded field of a "DLV/LBO" record throws the "Error KD 2" resource text
 * unless permit or InternalUpdate allows it, and the refusal cancels the whole edit. An allowed
 * guarded change moves Status as set out in the CultivarStatusTest table, while free fields leave
 * it alone. The tests also check the defaults of appended size records and the static tests that
 * name guarded fields.
 */
#include "RecordFixture.h"

#include "platform/messages/ResourceStrings.h"

using namespace kv;
using namespace kv::test;

namespace {

// Status values as stored. ToegAangep holds one backslash, written escaped in the literal.
const QString Dlv = QStringLiteral("DLV/LBO");
const QString Toegevoegd = QStringLiteral("Toegevoegd");
const QString Aangepast = QStringLiteral("Aangepast");
const QString ToegAangep = QStringLiteral("Toeg.\\Aangep.");
const QString NaamAangep = QStringLiteral("Naam Aangep.");

class StatusAndGuardTest : public RecordFixture {
protected:
    TField *cdata(const char *name) { return tbCdata.FieldByName(QString::fromLatin1(name)); }
    TField *csizes(const char *name) { return tbCsizes.FieldByName(QString::fromLatin1(name)); }
    QString storedCdata(const char *field)
    {
        return stored("Cdata.DB", field, QStringLiteral("Cultivar = 'Apeldoorn'"), {}).toString();
    }
};

// Runs once for "DLV/LBO" and once for an empty status. tbCdata is closed before the DELETE and
// reopened through openAll, so each pass starts from one fresh row.
TEST_F(StatusAndGuardTest, FreeFieldOfAStandardCultivarChangesWithoutPermissionAndStatusStays)
{
    for (const QString &status : {Dlv, QString()}) {
        SCOPED_TRACE(qPrintable(status));
        tbCdata.Close();
        SqlStatement::execute(db, QStringLiteral("DELETE FROM \"Cdata.DB\""));
        addCultivar(QStringLiteral("Apeldoorn"), status);
        openAll();
        tbCdata.Edit();
        cdata("Kleur")->SetAsString(QStringLiteral("geel"));
        tbCdata.Post();
        EXPECT_EQ(storedCdata("Kleur"), QStringLiteral("geel"));
        EXPECT_EQ(storedCdata("Status"), status);
    }
}

// The guard fires as Source is set, not at Post. The earlier Kleur change is discarded with it,
// Source stays empty, and the record returns to browse.
TEST_F(StatusAndGuardTest, SourceChangeOfAStandardCultivarWithoutPermissionUndoesTheWholeEdit)
{
    addCultivar(QStringLiteral("Apeldoorn"), Dlv);
    openAll();
    tbCdata.Edit();
    cdata("Kleur")->SetAsString(QStringLiteral("geel"));
    const QString error = errorOf([&] { cdata("Source")->SetAsString(QStringLiteral("NL")); });

    EXPECT_EQ(error, LoadResString(QStringLiteral("Error KD 2")));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Error KD 2\r\nStandaard DLV/LBO cultivar records")));
    EXPECT_EQ(tbCdata.State(), TDataSetState::dsBrowse);
    EXPECT_EQ(cdata("Kleur")->AsString(), QStringLiteral("rood"));
    EXPECT_EQ(cdata("Source")->AsString(), QString());
    EXPECT_EQ(storedCdata("Kleur"), QStringLiteral("rood"));
    // The record is free again for the next edit.
    EXPECT_NO_THROW(tbCdata.Edit());
}

// InternalUpdate lets Hoofdgroep change while permit is false, and Status still moves to
// Aangepast. The lambda holds internal by reference, which lives until the test ends.
TEST_F(StatusAndGuardTest, InternalUpdateMayChangeAStandardRecord)
{
    bool internal = true;
    rules.InternalUpdate = [&] { return internal; };
    addCultivar(QStringLiteral("Apeldoorn"), Dlv);
    openAll();
    tbCdata.Edit();
    cdata("Hoofdgroep")->SetAsInteger(3);
    tbCdata.Post();
    EXPECT_EQ(storedCdata("Status"), Aangepast);
}

// The rename sets "Naam Aangep." as soon as the field is set, before Post. A later Source change
// moves it on to Aangepast.
TEST_F(StatusAndGuardTest, NameThenSourceOfAStandardCultivarWithPermission)
{
    permit = true;
    addCultivar(QStringLiteral("Apeldoorn"), Dlv);
    openAll();
    tbCdata.Edit();
    cdata("Cultivar")->SetAsString(QStringLiteral("Apeldoorn Elite"));
    EXPECT_EQ(cdata("Status")->AsString(), NaamAangep);
    tbCdata.Post();
    tbCdata.Edit();
    cdata("Source")->SetAsString(QStringLiteral("NL"));
    EXPECT_EQ(cdata("Status")->AsString(), Aangepast);
    tbCdata.Post();
    EXPECT_EQ(stored("Cdata.DB", "Status", QStringLiteral("Cultivar = 'Apeldoorn Elite'"), {}).toString(),
              Aangepast);
}

struct StatusCase {
    const char *name;
    const char *before;
    const char *field;
    const char *after;
};

class CultivarStatusTest : public StatusAndGuardTest, public ::testing::WithParamInterface<StatusCase> {};

// The smallint field (Hoofdgroep) gets 7 and the string fields get "Nieuw". Status is read before
// Post, so it changes as the field is set.
TEST_P(CultivarStatusTest, GuardedChangeMovesTheStatus)
{
    permit = true;
    addCultivar(QStringLiteral("Apeldoorn"), QString::fromUtf8(GetParam().before));
    openAll();
    tbCdata.Edit();
    TField *field = cdata(GetParam().field);
    if (field->DataType() == TFieldType::ftSmallint)
        field->SetAsInteger(7);
    else
        field->SetAsString(QStringLiteral("Nieuw"));
    EXPECT_EQ(cdata("Status")->AsString(), QString::fromUtf8(GetParam().after));
}

// A rename of a standard record gives "Naam Aangep." and any other guarded change gives
// "Aangepast". An added record becomes "Toeg.\Aangep.". "Aangepast" and "Toeg.\Aangep." stay as
// they are, and a renamed record moves on to "Aangepast" for a non-name change. Kleur leaves
// "DLV/LBO" untouched.
INSTANTIATE_TEST_SUITE_P(
    Table, CultivarStatusTest,
    ::testing::Values(StatusCase{"StandardName", "DLV/LBO", "Cultivar", "Naam Aangep."},
                      StatusCase{"StandardSource", "DLV/LBO", "Source", "Aangepast"},
                      StatusCase{"BlankGroup", "", "Hoofdgroep", "Aangepast"},
                      StatusCase{"AddedName", "Toegevoegd", "Cultivar", "Toeg.\\Aangep."},
                      StatusCase{"AddedGroup", "Toegevoegd", "Hoofdgroep", "Toeg.\\Aangep."},
                      StatusCase{"ChangedStays", "Aangepast", "Cultivar", "Aangepast"},
                      StatusCase{"AddedChangedStays", "Toeg.\\Aangep.", "Source", "Toeg.\\Aangep."},
                      StatusCase{"RenamedRenamedAgain", "Naam Aangep.", "Cultivar", "Naam Aangep."},
                      StatusCase{"RenamedThenGroup", "Naam Aangep.", "Hoofdgroep", "Aangepast"},
                      StatusCase{"FreeFieldLeavesIt", "DLV/LBO", "Kleur", "DLV/LBO"}),
    [](const auto &info) { return std::string(info.param.name); });

// An added size record becomes "Toeg.\Aangep." on its first edit of Dk_p2, and a second edit to 71
// leaves that status stored.
TEST_F(StatusAndGuardTest, AddedSizeBecomesAddedAndChangedAndStays)
{
    addCultivar(QStringLiteral("Apeldoorn"), Dlv);
    addSize(QStringLiteral("Apeldoorn"), QStringLiteral("12/13"), Toegevoegd);
    openAll();
    tbCsizes.Edit();
    csizes("Dk_p2")->SetAsInteger(70);
    EXPECT_EQ(csizes("Status")->AsString(), ToegAangep);
    tbCsizes.Post();
    tbCsizes.Edit();
    csizes("Dk_p2")->SetAsInteger(71);
    tbCsizes.Post();
    EXPECT_EQ(stored("Csizes.DB", "Status", QStringLiteral("Size = '12/13'"), {}).toString(), ToegAangep);
}

// Dk_p2_w of a standard size is free, so it stores 55 and Status stays "DLV/LBO".
TEST_F(StatusAndGuardTest, WaterDataOfAStandardSizeChangeFreely)
{
    addCultivar(QStringLiteral("Apeldoorn"), Dlv);
    addSize(QStringLiteral("Apeldoorn"), QStringLiteral("12/13"), Dlv);
    openAll();
    tbCsizes.Edit();
    csizes("Dk_p2_w")->SetAsInteger(55);
    tbCsizes.Post();
    EXPECT_EQ(stored("Csizes.DB", "Dk_p2_w", QStringLiteral("Size = '12/13'"), {}).toInt(), 55);
    EXPECT_EQ(stored("Csizes.DB", "Status", QStringLiteral("Size = '12/13'"), {}).toString(), Dlv);

    // Its soil data are guarded.
    tbCsizes.Edit();
    // Dk_p2 is guarded, so setting it throws the KD 2 text and the stored value stays at the 60
    // from addSize.
    EXPECT_EQ(errorOf([&] { csizes("Dk_p2")->SetAsInteger(1); }),
              LoadResString(QStringLiteral("Error KD 2")));
    EXPECT_EQ(stored("Csizes.DB", "Dk_p2", QStringLiteral("Size = '12/13'"), {}).toInt(), 60);
}

TEST_F(StatusAndGuardTest, NewRecordsStartAsAdded)
{
    addCultivar(QStringLiteral("Apeldoorn"), Dlv);
    openAll();
    // Append fills Status with "Toegevoegd" and sets DnaG20 to 0 rather than leaving it null.
    tbCsizes.Append();
    EXPECT_EQ(csizes("Status")->AsString(), Toegevoegd);
    EXPECT_EQ(csizes("DnaG20")->AsInteger(), 0);
    EXPECT_FALSE(csizes("DnaG20")->IsNull());
    // Inserting a record has no guard and no bookkeeping.
    csizes("Size")->SetAsString(QStringLiteral("10/11"));
    csizes("Dk_p1")->SetAsInteger(40);
    EXPECT_EQ(csizes("Status")->AsString(), Toegevoegd);
    tbCsizes.Post();
}

// A static check with no fixture. "source" and "KD_P4" show that names match regardless of case.
// Hoofdgroep is guarded in Cdata but not in Csizes, and the _w fields and Dk_p_ice are free.
TEST(GuardedFields, AreTheNamesAndTheSoilForcingData)
{
    for (const char *name : {"Cultivar", "source", "Hoofdgroep"})
        EXPECT_TRUE(TRecordRules::IsGuardedCdataField(QString::fromLatin1(name))) << name;
    for (const char *name : {"Kleur", "Status", "StdOogstType", "Size"})
        EXPECT_FALSE(TRecordRules::IsGuardedCdataField(QString::fromLatin1(name))) << name;
    for (const char *name : {"Cultivar", "Source", "Size", "DnaG20", "Dk_p1", "Dk_p4", "Kd_p1", "KD_P4"})
        EXPECT_TRUE(TRecordRules::IsGuardedCsizesField(QString::fromLatin1(name))) << name;
    for (const char *name : {"DnaG20_w", "Dk_p1_w", "Dk_p_ice", "Kd_p2_w", "Aantal", "Hoofdgroep"})
        EXPECT_FALSE(TRecordRules::IsGuardedCsizesField(QString::fromLatin1(name))) << name;
}

} // namespace
