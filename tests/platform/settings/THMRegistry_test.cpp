/*
 * Tests the settings store returned by SettingsStore(), which keeps registry-style keys and typed
 * values in one settings.json file per hive. The machine hive lives in the machine folder and the
 * user hive in the user folder, both given by TestEnvironment. The fixture reads those files
 * directly and walks their nested "keys" objects to check the stored layout. The tests themselves
 * drive the store only through its Read, Write, DeleteValue and ValueExists calls and its root-key
 * setters. Together they cover how the key path is built, reads that fall back to defaults on
 * absence or type mismatch, unknown value types being kept, separate hives, skipped machine writes
 * without administrator rights, ApplyUserSetsLoc, the absence of caching, and damaged files being
 * set aside on the next write.
 */
#include "platform/settings/THMRegistry.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kv;

namespace {

class SettingsStoreTest : public ::testing::Test {
protected:
    // Every test stops here if the test environment could not be set up.
    void SetUp() override { ASSERT_TRUE(env.isValid()); }

    QString machineDir() const { return env.machineFolder(); }
    QString userDir() const { return env.userFolder(); }
    // The machine hive's file; it and its folder do not exist until the first machine write.
    QString machineFile() const { return machineDir() + QStringLiteral("/settings.json"); }
    QString userFile() const { return userDir() + QStringLiteral("/settings.json"); }

    // Returns an empty object when the file cannot be opened. It also returns one when the bytes
    // are not a JSON object, because a failed parse gives a null document.
    static QJsonObject readJson(const QString &file)
    {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(f.readAll()).object();
    }
    // Parent folders are created first because the hive folder may not exist yet. A failed open
    // ends only this helper, and the calling test carries on.
    static void writeBytes(const QString &file, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    // Follows path through nested "keys" objects. A missing level yields an empty object, and
    // every later level stays empty, so an empty result means some level is absent. For example,
    // {"Software", "X"} with no "X" under Software returns {}.
    static QJsonObject key(QJsonObject node, const QStringList &path)
    {
        for (const QString &level : path)
            node = node.value(QStringLiteral("keys")).toObject().value(level).toObject();
        return node;
    }
    // The four key levels that values land under by default: Software, then company, application
    // name and version.
    static QStringList appPath()
    {
        return {QStringLiteral("Software"), QStringLiteral("Hollmer Services"), QStringLiteral("Kelvadorn"),
                QStringLiteral("4.0")};
    }

    test::TestEnvironment env;
};

TEST_F(SettingsStoreTest, NewStoreStartsMachineWideUnderTheProgramsKey)
{
    // Checks the state a store reports before any setter is called.
    THMRegistry &store = SettingsStore();
    EXPECT_EQ(store.AppRootKey(), rhLocalMachine);
    EXPECT_EQ(store.Company(), QStringLiteral("Hollmer Services"));
    EXPECT_EQ(store.ApplicName(), QStringLiteral("Kelvadorn"));
    EXPECT_EQ(store.Version(), QStringLiteral("4.0"));
}

// Reads of absent values must return the given defaults without creating the hive file or even its
// folder.
TEST_F(SettingsStoreTest, MissingKeyReadsDefaultsAndReadsCreateNothing)
{
    THMRegistry &store = SettingsStore();
    EXPECT_EQ(store.ReadInteger(QStringLiteral("TussenTunit"), 7), 7);
    EXPECT_EQ(store.ReadString(QStringLiteral("KelvadornDBasePath"), QStringLiteral("x")),
              QStringLiteral("x"));
    EXPECT_TRUE(store.ReadBool(QStringLiteral("ShowWeeknrs"), true));
    EXPECT_FALSE(store.ValueExists(QStringLiteral("UpdateDBase")));
    EXPECT_FALSE(QFile::exists(machineFile()));
    EXPECT_FALSE(QDir(machineDir()).exists());
}

// A single integer write must create every level of appPath and store the value as an object with
// a "type" and a "data" member.
TEST_F(SettingsStoreTest, FirstWriteCreatesTheKeyLevelByLevel)
{
    THMRegistry &store = SettingsStore();
    store.WriteInteger(QStringLiteral("Season"), 2024);
    const QJsonObject root = readJson(machineFile());
    QStringList path;
    // Checks each prefix of the path in turn, so a failure prints the first level that is missing.
    for (const QString &level : appPath()) {
        path << level;
        EXPECT_FALSE(key(root, path).isEmpty()) << level.toStdString();
    }
    const QJsonObject value = key(root, appPath())
                                  .value(QStringLiteral("values"))
                                  .toObject()
                                  .value(QStringLiteral("Season"))
                                  .toObject();
    EXPECT_EQ(value.value(QStringLiteral("type")).toString(), QStringLiteral("integer"));
    EXPECT_EQ(value.value(QStringLiteral("data")).toInt(), 2024);
    EXPECT_EQ(store.ReadInteger(QStringLiteral("Season"), 0), 2024);
}

// With an empty application name and version, those two levels are skipped. The value then sits
// directly under the company key, and the company node gets no "keys" member at all.
TEST_F(SettingsStoreTest, EmptyApplicationNameAndVersionAreLeftOutOfThePath)
{
    THMRegistry &store = SettingsStore();
    store.setApplicName(QString());
    store.setVersion(QString());
    store.WriteString(QStringLiteral("Name"), QStringLiteral("v"));
    const QJsonObject company =
        key(readJson(machineFile()), {QStringLiteral("Software"), QStringLiteral("Hollmer Services")});
    EXPECT_TRUE(company.value(QStringLiteral("values")).toObject().contains(QStringLiteral("Name")));
    EXPECT_FALSE(company.contains(QStringLiteral("keys")));
}

// Value names match without regard to case, so writing "printblackwhite" overwrites
// "PrintBlackWhite" instead of adding a second value.
TEST_F(SettingsStoreTest, ValuesRoundTripAndNamesIgnoreCase)
{
    THMRegistry &store = SettingsStore();
    store.WriteBool(QStringLiteral("PrintBlackWhite"), true);
    store.WriteInteger(QStringLiteral("Maxpdadjustperc"), -12);
    // A non-ASCII path must come back unchanged.
    store.WriteString(QStringLiteral("KelvadornDBasePath"), QStringLiteral("/data/kas één"));
    EXPECT_TRUE(store.ReadBool(QStringLiteral("PrintBlackWhite"), false));
    // A stored true reads back as integer 1, so booleans are kept in a form that integer reads
    // accept.
    EXPECT_EQ(store.ReadInteger(QStringLiteral("PrintBlackWhite"), 0), 1);
    EXPECT_EQ(store.ReadInteger(QStringLiteral("maxpdadjustperc"), 5), -12);
    EXPECT_EQ(store.ReadString(QStringLiteral("KelvadornDBasePath"), QString()),
              QStringLiteral("/data/kas één"));
    store.WriteBool(QStringLiteral("printblackwhite"), false);
    EXPECT_FALSE(store.ReadBool(QStringLiteral("PrintBlackWhite"), true));
}

// A value stored with another type than the read expects gives the read's default.
struct WrongTypeCase {
    const char *name;
    // Stores the value "V" with one type.
    std::function<void(THMRegistry &)> write;
    // Returns true when a read of a different type returned its own default.
    std::function<bool(THMRegistry &)> readGivesDefault;
};

class WrongTypeTest : public SettingsStoreTest, public ::testing::WithParamInterface<WrongTypeCase> {};

TEST_P(WrongTypeTest, ReadsTheDefault)
{
    THMRegistry &store = SettingsStore();
    GetParam().write(store);
    // The value exists, so the default in the next check comes from the type mismatch, not from
    // absence.
    EXPECT_TRUE(store.ValueExists(QStringLiteral("V")));
    EXPECT_TRUE(GetParam().readGivesDefault(store));
}

// Text "12" does not read as an integer, text "1" does not read as a bool, and integer 12 does not
// read as text.
INSTANTIATE_TEST_SUITE_P(
    Types, WrongTypeTest,
    ::testing::Values(
        WrongTypeCase{"TextReadAsInteger",
                      [](THMRegistry &s) { s.WriteString(QStringLiteral("V"), QStringLiteral("12")); },
                      [](THMRegistry &s) { return s.ReadInteger(QStringLiteral("V"), 99) == 99; }},
        WrongTypeCase{"TextReadAsBool",
                      [](THMRegistry &s) { s.WriteString(QStringLiteral("V"), QStringLiteral("1")); },
                      [](THMRegistry &s) { return s.ReadBool(QStringLiteral("V"), false) == false; }},
        WrongTypeCase{"IntegerReadAsText", [](THMRegistry &s) { s.WriteInteger(QStringLiteral("V"), 12); },
                      [](THMRegistry &s) {
                          return s.ReadString(QStringLiteral("V"), QStringLiteral("d")) ==
                                 QStringLiteral("d");
                      }}),
    [](const auto &info) { return std::string(info.param.name); });

// A value of an unrecognised type counts as existing and reads as the default. A later write of
// another value keeps it, and it can still be deleted by name.
TEST_F(SettingsStoreTest, ValueOfAnUnknownTypeReadsAsDefaultAndIsKept)
{
    // Raw hive content is put in place before the store touches the file.
    writeBytes(machineFile(),
               R"({"keys":{"Software":{"keys":{"Hollmer Services":{"keys":{"Kelvadorn":{"keys":{"4.0":
        {"values":{"UpdateDBase":{"type":"binary","data":"AAE="}}}}}}}}}}})");
    THMRegistry &store = SettingsStore();
    EXPECT_TRUE(store.ValueExists(QStringLiteral("UpdateDBase")));
    EXPECT_EQ(store.ReadInteger(QStringLiteral("UpdateDBase"), 3), 3);
    store.WriteInteger(QStringLiteral("Season"), 2020);
    EXPECT_TRUE(store.ValueExists(QStringLiteral("UpdateDBase")));
    EXPECT_TRUE(store.DeleteValue(QStringLiteral("UpdateDBase")));
    EXPECT_FALSE(store.ValueExists(QStringLiteral("UpdateDBase")));
    EXPECT_EQ(store.ReadInteger(QStringLiteral("Season"), 0), 2020);
}

// Switching the root key to rhCurrentUser reads and writes the user file only, and switching back
// finds the machine value untouched.
TEST_F(SettingsStoreTest, UserAndMachineHivesAreSeparate)
{
    THMRegistry &store = SettingsStore();
    store.WriteInteger(QStringLiteral("Season"), 2001);
    store.setAppRootKey(rhCurrentUser);
    EXPECT_EQ(store.AppRootKey(), rhCurrentUser);
    EXPECT_EQ(store.ReadInteger(QStringLiteral("Season"), 0), 0);
    store.WriteInteger(QStringLiteral("Season"), 2002);
    EXPECT_TRUE(QFile::exists(userFile()));
    store.setAppRootKey(rhLocalMachine);
    EXPECT_EQ(store.ReadInteger(QStringLiteral("Season"), 0), 2001);
}

// With any root other than the user or machine one, AppRootKey still reports rhLocalMachine.
// Writes, however, land where neither a read nor the machine file sees them.
TEST_F(SettingsStoreTest, AppRootKeyReadsMachineForAnyOtherRoot)
{
    THMRegistry &store = SettingsStore();
    store.Registry().setRootKey(RegistryRoot::ClassesRoot);
    EXPECT_EQ(store.AppRootKey(), rhLocalMachine);
    store.WriteInteger(QStringLiteral("Season"), 1999);
    EXPECT_EQ(store.ReadInteger(QStringLiteral("Season"), 4), 4);
    EXPECT_FALSE(QFile::exists(machineFile()));
}

// The first write happens while administrator rights are still assumed. After the environment
// variable is set to "0", machine writes, new values and deletes are dropped without error, and
// DeleteValue reports false.
TEST_F(SettingsStoreTest, MachineWritesOfANonAdministratorAreSkippedSilently)
{
    THMRegistry &store = SettingsStore();
    store.WriteInteger(QStringLiteral("UserSetsLoc"), 0);
    env.setVariable("KELVADORN_ASSUME_ADMIN", "0");
    store.WriteInteger(QStringLiteral("UserSetsLoc"), 1);
    store.WriteString(QStringLiteral("New"), QStringLiteral("x"));
    EXPECT_FALSE(store.DeleteValue(QStringLiteral("UserSetsLoc")));
    EXPECT_EQ(store.ReadInteger(QStringLiteral("UserSetsLoc"), 5), 0);
    EXPECT_FALSE(store.ValueExists(QStringLiteral("New")));
    // The user's own hive stays writable.
    store.setAppRootKey(rhCurrentUser);
    store.WriteInteger(QStringLiteral("Season"), 2030);
    EXPECT_EQ(store.ReadInteger(QStringLiteral("Season"), 0), 2030);
}

// DeleteValue is true only when a value was actually removed; deleting an absent value, or
// deleting twice, gives false.
TEST_F(SettingsStoreTest, DeleteValueAnswersWhetherAValueWasRemoved)
{
    THMRegistry &store = SettingsStore();
    EXPECT_FALSE(store.DeleteValue(QStringLiteral("DBaseVersion")));
    store.WriteString(QStringLiteral("DBaseVersion"), QStringLiteral("3.1"));
    EXPECT_TRUE(store.DeleteValue(QStringLiteral("DBaseVersion")));
    EXPECT_FALSE(store.ValueExists(QStringLiteral("DBaseVersion")));
    EXPECT_FALSE(store.DeleteValue(QStringLiteral("DBaseVersion")));
}

struct UserSetsLocCase {
    // -1 means the test writes no machine value at all.
    int stored; // -1: not stored
    TRegistryHive expected;
};

class ApplyUserSetsLocTest : public SettingsStoreTest,
                             public ::testing::WithParamInterface<UserSetsLocCase> {};

// The machine value is written first. The user hive then gets the opposite setting (0 when stored
// > 0, otherwise 1), so reading the wrong hive would flip the outcome. For example, stored 2
// writes user 0 and must still give rhCurrentUser.
TEST_P(ApplyUserSetsLocTest, ChoosesTheRootFromTheMachineWideValue)
{
    THMRegistry &store = SettingsStore();
    if (GetParam().stored >= 0)
        store.WriteInteger(QStringLiteral("UserSetsLoc"), GetParam().stored);
    // A per-user value of its own is never consulted.
    store.setAppRootKey(rhCurrentUser);
    store.WriteInteger(QStringLiteral("UserSetsLoc"), GetParam().stored > 0 ? 0 : 1);
    // Decides the root from the machine value alone: absent or 0 keeps rhLocalMachine, while 1 or
    // 2 selects rhCurrentUser.
    store.ApplyUserSetsLoc();
    EXPECT_EQ(store.AppRootKey(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Values, ApplyUserSetsLocTest,
                         ::testing::Values(UserSetsLocCase{-1, rhLocalMachine},
                                           UserSetsLocCase{0, rhLocalMachine},
                                           UserSetsLocCase{1, rhCurrentUser},
                                           UserSetsLocCase{2, rhCurrentUser}));

// A separate THMRegistry sees writes from SettingsStore() and the other way round. Removing the
// file makes reads fall back to defaults, so every read goes to the file.
TEST_F(SettingsStoreTest, NothingIsCachedBetweenStoresOrFromTheFile)
{
    THMRegistry other;
    SettingsStore().WriteInteger(QStringLiteral("BroeiMethode"), 2);
    EXPECT_EQ(other.ReadInteger(QStringLiteral("BroeiMethode"), 0), 2);
    other.WriteInteger(QStringLiteral("BroeiMethode"), 1);
    EXPECT_EQ(SettingsStore().ReadInteger(QStringLiteral("BroeiMethode"), 0), 1);
    QFile::remove(machineFile());
    EXPECT_EQ(SettingsStore().ReadInteger(QStringLiteral("BroeiMethode"), 0), 0);
}

class DamagedHiveTest : public SettingsStoreTest, public ::testing::WithParamInterface<const char *> {};

// A damaged file reads as if it were empty. The first write moves it aside byte for byte to
// ".damaged" and then succeeds.
TEST_P(DamagedHiveTest, ReadsAsAbsentAndIsKeptBeforeAWrite)
{
    const QByteArray damaged(GetParam());
    writeBytes(machineFile(), damaged);
    THMRegistry &store = SettingsStore();
    EXPECT_EQ(store.ReadInteger(QStringLiteral("Season"), 7), 7);
    EXPECT_FALSE(store.ValueExists(QStringLiteral("Season")));

    store.WriteInteger(QStringLiteral("Season"), 2022);
    EXPECT_EQ(store.ReadInteger(QStringLiteral("Season"), 7), 2022);
    QFile kept(machineFile() + QStringLiteral(".damaged"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), damaged);

    // A second damage is kept beside the first, never over it.
    writeBytes(machineFile(), "{broken");
    store.WriteInteger(QStringLiteral("Season"), 2023);
    EXPECT_TRUE(QFile::exists(machineFile() + QStringLiteral(".damaged.1")));
    QFile first(machineFile() + QStringLiteral(".damaged"));
    ASSERT_TRUE(first.open(QIODevice::ReadOnly));
    EXPECT_EQ(first.readAll(), damaged);
}

// Covers truncated JSON, non-JSON bytes, a top-level array, integer data that is text or a
// fraction, and a key node that is a number. Each of these damages the whole file, not just one
// value.
INSTANTIATE_TEST_SUITE_P(
    Contents, DamagedHiveTest,
    ::testing::Values(R"({"keys":{"Software":{"keys":{"Hollmer Services":)", "\x01\x02 not a hive",
                      R"([1,2,3])",
                      R"({"keys":{"Software":{"values":{"Season":{"type":"integer","data":"x"}}}}})",
                      R"({"keys":{"Software":{"values":{"Season":{"type":"integer","data":1.5}}}}})",
                      R"({"keys":{"Software":5}})"));

} // namespace
