#pragma once

#include "support/TestEnvironment.h"
#include "support/TestStorage.h"

#include <QString>
#include <memory>
#include <vector>

namespace kv::test {

// A test environment whose databases are made from CSV fixtures under tests/data: folders,
// or schemas on the test server when the tests run against it (TestStorage).
class CultivarDbEnv : public TestEnvironment {
public:
    // A new database named name, filled from tests/data/cultivardb/<fixture>; answers its
    // database name (a folder or a server address).
    QString makeDatabase(const QString &name, const QString &fixture = QStringLiteral("basic"));
    bool onServer() const { return TestStorage::serverRun(); }

private:
    std::vector<std::unique_ptr<TestStorage>> storages_;
};

} // namespace kv::test
