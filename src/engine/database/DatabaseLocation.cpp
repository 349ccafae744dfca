#include "engine/database/DatabaseLocation.h"

#include "engine/database/TDatabase.h"
#include "engine/database/TDatabaseIni.h"
#include "engine/pg/PgConnection.h"

#include <QDir>
#include <QFileInfo>

namespace kv {

bool DatabaseLocation::onServer(const QString &name)
{
    return PgConnection::isServerUri(TDatabase::resolveFolder(name));
}

QString DatabaseLocation::folder(const QString &name)
{
    return onServer(name) ? QString() : TDatabase::resolveFolder(name);
}

bool DatabaseLocation::holdsDatabase(const QString &name)
{
    if (onServer(name))
        return true;
    const QString path = folder(name);
    return !path.isEmpty() && QFileInfo(QDir(path).filePath(TDatabase::FileName)).isFile();
}

QStringList DatabaseLocation::ownFiles(const QString &name)
{
    const QString path = folder(name);
    if (path.isEmpty())
        return {};
    const QString database = QDir(path).filePath(TDatabase::FileName);
    return {database, database + QStringLiteral("-wal"), database + QStringLiteral("-shm"),
            database + QStringLiteral("-journal"), QDir(path).filePath(TDatabaseIni::FileName)};
}

} // namespace kv
