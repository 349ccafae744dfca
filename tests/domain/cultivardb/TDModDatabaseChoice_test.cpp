/*
 * Sets up temporary database folders and aliases through CultivarDbEnv, writes the choice
 * settings, runs TDMod::DataModuleCreate, then checks which alias it opened, which folder that
 * alias resolves to, what the use-linked setting holds afterwards and which messages reached the
 * test UI. Every test points the KELVA alias at a working database, so each fall back has a
 * target. Aliases and settings must be in place before DataModuleCreate, because the checks read
 * the tables, session and message list it leaves behind.
 */
#include "CultivarDbEnv.h"

#include "domain/cultivardb/TDMod.h"
#include "engine/database/TDatabase.h"
#include "engine/session/TSession.h"
#include "platform/settings/THMRegistry.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace kv;
using namespace kv::test;

namespace {

// None leaves KELVAPRO undefined, Valid points it at a made database, Empty points it at a created
// folder with no tables.
enum class ProFolder { None, Valid, Empty };
// Unset writes a default QString as the path, Missing names a folder never created, Valid a made
// database, Empty a created folder with no tables.
enum class UserFolder { Unset, Missing, Valid, Empty };

// One table row: the settings to write, how the folders are set up, and the outcome
// DataModuleCreate must produce.
struct ChoiceCase {
    const char *title;
    bool useLinked;
    // Written unchanged as the type setting; the rows use 0, 1, 2 and 5.
    int type;
    ProFolder pro;
    UserFolder user;
    const char *expectedName;
    const char *expectedFolder; // database folder the cultivar list comes from
    const char *failedName;     // the database named in the failure message; nullptr: no message
    // The use-linked setting expected after DataModuleCreate; every row that shows a failure
    // message expects false here.
    bool settingAfter;
};

// Lets gtest name a failing row by its title instead of dumping the struct's bytes.
void PrintTo(const ChoiceCase &c, std::ostream *os)
{
    *os << c.title;
}

class DatabaseChoice : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(DatabaseChoice, OpensTheChosenDatabaseOrFallsBack)
{
    // The grower chooses a database by its folder; the folder run covers it.
    if (TestStorage::serverRun())
        GTEST_SKIP() << "the database choice names folders";
    const ChoiceCase &c = GetParam();
    CultivarDbEnv env;
    // Each fall-back row expects this alias, so it is defined whatever the case.
    env.defineAlias(QStringLiteral("KELVA"), env.makeDatabase(QStringLiteral("kelva")));
    if (c.pro == ProFolder::Valid)
        env.defineAlias(QStringLiteral("KELVAPRO"), env.makeDatabase(QStringLiteral("pro")));
    if (c.pro == ProFolder::Empty) {
        // The folder exists but holds no tables, so defining the alias succeeds while opening the
        // tables fails.
        QDir().mkpath(env.path(QStringLiteral("pro")));
        env.defineAlias(QStringLiteral("KELVAPRO"), env.path(QStringLiteral("pro")));
    }
    // Stays empty for Unset, which the "empty path" row expects to end on KELVA with no message.
    QString userFolder;
    if (c.user == UserFolder::Missing)
        userFolder = env.path(QStringLiteral("nowhere"));
    if (c.user == UserFolder::Valid)
        userFolder = env.makeDatabase(QStringLiteral("user-db"));
    if (c.user == UserFolder::Empty) {
        userFolder = env.path(QStringLiteral("user-empty"));
        QDir().mkpath(userFolder);
    }
    // The settings must be written before DataModuleCreate, which reads them.
    THMRegistry &settings = SettingsStore();
    settings.WriteBool(QStringLiteral("UseKelvadornCdata"), c.useLinked);
    settings.WriteInteger(QStringLiteral("KelvadornTypeCdata"), c.type);
    settings.WriteString(QStringLiteral("KelvadornDBasePath"), userFolder);

    TDMod dmod;
    dmod.DataModuleCreate();

    EXPECT_EQ(dmod.CdataDatabaseName().toStdString(), std::string(c.expectedName));
    // All three tables are expected open in every row, fall backs included.
    ASSERT_TRUE(dmod.tbCdata.Active());
    ASSERT_TRUE(dmod.tbCsizes.Active());
    ASSERT_TRUE(dmod.tbSizes.Active());
    // resolveFolder maps the alias back to its folder and dirName keeps the last part, e.g. "pro"
    // in the "type 1 opens KELVAPRO" row.
    EXPECT_EQ(QDir(TDatabase::resolveFolder(dmod.CdataDatabaseName())).dirName(),
              QString::fromUtf8(c.expectedFolder));
    // The default passed is the opposite of the expected value, so a missing key fails the check
    // instead of passing by default.
    EXPECT_EQ(settings.ReadBool(QStringLiteral("UseKelvadornCdata"), !c.settingAfter), c.settingAfter);
    if (c.failedName) {
        ASSERT_EQ(env.ui.messages.size(), 1);
        const auto &message = env.ui.messages.first();
        EXPECT_EQ(message.type, MsgDlgType::Error);
        EXPECT_EQ(message.buttons, MsgDlgButtons(MsgDlgBtn::OK));
        // The message is two lines joined by CRLF: the first names the failed database, the second
        // announces reopening the default.
        const QStringList lines = message.text.split(QStringLiteral("\r\n"));
        ASSERT_EQ(lines.size(), 2);
        EXPECT_EQ(lines.at(0), QStringLiteral("Cultivar Database %1 kon niet geopened worden")
                                   .arg(QString::fromUtf8(c.failedName)));
        EXPECT_EQ(lines.at(1),
                  QStringLiteral("de standaard Zeldorp Cultivar database wordt nu weer geopend"));
    } else {
        // gtest evaluates the streamed text only when the expectation fails, that is, only when
        // the list is non-empty, so first() is not reached on an empty list.
        EXPECT_TRUE(env.ui.messages.isEmpty()) << env.ui.messages.first().text.toStdString();
    }
}

// Example: "KELVAPRO without tables" writes type 1 with an empty pro folder, so the message names
// KELVAPRO, KELVA is opened from "kelva" and the setting ends false.
INSTANTIATE_TEST_SUITE_P(
    Cases, DatabaseChoice,
    ::testing::Values(ChoiceCase{"setting off ignores the type", false, 1, ProFolder::Valid,
                                 UserFolder::Unset, "KELVA", "kelva", nullptr, false},
                      ChoiceCase{"type 0 is the own database", true, 0, ProFolder::Valid, UserFolder::Unset,
                                 "KELVA", "kelva", nullptr, true},
                      ChoiceCase{"type 1 opens KELVAPRO", true, 1, ProFolder::Valid, UserFolder::Unset,
                                 "KELVAPRO", "pro", nullptr, true},
                      ChoiceCase{"KELVAPRO not defined falls back", true, 1, ProFolder::None,
                                 UserFolder::Unset, "KELVA", "kelva", "KELVAPRO", false},
                      ChoiceCase{"KELVAPRO without tables falls back", true, 1, ProFolder::Empty,
                                 UserFolder::Unset, "KELVA", "kelva", "KELVAPRO", false},
                      ChoiceCase{"type 2 with an empty path", true, 2, ProFolder::None, UserFolder::Unset,
                                 "KELVA", "kelva", nullptr, true},
                      ChoiceCase{"type 2 with a missing folder", true, 2, ProFolder::None,
                                 UserFolder::Missing, "KELVA", "kelva", nullptr, true},
                      ChoiceCase{"type 2 with a database folder", true, 2, ProFolder::None, UserFolder::Valid,
                                 "UserCDataLoc", "user-db", nullptr, true},
                      ChoiceCase{"type 2 folder without tables falls back", true, 2, ProFolder::None,
                                 UserFolder::Empty, "KELVA", "kelva", "UserCDataLoc", false},
                      ChoiceCase{"unknown type is the own database", true, 5, ProFolder::Valid,
                                 UserFolder::Unset, "KELVA", "kelva", nullptr, true}));

// A stale UserCDataLoc alias to old-user must be replaced by the chosen path: the alias resolves
// to new-user and the alias file no longer mentions old-user.
TEST(DatabaseChoice, EarlierUserFolderDefinitionDoesNotSurvive)
{
    // The grower chooses a database by its folder; the folder run covers it.
    if (TestStorage::serverRun())
        GTEST_SKIP() << "the database choice names folders";
    CultivarDbEnv env;
    env.defineAlias(QStringLiteral("KELVA"), env.makeDatabase(QStringLiteral("kelva")));
    env.defineAlias(QStringLiteral("UserCDataLoc"), env.makeDatabase(QStringLiteral("old-user")));
    const QString chosen = env.makeDatabase(QStringLiteral("new-user"));
    SettingsStore().WriteBool(QStringLiteral("UseKelvadornCdata"), true);
    SettingsStore().WriteInteger(QStringLiteral("KelvadornTypeCdata"), 2);
    SettingsStore().WriteString(QStringLiteral("KelvadornDBasePath"), chosen);

    TDMod dmod;
    dmod.DataModuleCreate();

    EXPECT_EQ(dmod.CdataDatabaseName(), QStringLiteral("UserCDataLoc"));
    EXPECT_EQ(QDir(TDatabase::resolveFolder(QStringLiteral("UserCDataLoc"))).dirName(),
              QStringLiteral("new-user"));
    EXPECT_FALSE(env.aliasFileText().contains(QStringLiteral("old-user")));
    // The network control folder follows the chosen database.
    EXPECT_EQ(QDir(TSession::Session().netFileDir()).dirName(), QStringLiteral("new-user"));
}

// KELVA points at a folder without tables, so the own database fails with no further fall back:
// one single-line message, the injected callback receives a non-empty report titled
// Cultivargegevens, and tbCdata stays closed.
TEST(DatabaseChoice, OwnDatabaseFailingEndsInTheDatabaseReport)
{
    CultivarDbEnv env;
    QDir().mkpath(env.path(QStringLiteral("broken")));
    env.defineAlias(QStringLiteral("KELVA"), env.path(QStringLiteral("broken")));
    QString reported;
    QString title;
    TDModContext context;
    context.ReportDBaseOpenError = [&](const QString &message, const QString &databaseTitle) {
        reported = message;
        title = databaseTitle;
    };
    // Period unit 1 is expected to yield the label text checked at the end.
    SettingsStore().WriteInteger(QStringLiteral("TussenTunit"), 1);

    TDMod dmod(context);
    dmod.DataModuleCreate();

    ASSERT_EQ(env.ui.messages.size(), 1);
    EXPECT_EQ(env.ui.messages.first().text,
              QStringLiteral("Cultivar Database KELVA kon niet geopened worden"));
    EXPECT_FALSE(reported.isEmpty());
    EXPECT_EQ(title, QStringLiteral("Cultivargegevens"));
    EXPECT_FALSE(dmod.tbCdata.Active());
    // The period units are applied whether or not the database opened.
    EXPECT_EQ(dmod.TussenTunit(), 1);
    EXPECT_EQ(dmod.TussenLabelText(), QStringLiteral("Dagen 20oC na G"));
}

TEST(DatabaseChoice, ImportRunsOnlyAfterAnUpgrade)
{
    // Each pass builds a fresh environment and data module, so the import count starts at zero for
    // both values.
    for (const bool upgraded : {false, true}) {
        CultivarDbEnv env;
        env.defineAlias(QStringLiteral("KELVA"), env.makeDatabase(QStringLiteral("kelva")));
        int imports = 0;
        TDModContext context;
        context.DBaseUpdated = upgraded;
        context.ImportPreviousCultivarData = [&] { ++imports; };
        TDMod dmod(context);
        dmod.DataModuleCreate();
        EXPECT_EQ(imports, upgraded ? 1 : 0);
        // OldCdata is bound to KELVA whether or not the import ran.
        EXPECT_EQ(dmod.OldCdata.DatabaseName(), QStringLiteral("KELVA"));
    }
}

} // namespace

// The password is written under the local-machine root and the root is switched back before
// DataModuleCreate, so the session can only hold it if TDMod reads that root itself; the root must
// also be current-user again afterwards.
TEST(DatabaseChoice, TablePasswordComesFromTheMachineWideSetting)
{
    CultivarDbEnv env;
    env.defineAlias(QStringLiteral("KELVA"), env.makeDatabase(QStringLiteral("kelva")));
    SettingsStore().setAppRootKey(rhLocalMachine);
    SettingsStore().WriteString(QStringLiteral("TablePassword"), QStringLiteral("7q3z"));
    SettingsStore().setAppRootKey(rhCurrentUser);

    TDMod dmod;
    dmod.DataModuleCreate();

    EXPECT_TRUE(TSession::Session().hasPassword(QStringLiteral("7q3z")));
    EXPECT_EQ(SettingsStore().AppRootKey(), rhCurrentUser); // the chosen root is kept
}
