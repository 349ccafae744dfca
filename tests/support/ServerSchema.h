#pragma once

#include <QString>

namespace kv::test {

// A schema of its own on the test server (KELVADORN_TEST_POSTGRES_URI), whatever the
// backend of the test run, for tests that always want a server database beside their
// folders when there is a server; dropped again at the end. Without a server name()
// is empty and the test skips its server part.
class ServerSchema {
public:
    ServerSchema();
    ~ServerSchema();
    ServerSchema(const ServerSchema &) = delete;
    ServerSchema &operator=(const ServerSchema &) = delete;

    // The database's postgresql:// address, or empty without a test server.
    QString name() const { return name_; }

private:
    QString schema_;
    QString name_;
};

} // namespace kv::test
