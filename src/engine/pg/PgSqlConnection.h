#pragma once

#include "engine/pg/PgConnection.h"
#include "engine/storage/SqlConnection.h"

#include <vector>

namespace kv {

// A cultivar database on a PostgreSQL server as the engine's storage (see SqlConnection).
// Every table has a record number column "rowid"; the tables' order of texts is the
// server function kv_we, a byte key that orders as WesternCollation does, with the
// prefix bounds kv_prefix_low/kv_prefix_high and kv_match beside it. The functions are
// made in the database at the first connection of a program.
class PgSqlConnection final : public SqlConnection {
public:
    // Opens the server database the URI names. Throws EDatabaseError when it cannot be
    // reached or used (with the server's reason; never with a password).
    explicit PgSqlConnection(const QString &uri);
    ~PgSqlConnection() override;

    Backend backend() const override { return Backend::Postgres; }
    std::unique_ptr<SqlCursor> prepare(const QString &sql) override;
    bool inTransaction() const override;
    void begin() override;
    void commit() override;
    void rollback() noexcept override;
    qint64 changes() const override { return changes_; }
    bool sorts(const QString &sql) override;
    QString displayName() const override { return name_; }
    QString storageKey() const override { return uri_; }
    qint64 insertRow(const QString &sql, const QVariantList &params) override;

    QString orderTerm(const QString &quotedColumn, bool text) const override;
    QString orderEquals(const QString &quotedColumn) const override;
    QString prefixRange(const QString &quotedColumn) const override;
    QString columnType(TFieldType type) const override;
    // A value of any type is kept as its text.
    QString anyValueColumnType() const override { return QStringLiteral("text"); }
    // Fewer, longer pages: a walk reads only the fields it uses, so a long page stays small.
    int walkPageRecords() const override { return 2048; }
    bool indexesEndInRecordNumber() const override { return false; }
    QString rowIdColumn() const override;
    QString caseInsensitive() const override { return QStringLiteral("COLLATE kv_nocase"); }

    QString storedTableName(const QString &name) override;
    QStringList tableNames() override;
    bool hasIndex(const QString &name) override;
    QStringList indexNames(const QString &table, const QString &prefix) override;
    QList<Column> columns(const QString &table) override;
    bool readTableEntry(const QString &table, TableEntry &entry) override;
    void dropMasterRules() override;
    void addMasterRule(int number, const QString &master, const QString &detail,
                       const QStringList &masterFields, const QStringList &detailFields) override;
    void recordNumbersCopied(const QString &table) override;
    qint64 writeRows(const QString &table, const QStringList &columns, SqlCursor &rows,
                     const std::function<void(qint64)> &progress) override;

    void serialize(const QString &name) override;
    QString sessionColumn() const override { return QStringLiteral("session"); }
    qint64 sessionId() const override { return session_; }
    bool sessionAlive(qint64 sessionId) override;

    // Runs a statement written with "?" parameters; used by the cursors.
    PgResult run(const QString &sql, const QVariantList &params);
    // The statement with the server's numbered parameters ($1, $2, ...) for "?" and "?N".
    static QString numberedParameters(const QString &sql);

private:
    void ensureServerFunctions();
    // This connection's number among the program's sessions on the server, held as an
    // advisory lock while it lives.
    qint64 takeSessionNumber();

    PgConnection connection_;
    QString uri_;
    QString name_;
    qint64 session_ = 0;
    qint64 changes_ = 0;
    // Per begin() still open: the savepoint's name, empty for the transaction itself.
    std::vector<QString> savepoints_;
    int savepointCount_ = 0;
    // The indexes of the table whose catalogue entry was read last, until the next statement.
    QStringList indexesRead_;
};

} // namespace kv
