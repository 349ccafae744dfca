/*
 * Creates a schema of its own on the server named by KELVADORN_TEST_POSTGRES_URI, named kvs_ plus
 * the process id plus a per-process counter so parallel tests never share one. It drops any
 * leftover of that name first, and drops the schema again in the destructor. name() carries the
 * URI with an options parameter whose %3D is the URL-encoded equals sign, so connections get
 * search_path set to the schema.
 */
#include "support/ServerSchema.h"

#include "engine/pg/PgConnection.h"

#include <QCoreApplication>
#include <atomic>

namespace kv::test {

ServerSchema::ServerSchema()
{
    const QString uri = qEnvironmentVariable("KELVADORN_TEST_POSTGRES_URI");
    if (uri.isEmpty())
        return;
    static std::atomic<int> counter = 0;
    schema_ = QStringLiteral("kvs_%1_%2").arg(QCoreApplication::applicationPid()).arg(++counter);
    PgConnection server(uri);
    server.execute(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(schema_));
    server.execute(QStringLiteral("CREATE SCHEMA %1").arg(schema_));
    // The options parameter is appended with & when the URI already has a query, otherwise with ?.
    name_ = uri + (uri.contains(u'?') ? u'&' : u'?') + QStringLiteral("options=-csearch_path%3D") + schema_;
}

ServerSchema::~ServerSchema()
{
    if (schema_.isEmpty())
        return;
    try {
        PgConnection(qEnvironmentVariable("KELVADORN_TEST_POSTGRES_URI"))
            .execute(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(schema_));
    } catch (...) {
        // The throwaway server goes with the test run.
    }
}

} // namespace kv::test
