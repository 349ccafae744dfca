#pragma once

#include <QString>

namespace kv {

class TDatabase;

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

    static void ensureLockTable(TDatabase &database);

    // Whether the program that wrote host, process id and start time still runs (a
    // program on another host is taken to run: only it can clear its own entries).
    static bool ownerAlive(const QString &host, qint64 pid, qint64 started);
    // This program: host name, process id and start time as the lock table holds them.
    static QString ownHost();
    static qint64 ownProcessId();
    static qint64 ownProcessStartTime();

    // The same for the entries of one database: on a database server the process is the
    // server session of this program's connection, and an entry is alive while its
    // session is connected (on any host), so a crashed workstation's entries are void at
    // once.
    static qint64 processIdIn(TDatabase &database);
    static bool holderAlive(TDatabase &database, const QString &host, qint64 pid, qint64 started);

private:
    TDatabase &database_;
};

} // namespace kv
