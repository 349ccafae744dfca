/*
 * Keeps record locks as rows of kv_locks, seen by every program using the database, and the holder
 * identity that TLiveSessions also uses. A holder is host, pid and process start time, plus a
 * session id when the connection names a session column. With a session, the connection says
 * whether the holder lives; without one, /proc on this host does. heldLocks counts nested locks
 * per database file, table and record in this process, so only the first lock writes a row and
 * only the last unlock deletes it. The prepared statements for this path live in
 * RecordLockStatements, which TDatabase owns.
 */
#include "engine/database/TRecordLocks.h"

#include "engine/database/TDatabase.h"
#include "engine/session/TSession.h"
#include "engine/storage/SqlStatement.h"
#include "platform/core/Exceptions.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QSysInfo>

#include <map>
#include <optional>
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
    // The command name in parentheses may itself hold spaces or ")", so fields are counted from
    // the last ")".
    const qsizetype close = line.lastIndexOf(')');
    if (close < 0)
        return -1;
    // Skipping ") " puts field 3 at index 0, so index 19 is field 22.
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
    // Read once per process, since its own start time cannot change.
    static const qint64 started = processStartTime(ownPid());
    return started;
}

// Locks this process holds, counted per dataset that asked. Keyed by value: a folder
// name may hold any character, "%" and "|" included.
using HeldKey = std::tuple<QString, QString, qint64>; // database file, table (upper case), record
// The table is upper-cased, so "Cdata.DB" and "CDATA.DB" give one key.
std::map<HeldKey, int> &heldLocks()
{
    static std::map<HeldKey, int> held;
    return held;
}

QString databaseFile(TDatabase &database)
{
    return database.connection().storageKey();
}

// Whether entries name their holder's session: then it tells whether they are void.
bool bySession(TDatabase &database)
{
    // An empty session column name means no session ids are stored, as with a folder's file.
    return !database.connection().sessionColumn().isEmpty();
}

HeldKey heldKey(TDatabase &database, const QString &tableName, qint64 recordId)
{
    return {databaseFile(database), tableName.toUpper(), recordId};
}

} // namespace

TRecordLocks::TRecordLocks(TDatabase &database) : database_(database) {}

void TRecordLocks::ensureLockTable(TDatabase &database)
{
    // table_name takes the connection's case-insensitive clause, and a connection with a session
    // column adds it as INTEGER.
    SqlStatement::execute(
        database,
        QStringLiteral("CREATE TABLE IF NOT EXISTS kv_locks (table_name TEXT %1, "
                       "record_id INTEGER, user_name TEXT, host TEXT, pid INTEGER, started INTEGER%2, "
                       "PRIMARY KEY (table_name, record_id))")
            .arg(database.connection().caseInsensitive(), serverColumns(database)));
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

QString TRecordLocks::holderColumns(TDatabase &database)
{
    const QString session = database.connection().sessionColumn();
    // The order matters: readHolder reads host, pid, started and then the session from the given
    // index.
    return QStringLiteral("host, pid, started") +
           (session.isEmpty() ? QString() : QStringLiteral(", ") + session);
}

QString TRecordLocks::serverColumns(TDatabase &database)
{
    const QString session = database.connection().sessionColumn();
    return session.isEmpty() ? QString() : QStringLiteral(", %1 INTEGER").arg(session);
}

TRecordLocks::Holder TRecordLocks::readHolder(TDatabase &database, const SqlStatement &statement, int first)
{
    Holder holder;
    holder.host = statement.text(first);
    holder.pid = statement.int64(first + 1);
    // A null start time reads as -1, which ownerAlive takes as matching any start time.
    holder.started = statement.isNull(first + 2) ? -1 : statement.int64(first + 2);
    if (bySession(database))
        holder.session = statement.isNull(first + 3) ? 0 : statement.int64(first + 3);
    return holder;
}

QVariantList TRecordLocks::ownHolderValues(TDatabase &database)
{
    // The same order as holderColumns, so these values fill its placeholders one to one.
    QVariantList values{hostName(), ownPid(), ownStartTime()};
    if (bySession(database))
        values.append(database.connection().sessionId());
    return values;
}

bool TRecordLocks::isOwn(const Holder &holder)
{
    // Start time and session are not compared: any row of this host and pid counts as this
    // program's own.
    return holder.host == hostName() && holder.pid == ownPid();
}

bool TRecordLocks::holderAlive(TDatabase &database, const Holder &holder)
{
    if (bySession(database))
        return database.connection().sessionAlive(holder.session);
    return ownerAlive(holder.host, holder.pid, holder.started);
}

bool TRecordLocks::ownerAlive(const QString &host, qint64 pid, qint64 started)
{
    if (host != hostName())
        return true; // another workstation: only that program can release it
    const qint64 now = processStartTime(pid);
    // Alive when the pid exists and either no start time was stored or it matches: stored 500 but
    // /proc showing 812 means a reused pid, so the holder is dead.
    return now >= 0 && (started < 0 || now == started);
}

QString TRecordLocks::tableLockedBy(const QString &tableName)
{
    // Stale rows go first, so the lock of a program that ended does not count.
    clearStaleLocks();
    // This program's rows are left out; a row on any record of the table counts.
    const QVariant user = SqlStatement::scalar(
        database_,
        QStringLiteral("SELECT coalesce(user_name, '') FROM kv_locks WHERE table_name = ? "
                       "AND NOT (host = ? AND pid = ?) LIMIT 1"),
        {tableName, hostName(), ownPid()});
    if (user.isNull())
        return QString();
    const QString name = user.toString();
    // An entry without a user name reports "?", so a non-empty result always means locked.
    return name.isEmpty() ? QStringLiteral("?") : name;
}

// The holder values are fixed here with the statements, for the connection they were prepared on.
RecordLockStatements::RecordLockStatements(TDatabase &database)
    : ownHolder(TRecordLocks::ownHolderValues(database))
{
    SqlConnection &db = database.connection();
    const QString holder = TRecordLocks::holderColumns(database);
    holderOf = std::make_unique<SqlStatement>(
        db, QStringLiteral("SELECT user_name, %1 FROM kv_locks WHERE table_name = ? AND record_id = ?")
                .arg(holder));
    clear = std::make_unique<SqlStatement>(
        db, QStringLiteral("DELETE FROM kv_locks WHERE table_name = ? AND record_id = ?"));
    take = std::make_unique<SqlStatement>(
        db, QStringLiteral("INSERT INTO kv_locks (table_name, record_id, user_name, %1) VALUES (?, ?, ?%2)")
                .arg(holder, QStringLiteral(", ?").repeated(ownHolder.size())));
    // Deletes only the row of this host and pid, so an unlock never removes another program's
    // lock.
    release = std::make_unique<SqlStatement>(
        db, QStringLiteral(
                "DELETE FROM kv_locks WHERE table_name = ? AND record_id = ? AND host = ? AND pid = ?"));
}

RecordLockStatements::~RecordLockStatements() = default;

namespace {

// Runs a prepared change and leaves it ready for its next use, also after an error.
void run(SqlStatement &statement, const QVariantList &params)
{
    // Reset before binding as well, so a statement left mid-step by an earlier use starts clean.
    statement.reset();
    statement.bindAll(params);
    try {
        statement.exec();
    } catch (...) {
        statement.reset();
        throw;
    }
    statement.reset();
}

} // namespace

void TRecordLocks::lock(const QString &tableName, qint64 recordId)
{
    SqlConnection &db = database_.connection();
    const HeldKey key = heldKey(database_, tableName, recordId);
    // Already held here: only the count rises, with no database work; two datasets locking record
    // 7 give a count of 2.
    if (const auto held = heldLocks().find(key); held != heldLocks().end() && held->second > 0) {
        ++held->second;
        return;
    }
    RecordLockStatements &statements = database_.recordLockStatements();
    // Inside the caller's transaction the check and the entry already go in together.
    std::optional<SqlTransaction> transaction;
    // A transaction of its own only when the caller has none, committed at the end, so the check
    // and the insert go in together.
    if (!db.inTransaction())
        transaction.emplace(db);
    // Two programs locking at once take turns: the second sees the first one's lock.
    db.serialize(QStringLiteral("kv_locks"));
    SqlStatement &holder = *statements.holderOf;
    holder.reset();
    holder.bindAll({tableName, recordId});
    try {
        if (holder.step()) {
            const QString user = holder.text(0);
            const Holder other = readHolder(database_, holder, 1);
            // A row of this program, or of a holder judged dead, is overwritten below.
            if (!isOwn(other) && holderAlive(database_, other))
                throw EDatabaseError(QStringLiteral("Record locked by another user.\r\nTable: %1\r\nUser: %2")
                                         .arg(tableName, user));
        }
    } catch (...) {
        // The read statement is reset on every path, so it is ready for the next lock.
        holder.reset();
        throw;
    }
    holder.reset();
    // Any row left on the record is cleared first; the insert would otherwise collide on table and
    // record.
    run(*statements.clear, {tableName, recordId});
    run(*statements.take,
        QVariantList{tableName, recordId, TSession::Session().userName()} + statements.ownHolder);
    if (transaction)
        transaction->commit();
    // Set only after the insert and commit succeed, so a throw leaves no count.
    heldLocks()[key] = 1;
}

void TRecordLocks::unlock(const QString &tableName, qint64 recordId)
{
    const HeldKey key = heldKey(database_, tableName, recordId);
    auto it = heldLocks().find(key);
    // Not held by this process: there is nothing to release.
    if (it == heldLocks().end())
        return;
    if (--it->second > 0)
        return;
    heldLocks().erase(it);
    RecordLockStatements &statements = database_.recordLockStatements();
    // ownHolder's first two values are host and pid, matching the release statement's last two
    // placeholders.
    run(*statements.release, {tableName, recordId, statements.ownHolder.at(0), statements.ownHolder.at(1)});
}

void TRecordLocks::unlockAll()
{
    const QString file = databaseFile(database_);
    for (auto it = heldLocks().begin(); it != heldLocks().end();) {
        // Only this database file's counts are dropped, all at once; other files' stay.
        if (std::get<0>(it->first) == file)
            it = heldLocks().erase(it);
        else
            ++it;
    }
    // Removes every row of this host and pid, also those whose counts were above one.
    SqlStatement::execute(database_, QStringLiteral("DELETE FROM kv_locks WHERE host = ? AND pid = ?"),
                          {hostName(), ownPid()});
}

void TRecordLocks::clearStaleLocks()
{
    // By their sessions every host's entries can be judged; without, only this host's.
    SqlConnection &db = database_.connection();
    const QString session = db.sessionColumn();
    // A session column means entries carry session ids, so other hosts' entries can be judged too.
    const bool server = !session.isEmpty();
    SqlStatement list(
        db, QStringLiteral("SELECT DISTINCT %1 FROM kv_locks%2")
                .arg(holderColumns(database_), server ? QString() : QStringLiteral(" WHERE host = ?")));
    // Without sessions only this host's entries are read, as another host's process cannot be
    // checked from here.
    if (!server)
        list.bind(1, hostName());
    QList<Holder> stale;
    while (list.step()) {
        const Holder holder = readHolder(database_, list, 0);
        if (!isOwn(holder) && !holderAlive(database_, holder))
            stale.append(holder);
    }
    // Reading finishes before the deletes on the same table.
    list.reset();
    // With sessions the delete also matches the session id, so only the dead session's entries go,
    // not others under the same host and pid.
    for (const Holder &holder : std::as_const(stale))
        SqlStatement::execute(
            db,
            server ? QStringLiteral("DELETE FROM kv_locks WHERE host = ? AND pid = ? AND %1 = ?").arg(session)
                   : QStringLiteral("DELETE FROM kv_locks WHERE host = ? AND pid = ?"),
            server ? QVariantList{holder.host, holder.pid, holder.session}
                   : QVariantList{holder.host, holder.pid});
}

QString TRecordLocks::lockedBy(const QString &tableName, qint64 recordId)
{
    // No row converts to an empty string, as does an entry without a user name.
    return SqlStatement::scalar(
               database_,
               QStringLiteral("SELECT user_name FROM kv_locks WHERE table_name = ? AND record_id = ?"),
               {tableName, recordId})
        .toString();
}

QSet<qint64> TRecordLocks::lockedRecords(const QString &tableName)
{
    SqlConnection &db = database_.connection();
    // Programs that lock take turns on this name: holding it, no new entry appears.
    if (db.inTransaction())
        db.serialize(QStringLiteral("kv_locks"));
    // Without a caller's transaction no turn is taken, so the set shows the table only at the
    // moment it is read.
    SqlStatement select(db, QStringLiteral("SELECT record_id FROM kv_locks WHERE table_name = ?"));
    select.bind(1, tableName);
    QSet<qint64> records;
    while (select.step())
        records.insert(select.int64(0));
    return records;
}

} // namespace kv
