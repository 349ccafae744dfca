#include "engine/dataset/TRecordLocks.h"

#include "engine/database/TDatabase.h"
#include "engine/session/TSession.h"
#include "engine/sql/SqlStatement.h"
#include "platform/core/Exceptions.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QSysInfo>

#include <map>
#include <tuple>

#include <sqlite3.h>

namespace kv {

namespace {

QString hostName()
{
    return QSysInfo::machineHostName();
}

// Start time of a process (clock ticks since boot), so that a reused process id is not
// taken for the program that left the lock; -1 when the process does not exist.
qint64 processStartTime(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    if (close < 0)
        return -1;
    const QList<QByteArray> fields = line.mid(close + 2).split(' ');
    // Field 22 of the line is the start time; the list starts at field 3.
    return fields.size() > 19 ? fields.at(19).toLongLong() : -1;
}

qint64 ownPid()
{
    return QCoreApplication::applicationPid();
}

qint64 ownStartTime()
{
    static const qint64 started = processStartTime(ownPid());
    return started;
}

// Locks this process holds, counted per dataset that asked. Keyed by value: a folder
// name may hold any character, "%" and "|" included.
using HeldKey = std::tuple<QString, QString, qint64>; // database file, table (upper case), record
std::map<HeldKey, int> &heldLocks()
{
    static std::map<HeldKey, int> held;
    return held;
}

QString databaseFile(TDatabase &database)
{
    return QString::fromUtf8(sqlite3_db_filename(database.handle(), "main"));
}

HeldKey heldKey(TDatabase &database, const QString &tableName, qint64 recordId)
{
    return {databaseFile(database), tableName.toUpper(), recordId};
}

} // namespace

TRecordLocks::TRecordLocks(TDatabase &database) : database_(database) {}

void TRecordLocks::ensureLockTable(TDatabase &database)
{
    SqlStatement::execute(
        database.handle(),
        QStringLiteral("CREATE TABLE IF NOT EXISTS kv_locks (table_name TEXT COLLATE NOCASE, "
                       "record_id INTEGER, user_name TEXT, host TEXT, pid INTEGER, started INTEGER, "
                       "PRIMARY KEY (table_name, record_id))"));
}

QString TRecordLocks::ownHost()
{
    return hostName();
}

qint64 TRecordLocks::ownProcessId()
{
    return ownPid();
}

qint64 TRecordLocks::ownProcessStartTime()
{
    return ownStartTime();
}

bool TRecordLocks::ownerAlive(const QString &host, qint64 pid, qint64 started)
{
    if (host != hostName())
        return true; // another workstation: only that program can release it
    const qint64 now = processStartTime(pid);
    return now >= 0 && (started < 0 || now == started);
}

void TRecordLocks::lock(const QString &tableName, qint64 recordId)
{
    sqlite3 *db = database_.handle();
    const HeldKey key = heldKey(database_, tableName, recordId);
    if (const auto held = heldLocks().find(key); held != heldLocks().end() && held->second > 0) {
        ++held->second;
        return;
    }
    SqlTransaction transaction(db);
    SqlStatement holder(
        db, QStringLiteral(
                "SELECT user_name, host, pid, started FROM kv_locks WHERE table_name = ? AND record_id = ?"));
    holder.bindAll({tableName, recordId});
    if (holder.step()) {
        const QString user = holder.text(0);
        const QString host = holder.text(1);
        const qint64 pid = holder.int64(2);
        const qint64 started = holder.isNull(3) ? -1 : holder.int64(3);
        const bool own = host == hostName() && pid == ownPid();
        if (!own && ownerAlive(host, pid, started))
            throw EDatabaseError(QStringLiteral("Record locked by another user.\r\nTable: %1\r\nUser: %2")
                                     .arg(tableName, user));
    }
    holder.reset();
    SqlStatement::execute(
        db,
        QStringLiteral("INSERT OR REPLACE INTO kv_locks (table_name, record_id, user_name, host, pid, "
                       "started) VALUES (?, ?, ?, ?, ?, ?)"),
        {tableName, recordId, TSession::Session().userName(), hostName(), ownPid(), ownStartTime()});
    transaction.commit();
    heldLocks()[key] = 1;
}

void TRecordLocks::unlock(const QString &tableName, qint64 recordId)
{
    const HeldKey key = heldKey(database_, tableName, recordId);
    auto it = heldLocks().find(key);
    if (it == heldLocks().end())
        return;
    if (--it->second > 0)
        return;
    heldLocks().erase(it);
    SqlStatement::execute(
        database_.handle(),
        QStringLiteral(
            "DELETE FROM kv_locks WHERE table_name = ? AND record_id = ? AND host = ? AND pid = ?"),
        {tableName, recordId, hostName(), ownPid()});
}

void TRecordLocks::unlockAll()
{
    const QString file = databaseFile(database_);
    for (auto it = heldLocks().begin(); it != heldLocks().end();) {
        if (std::get<0>(it->first) == file)
            it = heldLocks().erase(it);
        else
            ++it;
    }
    SqlStatement::execute(database_.handle(),
                          QStringLiteral("DELETE FROM kv_locks WHERE host = ? AND pid = ?"),
                          {hostName(), ownPid()});
}

void TRecordLocks::clearStaleLocks()
{
    sqlite3 *db = database_.handle();
    SqlStatement list(db, QStringLiteral("SELECT DISTINCT pid, started FROM kv_locks WHERE host = ?"));
    list.bind(1, hostName());
    QList<QPair<qint64, qint64>> stale;
    while (list.step()) {
        const qint64 pid = list.int64(0);
        const qint64 started = list.isNull(1) ? -1 : list.int64(1);
        if (pid != ownPid() && !ownerAlive(hostName(), pid, started))
            stale.append({pid, started});
    }
    list.reset();
    for (const auto &[pid, started] : stale)
        SqlStatement::execute(db, QStringLiteral("DELETE FROM kv_locks WHERE host = ? AND pid = ?"),
                              {hostName(), pid});
}

QString TRecordLocks::lockedBy(const QString &tableName, qint64 recordId)
{
    return SqlStatement::scalar(
               database_.handle(),
               QStringLiteral("SELECT user_name FROM kv_locks WHERE table_name = ? AND record_id = ?"),
               {tableName, recordId})
        .toString();
}

} // namespace kv
