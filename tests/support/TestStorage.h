#pragma once

#include <QString>

namespace kv::test {

// Where a test keeps its database. Normally the folder it is given; when the tests run
// against the database server (KELVADORN_TEST_BACKEND=postgresql with
// KELVADORN_TEST_POSTGRES_URI, as the test command does in its second run), a schema of
// its own on that server, dropped again when the storage ends.
class TestStorage {
public:
    // alwaysOnServer: on the test server whatever the run (check serverAvailable() first).
    explicit TestStorage(const QString &folder, bool alwaysOnServer = false);
    ~TestStorage();
    TestStorage(const TestStorage &) = delete;
    TestStorage &operator=(const TestStorage &) = delete;

    // The database name for datasets and TDatabase: the folder or a postgresql:// address.
    QString name() const { return name_; }
    // Another way of writing the same database, for a second connection to it.
    QString anotherName() const;
    bool onServer() const { return !schema_.isEmpty(); }
    // Whether this test run keeps its databases on the server.
    static bool serverRun();
    static bool serverAvailable();

private:
    QString name_;
    QString schema_;
};

} // namespace kv::test
