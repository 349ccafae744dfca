/*
 * Keeps the kv_sessions table of the programs that have a database open. TDatabase's
 * prepareStorage calls ensureTable, clearStale and enter after opening for writing, and close
 * calls leave. openCounts is keyed by the connection's storage key, so several connections of this
 * process to one database share a single row. Holder columns and liveness come from TRecordLocks,
 * so sessions and locks are judged alike.
 */
#include "engine/database/TLiveSessions.h"

#include "engine/database/TDatabase.h"
#include "engine/database/TRecordLocks.h"
#include "engine/session/TSession.h"
#include "engine/storage/SqlStatement.h"

#include <QList>
#include <map>

namespace kv {

namespace {
// Connections of this program per database file: the record stays while any is open.
std::map<QString, int> &openCounts()
{
    static std::map<QString, int> counts;
    return counts;
}

QString fileOf(TDatabase &database)
{
    return database.connection().storageKey();
}
} // namespace

void TLiveSessions::ensureTable(TDatabase &database)
{
    SqlStatement::execute(database,
                          QStringLiteral("CREATE TABLE IF NOT EXISTS kv_sessions (host TEXT, pid INTEGER, "
                                         "started INTEGER, user_name TEXT%1, PRIMARY KEY (host, pid))")
                              .arg(TRecordLocks::serverColumns(database)));
}

void TLiveSessions::enter()
{
    // Post-increment: only the first connection, seeing 0, writes the row; two opens give a count
    // of 2 and one row.
    if (openCounts()[fileOf(database_)]++ > 0)
        return;
    const QVariantList holder = TRecordLocks::ownHolderValues(database_);
    SqlTransaction transaction(database_);
    // A row left under the same host and pid is replaced, rather than colliding on the primary
    // key.
    SqlStatement::execute(database_, QStringLiteral("DELETE FROM kv_sessions WHERE host = ? AND pid = ?"),
                          {TRecordLocks::ownHost(), TRecordLocks::ownProcessId()});
    // One placeholder per holder value (three, or four with a session column), after the user
    // name's.
    SqlStatement::execute(
        database_,
        QStringLiteral("INSERT INTO kv_sessions (user_name, %1) VALUES (?%2)")
            .arg(TRecordLocks::holderColumns(database_), QStringLiteral(", ?").repeated(holder.size())),
        QVariantList{TSession::Session().userName()} + holder);
    transaction.commit();
}

void TLiveSessions::leave()
{
    const auto it = openCounts().find(fileOf(database_));
    // This process never entered here, so it has no row of its own to remove.
    if (it == openCounts().end())
        return;
    // Only the last connection's leave deletes the row.
    if (--it->second > 0)
        return;
    openCounts().erase(it);
    SqlStatement::execute(database_, QStringLiteral("DELETE FROM kv_sessions WHERE host = ? AND pid = ?"),
                          {TRecordLocks::ownHost(), TRecordLocks::ownProcessId()});
}

void TLiveSessions::clearStale()
{
    SqlStatement list(
        database_, QStringLiteral("SELECT %1 FROM kv_sessions").arg(TRecordLocks::holderColumns(database_)));
    QList<TRecordLocks::Holder> stale;
    while (list.step()) {
        const TRecordLocks::Holder holder = TRecordLocks::readHolder(database_, list, 0);
        // A folder's entries of other hosts count as alive (holderAlive says so).
        if (!TRecordLocks::isOwn(holder) && !TRecordLocks::holderAlive(database_, holder))
            stale.append(holder);
    }
    // The reading statement is finished with before the deletes run on the same table.
    list.reset();
    for (const TRecordLocks::Holder &holder : std::as_const(stale))
        SqlStatement::execute(database_, QStringLiteral("DELETE FROM kv_sessions WHERE host = ? AND pid = ?"),
                              {holder.host, holder.pid});
}

QString TLiveSessions::otherLiveUser()
{
    SqlStatement list(
        database_,
        QStringLiteral("SELECT user_name, %1 FROM kv_sessions").arg(TRecordLocks::holderColumns(database_)));
    while (list.step()) {
        // The holder columns start at index 1, after user_name.
        const TRecordLocks::Holder holder = TRecordLocks::readHolder(database_, list, 1);
        if (TRecordLocks::isOwn(holder))
            continue;
        if (TRecordLocks::holderAlive(database_, holder)) {
            const QString user = list.text(0);
            // A live entry without a user name still reports someone, as "?".
            return user.isEmpty() ? QStringLiteral("?") : user;
        }
    }
    // Empty only when every row is this program's own or belongs to a holder judged dead.
    return QString();
}

} // namespace kv
