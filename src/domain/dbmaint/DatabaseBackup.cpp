#include "domain/dbmaint/DatabaseBackup.h"

#include "domain/dbmaint/TableUse.h"
#include "engine/database/DatabaseFileCopy.h"
#include "engine/database/DatabaseLocation.h"
#include "engine/database/TDatabase.h"
#include "platform/core/Clock.h"
#include "platform/core/Exceptions.h"
#include "platform/core/OutputFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kv::dbmaint {

void DatabaseBackup::Backup(const DatabaseLocation &location, const QString &file)
{
    DatabaseFileCopy::refuseServer(location);
    const QString folder = location.folder();
    const QString database = QDir(folder).filePath(TDatabase::FileName);
    if (!QFileInfo(database).isFile())
        throw Exception(QStringLiteral("no database in %1").arg(folder));
    // Written under a temporary name and put in place whole: a failed or killed backup
    // leaves the previous backup under this name as it was.
    DatabaseFileCopy::copyFile(database, OutputFile::checked(file, location.ownFiles()));
}

namespace {

// Keeps the database that is replaced, with whatever its log still held.
QString keepReplaced(const QString &folder, const QString &database)
{
    const QString kept =
        database + QStringLiteral(".replaced-") + Clock::now().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    TDatabase current;
    current.setDatabaseName(folder);
    try {
        current.open();
    } catch (const EDatabaseError &) {
        // A database too damaged to open is kept as it lies on disk, log and all.
        for (const QString &suffix : {QString(), QStringLiteral("-wal")}) {
            if (!QFileInfo::exists(database + suffix))
                continue;
            AtomicFileWrite copy(OutputFile::checked(kept + suffix));
            copy.copyFrom(database + suffix);
            copy.commit();
        }
        return kept;
    }
    const QString user = TableInUseBy(current, QStringLiteral("Cdata.DB"));
    if (!user.isEmpty())
        throw Exception(QStringLiteral("the database in %1 is open in another program (user %2): "
                                       "close it there first; nothing was changed")
                            .arg(folder, user));
    DatabaseFileCopy::copy(current, kept);
    current.close();
    return kept;
}

} // namespace

QString DatabaseBackup::Restore(const DatabaseLocation &location, const QString &file)
{
    DatabaseFileCopy::refuseServer(location);
    const QString folder = location.folder();
    if (!QFileInfo(folder).isDir())
        throw Exception(QStringLiteral("no such folder: %1").arg(folder));
    for (const QString &own : location.ownFiles())
        if (OutputFile::sameFile(file, own))
            throw Exception(QStringLiteral("%1 is the database's own file %2, not a backup").arg(file, own));
    DatabaseFileCopy::check(file);
    const QString database = QDir(folder).filePath(TDatabase::FileName);
    const QString kept = QFileInfo(database).isFile() ? keepReplaced(folder, database) : QString();

    // The copy is made complete beside the database and takes its place in one step; the
    // database keeps its mode and group, so that every grower of a shared folder can
    // still write it.
    AtomicFileWrite incoming(OutputFile::checked(database));
    incoming.copyFrom(file);
    // A log left beside the old file belongs to it: replayed into the copy it would spoil it.
    for (const QString &suffix : {QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        const QString stale = database + suffix;
        if (QFileInfo::exists(stale) && !QFile::remove(stale))
            throw Exception(QStringLiteral("cannot remove %1").arg(stale));
    }
    incoming.commit(true);
    return kept;
}

} // namespace kv::dbmaint
