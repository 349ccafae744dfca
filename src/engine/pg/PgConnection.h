#pragma once

#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

struct pg_conn;
struct pg_result;

namespace kv {

// The rows of one answered statement. Values come typed by their column's type: integers
// as qint64, floating point and numeric as double, booleans, dates as QDate, timestamps
// as QDateTime, byte strings as QByteArray, everything else as text; SQL null as a null
// QVariant.
class PgResult {
public:
    explicit PgResult(pg_result *result);
    ~PgResult();
    PgResult(const PgResult &) = delete;
    PgResult &operator=(const PgResult &) = delete;
    PgResult(PgResult &&other) noexcept;
    PgResult &operator=(PgResult &&other) noexcept;

    int rowCount() const;
    int columnCount() const;
    QString columnName(int column) const;
    QVariant value(int row, int column) const;
    bool isNull(int row, int column) const;
    // The server's text of a value (valid while the result lives) and its column's type
    // number, for readers that parse many values themselves.
    const char *text(int row, int column, int &bytes) const;
    enum class Kind { Integer, Real, Boolean, Text, Other };
    Kind columnKind(int column) const;
    // Rows changed by an INSERT, UPDATE or DELETE.
    qint64 affectedRows() const;

private:
    pg_result *result_;
};

// One connection to a PostgreSQL database, opened from a libpq connection URI
// ("postgresql://host/database", "postgresql:///database?host=/run/socket"). The URI
// never carries a password: libpq takes it from the user's ~/.pgpass or a PGSERVICE
// entry, so it is never stored in the alias file nor shown in a message.
// Statements take their values as bound parameters ($1, $2, ...), never as SQL text.
// Failures throw EDatabaseError with the engine's messages (see PgErrors).
class PgConnection {
public:
    explicit PgConnection(const QString &uri);
    ~PgConnection();
    PgConnection(const PgConnection &) = delete;
    PgConnection &operator=(const PgConnection &) = delete;

    // Whether an alias value names a server database rather than a folder.
    static bool isServerUri(const QString &aliasValue);
    // Throws EDatabaseError when a server address is not one libpq can read.
    static void checkAddress(const QString &address);
    // The URI as messages show it: scheme, host and database, without user options.
    static QString displayName(const QString &uri);
    // The URI as libpq reads it: the scheme in the small letters it requires, so that
    // every address the program takes for a server's is one to libpq too.
    static QString libpqUri(const QString &uri);
    // Any text with the password of every database address in it masked
    // ("postgresql://kv:***@host", "password=***"), for messages.
    static QString maskPasswords(const QString &text);

    PgResult query(const QString &sql, const QVariantList &params = {});
    void execute(const QString &sql, const QVariantList &params = {});
    // Runs several statements without parameters (the program's own SQL only).
    void executeScript(const QString &sql);
    // First column of the first row (null when there is no row).
    QVariant scalar(const QString &sql, const QVariantList &params = {});
    // COPY ... FROM STDIN: copyIn starts it, copyData sends rows in COPY's text format
    // (any number of whole or partial lines per call), copyEnd ends it; copyAbort ends it
    // as failed, the rows sent undone. A row the server refuses throws from copyEnd (or
    // an earlier copyData) with the server's message; refused then names the refused
    // line (counted from 1; 0 when unknown) and the column the server named.
    struct CopyRefusal {
        qint64 line = 0;
        QString column;
    };
    void copyIn(const QString &sql);
    void copyData(const QByteArray &data, CopyRefusal *refused = nullptr);
    void copyEnd(CopyRefusal *refused = nullptr);
    void copyAbort() noexcept;
    static QString quoteIdentifier(const QString &name);

    // A lock on a number that the server holds for this connection until it is released
    // or the connection ends (a crashed workstation's locks end with its connection).
    bool tryAdvisoryLock(qint64 key);
    void advisoryUnlock(qint64 key);

    // The server's process serving this connection.
    int serverProcessId() const;
    bool isOpen() const;
    pg_conn *handle() const { return conn_; }

private:
    pg_result *run(const QString &sql, const QVariantList &params);

    pg_conn *conn_ = nullptr;
    QString name_;
};

// BEGIN ... COMMIT on a server connection; rolls back unless committed. Nests as
// savepoints, like the SQLite transaction.
class PgTransaction {
public:
    explicit PgTransaction(PgConnection &connection);
    ~PgTransaction();
    PgTransaction(const PgTransaction &) = delete;
    PgTransaction &operator=(const PgTransaction &) = delete;
    void commit();

private:
    PgConnection &connection_;
    QString savepoint_;
    bool done_ = false;
};

} // namespace kv
