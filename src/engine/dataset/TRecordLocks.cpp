/*
 * Keeps record locks in a kv_locks table of the database, one row per table and record naming the
 * user, host, process id and process start time. A per-process map counts the locks this process
 * holds, so a repeated lock or unlock only changes a count. lock reads the existing row inside a
 * serialized transaction, refuses when another live holder owns it, and replaces the row with this
 * process's row. unlock, unlockAll and clearStaleLocks delete rows by host and process. On a
 * server connection the session id stands in for the process id, and the server is asked whether a
 * holder is alive.
 */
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
    // The command name inside the parentheses may hold spaces or ')', so fields are counted from
    // the last ')'; close + 2 skips it and the space after it.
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
    // Worked out once per process, since this process's start time never changes.
    static const qint64 started = processStartTime(ownPid());
    return started;
}

// Locks this process holds, counted per dataset that asked. Keyed by value: a folder
// name may hold any character, "%" and "|" included.
using HeldKey = std::tuple<QString, QString, qint64>; // database file, table (upper case), record
std::map<HeldKey, int> &heldLocks()
{
    // Shared by every TRecordLocks in the process; the database file in the key keeps locks of two
    // databases apart.
    static std::map<HeldKey, int> held;
    return held;
}

QString databaseFile(TDatabase &database)
{
    return database.connection().storageKey();
}

bool onServer(TDatabase &database)
{
    return database.connection().sessionId() != 0;
}

HeldKey heldKey(TDatabase &database, const QString &tableName, qint64 recordId)
{
    // The table name is upper-cased, so "Orders" and "ORDERS" count as one held lock.
    return {databaseFile(database), tableName.toUpper(), recordId};
}

} // namespace

TRecordLocks::TRecordLocks(TDatabase &database) : database_(database) {}

void TRecordLocks::ensureLockTable(TDatabase &database)
{
    // The table_name column takes the connection's case-insensitive clause, so SQL lookups by name
    // match the same rows as the upper-cased map keys; the primary key allows one holder per
    // record.
    SqlStatement::execute(
        database,
        QStringLiteral("CREATE TABLE IF NOT EXISTS kv_locks (table_name TEXT %1, "
                       "record_id INTEGER, user_name TEXT, host TEXT, pid INTEGER, started INTEGER, "
                       "PRIMARY KEY (table_name, record_id))")
            .arg(database.connection().caseInsensitive()));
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

qint64 TRecordLocks::processIdIn(TDatabase &database)
{
    return onServer(database) ? database.connection().sessionId() : ownPid();
}

bool TRecordLocks::holderAlive(TDatabase &database, const QString &host, qint64 pid, qint64 started)
{
    if (onServer(database))
        return database.connection().sessionAlive(pid);
    return ownerAlive(host, pid, started);
}

bool TRecordLocks::ownerAlive(const QString &host, qint64 pid, qint64 started)
{
    if (host != hostName())
        return true; // another workstation: only that program can release it
    const qint64 now = processStartTime(pid);
    // A holder is alive only if its process id runs now and, when a start time was stored, it
    // still matches: stored 5000 but the id now started at 7200 means the id was reused, so the
    // lock is stale. A NULL start time (-1) accepts any running process.
    return now >= 0 && (started < 0 || now == started);
}

void TRecordLocks::lock(const QString &tableName, qint64 recordId)
{
    SqlConnection &db = database_.connection();
    const HeldKey key = heldKey(database_, tableName, recordId);
    // Already held here: only the count rises, and each lock then needs its own unlock before the
    // row goes.
    if (const auto held = heldLocks().find(key); held != heldLocks().end() && held->second > 0) {
        ++held->second;
        return;
    }
    SqlTransaction transaction(db);
    // Two programs locking at once take turns: the second sees the first one's lock.
    db.serialize(QStringLiteral("kv_locks"));
    SqlStatement holder(
        db, QStringLiteral(
                "SELECT user_name, host, pid, started FROM kv_locks WHERE table_name = ? AND record_id = ?"));
    holder.bindAll({tableName, recordId});
    if (holder.step()) {
        const QString user = holder.text(0);
        const QString host = holder.text(1);
        const qint64 pid = holder.int64(2);
        const qint64 started = holder.isNull(3) ? -1 : holder.int64(3);
        // A row of this very process is taken over, and so is a row whose holder is dead; only a
        // live foreign holder refuses.
        const bool own = host == hostName() && pid == processIdIn(database_);
        if (!own && holderAlive(database_, host, pid, started))
            throw EDatabaseError(QStringLiteral("Record locked by another user.\r\nTable: %1\r\nUser: %2")
                                     .arg(tableName, user));
    }
    // The read is finished before the same transaction deletes and inserts the row.
    holder.reset();
    SqlStatement::execute(db, QStringLiteral("DELETE FROM kv_locks WHERE table_name = ? AND record_id = ?"),
                          {tableName, recordId});
    SqlStatement::execute(db,
                          QStringLiteral("INSERT INTO kv_locks (table_name, record_id, user_name, host, pid, "
                                         "started) VALUES (?, ?, ?, ?, ?, ?)"),
                          {tableName, recordId, TSession::Session().userName(), hostName(),
                           processIdIn(database_), ownStartTime()});
    transaction.commit();
    // Set only after the commit, so a failed insert or commit leaves no count behind.
    heldLocks()[key] = 1;
}

void TRecordLocks::unlock(const QString &tableName, qint64 recordId)
{
    const HeldKey key = heldKey(database_, tableName, recordId);
    auto it = heldLocks().find(key);
    if (it == heldLocks().end())
        return;
    // Locked twice, the first unlock leaves a count of 1 and keeps the row.
    if (--it->second > 0)
        return;
    heldLocks().erase(it);
    // Limited to this host and process, so a row another program has since taken over stays.
    SqlStatement::execute(
        database_,
        QStringLiteral(
            "DELETE FROM kv_locks WHERE table_name = ? AND record_id = ? AND host = ? AND pid = ?"),
        {tableName, recordId, hostName(), processIdIn(database_)});
}

void TRecordLocks::unlockAll()
{
    const QString file = databaseFile(database_);
    // Drops this database's entries from the map before deleting every row this process wrote.
    for (auto it = heldLocks().begin(); it != heldLocks().end();) {
        if (std::get<0>(it->first) == file)
            it = heldLocks().erase(it);
        else
            ++it;
    }
    SqlStatement::execute(database_, QStringLiteral("DELETE FROM kv_locks WHERE host = ? AND pid = ?"),
                          {hostName(), processIdIn(database_)});
}

void TRecordLocks::clearStaleLocks()
{
    // On a server every host's entries can be judged; in a folder only this host's.
    SqlConnection &db = database_.connection();
    const bool server = onServer(database_);
    SqlStatement list(
        db, server ? QStringLiteral("SELECT DISTINCT host, pid, started FROM kv_locks")
                   : QStringLiteral("SELECT DISTINCT host, pid, started FROM kv_locks WHERE host = ?"));
    if (!server)
        list.bind(1, hostName());
    // Stale holders are collected first and deleted only after the read is reset.
    QList<QPair<QString, qint64>> stale;
    while (list.step()) {
        const QString host = list.text(0);
        const qint64 pid = list.int64(1);
        const qint64 started = list.isNull(2) ? -1 : list.int64(2);
        const bool own = host == hostName() && pid == processIdIn(database_);
        if (!own && !holderAlive(database_, host, pid, started))
            stale.append({host, pid});
    }
    list.reset();
    for (const auto &[host, pid] : stale)
        SqlStatement::execute(db, QStringLiteral("DELETE FROM kv_locks WHERE host = ? AND pid = ?"),
                              {host, pid});
}

QString TRecordLocks::lockedBy(const QString &tableName, qint64 recordId)
{
    return SqlStatement::scalar(
               database_,
               QStringLiteral("SELECT user_name FROM kv_locks WHERE table_name = ? AND record_id = ?"),
               {tableName, recordId})
        .toString();
}

} // namespace kv
