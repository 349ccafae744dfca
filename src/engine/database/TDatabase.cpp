/*
 * Connects to a database folder's SQLite file or to a server database, and keeps a process-wide
 * registry of open connections. open() resolves the alias or name and picks a server or file
 * connection. prepareStorage then makes the engine tables, clears stale locks and sessions, enters
 * this program and registers the object; close() removes all of this again. acquire() first reuses
 * a registered object with the same name or folder, otherwise it makes one that lives only as long
 * as its shared holders. Name and alias can change only while the object is closed.
 */
#include "engine/database/TDatabase.h"

#include "engine/database/TLiveSessions.h"
#include "engine/database/TRecordLocks.h"
#include "engine/pg/PgConnection.h"
#include "engine/pg/PgSqlConnection.h"
#include "engine/schema/TTableCatalog.h"
#include "engine/session/TSession.h"
#include "engine/sqlite/SqliteConnection.h"
#include "platform/core/Exceptions.h"

#include <QDir>
#include <QFileInfo>
#include <QList>

namespace kv {

namespace {
QList<TDatabase *> &openDatabases()
{
    // Raw pointers to every object whose prepareStorage succeeded; close(), which the destructor
    // calls, removes each one.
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
    // An existing folder gives its canonical path with links resolved; a missing one falls back to
    // its clean absolute path, so "a/../b" and "b" still match.
    return canonical.isEmpty() ? QDir::cleanPath(QDir(folder).absolutePath()) : canonical;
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
    // An alias set explicitly must be known to the session; a databaseName_ that is no alias is
    // simply taken as a folder.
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
    QString failure;
    // Unless createIfMissing_ is set, a name that is an alias opens only an existing file, while a
    // plain folder name may create it.
    std::unique_ptr<SqliteConnection> file =
        SqliteConnection::open(path, mayCreate ? SqliteOpen::Create : SqliteOpen::Existing, failure);
    if (!file)
        throw EDatabaseError(QStringLiteral("Cannot open database %1: %2").arg(path, failure));
    // A file in a folder that cannot be written reports read-only, and prepareStorage then skips
    // all of its table work.
    readOnly_ = file->readOnly();
    connection_ = std::move(file);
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
    // If any setup step fails, the connection is dropped before rethrowing, so the object stays
    // closed and unregistered.
    try {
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
        // The statements go first: they were prepared on connection_.
        lockStatements_.reset();
        connection_.reset();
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
    // Unregistered before the cleanup, so findDatabase no longer returns it whatever the cleanup
    // does.
    openDatabases().removeAll(this);
    // A read-only database never entered a session or took locks, so it has nothing of its own to
    // remove.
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
}

std::shared_ptr<TDatabase> TDatabase::acquire(const QString &name)
{
    if (name.isEmpty())
        throw EDatabaseError(QStringLiteral("Database name missing"));
    // Expired entries are pruned on every call, so the list keeps only connections that still have
    // a holder.
    acquiredDatabases().removeIf([](const std::weak_ptr<TDatabase> &held) { return held.expired(); });
    TDatabase *open = findDatabase(name);
    if (!open) {
        // No match by name, so folders are compared: an alias for /data/x and the name "/data/./x"
        // both give the key "/data/x". When several match, the last one in the list wins.
        const QString folder = folderKey(name);
        for (TDatabase *db : openDatabases())
            if (!folder.isEmpty() &&
                folderKey(db->aliasName_.isEmpty() ? db->databaseName_ : db->aliasName_) == folder)
                open = db;
    }
    if (open) {
        // An object already acquired is returned through its existing owner, so its use count
        // still decides when it closes. Any other is shared through an empty owner and is never
        // deleted here.
        for (const std::weak_ptr<TDatabase> &held : acquiredDatabases())
            if (auto shared = held.lock(); shared.get() == open)
                return shared;
        // A database object of the program: it stays the program's, shared without owning.
        return std::shared_ptr<TDatabase>(std::shared_ptr<TDatabase>(), open);
    }
    // Only here does acquire own a connection; the destructor closes it when the last shared_ptr
    // goes.
    auto created = std::make_shared<TDatabase>();
    created->setDatabaseName(name);
    created->open();
    acquiredDatabases().append(created);
    return created;
}

TDatabase *TDatabase::findDatabase(const QString &name)
{
    // Compares databaseName_ only, ignoring case; aliases and folders are compared in acquire.
    for (TDatabase *db : openDatabases())
        if (db->databaseName().compare(name, Qt::CaseInsensitive) == 0)
            return db;
    return nullptr;
}

} // namespace kv
