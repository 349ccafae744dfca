/*
 * Checks that the upgrade run at first start adds the programme and batch tables to a database
 * that holds only the cultivar tables, and leaves the Csizes definition as it was. The fixture
 * override makes this test also run against a server database.
 */
#include "../global/StartupFixture.h"

#include "domain/cultivardb/CultivarSchema.h"
#include "domain/programme/ProgrammeStore.h"
#include "engine/database/TDatabase.h"
#include "engine/schema/TTableCatalog.h"

using namespace kv;

namespace {

class ProgrammeUpgrade : public kv::test::StartupFixture {
protected:
    bool onServerToo() const override { return true; }
};

} // namespace

// A database from before the forcing programme gains its tables at the upgrade of the
// first start; the cultivar tables keep their definitions.
TEST_F(ProgrammeUpgrade, TheFirstStartAddsTheProgrammeTables)
{
    TTableDef before;
    {
        const std::shared_ptr<TDatabase> database = TDatabase::acquire(databaseName());
        TTableCatalog catalog(*database);
        for (const TTableDef &def : CultivarSchema::CultivarTables())
            catalog.createTable(def);
        before = catalog.definition(CultivarSchema::CsizesTable);
        ASSERT_FALSE(catalog.tableExists(ProgrammeStore::ProgrammeTable));
    }
    auto module = start();
    // DBaseUpdated shows the startup ran its upgrade on this database.
    ASSERT_TRUE(module->DBaseUpdated);
    const std::shared_ptr<TDatabase> database = TDatabase::acquire(databaseName());
    TTableCatalog catalog(*database);
    EXPECT_TRUE(catalog.tableExists(ProgrammeStore::ProgrammeTable));
    EXPECT_TRUE(catalog.tableExists(ProgrammeStore::BatchTable));
    EXPECT_EQ(catalog.definition(CultivarSchema::CsizesTable), before);
}
