#pragma once

#include "engine/storage/SqlConnection.h"

#include <QMap>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace kv {

// A prepared SQLite statement (see SqlCursor). handle() lets the engine's own fast
// readers step it without the virtual calls.
class SqliteCursor final : public SqlCursor {
public:
    SqliteCursor(sqlite3 *db, const QString &sql);
    ~SqliteCursor() override;
    SqliteCursor(const SqliteCursor &) = delete;
    SqliteCursor &operator=(const SqliteCursor &) = delete;

    void bind(int index, const QVariant &value) override;
    bool step() override;
    void reset() override;
    int columnCount() const override;
    QString columnName(int column) const override;
    QVariant value(int column) const override;
    qint64 int64(int column) const override;
    bool isNull(int column) const override;
    QString text(int column) const override;
    void cell(int column, SqlCell &out) override;
    bool sinkRows(SqlRowSink *sink) override;
    sqlite3_stmt *handle() const { return stmt_; }

private:
    sqlite3 *db_;
    sqlite3_stmt *stmt_ = nullptr;
};

// How the program opens a SQLite database file (SqliteConnection::open).
enum class SqliteOpen {
    Existing,     // to read and write; read-only when the file or its folder cannot be written
    Create,       // the same, making the file when there is none
    ReadOnly,     // to read; in a folder that cannot be written, as the file stands on disk
    ReadOnlyLive, // to read with every committed change, also those in the write-ahead log
    Blank,        // to read and write as it is: the empty target of a copy
};

// The SQLite file of a database folder, over an open sqlite3 handle that it closes at
// the end unless the caller keeps it (owns false).
class SqliteConnection final : public SqlConnection {
public:
    // The one way the program opens a database file: double-quoted words are names, one
    // busy timeout, the program's collation and functions. nullptr with the reason in
    // failure when the file cannot be opened as a database.
    static std::unique_ptr<SqliteConnection> open(const QString &file, SqliteOpen how, QString &failure);

    explicit SqliteConnection(sqlite3 *db, bool owns = true);
    ~SqliteConnection() override;
    SqliteConnection(const SqliteConnection &) = delete;
    SqliteConnection &operator=(const SqliteConnection &) = delete;

    Backend backend() const override { return Backend::Sqlite; }
    std::unique_ptr<SqlCursor> prepare(const QString &sql) override;
    bool inTransaction() const override;
    void begin() override;
    void commit() override;
    void rollback() noexcept override;
    qint64 changes() const override;
    bool sorts(const QString &sql) override;
    QString displayName() const override;
    QString storageKey() const override { return displayName(); }
    qint64 insertRow(const QString &sql, const QVariantList &params) override;

    QString orderTerm(const QString &quotedColumn, bool text) const override;
    QString orderEquals(const QString &quotedColumn) const override;
    QString prefixRange(const QString &quotedColumn) const override;
    QString columnType(TFieldType type) const override;
    QString anyValueColumnType() const override { return QString(); }
    QString sinkColumns(const QStringList &quotedColumns) const override;
    int sinkParameters() const override { return 1; }
    QString rowIdColumn() const override { return QString(); }
    QString caseInsensitive() const override { return QStringLiteral("COLLATE NOCASE"); }

    QString storedTableName(const QString &name) override;
    QStringList tableNames() override;
    bool hasIndex(const QString &name) override;
    QStringList indexNames(const QString &table, const QString &prefix) override;
    QList<Column> columns(const QString &table) override;
    void dropMasterRules() override;
    void addMasterRule(int number, const QString &master, const QString &detail,
                       const QStringList &masterFields, const QStringList &detailFields) override;
    qint64 writeRows(const QString &table, const QStringList &columns, SqlCursor &rows,
                     const std::function<void(qint64)> &progress) override;
    qint64 copyRows(SqlConnection &source, const QString &table, const QStringList &columns,
                    const std::function<void(qint64)> &progress) override;

    // Opened for reading only (see SqliteOpen).
    bool readOnly() const { return readOnly_; }
    // Copies every page of this database into the empty file at path, while others may
    // keep working; the copy has no write-ahead log. Messages name the copy target.
    // Throws Exception.
    void copyTo(const QString &path, const QString &target);
    // "ok", or what SQLite's quick check finds wrong with the file.
    QString quickCheck();

    sqlite3 *handle() const { return db_; }

private:
    // The schema name under which the file at path is attached for copying from it.
    QString attachCopySource(const QString &path);
    void detachCopySources() noexcept;

    sqlite3 *db_;
    bool owns_;
    bool readOnly_ = false;
    // Files attached to copy from, by path: their schema names. They stay attached until
    // the transaction that reads them ends (SQLite cannot detach them before).
    QMap<QString, QString> copySources_;
    // Per begin() still open: whether it is a savepoint inside an outer transaction.
    std::vector<bool> nested_;
};

} // namespace kv
