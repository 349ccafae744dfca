#include "domain/dbmaint/DatabaseBackup.h"

#include "domain/dbmaint/TableUse.h"
#include "engine/database/DatabaseFileCopy.h"
#include "engine/database/TDatabase.h"
#include "platform/core/Clock.h"
#include "platform/core/Exceptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kv::dbmaint {

void DatabaseBackup::Backup(const QString &folder, const QString &file)
{
    DatabaseFileCopy::refuseServer(folder);
    const QString database = QDir(folder).filePath(TDatabase::FileName);
    if (!QFileInfo(database).isFile())
        throw Exception(QStringLiteral("no database in %1").arg(folder));
    // Written beside the target first, so that a failed backup leaves no half copy.
    const QString partial = file + QStringLiteral(".partial");
    try {
        DatabaseFileCopy::copyFile(database, partial);
    } catch (...) {
        QFile::remove(partial);
        throw;
    }
    QFile::remove(file);
    if (!QFile::rename(partial, file))
        throw Exception(QStringLiteral("cannot write %1").arg(file));
}

QString DatabaseBackup::Restore(const QString &folder, const QString &file)
{
    DatabaseFileCopy::refuseServer(folder);
    if (!QFileInfo(folder).isDir())
        throw Exception(QStringLiteral("no such folder: %1").arg(folder));
    DatabaseFileCopy::check(file);
    const QString database = QDir(folder).filePath(TDatabase::FileName);
    const QString wal = database + QStringLiteral("-wal");
    const QString shm = database + QStringLiteral("-shm");
    const QString incoming = database + QStringLiteral(".restoring");
    QString kept;
    if (QFileInfo(database).isFile()) {
        kept = database + QStringLiteral(".replaced-") +
               Clock::now().toString(QStringLiteral("yyyyMMdd-HHmmss"));
        TDatabase current;
        current.setDatabaseName(folder);
        bool opened = false;
        try {
            current.open();
            opened = true;
        } catch (const EDatabaseError &) {
            // A database too damaged to open is kept as it lies on disk, log and all.
            for (const QString &suffix : {QString(), QStringLiteral("-wal")})
                if (QFileInfo::exists(database + suffix) && !QFile::copy(database + suffix, kept + suffix))
                    throw Exception(QStringLiteral("cannot keep a copy of %1").arg(database + suffix));
        }
        if (opened) {
            const QString user = TableInUseBy(current, QStringLiteral("Cdata.DB"));
            if (!user.isEmpty())
                throw Exception(QStringLiteral("the database in %1 is open in another program (user %2): "
                                               "close it there first; nothing was changed")
                                    .arg(folder, user));
            // What is replaced is kept, with whatever its log still held.
            DatabaseFileCopy::copy(current, kept);
            current.close();
        }
    }
    QFile::remove(incoming);
    if (!QFile::copy(file, incoming))
        throw Exception(QStringLiteral("cannot copy %1 into %2").arg(file, folder));
    // A log left beside the old file belongs to it: replayed into the copy it would spoil it.
    for (const QString &stale : {wal, shm})
        if (QFileInfo::exists(stale) && !QFile::remove(stale)) {
            QFile::remove(incoming);
            throw Exception(QStringLiteral("cannot remove %1").arg(stale));
        }
    QFile::remove(database);
    if (!QFile::rename(incoming, database))
        throw Exception(QStringLiteral("cannot put the copy in place as %1").arg(database));
    return kept;
}

} // namespace kv::dbmaint
