/*
 * Decides where a test's database lives. Normally that is the folder given. For server storage the
 * constructor makes a fresh kvt_ schema from the process id and a counter, and name() becomes the
 * server URI with a search_path option for that schema. The destructor drops the schema again
 * under a lock timeout.
 */
#include "support/TestStorage.h"

#include "engine/pg/PgConnection.h"

#include <QCoreApplication>
#include <QUrlQuery>
#include <atomic>

namespace kv::test {

namespace {
QString serverUri()
{
    return qEnvironmentVariable("KELVADORN_TEST_POSTGRES_URI");
}
} // namespace

bool TestStorage::serverRun()
{
    return qEnvironmentVariable("KELVADORN_TEST_BACKEND") == QLatin1String("postgresql") &&
           !serverUri().isEmpty();
}

bool TestStorage::serverAvailable()
{
    return !serverUri().isEmpty();
}

TestStorage::TestStorage(const QString &folder, bool alwaysOnServer) : name_(folder)
{
    // With alwaysOnServer the URI alone is enough; otherwise the run must also choose the
    // postgresql backend. If it is refused, name_ stays the folder and schema_ stays empty, so
    // onServer() is false.
    if (!(alwaysOnServer ? serverAvailable() : serverRun()))
        return;
    static std::atomic<int> counter = 0;
    schema_ = QStringLiteral("kvt_%1_%2").arg(QCoreApplication::applicationPid()).arg(++counter);
    PgConnection server(serverUri());
    server.execute(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(schema_));
    server.execute(QStringLiteral("CREATE SCHEMA %1").arg(schema_));
    const QString uri = serverUri();
    name_ = uri + (uri.contains(u'?') ? u'&' : u'?') + QStringLiteral("options=-csearch_path%3D") + schema_;
}

QString TestStorage::anotherName() const
{
    // Both spellings reach the same database but compare unequal as strings: a folder gets "/."
    // appended, and a server URI gets an extra application_name parameter.
    return onServer() ? name_ + QStringLiteral("&application_name=kelvadorn-second")
                      : name_ + QStringLiteral("/.");
}

TestStorage::~TestStorage()
{
    if (schema_.isEmpty())
        return;
    try {
        PgConnection server(serverUri());
        // A connection the test left in a transaction must not hold up the run.
        server.execute(QStringLiteral("SET lock_timeout = 5000"));
        // The DROP runs under the 5-second lock timeout set above, so a blocked drop throws into
        // the catch instead of waiting.
        server.execute(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(schema_));
    } catch (...) {
        // The throwaway server goes with the test run.
    }
}

} // namespace kv::test
