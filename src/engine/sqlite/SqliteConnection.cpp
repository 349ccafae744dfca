/*
 * Connects the engine to SQLite. SqliteCursor wraps one prepared statement, turning QVariant and
 * SqlCell values into SQLite storage classes and back, and throwing EDatabaseError through
 * SqliteErrors when a call fails. SqliteConnection opens a file in one of the SqliteOpen modes,
 * falling back to read-only where writing is refused. It also writes the SQL fragments that use
 * the program's collation, reads the schema, builds the master-rule triggers and copies records in
 * bulk. Each begin() must be matched by commit() or rollback(): the nested_ stack makes inner
 * calls savepoints. Files attached by copyRows stay attached until the outermost transaction ends.
 */
#include "engine/sqlite/SqliteConnection.h"

#include "engine/sqlite/SqlFunctions.h"
#include "engine/sqlite/SqliteErrors.h"
#include "engine/storage/SqlErrors.h"
#include "engine/storage/SqlStatement.h"
#include "platform/core/Exceptions.h"

#include <QFileInfo>
#include <QUrl>
#include <algorithm>
#include <limits>

#include <sqlite3.h>

namespace kv {

// The statement is prepared once, with SQLITE_PREPARE_PERSISTENT as a hint that it will be kept
// and stepped many times. A prepare failure throws with the connection's message, so no cursor is
// left holding a statement that failed to prepare.
SqliteCursor::SqliteCursor(sqlite3 *db, const QString &sql) : db_(db)
{
    const QByteArray utf8 = sql.toUtf8();
    const int rc = sqlite3_prepare_v3(db, utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT,
                                      &stmt_, nullptr);
    if (rc != SQLITE_OK)
        SqliteErrors::raise(db, rc);
}

SqliteCursor::~SqliteCursor()
{
    // The cursor owns the statement and finalizes it here, which is why copying is deleted.
    sqlite3_finalize(stmt_);
}

// Parameter indexes are 1-based, as in SQLite. The variant's type picks the storage class the
// value is bound with.
void SqliteCursor::bind(int index, const QVariant &value)
{
    int rc = SQLITE_OK;
    // An invalid or null variant binds SQL NULL.
    if (!value.isValid() || value.isNull()) {
        rc = sqlite3_bind_null(stmt_, index);
    } else {
        switch (value.typeId()) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Long:
            // Every integer kind, bool included, widens to a 64-bit integer, so true binds as 1.
            rc = sqlite3_bind_int64(stmt_, index, value.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(stmt_, index, value.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            // SQLITE_TRANSIENT makes SQLite copy the bytes at once, which is needed because bytes
            // is a local that ends with this case.
            rc = sqlite3_bind_blob64(stmt_, index, bytes.constData(), sqlite3_uint64(bytes.size()),
                                     SQLITE_TRANSIENT);
            break;
        }
        default: {
            // Any other type, dates included, binds as its QVariant::toString() text in UTF-8,
            // with the same transient copy.
            const QByteArray utf8 = value.toString().toUtf8();
            rc = sqlite3_bind_text64(stmt_, index, utf8.constData(), sqlite3_uint64(utf8.size()),
                                     SQLITE_TRANSIENT, SQLITE_UTF8);
        }
        }
    }
    if (rc != SQLITE_OK)
        SqliteErrors::raise(db_, rc);
}

// Returns true while a row is ready and false once the statement is done; any other result throws.
bool SqliteCursor::step()
{
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // The extended code and message are read first. The statement is then reset so the cursor can
    // be stepped again after the caller catches the error.
    const int extended = sqlite3_extended_errcode(db_);
    const QString message = QString::fromUtf8(sqlite3_errmsg(db_));
    sqlite3_reset(stmt_);
    SqliteErrors::raise(extended, message);
}

void SqliteCursor::reset()
{
    // Rewinds the statement, and clear_bindings sets every parameter back to NULL, so a value from
    // the last run cannot reach the next one.
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

int SqliteCursor::columnCount() const
{
    return sqlite3_column_count(stmt_);
}

QString SqliteCursor::columnName(int column) const
{
    return QString::fromUtf8(sqlite3_column_name(stmt_, column));
}

QVariant SqliteCursor::value(int column) const
{
    // Maps the storage class of this row's value: INTEGER gives qint64, FLOAT gives double, TEXT
    // gives QString, BLOB gives QByteArray, and NULL gives an invalid QVariant.
    switch (sqlite3_column_type(stmt_, column)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(stmt_, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(stmt_, column));
    case SQLITE_TEXT:
        return QVariant(text(column));
    case SQLITE_BLOB:
        // The blob pointer is fetched before its byte count, the order SQLite needs for the count
        // to match the returned data.
        return QVariant(QByteArray(static_cast<const char *>(sqlite3_column_blob(stmt_, column)),
                                   sqlite3_column_bytes(stmt_, column)));
    default:
        return QVariant();
    }
}

qint64 SqliteCursor::int64(int column) const
{
    return sqlite3_column_int64(stmt_, column);
}

bool SqliteCursor::isNull(int column) const
{
    return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

QString SqliteCursor::text(int column) const
{
    // sqlite3_column_text is called before sqlite3_column_bytes, so the count is that of the UTF-8
    // form. The explicit length keeps any embedded zero bytes.
    const auto *chars = reinterpret_cast<const char *>(sqlite3_column_text(stmt_, column));
    return QString::fromUtf8(chars, sqlite3_column_bytes(stmt_, column));
}

// Fills out without copying. For text, utf8 points into SQLite's memory and stays valid only until
// the next step, reset or finalize of this statement. Blobs fall into the Text case and are read
// through sqlite3_column_text.
void SqliteCursor::cell(int column, SqlCell &out)
{
    switch (sqlite3_column_type(stmt_, column)) {
    case SQLITE_NULL:
        out.type = SqlCell::Null;
        break;
    case SQLITE_INTEGER:
        out.type = SqlCell::Integer;
        out.integer = sqlite3_column_int64(stmt_, column);
        break;
    case SQLITE_FLOAT:
        out.type = SqlCell::Real;
        out.real = sqlite3_column_double(stmt_, column);
        break;
    default:
        out.type = SqlCell::Text;
        out.utf8 = reinterpret_cast<const char *>(sqlite3_column_text(stmt_, column));
        out.bytes = sqlite3_column_bytes(stmt_, column);
    }
}

// Binds the sink to ?1, the first argument of every kv_row call that sinkColumns writes. The type
// string must be the one kv_row asks for, and the null destructor leaves the sink owned by the
// caller.
bool SqliteCursor::sinkRows(SqlRowSink *sink)
{
    // kv_row hands the values over inside SQLite (see SqlFunctions).
    const int rc = sqlite3_bind_pointer(stmt_, 1, sink, SqlFunctions::RowSinkPointerType, nullptr);
    if (rc != SQLITE_OK)
        SqliteErrors::raise(db_, rc);
    return true;
}

QString SqliteConnection::sinkColumns(const QStringList &quotedColumns) const
{
    // The record goes to the sink through kv_row in chunks of columns (SQLite limits the
    // arguments of a function); a read without columns still reports its records.
    QStringList chunks;
    // The condition first == 0 makes the loop run at least once. With no columns the result is
    // "rowid, kv_row(?1, rowid, 0)". Columns a and b within one chunk give "rowid, kv_row(?1,
    // rowid, 0, a, b)". The third argument is the index of the chunk's first column.
    for (qsizetype first = 0; first == 0 || first < quotedColumns.size();
         first += SqlFunctions::RowSinkChunk) {
        QString chunk = QStringLiteral("kv_row(?1, rowid, %1").arg(first);
        const qsizetype end = std::min(quotedColumns.size(), first + SqlFunctions::RowSinkChunk);
        for (qsizetype i = first; i < end; ++i)
            chunk += QStringLiteral(", ") + quotedColumns.at(i);
        chunks.append(chunk + QLatin1Char(')'));
    }
    return QStringLiteral("rowid, ") + chunks.join(QLatin1String(", "));
}

namespace {

// A word in double quotes is a name, never a text: a field the table lacks is an error
// instead of reading back as its own name.
void disableDoubleQuotedStrings(sqlite3 *db)
{
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
}

// How long a statement waits for another program's write to end before it reports the
// table busy.
constexpr int BusyTimeoutMs = 5000;

// Opens file with flags and the URI options; reading the schema proves that the file is
// a database we can use (after the pragmas, which may set the journal). Returns the
// SQLite result; db is set also on failure.
int openWith(const QString &file, int flags, const char *options, const char *pragmas, sqlite3 *&db)
{
    // The local path becomes an absolute file: URI with the options appended, such as "?mode=ro".
    // SQLITE_OPEN_URI makes SQLite read those options.
    const QByteArray uri = QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()).toEncoded() + options;
    db = nullptr;
    int rc = sqlite3_open_v2(uri.constData(), &db, flags | SQLITE_OPEN_URI, nullptr);
    if (rc == SQLITE_OK) {
        disableDoubleQuotedStrings(db);
        sqlite3_busy_timeout(db, BusyTimeoutMs);
        const QByteArray sql = QByteArray(pragmas) + "SELECT count(*) FROM sqlite_master;";
        rc = sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr);
    }
    return rc;
}

QString failureOf(sqlite3 *db, int rc)
{
    // db is null only when no handle was made: either opening was never tried and rc is still
    // SQLITE_CANTOPEN, or SQLite could not allocate a handle.
    if (db)
        return QString::fromUtf8(sqlite3_errmsg(db));
    return rc == SQLITE_CANTOPEN ? QStringLiteral("there is no database file")
                                 : QStringLiteral("out of memory");
}

} // namespace

// Each mode ends with rc and db. On failure the reason goes to failure and the handle is closed.
// On success the connection takes the handle and the program's functions are registered before it
// is returned.
std::unique_ptr<SqliteConnection> SqliteConnection::open(const QString &file, SqliteOpen how,
                                                         QString &failure)
{
    sqlite3 *db = nullptr;
    // Stays SQLITE_CANTOPEN when no attempt is made, for instance Existing on a missing file,
    // which failureOf reports as "there is no database file".
    int rc = SQLITE_CANTOPEN;
    bool readOnly = false;
    const QFileInfo info(file);
    switch (how) {
    case SqliteOpen::Existing:
    case SqliteOpen::Create: {
        const bool create = how == SqliteOpen::Create;
        if (!info.exists() && !create)
            break;
        // A file still to be created counts as writable. An existing file needs both itself and
        // its folder writable, because the write-ahead log and its index are made beside it.
        const bool writable =
            !info.exists() || (info.isWritable() && QFileInfo(info.absolutePath()).isWritable());
        if (writable) {
            // Every post is on disk when it returns: full sync of the write-ahead log.
            rc = openWith(file, SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0), "",
                          "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; ", db);
            // Only refusals meaning "cannot write here" fall back to reading. Any other failure,
            // such as a file that is not a database, is reported as it is.
            if (rc != SQLITE_READONLY && rc != SQLITE_CANTOPEN && rc != SQLITE_PERM)
                break;
            // The failed handle is closed so that db can be reused by the read-only attempts.
            sqlite3_close(db);
            db = nullptr;
        }
        // Read-only: browsing and schedules work, a change is refused by the engine.
        readOnly = true;
        [[fallthrough]];
    }
    case SqliteOpen::ReadOnly: {
        // A write-ahead log needs its index file beside the database; in a folder where
        // that cannot be made the file is read as it stands on disk.
        const char *const attempts[] = {"?mode=ro", "?mode=ro&immutable=1"};
        // The second try, with immutable=1, is kept whatever its result, so its failure is the one
        // reported.
        for (const char *options : attempts) {
            rc = openWith(file, SQLITE_OPEN_READONLY, options, "", db);
            if (rc == SQLITE_OK || options == attempts[1])
                break;
            sqlite3_close(db);
            db = nullptr;
        }
        readOnly = true;
        break;
    }
    // Unlike ReadOnly there is no immutable retry, because an immutable open would not see changes
    // that other programs commit.
    case SqliteOpen::ReadOnlyLive:
        // Every committed change counts, also those still in the write-ahead log.
        rc = openWith(file, SQLITE_OPEN_READONLY, "?mode=ro", "", db);
        readOnly = true;
        break;
    case SqliteOpen::Blank:
        rc = openWith(file, SQLITE_OPEN_READWRITE, "", "", db);
        break;
    }
    if (rc != SQLITE_OK) {
        failure = failureOf(db, rc);
        sqlite3_close(db);
        return nullptr;
    }
    auto connection = std::make_unique<SqliteConnection>(db);
    connection->readOnly_ = readOnly;
    // The tables' indexes are in the program's own collation; the datasets use its functions.
    SqlFunctions::registerAll(db);
    return connection;
}

void SqliteConnection::copyTo(const QString &path, const QString &target)
{
    QString failure;
    // Opens the existing target file with SqliteOpen::Blank, so a missing target fails here with
    // its reason.
    const std::unique_ptr<SqliteConnection> destination = open(path, SqliteOpen::Blank, failure);
    if (!destination)
        throw Exception(QStringLiteral("cannot open %1: %2").arg(path, failure));
    sqlite3_backup *backup = sqlite3_backup_init(destination->db_, "main", db_, "main");
    if (!backup)
        throw Exception(QStringLiteral("cannot copy the database to %1: %2")
                            .arg(target, QString::fromUtf8(sqlite3_errmsg(destination->db_))));
    int rc = SQLITE_OK;
    do {
        // -1 copies all remaining pages in one step. BUSY or LOCKED waits 50 ms and tries again,
        // and SQLITE_OK also loops, so the loop ends only on DONE or an error.
        rc = sqlite3_backup_step(backup, -1);
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
            sqlite3_sleep(50);
    } while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
    // The backup is finished before the result is checked, so it is freed on failure too.
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE)
        throw Exception(QStringLiteral("cannot copy the database to %1: %2")
                            .arg(target, QString::fromUtf8(sqlite3_errstr(rc))));
    // The copy stands on its own: no write-ahead log beside it.
    if (sqlite3_exec(destination->db_, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr) != SQLITE_OK)
        throw Exception(
            QStringLiteral("%1: %2").arg(target, QString::fromUtf8(sqlite3_errmsg(destination->db_))));
}

QString SqliteConnection::quickCheck()
{
    sqlite3_stmt *stmt = nullptr;
    QString result;
    // Only the first row is read: "ok" when the check passes, otherwise the first problem listed.
    // A failed prepare or step leaves the result empty, and the connection's error message is
    // returned instead.
    if (sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW)
        result = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    return result.isEmpty() ? QString::fromUtf8(sqlite3_errmsg(db_)) : result;
}

// With owns false the handle stays open after destruction, for a caller that keeps it.
SqliteConnection::SqliteConnection(sqlite3 *db, bool owns) : db_(db), owns_(owns) {}

SqliteConnection::~SqliteConnection()
{
    // sqlite3_close_v2 waits to close until every statement on the handle is finalized, so cursors
    // that outlive the connection do not make the close fail.
    if (owns_)
        sqlite3_close_v2(db_);
}

std::unique_ptr<SqlCursor> SqliteConnection::prepare(const QString &sql)
{
    return std::make_unique<SqliteCursor>(db_, sql);
}

bool SqliteConnection::inTransaction() const
{
    return !sqlite3_get_autocommit(db_);
}

// Outside a transaction this sends BEGIN IMMEDIATE and pushes false; inside one it opens a
// savepoint and pushes true. For example, begin, begin, commit, commit sends BEGIN IMMEDIATE,
// SAVEPOINT, RELEASE, COMMIT.
void SqliteConnection::begin()
{
    const bool nested = inTransaction();
    // IMMEDIATE takes the write lock at the start, so a busy file fails here, after the busy
    // timeout, rather than midway through the writes.
    SqliteCursor(db_, nested ? QStringLiteral("SAVEPOINT kv_nested") : QStringLiteral("BEGIN IMMEDIATE"))
        .step();
    nested_.push_back(nested);
}

void SqliteConnection::commit()
{
    // An empty stack counts as outermost, so a commit without a begin still sends COMMIT and
    // detaches the copy sources.
    const bool nested = !nested_.empty() && nested_.back();
    SqliteCursor(db_, nested ? QStringLiteral("RELEASE kv_nested") : QStringLiteral("COMMIT")).step();
    if (!nested_.empty())
        nested_.pop_back();
    // Attached copy sources can be detached only once no transaction reads them, so only the
    // outermost end detaches them.
    if (!nested)
        detachCopySources();
}

void SqliteConnection::rollback() noexcept
{
    const bool nested = !nested_.empty() && nested_.back();
    if (!nested_.empty())
        nested_.pop_back();
    if (nested) {
        // ROLLBACK TO undoes the savepoint's changes but leaves it open, so RELEASE follows to
        // drop it. Results are not checked because the method is noexcept.
        sqlite3_exec(db_, "ROLLBACK TO kv_nested; RELEASE kv_nested;", nullptr, nullptr, nullptr);
    } else {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        detachCopySources();
    }
}

qint64 SqliteConnection::changes() const
{
    return sqlite3_changes64(db_);
}

bool SqliteConnection::sorts(const QString &sql)
{
    // Column 3 of each plan row is its description; "USE TEMP B-TREE FOR ORDER BY" there means
    // SQLite sorts instead of reading an index in order.
    SqliteCursor plan(db_, QStringLiteral("EXPLAIN QUERY PLAN ") + sql);
    while (plan.step())
        if (plan.text(3).contains(QLatin1String("TEMP B-TREE")))
            return true;
    return false;
}

QString SqliteConnection::displayName() const
{
    // The main file's path as SQLite resolved it, also used as storageKey.
    return QString::fromUtf8(sqlite3_db_filename(db_, "main"));
}

qint64 SqliteConnection::insertRow(const QString &sql, const QVariantList &params)
{
    SqlStatement::execute(*this, sql, params);
    // The rowid of the last row inserted on this connection, which here is by the statement just
    // run.
    return sqlite3_last_insert_rowid(db_);
}

QString SqliteConnection::orderTerm(const QString &quotedColumn, bool text) const
{
    // KV_WE is the collation registered by SqlFunctions::registerAll. Text columns use it so that
    // ordering and comparison agree with the indexes built with it.
    return text ? quotedColumn + QStringLiteral(" COLLATE KV_WE") : quotedColumn;
}

QString SqliteConnection::orderEquals(const QString &quotedColumn) const
{
    return quotedColumn + QStringLiteral(" COLLATE KV_WE = ?");
}

QString SqliteConnection::prefixRange(const QString &quotedColumn) const
{
    // %1 appears twice through QString::arg, and the caller binds the same prefix to both
    // parameters.
    return QStringLiteral("(%1 COLLATE KV_WE >= kv_prefix_low(?) AND %1 COLLATE KV_WE < kv_prefix_high(?))")
        .arg(quotedColumn);
}

QString SqliteConnection::storedTableName(const QString &name)
{
    // NOCASE finds "Orders" when asked for "orders", and the stored spelling comes back. When no
    // table matches, the result is an empty string.
    return SqlStatement::scalar(
               *this,
               QStringLiteral(
                   "SELECT name FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"),
               {name})
        .toString();
}

QStringList SqliteConnection::tableNames()
{
    // ESCAPE makes the underscore literal, so only names beginning with kv_ or sqlite_ are left
    // out, and a name such as "kvx" is not.
    SqlStatement list(*this,
                      QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT "
                                     "LIKE 'kv\\_%' ESCAPE '\\' AND name NOT LIKE 'sqlite\\_%' ESCAPE "
                                     "'\\' ORDER BY name"));
    QStringList names;
    while (list.step())
        names.append(list.text(0));
    return names;
}

bool SqliteConnection::hasIndex(const QString &name)
{
    // Counts schema objects of every kind with that name, not only indexes.
    return SqlStatement::scalar(*this, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = ?"),
                                {name})
               .toInt() > 0;
}

QStringList SqliteConnection::indexNames(const QString &table, const QString &prefix)
{
    // substr compares the first prefix.size() characters exactly, case included, so prefix "kv_ix"
    // matches "kv_ix_a" but not "KV_IX_a".
    SqlStatement list(*this, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND "
                                            "tbl_name = ? AND substr(name, 1, ?) = ?"));
    list.bindAll({table, prefix.size(), prefix});
    QStringList names;
    while (list.step())
        names.append(list.text(0));
    return names;
}

QList<SqlConnection::Column> SqliteConnection::columns(const QString &table)
{
    // pk is the column's position in the primary key and 0 when the column is not part of it, so >
    // 0 marks key columns; ordering by cid keeps table order.
    SqlStatement list(*this, QStringLiteral("SELECT name, type, pk FROM pragma_table_info(?) ORDER BY cid"));
    list.bind(1, table);
    QList<Column> result;
    while (list.step())
        result.append({list.text(0), list.text(1), list.int64(2) > 0});
    return result;
}

void SqliteConnection::dropMasterRules()
{
    SqlStatement list(
        *this,
        QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'trigger' AND name LIKE 'kv_rule:%'"));
    QStringList names;
    // The names are all gathered before any trigger is dropped, so the schema does not change
    // while the listing statement still reads it.
    while (list.step())
        names.append(list.text(0));
    for (const QString &name : names)
        SqlStatement::execute(
            *this, QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(SqlStatement::quoteIdentifier(name)));
}

// Builds two triggers per rule, numbered by number. For master field ID and detail field MasterID,
// rule 3 refuses a change to ID or the deletion of a master row while a detail row has MasterID
// equal to the old ID. masterFields and detailFields must have the same length.
void SqliteConnection::addMasterRule(int number, const QString &master, const QString &detail,
                                     const QStringList &masterFields, const QStringList &detailFields)
{
    const auto q = SqlStatement::quoteIdentifier;
    QStringList match;
    QStringList changed;
    QStringList columns;
    for (int i = 0; i < masterFields.size(); ++i) {
        // IS and IS NOT treat NULL as a value, so a null key matches null details, and a change to
        // or from NULL counts as a change.
        match.append(QStringLiteral("d.%1 IS OLD.%2").arg(q(detailFields.at(i)), q(masterFields.at(i))));
        changed.append(QStringLiteral("OLD.%1 IS NOT NEW.%1").arg(q(masterFields.at(i))));
        columns.append(q(masterFields.at(i)));
    }
    QString message = SqlErrors::MasterRuleMessage;
    // Quotes are doubled because the message is placed inside a SQL string literal in RAISE.
    message.replace(QLatin1Char('\''), QLatin1String("''"));
    const QString exists = QStringLiteral("EXISTS (SELECT 1 FROM %1 AS d WHERE %2)")
                               .arg(q(detail), match.join(QLatin1String(" AND ")));
    // RAISE(ABORT) fails the statement with SQLITE_CONSTRAINT_TRIGGER, which SqliteErrors passes
    // on as this message.
    SqlStatement::execute(
        *this, QStringLiteral("CREATE TRIGGER %1 BEFORE UPDATE OF %2 ON %3 WHEN (%4) AND %5 "
                              "BEGIN SELECT RAISE(ABORT, '%6'); END")
                   .arg(q(QStringLiteral("kv_rule:update:%1").arg(number)), columns.join(QLatin1String(", ")),
                        q(master), changed.join(QLatin1String(" OR ")), exists, message));
    SqlStatement::execute(
        *this, QStringLiteral("CREATE TRIGGER %1 BEFORE DELETE ON %2 WHEN %3 "
                              "BEGIN SELECT RAISE(ABORT, '%4'); END")
                   .arg(q(QStringLiteral("kv_rule:delete:%1").arg(number)), q(master), exists, message));
}

// Inserts every row of rows into table under one begin() (a savepoint when a transaction is open).
// Any failure rolls all of them back and rethrows. Returns the number of rows written.
qint64 SqliteConnection::writeRows(const QString &table, const QStringList &columns, SqlCursor &rows,
                                   const std::function<void(qint64)> &progress)
{
    QStringList marks;
    // One ? per column, so three columns give "VALUES (?, ?, ?)". The column names are joined as
    // given, so the caller passes them ready to use.
    for (qsizetype c = 0; c < columns.size(); ++c)
        marks << QStringLiteral("?");
    SqliteCursor insert(db_, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                 .arg(SqlStatement::quoteIdentifier(table), columns.join(QLatin1String(", ")),
                                      marks.join(QLatin1String(", "))));
    sqlite3_stmt *const statement = insert.handle();
    // Between two SQLite files the values go over as SQLite holds them.
    const auto *sqliteRows = dynamic_cast<const SqliteCursor *>(&rows);
    // In both branches the first count columns of each source row are read from position 0, so the
    // source must give them in the order of columns.
    const int count = int(columns.size());
    begin();
    qint64 written = 0;
    try {
        while (rows.step()) {
            if (sqliteRows) {
                for (int c = 0; c < count; ++c)
                    sqlite3_bind_value(statement, c + 1, sqlite3_column_value(sqliteRows->handle(), c));
            } else {
                for (int c = 0; c < count; ++c)
                    insert.bind(c + 1, rows.value(c));
            }
            const int rc = sqlite3_step(statement);
            // Reset right after step so the next row can be bound. Bindings are not cleared,
            // because every column is bound again.
            sqlite3_reset(statement);
            if (rc != SQLITE_DONE)
                throw EDatabaseError(
                    QStringLiteral("%1, record %2: %3")
                        .arg(table)
                        .arg(written + 1)
                        .arg(SqliteErrors::translate(sqlite3_extended_errcode(db_),
                                                     QString::fromUtf8(sqlite3_errmsg(db_)))));
            ++written;
            // Progress is reported after every 4096 rows, and once more after the commit with the
            // total.
            if (progress && written % 4096 == 0)
                progress(written);
        }
        commit();
    } catch (...) {
        rollback();
        throw;
    }
    if (progress)
        progress(written);
    return written;
}

// The fast path needs a different SqliteConnection with a file name, rowid among the columns, and
// a successful attach. Otherwise, or when a chunk fails, the generic row-by-row copy runs.
qint64 SqliteConnection::copyRows(SqlConnection &source, const QString &table, const QStringList &columns,
                                  const std::function<void(qint64)> &progress)
{
    // Between two files SQLite moves the records itself, a few thousand per statement so
    // that progress can be told, each chunk after the record number the last one ended
    // with (the numbers are among the columns copied).
    constexpr int Chunk = 8192;
    const auto *file = dynamic_cast<const SqliteConnection *>(&source);
    const QString path = file && file != this ? file->displayName() : QString();
    // Both bare and double-quoted rowid count, because the paging below needs the copied rowids to
    // match the source's.
    const bool numbered = columns.contains(QLatin1String("rowid"), Qt::CaseInsensitive) ||
                          columns.contains(QLatin1String("\"rowid\""), Qt::CaseInsensitive);
    if (path.isEmpty() || !numbered)
        return SqlConnection::copyRows(source, table, columns, progress);
    QString schema;
    try {
        schema = attachCopySource(path);
    } catch (const EDatabaseError &) {
        return SqlConnection::copyRows(source, table, columns, progress);
    }
    const QString names = columns.join(QLatin1String(", "));
    const QString quoted = SqlStatement::quoteIdentifier(table);
    // Each run inserts the next Chunk rows by rowid after the bound value, for instance rowid >
    // 8192 LIMIT 8192 for the second chunk of a table numbered from 1.
    SqliteCursor insert(db_, QStringLiteral("INSERT INTO main.%1 (%2) SELECT %2 FROM %3.%1 WHERE rowid > ? "
                                            "ORDER BY rowid LIMIT %4")
                                 .arg(quoted, names, SqlStatement::quoteIdentifier(schema))
                                 .arg(Chunk));
    sqlite3_stmt *const statement = insert.handle();
    begin();
    qint64 written = 0;
    bool refused = false;
    try {
        // Starts below any possible rowid, so the first chunk begins with the smallest one.
        qint64 after = std::numeric_limits<qint64>::min();
        for (;;) {
            sqlite3_bind_int64(statement, 1, after);
            const int rc = sqlite3_step(statement);
            sqlite3_reset(statement);
            if (rc != SQLITE_DONE) {
                refused = true;
                break;
            }
            // Rows inserted by this chunk. With 20000 rows the chunks are 8192, 8192 and 3616; the
            // last is below Chunk and ends the loop with written 20000. With exactly 16384 rows
            // the third chunk is 0, which ends the loop without a progress call.
            const qint64 chunk = sqlite3_changes64(db_);
            written += chunk;
            if (progress && chunk > 0)
                progress(written);
            if (chunk < Chunk)
                break;
            // Because rowid is copied and the select is ordered by it, the last inserted rowid is
            // the highest of the chunk, and the next chunk starts after it.
            after = sqlite3_last_insert_rowid(db_);
        }
    } catch (...) {
        rollback();
        throw;
    }
    // The attached file stays attached until the outermost transaction ends and detachCopySources
    // runs.
    if (!refused) {
        commit();
        return written;
    }
    // Record by record, to name the one refused.
    rollback();
    // The rollback also ends the transaction opened above, so the generic copy runs writeRows in a
    // fresh one.
    return SqlConnection::copyRows(source, table, columns, progress);
}

QString SqliteConnection::attachCopySource(const QString &path)
{
    if (const auto found = copySources_.constFind(path); found != copySources_.constEnd())
        return *found;
    // The map only grows until detachCopySources clears it, so size + 1 gives an unused name,
    // kv_copy_source_1 for the first file.
    const QString schema = QStringLiteral("kv_copy_source_%1").arg(copySources_.size() + 1);
    // The path is bound as a parameter, so it needs no quoting in the SQL.
    SqlStatement::execute(
        *this, QStringLiteral("ATTACH DATABASE ? AS %1").arg(SqlStatement::quoteIdentifier(schema)), {path});
    copySources_.insert(path, schema);
    return schema;
}

void SqliteConnection::detachCopySources() noexcept
{
    // Results are not checked, since this runs from the noexcept rollback; the map is emptied
    // either way.
    for (const QString &schema : std::as_const(copySources_))
        sqlite3_exec(db_,
                     QStringLiteral("DETACH DATABASE %1")
                         .arg(SqlStatement::quoteIdentifier(schema))
                         .toUtf8()
                         .constData(),
                     nullptr, nullptr, nullptr);
    copySources_.clear();
}

// The column type that gives the stored values their affinity.
QString SqliteConnection::columnType(TFieldType type) const
{
    // Currency, Float and Date get REAL affinity, so their values are stored as floating point. A
    // type not listed falls back to TEXT.
    switch (type) {
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftBoolean:
        return QStringLiteral("INTEGER");
    case TFieldType::ftCurrency:
    case TFieldType::ftFloat:
    case TFieldType::ftDate:
        return QStringLiteral("REAL");
    case TFieldType::ftString:
    case TFieldType::ftMemo:
        return QStringLiteral("TEXT");
    }
    return QStringLiteral("TEXT");
}

} // namespace kv
