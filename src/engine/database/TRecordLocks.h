#pragma once

#include <QSet>
#include <QString>
#include <QVariantList>
#include <memory>

namespace kv {

class SqlStatement;
class TDatabase;

// The statements of the record locks on one connection, prepared once: a walk that
// edits many records takes and releases a lock for each. The database holds them.
struct RecordLockStatements {
    explicit RecordLockStatements(TDatabase &database);
    ~RecordLockStatements();
    RecordLockStatements(const RecordLockStatements &) = delete;
    RecordLockStatements &operator=(const RecordLockStatements &) = delete;

    // This program as the lock table names it: host, process, start[, server session].
    QVariantList ownHolder;
    std::unique_ptr<SqlStatement> holderOf; // table, record -> user and holder columns
    std::unique_ptr<SqlStatement> clear;    // table, record
    std::unique_ptr<SqlStatement> take;     // table, record, user, own holder
    std::unique_ptr<SqlStatement> release;  // table, record, host, process
};

// Record locks shared by every program that uses a database folder: a lock table in
// the database file names the table, record, user, host and process. Locks of this
// program are released on Post/Cancel/Close and when the database closes; a lock left
// by a program on this host that no longer runs is cleared.
class TRecordLocks {
public:
    explicit TRecordLocks(TDatabase &database);

    // Throws EDatabaseError "Record locked by another user.\r\nTable: T\r\nUser: NAME".
    void lock(const QString &tableName, qint64 recordId);
    void unlock(const QString &tableName, qint64 recordId);
    // Removes every lock of this process (program end, database close).
    void unlockAll();
    // Removes locks of processes on this host that no longer run.
    void clearStaleLocks();
    // The lock holder's user name, or empty when the record is free.
    QString lockedBy(const QString &tableName, qint64 recordId);
    // The user name of another program that holds a lock on a record of the table ("?"
    // when it gave none), or empty when none does; stale locks are cleared first.
    QString tableLockedBy(const QString &tableName);
    // The records of a table that have an entry in the lock table, whoever wrote it (this
    // program, another one, or one that no longer runs): a walk over many records asks
    // once and takes only these through lock(), which judges each entry. Inside a
    // transaction the answer holds until it ends: no program takes a lock meanwhile.
    QSet<qint64> lockedRecords(const QString &tableName);

    static void ensureLockTable(TDatabase &database);

    // Whether the program that wrote host, process id and start time still runs (a
    // program on another host is taken to run: only it can clear its own entries).
    static bool ownerAlive(const QString &host, qint64 pid, qint64 started);
    // This program: host name, process id and start time as the lock table holds them.
    static QString ownHost();
    static qint64 ownProcessId();
    static qint64 ownProcessStartTime();

    // Who wrote an entry of the lock or session table. On a database server an entry
    // also names the server session of the program that wrote it, and it is alive while
    // that session is connected (from any host): a crashed workstation's entries are void
    // at once.
    struct Holder {
        QString host;
        qint64 pid = 0;
        qint64 started = -1;
        qint64 session = 0;
    };
    // The holder columns of the database's tables ("host, pid, started[, session]").
    static QString holderColumns(TDatabase &database);
    // The holder read from a statement's columns first, first + 1, ...
    static Holder readHolder(TDatabase &database, const SqlStatement &statement, int first);
    // This program as a holder, its values in the order of holderColumns.
    static QVariantList ownHolderValues(TDatabase &database);
    // Whether this program (this process, through any connection) wrote the entry.
    static bool isOwn(const Holder &holder);
    static bool holderAlive(TDatabase &database, const Holder &holder);
    // The extra column definitions of the lock and session tables on a server.
    static QString serverColumns(TDatabase &database);

private:
    TDatabase &database_;
};

} // namespace kv
