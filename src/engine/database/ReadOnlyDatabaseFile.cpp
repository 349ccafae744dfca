#include "engine/database/ReadOnlyDatabaseFile.h"

#include "engine/database/TDatabase.h"
#include "engine/pg/PgConnection.h"
#include "engine/pg/PgSqlConnection.h"
#include "engine/schema/TTableCatalog.h"
#include "engine/sqlite/SqliteConnection.h"
#include "engine/storage/SqlStatement.h"
#include "platform/core/Exceptions.h"

#include <QDir>
#include <QFileInfo>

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
    // In a folder that cannot be written the file is read as it stands on disk.
    QString failure;
    connection_ = SqliteConnection::open(file, SqliteOpen::ReadOnly, failure);
    if (!connection_)
        throw Exception(QStringLiteral("cannot open '%1': %2").arg(file, failure));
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
