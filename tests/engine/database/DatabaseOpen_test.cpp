#include "../EngineFixture.h"

#include "engine/session/TSession.h"
#include "engine/storage/SqlStatement.h"
#include "platform/core/Exceptions.h"

using namespace kv;
using kv::test::EngineTest;

namespace {

std::string messageOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const EDatabaseError &error) {
        return error.message().toStdString();
    }
    return "no error";
}

} // namespace

// A field the catalogue lists but the table lacks is an error that names both, never a
// column that reads back as its own name.
TEST_F(EngineTest, CatalogueFieldMissingFromTheTableIsAClearError)
{
    SqlStatement::execute(*database, QStringLiteral("ALTER TABLE %1 DROP COLUMN \"Kleur\"")
                                         .arg(SqlStatement::quoteIdentifier(
                                             TTableCatalog::storageName(QStringLiteral("Cdata.DB")))));
    EXPECT_EQ(messageOf([&] { table(QStringLiteral("Cdata.DB"))->Open(); }),
              "Table Cdata.DB does not match its definition: field Kleur is missing from the table");

    // A double-quoted word is a name on every connection: no text falls back in its place.
    EXPECT_THROW(
        {
            SqlStatement select(*database, QStringLiteral("SELECT \"NoSuchField\" FROM kv_locks"));
            select.step();
        },
        EDatabaseError);
}

// Opening a folder through an alias never leaves a database file behind; naming a
// folder directly is how a database is created.
TEST_F(EngineTest, OpeningAnAliasOfAFolderWithoutDatabaseCreatesNothing)
{
    const QString empty = dir.filePath(QStringLiteral("linked"));
    QDir().mkpath(empty);
    TSession::Session().addStandardAlias(QStringLiteral("UserCDataLoc"), empty, QStringLiteral("PARADOX"));
    TDatabase linked;
    linked.setDatabaseName(QStringLiteral("UserCDataLoc"));
    linked.setAliasName(QStringLiteral("UserCDataLoc"));
    EXPECT_THROW(linked.open(), EDatabaseError);
    TTable viaAlias;
    viaAlias.SetDatabaseName(QStringLiteral("UserCDataLoc"));
    viaAlias.SetTableName(QStringLiteral("Cdata.DB"));
    EXPECT_THROW(viaAlias.Open(), EDatabaseError);
    EXPECT_EQ(QDir(empty).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    TSession::Session().deleteAlias(QStringLiteral("UserCDataLoc"));
}
