#include "engine/database/DatabaseFileCopy.h"

#include "engine/database/DatabaseLocation.h"
#include "engine/database/TDatabase.h"
#include "engine/pg/PgConnection.h"
#include "engine/sqlite/SqliteConnection.h"
#include "platform/core/Exceptions.h"
#include "platform/core/OutputFile.h"

#include <QFile>
#include <QFileInfo>
#include <memory>

namespace kv {

namespace {

std::unique_ptr<SqliteConnection> openFile(const QString &file)
{
    QString failure;
    std::unique_ptr<SqliteConnection> db = SqliteConnection::open(file, SqliteOpen::ReadOnlyLive, failure);
    if (!db)
        throw Exception(QStringLiteral("cannot open %1: %2").arg(file, failure));
    return db;
}

// Copies every page of source into target, one self-contained file, which appears under
// its name only once it is complete: a failure or a kill leaves target as it was.
void copyDatabase(SqliteConnection &source, const QString &target)
{
    AtomicFileWrite file(OutputFile::checked(target));
    source.copyTo(file.temporaryPath(), target);
    file.commit();
}

[[noreturn]] void throwNoFileOnServer(const QString &name)
{
    throw Exception(QStringLiteral("%1 is a database on a server and has no file to copy: make its "
                                   "backups with the server's own tools (pg_dump, pg_restore)")
                        .arg(name));
}

} // namespace

void DatabaseFileCopy::copyFile(const QString &databaseFile, const QString &target)
{
    copyDatabase(*openFile(databaseFile), target);
}

void DatabaseFileCopy::copy(TDatabase &database, const QString &target)
{
    SqlConnection &connection = database.connection();
    if (connection.backend() != SqlConnection::Backend::Sqlite)
        throwNoFileOnServer(connection.displayName());
    copyDatabase(static_cast<SqliteConnection &>(connection), target);
}

void DatabaseFileCopy::check(const QString &file)
{
    if (!QFileInfo(file).isFile())
        throw Exception(QStringLiteral("no such file: %1").arg(file));
    // A file SQLite cannot read as a database is no sound copy either.
    QString failure;
    const std::unique_ptr<SqliteConnection> db =
        SqliteConnection::open(file, SqliteOpen::ReadOnlyLive, failure);
    const QString result = db ? db->quickCheck() : failure;
    if (result != QLatin1String("ok"))
        throw Exception(QStringLiteral("%1 is not a sound database copy: %2").arg(file, result));
}

void DatabaseFileCopy::refuseServer(const DatabaseLocation &database)
{
    if (database.onServer())
        throwNoFileOnServer(PgConnection::displayName(database.address()));
}

} // namespace kv
