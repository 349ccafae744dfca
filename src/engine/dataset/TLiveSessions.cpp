/*
 * Keeps a table of program instances that have a database open, one row per host and process id,
 * so an instance can tell whether another live one uses the same database. enter and leave count
 * this process's connections per storage key. The row is written only on the first enter and
 * deleted on the last leave. clearStale removes rows whose holder TRecordLocks::holderAlive does
 * not report alive, and otherLiveUser names the user of another live row.
 */
#include "engine/dataset/TLiveSessions.h"

#include "engine/database/TDatabase.h"
#include "engine/dataset/TRecordLocks.h"
#include "engine/session/TSession.h"
#include "engine/sql/SqlStatement.h"

#include <QList>
#include <map>

namespace kv {

namespace {
// Connections of this program per database file: the record stays while any is open.
std::map<QString, int> &openCounts()
{
    // This is a static local, so the counts are shared by every TLiveSessions in the process,
    // keyed by the database's storage key.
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
                                         "started INTEGER, user_name TEXT, PRIMARY KEY (host, pid))"));
}

void TLiveSessions::enter()
{
    // Because of the post-increment, only the enter that takes the count from 0 to 1 writes the
    // row; later ones only count.
    if (openCounts()[fileOf(database_)]++ > 0)
        return;
    const qint64 pid = TRecordLocks::processIdIn(database_);
    SqlTransaction transaction(database_);
    // Deleting before inserting, inside one transaction, replaces a leftover row with the same
    // host and pid (the primary key) instead of clashing with it.
    SqlStatement::execute(database_, QStringLiteral("DELETE FROM kv_sessions WHERE host = ? AND pid = ?"),
                          {TRecordLocks::ownHost(), pid});
    SqlStatement::execute(
        database_,
        QStringLiteral("INSERT INTO kv_sessions (host, pid, started, user_name) VALUES (?, ?, ?, ?)"),
        {TRecordLocks::ownHost(), pid, TRecordLocks::ownProcessStartTime(), TSession::Session().userName()});
    transaction.commit();
}

void TLiveSessions::leave()
{
    // A leave with no matching enter is ignored, and the row is deleted only when the count
    // reaches zero.
    const auto it = openCounts().find(fileOf(database_));
    if (it == openCounts().end())
        return;
    if (--it->second > 0)
        return;
    openCounts().erase(it);
    SqlStatement::execute(database_, QStringLiteral("DELETE FROM kv_sessions WHERE host = ? AND pid = ?"),
                          {TRecordLocks::ownHost(), TRecordLocks::processIdIn(database_)});
}

void TLiveSessions::clearStale()
{
    SqlStatement list(database_, QStringLiteral("SELECT host, pid, started FROM kv_sessions"));
    const qint64 ownPid = TRecordLocks::processIdIn(database_);
    QList<QPair<QString, qint64>> stale;
    while (list.step()) {
        const QString host = list.text(0);
        const qint64 pid = list.int64(1);
        // A missing start time is passed to holderAlive as -1.
        const qint64 started = list.isNull(2) ? -1 : list.int64(2);
        const bool own = host == TRecordLocks::ownHost() && pid == ownPid;
        // A folder's entries of other hosts count as alive (holderAlive says so).
        if (!own && !TRecordLocks::holderAlive(database_, host, pid, started))
            stale.append({host, pid});
    }
    // The select is reset before deleting, so the rows are removed only after reading has
    // finished.
    list.reset();
    for (const auto &[host, pid] : std::as_const(stale))
        SqlStatement::execute(database_, QStringLiteral("DELETE FROM kv_sessions WHERE host = ? AND pid = ?"),
                              {host, pid});
}

QString TLiveSessions::otherLiveUser()
{
    SqlStatement list(database_, QStringLiteral("SELECT host, pid, started, user_name FROM kv_sessions"));
    const qint64 ownPid = TRecordLocks::processIdIn(database_);
    while (list.step()) {
        const QString host = list.text(0);
        const qint64 pid = list.int64(1);
        const qint64 started = list.isNull(2) ? -1 : list.int64(2);
        if (host == TRecordLocks::ownHost() && pid == ownPid)
            continue;
        if (TRecordLocks::holderAlive(database_, host, pid, started)) {
            const QString user = list.text(3);
            // A live row without a user name gives "?", so a non-empty result always means another
            // live instance, and an empty string means none was found.
            return user.isEmpty() ? QStringLiteral("?") : user;
        }
    }
    return QString();
}

} // namespace kv
