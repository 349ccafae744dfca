#include "engine/database/ReadOnlyDatabaseFile.h"

#include "engine/database/TDatabase.h"
#include "engine/pg/PgConnection.h"
#include "engine/pg/PgSqlConnection.h"
#include "engine/schema/TTableCatalog.h"
#include "engine/sqlite/SqlFunctions.h"
#include "engine/sqlite/SqliteConnection.h"
#include "engine/storage/SqlStatement.h"
#include "platform/core/Exceptions.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <sqlite3.h>

namespace kv {

ReadOnlyDatabaseFile::ReadOnlyDatabaseFile(const QString &folder)
{
    if (PgConnection::isServerUri(folder)) {
        // A server database: a connection of its own that writes nothing either.
        try {
            connection_ = std::make_unique<PgSqlConnection>(folder);
        } catch (const EDatabaseError &error) {
            throw Exception(error.message());
        }
        return;
    }
    const QString file = QDir(folder).filePath(TDatabase::FileName);
    if (!QFileInfo(file).isFile())
        throw Exception(QStringLiteral("no database in folder '%1'").arg(folder));
    sqlite3 *raw = nullptr;
    // In a folder that cannot be written the write-ahead log's index cannot be made:
    // then the file is read as it stands on disk.
    const char *const attempts[] = {"?mode=ro", "?mode=ro&immutable=1"};
    int opened = SQLITE_CANTOPEN;
    for (const char *options : attempts) {
        const QByteArray uri = QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()).toEncoded() + options;
        raw = nullptr;
        opened = sqlite3_open_v2(uri.constData(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
        connection_ = std::make_unique<SqliteConnection>(raw);
        if (opened == SQLITE_OK) {
            // A double-quoted word is always a name, never a text.
            sqlite3_db_config(raw, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
            sqlite3_db_config(raw, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
            sqlite3_busy_timeout(raw, 2000);
            opened = sqlite3_exec(raw, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
        }
        if (opened == SQLITE_OK)
            break;
    }
    if (opened != SQLITE_OK)
        throw Exception(
            QStringLiteral("cannot open '%1': %2")
                .arg(file, raw ? QString::fromUtf8(sqlite3_errmsg(raw)) : QStringLiteral("out of memory")));
    // The tables' indexes are in the program's own collation.
    SqlFunctions::registerAll(raw);
}

ReadOnlyDatabaseFile::~ReadOnlyDatabaseFile() = default;

QStringList ReadOnlyDatabaseFile::columnNames(const QString &tableName)
{
    QStringList names;
    for (const SqlConnection::Column &column : connection_->columns(TTableCatalog::storageName(tableName)))
        names << column.name;
    return names;
}

} // namespace kv
