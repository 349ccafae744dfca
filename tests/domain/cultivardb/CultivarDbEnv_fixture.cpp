/*
 * Creates a storage for the named folder, keeps it in storages_ so it outlives the call, and fills
 * it from the fixture's CSV folder.
 */
#include "CultivarDbEnv.h"

#include "domain/cultivardb/SampleDatabase.h"

namespace kv::test {

QString CultivarDbEnv::makeDatabase(const QString &name, const QString &fixture)
{
    storages_.push_back(std::make_unique<TestStorage>(makeFolder(name)));
    const QString database = storages_.back()->name();
    SampleDatabase::Create(database, QStringLiteral(KELVADORN_TEST_DATA "/cultivardb/") + fixture);
    return database;
}

} // namespace kv::test
