#include "CultivarDbEnv.h"

#include "domain/cultivardb/SampleDatabase.h"

namespace kv::test {

QString CultivarDbEnv::makeDatabase(const QString &name, const QString &fixture)
{
    const QString folder = makeFolder(name);
    SampleDatabase::Create(folder, QStringLiteral(KELVADORN_TEST_DATA "/cultivardb/") + fixture);
    return folder;
}

} // namespace kv::test
