#include "engine/dataset/TLiveSessions.h"

#include "engine/database/TDatabase.h"
#include "engine/dataset/TRecordLocks.h"
#include "engine/session/TSession.h"
#include "engine/sql/SqlStatement.h"

#include <QList>
#include <map>

#include <sqlite3.h>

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
    return QString::fromUtf8(sqlite3_db_filename(database.handle(), "main"));
}
} // namespace

void TLiveSessions::ensureTable(TDatabase &database)
{
    SqlStatement::execute(database.handle(),
                          QStringLiteral("CREATE TABLE IF NOT EXISTS kv_sessions (host TEXT, pid INTEGER, "
                                         "started INTEGER, user_name TEXT, PRIMARY KEY (host, pid))"));
}

void TLiveSessions::enter()
{
    if (openCounts()[fileOf(database_)]++ > 0)
        return;
    SqlStatement::execute(
        database_.handle(),
        QStringLiteral(
            "INSERT OR REPLACE INTO kv_sessions (host, pid, started, user_name) VALUES (?, ?, ?, ?)"),
        {TRecordLocks::ownHost(), TRecordLocks::ownProcessId(), TRecordLocks::ownProcessStartTime(),
         TSession::Session().userName()});
}

void TLiveSessions::leave()
{
    const auto it = openCounts().find(fileOf(database_));
    if (it == openCounts().end())
        return;
    if (--it->second > 0)
        return;
    openCounts().erase(it);
    SqlStatement::execute(database_.handle(),
                          QStringLiteral("DELETE FROM kv_sessions WHERE host = ? AND pid = ?"),
                          {TRecordLocks::ownHost(), TRecordLocks::ownProcessId()});
}

void TLiveSessions::clearStale()
{
    sqlite3 *db = database_.handle();
    SqlStatement list(db, QStringLiteral("SELECT pid, started FROM kv_sessions WHERE host = ?"));
    list.bind(1, TRecordLocks::ownHost());
    QList<qint64> stale;
    while (list.step()) {
        const qint64 pid = list.int64(0);
        const qint64 started = list.isNull(1) ? -1 : list.int64(1);
        if (pid != TRecordLocks::ownProcessId() &&
            !TRecordLocks::ownerAlive(TRecordLocks::ownHost(), pid, started))
            stale.append(pid);
    }
    list.reset();
    for (const qint64 pid : std::as_const(stale))
        SqlStatement::execute(db, QStringLiteral("DELETE FROM kv_sessions WHERE host = ? AND pid = ?"),
                              {TRecordLocks::ownHost(), pid});
}

QString TLiveSessions::otherLiveUser()
{
    SqlStatement list(database_.handle(),
                      QStringLiteral("SELECT host, pid, started, user_name FROM kv_sessions"));
    while (list.step()) {
        const QString host = list.text(0);
        const qint64 pid = list.int64(1);
        const qint64 started = list.isNull(2) ? -1 : list.int64(2);
        if (host == TRecordLocks::ownHost() && pid == TRecordLocks::ownProcessId())
            continue;
        if (TRecordLocks::ownerAlive(host, pid, started)) {
            const QString user = list.text(3);
            return user.isEmpty() ? QStringLiteral("?") : user;
        }
    }
    return QString();
}

} // namespace kv
