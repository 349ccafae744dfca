// Which database a name stands for: every way of naming one (folder, relative folder,
// alias of a folder or of a server, server address, odd characters) is read once into
// the place it names, and a name that is no database is refused instead of becoming a
// folder named after it.
#include "engine/database/DatabaseLocation.h"
#include "platform/core/Exceptions.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <gtest/gtest.h>

using kv::DatabaseLocation;

namespace {

// Gives each test a temporary folder and two aliases: KELVA for that folder and KAS for a server
// address.
class DatabaseLocationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(env.isValid());
        folder = env.makeFolder(QStringLiteral("db"));
        env.defineAlias(QStringLiteral("KELVA"), folder);
        env.defineAlias(QStringLiteral("KAS"), server);
    }
    kv::test::TestEnvironment env;
    QString folder;
    const QString server = QStringLiteral("postgresql://kas-server/kelvadorn?user=kweker");
};

TEST_F(DatabaseLocationTest, EveryKindOfNameLandsOnItsPlace)
{
    struct Case {
        const char *kind;
        QString name;
        bool onServer;
        QString place;
        QString alias;
    };
    // A real path with spaces, brackets, #, accents, ;, %20, & and $; it must come back unchanged,
    // so none of these is treated as special or decoded.
    const QString odd = env.path(QStringLiteral("kas 3 (oud) #1 Tête-à-tête;%20&$x"));
    // Each case gives the name, whether it is a server, the place it must resolve to and the alias
    // as typed, empty when none; e.g. kelva resolves to folder and keeps its lower case as the
    // alias.
    const QList<Case> cases{
        {"folder", folder, false, folder, {}},
        {"folder with detours", folder + QStringLiteral("/../db/./"), false, folder, {}},
        {"relative folder",
         QStringLiteral("sub/../kasdata"),
         false,
         QDir::current().filePath(QStringLiteral("kasdata")),
         {}},
        {"alias of a folder, in any case", QStringLiteral("kelva"), false, folder, QStringLiteral("kelva")},
        {"alias of a server", QStringLiteral("KAS"), true, server, QStringLiteral("KAS")},
        {"server address, kept as written",
         QStringLiteral("POSTGRES://kas-server:5433/kv"),
         true,
         QStringLiteral("POSTGRES://kas-server:5433/kv"),
         {}},
        {"odd characters", odd, false, odd, {}},
        {"a colon is no address", QStringLiteral("/tmp/kas:1"), false, QStringLiteral("/tmp/kas:1"), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        const DatabaseLocation location = DatabaseLocation::fromName(c.name);
        EXPECT_EQ(location.onServer(), c.onServer);
        EXPECT_EQ(location.place(), c.place);
        // folder() and address() split the place: a folder location fills folder() and leaves
        // address() empty, a server location does the reverse.
        EXPECT_EQ(location.folder(), c.onServer ? QString() : c.place);
        EXPECT_EQ(location.address(), c.onServer ? c.place : QString());
        EXPECT_EQ(location.alias(), c.alias);
        // databaseName() gives the alias as typed when there is one, otherwise the place.
        EXPECT_EQ(location.databaseName(), c.alias.isEmpty() ? c.place : c.alias);
        EXPECT_EQ(location.ownFiles().isEmpty(), c.onServer);
    }
}

TEST_F(DatabaseLocationTest, NamesOfOneDatabaseShareTheirIdentity)
{
    // Identity ignores the way of naming: an alias against its folder written with a trailing /.,
    // and an alias against its address with the scheme in upper case.
    EXPECT_EQ(DatabaseLocation::fromName(QStringLiteral("KELVA")).identity(),
              DatabaseLocation::fromName(folder + QStringLiteral("/.")).identity());
    EXPECT_EQ(DatabaseLocation::fromName(QStringLiteral("KAS")).identity(),
              DatabaseLocation::fromName(QStringLiteral("POSTGRESQL://kas-server/kelvadorn?user=kweker"))
                  .identity());
    EXPECT_NE(DatabaseLocation::fromName(QStringLiteral("KELVA")).identity(),
              DatabaseLocation::fromName(QStringLiteral("KAS")).identity());
}

TEST_F(DatabaseLocationTest, ANameThatIsNoDatabaseIsRefused)
{
    // Blank names and unsupported or malformed addresses each raise EDatabaseError, with a message
    // starting with the given text.
    const QList<std::pair<QString, QString>> cases{
        {QString(), QStringLiteral("No database named")},
        {QStringLiteral("  "), QStringLiteral("No database named")},
        {QStringLiteral("mysql://kas-server/kelvadorn"), QStringLiteral("Not a database address")},
        {QStringLiteral("postgresql://kv:S3cr3t@[::1/kelvadorn"), QStringLiteral("Not a database address")},
    };
    for (const auto &[name, expected] : cases) {
        SCOPED_TRACE(name.toStdString());
        try {
            DatabaseLocation::fromName(name);
            // A name that resolves without throwing fails the case.
            ADD_FAILURE() << "taken as a database";
        } catch (const kv::EDatabaseError &error) {
            EXPECT_TRUE(error.message().startsWith(expected)) << error.message().toStdString();
            // The malformed address carries a password, and the message must not repeat it.
            EXPECT_FALSE(error.message().contains(QStringLiteral("S3cr3t")));
        }
    }
}

} // namespace
