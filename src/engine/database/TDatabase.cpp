#include "engine/database/TDatabase.h"

#include "engine/dataset/TLiveSessions.h"
#include "engine/dataset/TRecordLocks.h"
#include "engine/pg/PgConnection.h"
#include "engine/pg/PgSqlConnection.h"
#include "engine/schema/TTableCatalog.h"
#include "engine/session/TSession.h"
#include "engine/sqlite/SqlFunctions.h"
#include "engine/sqlite/SqliteConnection.h"
#include "platform/core/Exceptions.h"

#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QUrl>

#include <sqlite3.h>

namespace kv {

namespace {
QList<TDatabase *> &openDatabases()
{
    static QList<TDatabase *> list;
    return list;
}

// Connections opened by acquire() for names the program has no database object of.
QList<std::weak_ptr<TDatabase>> &acquiredDatabases()
{
    static QList<std::weak_ptr<TDatabase>> list;
    return list;
}

// The folder a name stands for, in one spelling for every way of writing it.
QString folderKey(const QString &name)
{
    const QString folder = TDatabase::resolveFolder(name);
    if (folder.isEmpty())
        return QString();
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(QDir(folder).absolutePath()) : canonical;
}

// A word in double quotes is a name, never a text: a field the table lacks is an error
// instead of reading back as its own name.
void disableDoubleQuotedStrings(sqlite3 *db)
{
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
}

// Opens the database file of a folder for reading and writing; the file is created only
// when mayCreate. A file or folder that cannot be written is opened read-only instead
// (readOnly tells). Returns the SQLite result; db is set also on failure.
int openConnection(const QString &file, bool mayCreate, sqlite3 *&db, bool &readOnly)
{
    readOnly = false;
    const QFileInfo info(file);
    if (!info.exists() && !mayCreate) {
        db = nullptr;
        return SQLITE_CANTOPEN;
    }
    const QByteArray path = file.toUtf8();
    const bool writable =
        !info.exists() || (info.isWritable() && QFileInfo(info.absolutePath()).isWritable());
    if (writable) {
        const int flags = SQLITE_OPEN_READWRITE | (mayCreate ? SQLITE_OPEN_CREATE : 0);
        int rc = sqlite3_open_v2(path.constData(), &db, flags, nullptr);
        if (rc == SQLITE_OK) {
            disableDoubleQuotedStrings(db);
            sqlite3_busy_timeout(db, 5000);
            // Reading the schema proves that the file is a database we can use.
            // Every post is on disk when it returns: full sync of the write-ahead log.
            rc = sqlite3_exec(
                db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; SELECT count(*) FROM sqlite_master;",
                nullptr, nullptr, nullptr);
        }
        if (rc != SQLITE_READONLY && rc != SQLITE_CANTOPEN && rc != SQLITE_PERM)
            return rc;
        sqlite3_close(db);
        db = nullptr;
    }
    // Read-only: browsing and schedules work, a change is refused by the engine. A
    // write-ahead log needs its index file beside the database; in a folder where that
    // cannot be made the file is read as it stands on disk.
    readOnly = true;
    const char *const attempts[] = {"?mode=ro", "?mode=ro&immutable=1"};
    for (const char *options : attempts) {
        const QByteArray uri = QUrl::fromLocalFile(file).toEncoded() + options;
        int rc = sqlite3_open_v2(uri.constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
        if (rc == SQLITE_OK) {
            disableDoubleQuotedStrings(db);
            sqlite3_busy_timeout(db, 5000);
            rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master;", nullptr, nullptr, nullptr);
        }
        if (rc == SQLITE_OK || options == attempts[1])
            return rc;
        sqlite3_close(db);
        db = nullptr;
    }
    return SQLITE_CANTOPEN;
}
} // namespace

TDatabase::TDatabase() = default;

TDatabase::~TDatabase()
{
    close();
}

void TDatabase::setDatabaseName(const QString &name)
{
    if (connected())
        throw EDatabaseError(QStringLiteral("Cannot perform this operation on an open database"));
    databaseName_ = name;
}

void TDatabase::setAliasName(const QString &alias)
{
    if (connected())
        throw EDatabaseError(QStringLiteral("Cannot perform this operation on an open database"));
    aliasName_ = alias;
}

QString TDatabase::resolveFolder(const QString &name)
{
    TSession &session = TSession::Session();
    if (session.isAlias(name))
        return session.getAliasParams(name).constFirst().mid(5);
    return name;
}

QString TDatabase::directory() const
{
    return resolveFolder(aliasName_.isEmpty() ? databaseName_ : aliasName_);
}

void TDatabase::open()
{
    if (connected())
        return;
    const QString source = aliasName_.isEmpty() ? databaseName_ : aliasName_;
    if (!aliasName_.isEmpty() && !TSession::Session().isAlias(aliasName_))
        throw EDatabaseError(QStringLiteral("Unknown database: %1").arg(aliasName_));
    const QString folder = resolveFolder(source);
    if (PgConnection::isServerUri(folder)) {
        openServer(folder);
        return;
    }
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        throw EDatabaseError(QStringLiteral("Directory is busy or does not exist: %1").arg(folder));

    const QString path = QDir(folder).filePath(FileName);
    // Opening a database by its alias never makes one: only creating a database does.
    const bool mayCreate = createIfMissing_ || !TSession::Session().isAlias(source);
    sqlite3 *db = nullptr;
    const int rc = openConnection(path, mayCreate, db, readOnly_);
    if (rc != SQLITE_OK) {
        const QString reason = db ? QString::fromUtf8(sqlite3_errmsg(db))
                                  : (rc == SQLITE_CANTOPEN ? QStringLiteral("there is no database file")
                                                           : QStringLiteral("out of memory"));
        sqlite3_close(db);
        throw EDatabaseError(QStringLiteral("Cannot open database %1: %2").arg(path, reason));
    }
    db_ = db;
    connection_ = std::make_unique<SqliteConnection>(db);
    prepareStorage();
}

void TDatabase::openServer(const QString &uri)
{
    readOnly_ = false;
    connection_ = std::make_unique<PgSqlConnection>(uri);
    prepareStorage();
}

void TDatabase::prepareStorage()
{
    try {
        if (db_)
            SqlFunctions::registerAll(db_);
        if (!readOnly_) {
            TTableCatalog::ensureCatalog(*this);
            TRecordLocks::ensureLockTable(*this);
            TLiveSessions::ensureTable(*this);
            // Locks and sessions left by programs on this computer that have ended are void.
            TRecordLocks(*this).clearStaleLocks();
            TLiveSessions(*this).clearStale();
            TLiveSessions(*this).enter();
        }
    } catch (const EDatabaseError &) {
        lockStatements_.reset();
        connection_.reset();
        db_ = nullptr;
        throw;
    }
    openDatabases().append(this);
}

RecordLockStatements &TDatabase::recordLockStatements()
{
    if (!lockStatements_)
        lockStatements_ = std::make_unique<RecordLockStatements>(*this);
    return *lockStatements_;
}

SqlConnection &TDatabase::connection() const
{
    if (!connection_)
        throw EDatabaseError(QStringLiteral("Database not open: %1").arg(databaseName_));
    return *connection_;
}

void TDatabase::close()
{
    if (!connection_)
        return;
    openDatabases().removeAll(this);
    if (!readOnly_) {
        try {
            TRecordLocks(*this).unlockAll();
            TLiveSessions(*this).leave();
        } catch (const EDatabaseError &) {
            // A lock or session that cannot be removed now is cleared at the next start.
        }
    }
    lockStatements_.reset();
    connection_.reset();
    db_ = nullptr;
}

std::shared_ptr<TDatabase> TDatabase::acquire(const QString &name)
{
    if (name.isEmpty())
        throw EDatabaseError(QStringLiteral("Database name missing"));
    acquiredDatabases().removeIf([](const std::weak_ptr<TDatabase> &held) { return held.expired(); });
    TDatabase *open = findDatabase(name);
    if (!open) {
        const QString folder = folderKey(name);
        for (TDatabase *db : openDatabases())
            if (!folder.isEmpty() &&
                folderKey(db->aliasName_.isEmpty() ? db->databaseName_ : db->aliasName_) == folder)
                open = db;
    }
    if (open) {
        for (const std::weak_ptr<TDatabase> &held : acquiredDatabases())
            if (auto shared = held.lock(); shared.get() == open)
                return shared;
        // A database object of the program: it stays the program's, shared without owning.
        return std::shared_ptr<TDatabase>(std::shared_ptr<TDatabase>(), open);
    }
    auto created = std::make_shared<TDatabase>();
    created->setDatabaseName(name);
    created->open();
    acquiredDatabases().append(created);
    return created;
}

TDatabase *TDatabase::findDatabase(const QString &name)
{
    for (TDatabase *db : openDatabases())
        if (db->databaseName().compare(name, Qt::CaseInsensitive) == 0)
            return db;
    return nullptr;
}

} // namespace kv
