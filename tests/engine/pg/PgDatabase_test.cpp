#include "engine/database/TDatabase.h"
#include "engine/database/TDatabaseIni.h"
#include "engine/dataset/TTable.h"
#include "engine/pg/PgConnection.h"
#include "engine/schema/TTableCatalog.h"
#include "engine/session/TSession.h"
#include "engine/storage/SqlConnection.h"
#include "engine/storage/SqlStatement.h"
#include "engine/text/WesternCollation.h"
#include "platform/core/Exceptions.h"
#include "support/TestEnvironment.h"
#include "support/TestStorage.h"

#include "../EngineFixture.h"

#include <gtest/gtest.h>

using namespace kv;
using namespace kv::test;

namespace {

// A cultivar database in a schema of its own on the throwaway server.
class PgDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!TestStorage::serverAvailable())
            GTEST_SKIP() << "KELVADORN_TEST_POSTGRES_URI is not set (scripts/test.sh starts a server)";
        storage = std::make_unique<TestStorage>(env.path(QStringLiteral("unused")), true);
        env.defineAlias(QStringLiteral("KWEKERIJ"), storage->name());
        database = std::make_unique<TDatabase>();
        database->setDatabaseName(QStringLiteral("KWEKERIJ"));
        database->setAliasName(QStringLiteral("KWEKERIJ"));
        database->open();
        TTableCatalog(*database).createTable(cultivarTable());
    }
    void TearDown() override
    {
        table.reset();
        database.reset();
        storage.reset();
    }

    TTable &cultivars()
    {
        table = std::make_unique<TTable>();
        table->SetDatabaseName(QStringLiteral("KWEKERIJ"));
        table->SetTableName(QStringLiteral("Cdata.DB"));
        table->Open();
        return *table;
    }

    TestEnvironment env;
    std::unique_ptr<TestStorage> storage;
    std::unique_ptr<TDatabase> database;
    std::unique_ptr<TTable> table;
};

} // namespace

TEST_F(PgDatabaseTest, AnAliasNamesTheServerDatabase)
{
    EXPECT_EQ(database->connection().backend(), SqlConnection::Backend::Postgres);
    EXPECT_EQ(database->directory(), storage->name());
    TTable &t = cultivars();
    t.Append();
    t.FieldByName(QStringLiteral("Cultivar"))->SetAsString(QStringLiteral("Abba"));
    t.Post();
    EXPECT_EQ(TTableCatalog(*database).recordCount(QStringLiteral("Cdata.DB")), 1);
}

// The server orders and matches texts exactly as the program's collation does.
TEST_F(PgDatabaseTest, TheServerFoldsAndOrdersTextsAsTheProgram)
{
    const QStringList texts = {QStringLiteral("Abba"),
                               QString::fromUtf8("Æbleskiver"),
                               QString::fromUtf8("Ærø"),
                               QStringLiteral("abba"),
                               QString::fromUtf8("Tête-à-Tête"),
                               QStringLiteral("Tete a Tete"),
                               QString::fromUtf8("Straße"),
                               QStringLiteral("Strasse"),
                               QString::fromUtf8("Łódź"),
                               QString::fromUtf8("Øster"),
                               QStringLiteral("7/8"),
                               QStringLiteral("07/8"),
                               QStringLiteral("10/11"),
                               QStringLiteral("12/+"),
                               QStringLiteral("100"),
                               QStringLiteral("9"),
                               QString(),
                               QStringLiteral("zz")};
    SqlConnection &db = database->connection();
    for (const QString &text : texts) {
        EXPECT_EQ(SqlStatement::scalar(db, QStringLiteral("SELECT kv_fold(?)"), {text}).toString(),
                  WesternCollation::foldedKey(text))
            << text.toStdString();
        EXPECT_TRUE(SqlStatement::scalar(db, QStringLiteral("SELECT kv_match(?, ?, 3)"),
                                         {text, WesternCollation::foldedKey(text).left(2)})
                        .toBool())
            << text.toStdString();
    }
    for (const QString &a : texts)
        for (const QString &b : texts) {
            const int server =
                SqlStatement::scalar(db,
                                     QStringLiteral("SELECT CASE WHEN kv_we(?) < kv_we(?) THEN -1 WHEN "
                                                    "kv_we(?) = kv_we(?) THEN 0 ELSE 1 END"),
                                     {a, b, a, b})
                    .toInt();
            const int program = WesternCollation::compare(a, b);
            EXPECT_EQ(server, (program > 0) - (program < 0)) << a.toStdString() << " / " << b.toStdString();
        }
}

TEST_F(PgDatabaseTest, ServerGoneMidEditIsAClearErrorAndNothingHalfWritten)
{
    TTable &t = cultivars();
    t.Append();
    t.FieldByName(QStringLiteral("Cultivar"))->SetAsString(QStringLiteral("Abba"));
    t.FieldByName(QStringLiteral("Kleur"))->SetAsString(QStringLiteral("rood"));
    t.Post();
    t.Edit();
    t.FieldByName(QStringLiteral("Kleur"))->SetAsString(QStringLiteral("geel"));
    // The server ends this program's connection, as a restart or a broken network would.
    PgConnection administrator(qEnvironmentVariable("KELVADORN_TEST_POSTGRES_URI"));
    administrator.execute(QStringLiteral("SELECT pg_terminate_backend($1)"),
                          {SqlStatement::scalar(*database, QStringLiteral("SELECT pg_backend_pid()"))});
    try {
        t.Post();
        FAIL() << "a post without a server succeeded";
    } catch (const EDatabaseError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("cannot be reached"))) << e.message().toStdString();
    }
    TDatabase again;
    again.setDatabaseName(storage->name());
    again.open();
    EXPECT_EQ(SqlStatement::scalar(again, QStringLiteral("SELECT \"Kleur\" FROM \"Cdata.DB\"")).toString(),
              QStringLiteral("rood"));
}

TEST_F(PgDatabaseTest, ALockLeftBeforeAServerRestartDoesNotLiveOnInASessionWithItsOldProcessNumber)
{
    TTable &t = cultivars();
    t.Append();
    t.FieldByName(QStringLiteral("Cultivar"))->SetAsString(QStringLiteral("Abba"));
    t.Post();
    const qint64 record =
        SqlStatement::scalar(*database, QStringLiteral("SELECT rowid FROM \"Cdata.DB\"")).toLongLong();
    // Another workstation works on; after a restart the server gave its session the
    // process number that a program which crashed before the restart had.
    TDatabase other;
    other.setDatabaseName(storage->name());
    other.open();
    const QVariant reused = SqlStatement::scalar(other, QStringLiteral("SELECT pg_backend_pid()"));
    SqlStatement::execute(
        *database,
        QStringLiteral("INSERT INTO kv_locks (table_name, record_id, user_name, host, pid, started, "
                       "session) VALUES ('Cdata.DB', ?, 'Jansen', 'kas-3', 4711, NULL, ?)"),
        {record, reused});
    // The crashed program's lock is stale: the record can be edited.
    t.First();
    t.Edit();
    t.FieldByName(QStringLiteral("Kleur"))->SetAsString(QStringLiteral("geel"));
    t.Post();
    EXPECT_EQ(SqlStatement::scalar(other, QStringLiteral("SELECT \"Kleur\" FROM \"Cdata.DB\"")).toString(),
              QStringLiteral("geel"));
}

TEST_F(PgDatabaseTest, SettingsLiveInTheDatabase)
{
    const std::unique_ptr<TCustomIniFile> ini = TDatabaseIni::open(QStringLiteral("KWEKERIJ"));
    EXPECT_FALSE(ini->ValueExists(QStringLiteral("DBase"), QStringLiteral("Version")));
    EXPECT_EQ(ini->ReadString(QStringLiteral("DBase"), QStringLiteral("Version"), QStringLiteral("geen")),
              QStringLiteral("geen"));
    ini->WriteString(QStringLiteral("DBase"), QStringLiteral("Version"), QStringLiteral(KELVADORN_VERSION));
    ini->WriteInteger(QStringLiteral("Currency"), QStringLiteral("Index"), 2);
    // Another workstation reads the same values; names ignore case.
    const std::unique_ptr<TCustomIniFile> other = TDatabaseIni::open(storage->anotherName());
    EXPECT_EQ(other->ReadString(QStringLiteral("dbase"), QStringLiteral("VERSION"), QString()),
              QStringLiteral(KELVADORN_VERSION));
    EXPECT_EQ(other->ReadInteger(QStringLiteral("Currency"), QStringLiteral("Index"), 0), 2);
    ini->DeleteKey(QStringLiteral("DBase"), QStringLiteral("Version"));
    EXPECT_FALSE(other->ValueExists(QStringLiteral("DBase"), QStringLiteral("Version")));
    // A server that cannot be reached reads as empty.
    const std::unique_ptr<TCustomIniFile> unreachable =
        TDatabaseIni::open(QStringLiteral("postgresql:///geen?host=/nonexistent"));
    EXPECT_EQ(
        unreachable->ReadString(QStringLiteral("DBase"), QStringLiteral("Version"), QStringLiteral("-")),
        QStringLiteral("-"));
}

TEST(PgAddress, AServerAddressStaysAsWritten)
{
    TestEnvironment env;
    TSession::Session().addStandardAlias(QStringLiteral("SERVER"),
                                         QStringLiteral("postgresql:///kwekerij?host=/run/pg&user=kas"));
    EXPECT_EQ(TDatabase::resolveFolder(QStringLiteral("SERVER")),
              QStringLiteral("postgresql:///kwekerij?host=/run/pg&user=kas"));
    TSession::Session().deleteAlias(QStringLiteral("SERVER"));
}

// A list order index made before the server's indexes ended in the record number makes
// way for one that does when the table is opened in that order.
TEST_F(PgDatabaseTest, AnOrderIndexWithoutTheRecordNumberMakesWayOnOpen)
{
    const QString outdated = QStringLiteral("kv_order2:Cdata.DB:Cultivar;Source");
    SqlStatement::execute(*database,
                          QStringLiteral("CREATE INDEX \"%1\" ON \"Cdata.DB\" (kv_we(\"Cultivar\") "
                                         "NULLS FIRST, kv_we(\"Source\") NULLS FIRST)")
                              .arg(outdated));
    TTable &t = cultivars();
    EXPECT_TRUE(t.Active());
    const auto count = [&](const QString &name) {
        return SqlStatement::scalar(*database,
                                    QStringLiteral("SELECT count(*) FROM pg_indexes WHERE schemaname = "
                                                   "current_schema() AND indexname = ?"),
                                    {name})
            .toInt();
    };
    EXPECT_EQ(count(outdated), 0);
    EXPECT_EQ(count(QStringLiteral("kv_order3:Cdata.DB:Cultivar;Source")), 1);
}
