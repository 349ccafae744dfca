#include "engine/database/DatabaseFileCopy.h"

#include "engine/database/DatabaseLocation.h"
#include "engine/database/TDatabase.h"
#include "engine/pg/PgConnection.h"
#include "engine/sqlite/SqlFunctions.h"
#include "engine/sqlite/SqliteConnection.h"
#include "platform/core/Exceptions.h"
#include "platform/core/OutputFile.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <memory>
#include <sqlite3.h>

namespace kv {

namespace {

struct CloseDb {
    void operator()(sqlite3 *db) const { sqlite3_close(db); }
};
using Connection = std::unique_ptr<sqlite3, CloseDb>;

Connection openFile(const QString &file, int flags, const char *options = "")
{
    sqlite3 *raw = nullptr;
    const QByteArray uri = QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()).toEncoded() + options;
    const int rc = sqlite3_open_v2(uri.constData(), &raw, flags | SQLITE_OPEN_URI, nullptr);
    Connection db(raw);
    if (rc != SQLITE_OK)
        throw Exception(
            QStringLiteral("cannot open %1: %2")
                .arg(file, raw ? QString::fromUtf8(sqlite3_errmsg(raw)) : QStringLiteral("out of memory")));
    sqlite3_busy_timeout(raw, 5000);
    return db;
}

void execute(sqlite3 *db, const char *sql, const QString &file)
{
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        throw Exception(QStringLiteral("%1: %2").arg(file, QString::fromUtf8(sqlite3_errmsg(db))));
}

// Copies every page of source into the (empty) file path, which becomes target.
void copyPages(sqlite3 *source, const QString &path, const QString &target)
{
    Connection destination = openFile(path, SQLITE_OPEN_READWRITE);
    sqlite3_backup *backup = sqlite3_backup_init(destination.get(), "main", source, "main");
    if (!backup)
        throw Exception(QStringLiteral("cannot copy the database to %1: %2")
                            .arg(target, QString::fromUtf8(sqlite3_errmsg(destination.get()))));
    int rc = SQLITE_OK;
    do {
        rc = sqlite3_backup_step(backup, -1);
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
            sqlite3_sleep(50);
    } while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE)
        throw Exception(QStringLiteral("cannot copy the database to %1: %2")
                            .arg(target, QString::fromUtf8(sqlite3_errstr(rc))));
    // The copy stands on its own: no write-ahead log beside it.
    execute(destination.get(), "PRAGMA journal_mode=DELETE", target);
}

// Copies every page of source into target, one self-contained file, which appears under
// its name only once it is complete: a failure or a kill leaves target as it was.
void copyDatabase(sqlite3 *source, const QString &target)
{
    AtomicFileWrite file(OutputFile::checked(target));
    copyPages(source, file.temporaryPath(), target);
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
    Connection source = openFile(databaseFile, SQLITE_OPEN_READONLY, "?mode=ro");
    copyDatabase(source.get(), target);
}

void DatabaseFileCopy::copy(TDatabase &database, const QString &target)
{
    SqlConnection &connection = database.connection();
    if (connection.backend() != SqlConnection::Backend::Sqlite)
        throwNoFileOnServer(connection.displayName());
    copyDatabase(static_cast<SqliteConnection &>(connection).handle(), target);
}

void DatabaseFileCopy::check(const QString &file)
{
    if (!QFileInfo(file).isFile())
        throw Exception(QStringLiteral("no such file: %1").arg(file));
    Connection db = openFile(file, SQLITE_OPEN_READONLY, "?mode=ro");
    // The list-order indexes are in the program's own collation.
    SqlFunctions::registerAll(db.get());
    sqlite3_stmt *stmt = nullptr;
    QString result;
    if (sqlite3_prepare_v2(db.get(), "PRAGMA quick_check", -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW)
        result = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    if (result != QLatin1String("ok"))
        throw Exception(
            QStringLiteral("%1 is not a sound database copy: %2")
                .arg(file, result.isEmpty() ? QString::fromUtf8(sqlite3_errmsg(db.get())) : result));
}

void DatabaseFileCopy::refuseServer(const QString &name)
{
    if (DatabaseLocation::onServer(name))
        throwNoFileOnServer(PgConnection::displayName(TDatabase::resolveFolder(name)));
}

} // namespace kv
