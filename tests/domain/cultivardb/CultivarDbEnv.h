#pragma once

#include "support/TestEnvironment.h"

#include <QString>

namespace kv::test {

// A test environment whose database folders are made from CSV fixtures under tests/data.
class CultivarDbEnv : public TestEnvironment {
public:
    // A new database folder named name, filled from tests/data/cultivardb/<fixture>.
    QString makeDatabase(const QString &name, const QString &fixture = QStringLiteral("basic"));
};

} // namespace kv::test
