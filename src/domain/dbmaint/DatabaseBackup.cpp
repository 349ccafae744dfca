#include "domain/dbmaint/DatabaseBackup.h"

#include "domain/dbmaint/TableUse.h"
#include "engine/database/TDatabase.h"
#include "platform/core/Clock.h"
#include "platform/core/Exceptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <memory>
#include <sqlite3.h>

namespace kv::dbmaint {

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

// Copies every page of source into a new file target, one self-contained file.
void copyDatabase(sqlite3 *source, const QString &target)
{
    QFile::remove(target);
    Connection destination = openFile(target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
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

void checkIsDatabase(const QString &file)
{
    if (!QFileInfo(file).isFile())
        throw Exception(QStringLiteral("no such file: %1").arg(file));
    Connection db = openFile(file, SQLITE_OPEN_READONLY, "?mode=ro");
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

} // namespace

void DatabaseBackup::Backup(const QString &folder, const QString &file)
{
    const QString database = QDir(folder).filePath(TDatabase::FileName);
    if (!QFileInfo(database).isFile())
        throw Exception(QStringLiteral("no database in %1").arg(folder));
    Connection source = openFile(database, SQLITE_OPEN_READONLY, "?mode=ro");
    // Written beside the target first, so that a failed backup leaves no half copy.
    const QString partial = file + QStringLiteral(".partial");
    try {
        copyDatabase(source.get(), partial);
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
    if (!QFileInfo(folder).isDir())
        throw Exception(QStringLiteral("no such folder: %1").arg(folder));
    checkIsDatabase(file);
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
            copyDatabase(current.handle(), kept);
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
