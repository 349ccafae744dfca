#pragma once

#include "engine/database/TDatabase.h"
#include "engine/pg/PgSqlConnection.h"
#include "engine/storage/SqlStatement.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QSysInfo>
#include <QThread>
#include <memory>

namespace kv::test {

// Another program that works on a database: beside a folder a running process, on a
// server a connected session. Its entries in the lock and session tables count as alive
// until end().
class OtherProgram {
public:
    explicit OtherProgram(TDatabase &database) : database_(database) {}
    ~OtherProgram() { end(); }
    OtherProgram(const OtherProgram &) = delete;
    OtherProgram &operator=(const OtherProgram &) = delete;

    void start()
    {
        if (server()) {
            session_ = std::make_unique<PgSqlConnection>(database_.directory());
            pid_ = 4'000'000 + session_->sessionId() % 1'000'000; // never this process
            return;
        }
        process_.start(QStringLiteral("sleep"), {QStringLiteral("60")});
        process_.waitForStarted();
        pid_ = process_.processId();
    }
    void end()
    {
        if (session_) {
            // The server ends the closed session's backend a moment after the client has
            // gone; until then its advisory lock keeps its records locked. Wait for that,
            // as a colleague's program that just closed is gone for good only then.
            const qint64 session = session_->sessionId();
            session_.reset();
            QDeadlineTimer limit(30000);
            while (database_.connection().sessionAlive(session) && !limit.hasExpired())
                QThread::msleep(10);
        }
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished();
        }
    }
    // Writes its lock of a record, as it does when it edits the record.
    void lock(const QString &table, qint64 recordId, const QString &user,
              const QString &host = QSysInfo::machineHostName())
    {
        SqlStatement::execute(
            database_,
            QStringLiteral("INSERT INTO kv_locks (table_name, record_id, user_name, host, pid, "
                           "started%1) VALUES (?, ?, ?, ?, ?, NULL%2)")
                .arg(server() ? QStringLiteral(", session") : QString(),
                     server() ? QStringLiteral(", ?") : QString()),
            withSession({table, recordId, user, host, pid_}));
    }
    // Writes its entry among the programs that have the database open.
    void enter(const QString &user)
    {
        SqlStatement::execute(database_,
                              QStringLiteral("INSERT INTO kv_sessions (host, pid, started, user_name%1) "
                                             "VALUES (?, ?, NULL, ?%2)")
                                  .arg(server() ? QStringLiteral(", session") : QString(),
                                       server() ? QStringLiteral(", ?") : QString()),
                              withSession({QSysInfo::machineHostName(), pid_, user}));
    }

private:
    bool server() const { return database_.connection().sessionId() != 0; }
    QVariantList withSession(QVariantList values) const
    {
        if (server())
            values.append(session_ ? session_->sessionId() : 0);
        return values;
    }

    TDatabase &database_;
    std::unique_ptr<PgSqlConnection> session_;
    QProcess process_;
    qint64 pid_ = 0;
};

} // namespace kv::test
