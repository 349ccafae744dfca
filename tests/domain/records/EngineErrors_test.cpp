/*
 * Tests how TRecordRules turns database engine errors into the program's catalogue messages, and
 * how lock conflicts with another program are reported. ErrorMappingTest feeds one engine message
 * into a PostError handler and checks which resource string, if any, is raised; for some messages
 * the result depends on whether the window is visible. The other tests cover three things: posting
 * real duplicate or invalid rows through the tables, reading the locking user out of lock
 * messages, and the single error dialog shown when another program holds a row. The last test
 * shows that a lock left by a killed program does not block editing.
 */
#include "RecordFixture.h"

#include "platform/messages/ResourceStrings.h"

using namespace kv;
using namespace kv::test;

namespace {

class EngineErrorsTest : public RecordFixture {};

// Selects which of the three PostError handlers a case calls.
enum class Rule { Cultivar, Size, Sizes };

struct MappingCase {
    const char *name;
    Rule rule;
    bool windowVisible;
    const char *engineMessage;
    const char *raised; // catalogue key, or nullptr: the engine's own error stays
};

class ErrorMappingTest : public EngineErrorsTest, public ::testing::WithParamInterface<MappingCase> {};

TEST_P(ErrorMappingTest, EngineMessageDecidesTheReport)
{
    const MappingCase &c = GetParam();
    // Window visibility is set before the handler runs. Some mappings depend on it, for example a
    // key violation on a size with the window visible or hidden.
    windowVisible = c.windowVisible;
    EDatabaseError error(QString::fromLatin1(c.engineMessage));
    // The action starts as daFail, and every case checks that the handler leaves it unchanged.
    TDataAction action = TDataAction::daFail;
    const QString raised = errorOf([&] {
        switch (c.rule) {
        case Rule::Cultivar:
            rules.CultivarPostError(&tbCdata, error, action);
            break;
        case Rule::Size:
            rules.SizePostError(&tbCsizes, error, action);
            break;
        case Rule::Sizes:
            rules.SizesPostError(&tbSizes, error, action);
            break;
        }
    });
    // When a case expects no catalogue key, the handler must throw nothing, which errorOf reports
    // as an empty string.
    EXPECT_EQ(raised, c.raised ? LoadResString(QString::fromLatin1(c.raised)) : QString());
    EXPECT_EQ(action, TDataAction::daFail);
}

// A key violation on a size gives KD 11 when the window is visible but KD 4 when it is hidden,
// while on Sizes it gives KD 11 even when hidden. An unrecognised message gives KD 4 for cultivars
// and sizes, and nothing for Sizes.
INSTANTIATE_TEST_SUITE_P(
    Messages, ErrorMappingTest,
    ::testing::Values(
        MappingCase{"CultivarKey", Rule::Cultivar, false, "Key violation.", "Error KD 3"},
        MappingCase{"CultivarMinimum", Rule::Cultivar, true, "Minimum validity check failed.", "Error GEN 1"},
        MappingCase{"CultivarOther", Rule::Cultivar, true, "Field value required.", "Error KD 4"},
        MappingCase{"SizeKeyVisible", Rule::Size, true, "Key violation.", "Error KD 11"},
        MappingCase{"SizeKeyHidden", Rule::Size, false, "Key violation.", "Error KD 4"},
        MappingCase{"SizeMinimum", Rule::Size, false, "Minimum validity check failed.", "Error GEN 1"},
        MappingCase{"SizeMaster", Rule::Size, true, "Master has detail records. Cannot delete or modify.",
                    "Error KD 12"},
        MappingCase{"SizeOther", Rule::Size, true, "Table is busy", "Error KD 4"},
        MappingCase{"DesignationKey", Rule::Sizes, false, "Key violation.", "Error KD 11"},
        MappingCase{"DesignationOther", Rule::Sizes, true, "Table is busy", nullptr}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(EngineErrorsTest, DuplicateCultivarGivesKd3AndStaysInInsert)
{
    addCultivar(QStringLiteral("Apeldoorn"), QString());
    openAll();
    rules.CopyInProgress = [] { return true; }; // no new-cultivar dialog
    tbCdata.Append();
    tbCdata.FieldByName(QStringLiteral("Cultivar"))->SetAsString(QStringLiteral("Apeldoorn"));
    // Posting a second cultivar with an existing name gives KD 3.
    EXPECT_EQ(errorOf([&] { tbCdata.Post(); }), LoadResString(QStringLiteral("Error KD 3")));
    // The dataset stays in insert, so the entry can be corrected instead of being lost.
    EXPECT_EQ(tbCdata.State(), TDataSetState::dsInsert);
}

TEST_F(EngineErrorsTest, StoredSizeErrorsBecomeTheProgramsMessages)
{
    addCultivar(QStringLiteral("Apeldoorn"), QString());
    addSize(QStringLiteral("Apeldoorn"), QStringLiteral("10/11"), QString());
    // The harvest row makes 12/13 a master record with detail rows; this is what the edit below
    // runs into.
    addSize(QStringLiteral("Apeldoorn"), QStringLiteral("12/13"), QStringLiteral("Toegevoegd"));
    addHarvest(QStringLiteral("Apeldoorn"), QStringLiteral("12/13"), QStringLiteral("12/13"));
    openAll();

    tbCsizes.Append();
    tbCsizes.FieldByName(QStringLiteral("Size"))->SetAsString(QStringLiteral("10/11"));
    // A duplicate size under the same cultivar gives KD 11.
    EXPECT_EQ(errorOf([&] { tbCsizes.Post(); }), LoadResString(QStringLiteral("Error KD 11")));
    tbCsizes.FieldByName(QStringLiteral("Size"))->SetAsString(QStringLiteral("11/12"));
    tbCsizes.FieldByName(QStringLiteral("Aantal"))->SetAsInteger(-5);
    // After the size is corrected, the negative count fails the minimum check and gives GEN 1, and
    // the row stays in insert. Cancel then drops it.
    EXPECT_EQ(errorOf([&] { tbCsizes.Post(); }), LoadResString(QStringLiteral("Error GEN 1")));
    EXPECT_EQ(tbCsizes.State(), TDataSetState::dsInsert);
    tbCsizes.Cancel();

    ASSERT_TRUE(tbCsizes.Locate(QStringLiteral("Size"), QStringLiteral("12/13")));
    tbCsizes.Edit();
    tbCsizes.FieldByName(QStringLiteral("Size"))->SetAsString(QStringLiteral("13/14"));
    // Renaming a size that has harvest rows gives KD 12, and the record stays in edit.
    EXPECT_EQ(errorOf([&] { tbCsizes.Post(); }), LoadResString(QStringLiteral("Error KD 12")));
    EXPECT_EQ(tbCsizes.State(), TDataSetState::dsEdit);
}

struct UserCase {
    const char *name;
    const char *message;
    const char *user;
};

class LockingUserTest : public ::testing::TestWithParam<UserCase> {};

TEST_P(LockingUserTest, IsTakenFromTheEnginesMessage)
{
    // The user is read from the "User:" part of the message. Reading stops at the line break, and
    // a message without one gives a fixed placeholder.
    EXPECT_EQ(TRecordRules::LockingUser(QString::fromUtf8(GetParam().message)),
              QString::fromUtf8(GetParam().user));
}

INSTANTIATE_TEST_SUITE_P(
    Messages, LockingUserTest,
    ::testing::Values(UserCase{"EndOfMessage",
                               "Record locked by another user.\r\nTable: Cdata.DB\r\nUser: Jansen", "Jansen"},
                      UserCase{"LineAfter", "Record locked.\r\nUser: de Vries\r\nHost: kas2", "de Vries"},
                      UserCase{"NoUser", "Record locked by another user.", "(onbekend)"},
                      UserCase{"LongName",
                               "locked User: "
                               "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"
                               "AAAAAAAAAAAAAAAAAAAAAAAXYZ",
                               "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"
                               "AAAAAAAAAAAAAAAAAAAAAAA"}),
    [](const auto &info) { return std::string(info.param.name); });

enum class LockedRecord { Cultivar, Size, Harvest };

struct LockCase {
    const char *name;
    LockedRecord record;
    const char *expected;
};

class LockReportTest : public EngineErrorsTest, public ::testing::WithParamInterface<LockCase> {};

TEST_P(LockReportTest, RecordLockedByAnotherProgramNamesItsUser)
{
    addCultivar(QStringLiteral("Apeldoorn"), QString());
    addSize(QStringLiteral("Apeldoorn"), QStringLiteral("12/13"), QString());
    addHarvest(QStringLiteral("Apeldoorn"), QStringLiteral("12/13"), QStringLiteral("10/11"));
    TTable *table = nullptr;
    switch (GetParam().record) {
    case LockedRecord::Cultivar:
        // Each case locks the first row of one table, since the rowid condition TRUE matches any
        // row.
        lockByOtherProgram(QStringLiteral("Cdata.DB"), rowid("Cdata.DB", QStringLiteral("TRUE"), {}),
                           QStringLiteral("Jansen"));
        table = &tbCdata;
        break;
    case LockedRecord::Size:
        lockByOtherProgram(QStringLiteral("Csizes.DB"), rowid("Csizes.DB", QStringLiteral("TRUE"), {}),
                           QStringLiteral("Jansen"));
        table = &tbCsizes;
        break;
    case LockedRecord::Harvest:
        lockByOtherProgram(QStringLiteral("Cstdoogst.DB"), rowid("Cstdoogst.DB", QStringLiteral("TRUE"), {}),
                           QStringLiteral("Jansen"));
        table = &tbCstdOogst;
        rules.tbCstdOogst = nullptr;
        break;
    }
    if (GetParam().record == LockedRecord::Harvest) {
        // The standard harvest lock report is bound like the data module does.
        table->OnEditError = [this](TDataSet *d, EDatabaseError &e, TDataAction &a) {
            rules.StdOogstEditError(d, e, a);
        };
    }
    openAll();

    // Edit stops silently after the message is shown. errorOf reports that silent abort as
    // "<abort>", and the table stays in browse.
    EXPECT_EQ(errorOf([&] { table->Edit(); }), QStringLiteral("<abort>"));
    EXPECT_EQ(table->State(), TDataSetState::dsBrowse);
    // Exactly one error dialog with only an OK button is shown; its text lists the locked record's
    // key fields and the locking user.
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages.first().text, QString::fromUtf8(GetParam().expected));
    EXPECT_EQ(ui.messages.first().type, MsgDlgType::Error);
    EXPECT_EQ(ui.messages.first().buttons, MsgDlgButtons(MsgDlgBtn::OK));
}

INSTANTIATE_TEST_SUITE_P(
    Records, LockReportTest,
    ::testing::Values(
        LockCase{
            "Cultivar", LockedRecord::Cultivar,
            "Cultivar gegevens record met:\r\n    Cultivar: Apeldoorn\r\n    Herkomst: \r\nis gelocked en "
            "wordt "
            "bewerkt door gebruiker: Jansen\r\nCultivar- en voorraadgegevens kunnen niet worden aangepast."},
        LockCase{
            "Size", LockedRecord::Size,
            "Cultivar gegevens record met:\r\n    Cultivar: Apeldoorn\r\n    Zift: 12/13\r\n    Herkomst: "
            "\r\nis gelocked en wordt bewerkt door gebruiker: Jansen\r\nCultivar- en voorraadgegevens kunnen "
            "niet worden aangepast."},
        LockCase{
            "Harvest", LockedRecord::Harvest,
            "Cultivar Std. oogst gegevens record met:\r\n    Cultivar: Apeldoorn\r\n    Zift: 12/13\r\n    "
            "Oogst Zift: 10/11\r\n    Herkomst: \r\nis gelocked en wordt bewerkt door gebruiker: "
            "Jansen\r\nCultivar- en voorraadgegevens kunnen niet worden aangepast."}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(EngineErrorsTest, LockLeftByAProgramThatEndedDoesNotBlock)
{
    addCultivar(QStringLiteral("Apeldoorn"), QString());
    lockByOtherProgram(QStringLiteral("Cdata.DB"), rowid("Cdata.DB", QStringLiteral("TRUE"), {}),
                       QStringLiteral("Jansen"));
    // The locking program is killed and waited on, so its lock remains behind it without a running
    // owner.
    other.kill();
    other.waitForFinished();
    openAll();
    // Edit succeeds and no message is shown, so the lock of a program that has ended is ignored.
    EXPECT_NO_THROW(tbCdata.Edit());
    EXPECT_TRUE(ui.messages.isEmpty());
}

} // namespace
