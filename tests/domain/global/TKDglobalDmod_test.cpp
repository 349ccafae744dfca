/*
 * Tests of start-up through the global data module. Each test calls StartupFixture::start, which
 * creates the module and catches its creation error. The scripted UI records the progress boxes,
 * the busy cursor and the messages. The tests cover the local and the database upgrade phases, and
 * the version mark in KDDBase.ini that decides whether the phases run. They also cover the
 * settings values UpdateDBase, DBaseVersion and UserSetsLoc, the "Error DB 1" message, the extra
 * table steps, and databases that cannot be opened.
 */
#include "StartupFixture.h"

#include "domain/cultivardb/CultivarSchema.h"
#include "engine/schema/TTableCatalog.h"
#include "platform/messages/ResourceStrings.h"

using namespace kv;
using kv::test::StartupFixture;

namespace {

class GlobalDmodTest : public StartupFixture {};

// The captions are compared word for word, so they must match the program's text exactly.
const QString LocalCaption = QStringLiteral("Updaten local tables....");
const QString DatabaseCaption = QStringLiteral("Updaten database tables....");

TEST_F(GlobalDmodTest, FirstStartWithoutIniRunsBothPhasesAndWritesTheVersionMark)
{
    ASSERT_FALSE(QFile::exists(iniFile()));
    auto module = start();

    // A start creates one progress box even when it is never shown.
    ASSERT_EQ(ui.progressBoxes.size(), 1);
    const auto &box = *ui.progressBoxes.first();
    // The local phase comes first and the database phase second. Each phase shows the box once,
    // and the box is hidden at the end.
    EXPECT_EQ(box.captions, QStringList({LocalCaption, DatabaseCaption}));
    EXPECT_EQ(box.showCount, 2);
    EXPECT_FALSE(box.visible);
    EXPECT_FALSE(box.cancelVisible);
    // The whole sequence of bar positions over both phases. Changing any phase's percentages
    // changes this list.
    EXPECT_EQ(box.positions, QList<int>({0, 0, 10, 70, 80, 90}));
    EXPECT_EQ(box.processEventsCount, 0); // without Cancel button no messages run
    // The busy cursor is set once per phase, and a depth of zero means every set was undone.
    EXPECT_EQ(ui.busyCursorCount, 2);
    EXPECT_EQ(ui.busyCursorDepth, 0);

    EXPECT_TRUE(module->DBaseUpdated);
    EXPECT_EQ(storedVersion(), QStringLiteral(KELVADORN_VERSION));
    EXPECT_TRUE(module->KDDatabase.connected());
    EXPECT_EQ(module->KDDatabase.databaseName(), QStringLiteral("KELVA"));
    EXPECT_EQ(module->DBaseAlias, QStringLiteral("KELVA"));
    // The session's private folder is the PrivDir chosen by the folder helpers.
    EXPECT_EQ(TSession::Session().privateDir(), PrivDir());
    EXPECT_TRUE(QFileInfo(PrivDir()).isDir());
    EXPECT_EQ(TSession::Session().netFileDir(), dbDir());
    // The global pointer refers to the live module. The test
    // "SecondStartRunsNoUpgradeAndShowsNoProgressBox" shows it is cleared again when the module is
    // destroyed.
    EXPECT_EQ(KDglobalDmod, module.get());
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(GlobalDmodTest, AnEmptyFolderGetsAnEmptyCultivarDatabaseItsGroupMayWriteIn)
{
    // As installed: a folder the growers' group may write in, and nothing in it.
    const QFileDevice::Permissions group =
        QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup;
    // Group rights are added to whatever rights the folder already has.
    ASSERT_TRUE(QFile::setPermissions(dbDir(), QFile::permissions(dbDir()) | group));
    auto module = start();

    EXPECT_TRUE(ui.messages.isEmpty());
    TTableCatalog catalog(module->KDDatabase);
    // Every cultivar table must exist and hold no rows.
    for (const TTableDef &def : CultivarSchema::CultivarTables()) {
        EXPECT_TRUE(catalog.tableExists(def.tableName)) << qPrintable(def.tableName);
        EXPECT_EQ(catalog.recordCount(def.tableName), 0) << qPrintable(def.tableName);
    }
    // The new database file is expected to keep the group's write right.
    EXPECT_TRUE(QFile::permissions(dbDir() + QStringLiteral("/kelvadorn.sqlite")) & QFileDevice::WriteGroup);
}

TEST_F(GlobalDmodTest, SecondStartRunsNoUpgradeAndShowsNoProgressBox)
{
    // The first module is destroyed at once. The second start then finds a current mark.
    start().reset();
    EXPECT_EQ(KDglobalDmod, nullptr);
    ui.progressBoxes.clear();
    auto module = start();
    ASSERT_EQ(ui.progressBoxes.size(), 1);
    EXPECT_EQ(ui.progressBoxes.first()->showCount, 0);
    EXPECT_FALSE(module->DBaseUpdated);
    EXPECT_FALSE(module->NeedsDBaseUpdate());
}

struct StoredVersionCase {
    const char *name;
    const char *iniContent; // nullptr: no ini file
    bool upgrades;
};

class StoredVersionTest : public GlobalDmodTest, public ::testing::WithParamInterface<StoredVersionCase> {};

TEST_P(StoredVersionTest, UpgradesExactlyWhenTheMarkDiffers)
{
    // The ini content is written before start, with CRLF line ends.
    if (GetParam().iniContent) {
        QFile file(iniFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(GetParam().iniContent);
    }
    auto module = start();
    EXPECT_EQ(module->DBaseUpdated, GetParam().upgrades);
    EXPECT_EQ(ui.progressBoxes.first()->showCount, GetParam().upgrades ? 2 : 0);
    // In every case the mark afterwards equals the program's version.
    EXPECT_EQ(storedVersion(), QStringLiteral(KELVADORN_VERSION));
}

INSTANTIATE_TEST_SUITE_P(
    Marks, StoredVersionTest,
    ::testing::Values(StoredVersionCase{"NoIniFile", nullptr, true},
                      StoredVersionCase{"Cleared", "[DBase]\r\nVersion=\r\n", true},
                      StoredVersionCase{"Older", "[DBase]\r\nVersion=4.0.1.7\r\n", true},
                      StoredVersionCase{"Longer", "[DBase]\r\nVersion=" KELVADORN_VERSION "0\r\n", true},
                      StoredVersionCase{"OtherSectionOnly", "[Currency]\r\nIndex=1\r\n", true},
                      StoredVersionCase{"Current", "[DBase]\r\nVersion=" KELVADORN_VERSION "\r\n", false}),
    [](const auto &info) { return std::string(info.param.name); });

// The parameter picks the stored type of UpdateDBase: true stores the string "ja", false the
// integer 1. Either forces the upgrade.
class UpdateDBaseTest : public GlobalDmodTest, public ::testing::WithParamInterface<bool> {};

TEST_P(UpdateDBaseTest, ForcesTheUpgradeOfACurrentDatabaseAndIsRemovedAfterwards)
{
    start().reset();
    THMRegistry &settings = SettingsStore();
    if (GetParam())
        settings.WriteString(QStringLiteral("UpdateDBase"), QStringLiteral("ja"));
    else
        settings.WriteInteger(QStringLiteral("UpdateDBase"), 1);
    settings.WriteString(QStringLiteral("DBaseVersion"), QStringLiteral("3.0"));
    ui.progressBoxes.clear();

    auto module = start();
    EXPECT_TRUE(module->DBaseUpdated);
    EXPECT_EQ(ui.progressBoxes.first()->showCount, 2);
    // The values were written machine-wide, so that hive is checked for their removal.
    settings.setAppRootKey(rhLocalMachine);
    EXPECT_FALSE(settings.ValueExists(QStringLiteral("UpdateDBase")));
    EXPECT_FALSE(settings.ValueExists(QStringLiteral("DBaseVersion")));
    EXPECT_EQ(storedVersion(), QStringLiteral(KELVADORN_VERSION));
}

INSTANTIATE_TEST_SUITE_P(AnyType, UpdateDBaseTest, ::testing::Bool());

TEST_F(GlobalDmodTest, UpdateDBaseStaysWhenTheUserMayNotRemoveIt)
{
    start().reset();
    SettingsStore().WriteInteger(QStringLiteral("UpdateDBase"), 1);
    // With this environment value set to 0, the test expects UpdateDBase to survive the start, so
    // the next start still upgrades.
    env.setVariable("KELVADORN_ASSUME_ADMIN", "0");
    auto module = start();
    EXPECT_TRUE(module->DBaseUpdated);
    EXPECT_TRUE(SettingsStore().ValueExists(QStringLiteral("UpdateDBase")));
    EXPECT_TRUE(module->NeedsDBaseUpdate());
}

TEST_F(GlobalDmodTest, UserSetsLocChoosesTheUsersHiveButStartUpValuesStayMachineWide)
{
    start().reset();
    THMRegistry &settings = SettingsStore();
    settings.WriteInteger(QStringLiteral("UserSetsLoc"), 1);
    settings.setAppRootKey(rhCurrentUser);
    // Values written under the user's hive are not consulted at start-up: no upgrade runs, and the
    // root stays on the user's hive.
    settings.WriteInteger(QStringLiteral("UpdateDBase"), 1); // the user's own: not consulted
    settings.WriteInteger(QStringLiteral("UserSetsLoc"), 0); // likewise

    auto module = start();
    EXPECT_FALSE(module->DBaseUpdated);
    EXPECT_EQ(settings.AppRootKey(), rhCurrentUser);
    // A value written after start goes to the user's hive only.
    settings.WriteInteger(QStringLiteral("Season"), 2025);
    settings.setAppRootKey(rhLocalMachine);
    EXPECT_FALSE(settings.ValueExists(QStringLiteral("Season")));
}

TEST_F(GlobalDmodTest, ErrorDb1IsShownAndClearsTheVersionMark)
{
    auto module = start();
    // The answer is queued before the call, because the call shows a modal message.
    ui.queueAnswer(ModalResult::Cancel); // either button closes it alike
    // The table name is joined to "database" in the text without a space.
    module->ReportDBaseOpenError(QStringLiteral("Table is busy"), QStringLiteral("Cultivargegevens"));

    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages.first().type, MsgDlgType::Error);
    EXPECT_EQ(ui.messages.first().buttons, MsgDlgBtn::OK | MsgDlgBtn::Cancel);
    EXPECT_EQ(
        ui.messages.first().text.toStdString(),
        "Error DB 1\r\nDe Cultivargegevensdatabase kan niet geopend worden.\r\nDe database is ongeldig, "
        "beschadigd, onvolledig of\r\nniet compatible met uw Kelvadorn versie.\r\n\r\nDe foutmelding = Table "
        "is "
        "busy\r\n\r\nStart opnieuw op om uw database te laten updaten.\r\nBlijven er problemen, noteer dan "
        "uw "
        "Kelvadorn versie nr.,\r\nen neem contact op met Hollmer Services.\r\nE-mail de inhoud van de data "
        "folder "
        "(gezipped) naar Hollmer Services");
    EXPECT_EQ(storedVersion(), QString());
    EXPECT_TRUE(module->NeedsDBaseUpdate());

    // The next start upgrades.
    module.reset();
    auto next = start();
    EXPECT_TRUE(next->DBaseUpdated);
}

TEST_F(GlobalDmodTest, TableStepsRunAfterTheBarReached90AndBeforeTheMark)
{
    std::vector<int> seen;
    // Each step receives the module. The first step sees the bar at 90, the upgrade already
    // flagged, and no Version key yet. The second step records its position plus 1, so {90, 91}
    // shows the steps ran in order without moving the bar.
    auto module = start(nullptr, {[&](TKDglobalDmod &m) {
                                      seen.push_back(m.ProgressBox->position());
                                      EXPECT_TRUE(m.DBaseUpdated);
                                      EXPECT_EQ(storedVersion(), QStringLiteral("<none>"));
                                  },
                                  [&](TKDglobalDmod &m) { seen.push_back(m.ProgressBox->position() + 1); }});
    EXPECT_EQ(seen, std::vector<int>({90, 91}));
}

// UserSetsLoc is set so the check below can see that the settings root was still chosen after the
// failure.
TEST_F(GlobalDmodTest, FailingUpgradeLeavesTheMarkForTheNextStart)
{
    SettingsStore().WriteInteger(QStringLiteral("UserSetsLoc"), 1);
    std::optional<QString> error;
    auto module =
        start(&error, {[](TKDglobalDmod &) { throw EDatabaseError(QStringLiteral("Table is busy")); }});
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(*error, QStringLiteral("Table is busy"));
    EXPECT_TRUE(module->DBaseUpdated);
    // No mark is written, so the next start upgrades again. The box is hidden and the cursor is
    // restored even so.
    EXPECT_EQ(storedVersion(), QStringLiteral("<none>"));
    EXPECT_FALSE(ui.progressBoxes.first()->visible);
    EXPECT_EQ(ui.busyCursorDepth, 0);
    EXPECT_EQ(SettingsStore().AppRootKey(), rhCurrentUser);
    EXPECT_TRUE(module->KDDatabase.connected());
}

// A database that cannot be reached: the error's own text goes to the caller, the
// settings root is still chosen, and the module stays usable.
struct BrokenDatabaseCase {
    const char *name;
    // Damages the setup before start is called.
    std::function<void(StartupFixture &)> breakIt;
    // Only the start of the error text is compared.
    const char *errorStart;
};

class BrokenDatabaseTest : public GlobalDmodTest, public ::testing::WithParamInterface<BrokenDatabaseCase> {
public:
    // These public wrappers exist because the case lambdas get a plain StartupFixture reference
    // and cannot reach its protected members from outside the class. The lambdas cast to this
    // class to use them.
    void writeAliasesFor(const QString &content) { writeAliases(content); }
    QString db() const { return dbDir(); }
};

TEST_P(BrokenDatabaseTest, ReportsTheErrorAndGoesOn)
{
    SettingsStore().WriteInteger(QStringLiteral("UserSetsLoc"), 1);
    GetParam().breakIt(*this);
    QFile dbFile(dbDir() + QStringLiteral("/kelvadorn.sqlite"));
    // Takes the file's bytes before start, or nothing when there is no file, so the test can later
    // check the file was not changed.
    const QByteArray before = dbFile.open(QIODevice::ReadOnly) ? dbFile.readAll() : QByteArray();
    dbFile.close();

    std::optional<QString> error;
    auto module = start(&error);
    ASSERT_TRUE(error.has_value());
    EXPECT_TRUE(error->startsWith(QString::fromUtf8(GetParam().errorStart))) << error->toStdString();
    EXPECT_EQ(SettingsStore().AppRootKey(), rhCurrentUser);
    EXPECT_FALSE(module->KDDatabase.connected());
    EXPECT_FALSE(module->DBaseUpdated);
    // The box exists but is never shown.
    ASSERT_NE(module->ProgressBox, nullptr);
    EXPECT_EQ(ui.progressBoxes.first()->showCount, 0);

    // Later users of the module still work.
    module->ReportDBaseOpenError(*error, QStringLiteral("Cultivargegevens"));
    EXPECT_EQ(ui.messages.size(), 1);
    // The file is compared only when it exists, which the "MissingFolder" case does not have.
    if (dbFile.open(QIODevice::ReadOnly)) {
        EXPECT_EQ(dbFile.readAll(), before); // a damaged database is left as it was
    }
}

INSTANTIATE_TEST_SUITE_P(
    Causes, BrokenDatabaseTest,
    ::testing::Values(BrokenDatabaseCase{"UnknownAlias",
                                         [](StartupFixture &f) {
                                             static_cast<BrokenDatabaseTest &>(f).writeAliasesFor(
                                                 QStringLiteral("[OTHER]\nPATH=/tmp\n"));
                                         },
                                         "Unknown database: KELVA"},
                      BrokenDatabaseCase{
                          "MissingFolder",
                          [](StartupFixture &f) {
                              QDir(static_cast<BrokenDatabaseTest &>(f).db()).removeRecursively();
                          },
                          "Directory is busy or does not exist"},
                      BrokenDatabaseCase{"UnreadableDatabase",
                                         [](StartupFixture &f) {
                                             QFile file(static_cast<BrokenDatabaseTest &>(f).db() +
                                                        QStringLiteral("/kelvadorn.sqlite"));
                                             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                                             // Fills the file with a block of one repeated letter,
                                             // which is not a database file.
                                             file.write(QByteArray(4096, 'Z'));
                                         },
                                         "Cannot open database"}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
