#include "engine/pg/PgSqlConnection.h"

#include "engine/storage/SqlErrors.h"
#include "engine/storage/SqlStatement.h"
#include "platform/core/Exceptions.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>

#include <charconv>
#include <cstdlib>
#include <limits>
#include <optional>

namespace kv {

namespace {

// The advisory lock space of the program's sessions: each connection holds the lock
// (SessionLocks, its session number) while it lives.
constexpr qint64 SessionLocks = 0x4B56;

// Raise the number when a server function below changes: databases made with an earlier
// edition get the functions anew.
constexpr int FunctionsEdition = 2;

// The texts as WesternCollation folds them: NFKD, accents dropped, the letters it spells
// out, lower case. The sort key puts the number a text starts with first (by value,
// padded), then the folded rest, then the text's own bytes, so that texts equal when
// folded keep a fixed order and equal keys mean equal texts.
const char *const ServerFunctions = R"SQL(
CREATE OR REPLACE FUNCTION kv_fold(t text) RETURNS text LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE AS $kv$
BEGIN
  IF t ~ '^[\x01-\x7f]*$' THEN RETURN lower(t COLLATE "C"); END IF;
  RETURN lower(
  replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(
  regexp_replace(normalize(t, NFKD), '[\u0300-\u036f\u1ab0-\u1aff\u1dc0-\u1dff\u20d0-\u20ff\ufe20-\ufe2f]', '', 'g'),
  'ß', 'ss'), 'æ', 'ae'), 'Æ', 'ae'), 'œ', 'oe'), 'Œ', 'oe'), 'ø', 'o'), 'Ø', 'o'), 'đ', 'd'), 'Đ', 'd'),
  'ł', 'l'), 'Ł', 'l'), 'þ', 'th'), 'Þ', 'th') COLLATE "und-x-icu");
END
$kv$;
CREATE OR REPLACE FUNCTION kv_we(t text) RETURNS bytea LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE AS $kv$
DECLARE
  f text := kv_fold(t);
  d text := substring(f from '^[0-9]+');
  n text;
BEGIN
  IF d IS NOT NULL THEN
    n := ltrim(d, '0');
    IF n = '' THEN n := '0'; END IF;
    IF length(n) < 40 THEN n := lpad(n, 40, '0'); END IF;
    f := n || substr(f, length(d) + 1);
  END IF;
  RETURN convert_to(f, 'UTF8') || '\x01'::bytea || convert_to(t, 'UTF8');
END
$kv$;
CREATE OR REPLACE FUNCTION kv_prefix_low(p text) RETURNS bytea LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $kv$
SELECT convert_to(kv_fold(coalesce(p, '')), 'UTF8')
$kv$;
CREATE OR REPLACE FUNCTION kv_prefix_high(p text) RETURNS bytea LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $kv$
SELECT convert_to(kv_fold(coalesce(p, '')), 'UTF8') || '\xff'::bytea
$kv$;
CREATE OR REPLACE FUNCTION kv_match(v text, p text, flags integer) RETURNS boolean LANGUAGE sql IMMUTABLE
PARALLEL SAFE AS $kv$
SELECT CASE
  WHEN flags & 1 = 1 AND flags & 2 = 2 THEN starts_with(kv_fold(coalesce(v, '')), kv_fold(coalesce(p, '')))
  WHEN flags & 1 = 1 THEN kv_fold(coalesce(v, '')) = kv_fold(coalesce(p, ''))
  WHEN flags & 2 = 2 THEN starts_with(coalesce(v, ''), coalesce(p, ''))
  ELSE coalesce(v, '') = coalesce(p, '') END
$kv$;
DO $kv$ BEGIN
  IF NOT EXISTS (SELECT 1 FROM pg_collation WHERE collname = 'kv_nocase'
                 AND collnamespace = current_schema()::regnamespace) THEN
    CREATE COLLATION kv_nocase (provider = icu, locale = 'und-u-ks-level2', deterministic = false);
  END IF;
END $kv$;
)SQL";

class PgCursor final : public SqlCursor {
public:
    PgCursor(PgSqlConnection &connection, const QString &sql) : connection_(connection), sql_(sql) {}

    void bind(int index, const QVariant &value) override
    {
        if (index < 1)
            throw EDatabaseError(QStringLiteral("Parameter %1 out of range").arg(index));
        if (params_.size() < index)
            params_.resize(index);
        params_[index - 1] = value;
    }
    bool step() override
    {
        if (!result_) {
            result_.emplace(connection_.run(sql_, params_));
            row_ = -1;
        }
        return ++row_ < result_->rowCount();
    }
    void reset() override
    {
        result_.reset();
        params_.clear();
    }
    int columnCount() const override { return result_ ? result_->columnCount() : 0; }
    QString columnName(int column) const override
    {
        return result_ ? result_->columnName(column) : QString();
    }
    QVariant value(int column) const override
    {
        if (!result_ || row_ < 0 || row_ >= result_->rowCount() || column >= result_->columnCount())
            return QVariant();
        return result_->value(row_, column);
    }
    void cell(int column, SqlCell &out) override
    {
        out = SqlCell{};
        if (!result_ || row_ < 0 || row_ >= result_->rowCount() || column >= result_->columnCount() ||
            result_->isNull(row_, column))
            return;
        int bytes = 0;
        const char *text = result_->text(row_, column, bytes);
        switch (result_->columnKind(column)) {
        case PgResult::Kind::Integer:
            out.type = SqlCell::Integer;
            out.integer = std::strtoll(text, nullptr, 10);
            break;
        case PgResult::Kind::Real:
            out.type = SqlCell::Real;
            out.real = QByteArray::fromRawData(text, bytes).toDouble();
            break;
        case PgResult::Kind::Boolean:
            out.type = SqlCell::Integer;
            out.integer = text[0] == 't' ? 1 : 0;
            break;
        case PgResult::Kind::Text:
            out.type = SqlCell::Text;
            out.utf8 = text;
            out.bytes = bytes;
            break;
        case PgResult::Kind::Other:
            SqlCursor::cell(column, out);
        }
    }

private:
    PgSqlConnection &connection_;
    QString sql_;
    QVariantList params_;
    std::optional<PgResult> result_;
    int row_ = -1;
};

QString q(const QString &name)
{
    return SqlStatement::quoteIdentifier(name);
}

// One value of the current row in COPY's text format: \\N for null; in a text the
// backslash and the characters that end a value or a line escaped.
void appendCopyValue(QByteArray &line, SqlCursor &rows, int column)
{
    char number[32];
    SqlCell cell;
    rows.cell(column, cell);
    switch (cell.type) {
    case SqlCell::Null:
        line += "\\N";
        return;
    case SqlCell::Integer: {
        const auto end = std::to_chars(number, number + sizeof number, cell.integer).ptr;
        line.append(number, end - number);
        return;
    }
    case SqlCell::Real: {
        // The shortest text that reads back as exactly the same number.
        const auto end = std::to_chars(number, number + sizeof number, cell.real).ptr;
        line.append(number, end - number);
        return;
    }
    case SqlCell::Text:
        break;
    }
    const char *from = cell.utf8;
    const char *const end = from + cell.bytes;
    for (const char *at = from; at != end; ++at) {
        const char c = *at;
        if (c != '\\' && c != '\t' && c != '\n' && c != '\r')
            continue;
        line.append(from, at - from);
        line += '\\';
        line += c == '\t' ? 't' : c == '\n' ? 'n' : c == '\r' ? 'r' : '\\';
        from = at + 1;
    }
    line.append(from, end - from);
}

bool changesData(const QString &sql)
{
    const QString head = sql.trimmed().left(8).toUpper();
    return !head.startsWith(QLatin1String("SELECT")) && !head.startsWith(QLatin1String("WITH"));
}

} // namespace

PgSqlConnection::PgSqlConnection(const QString &uri)
    : connection_(uri), uri_(uri), name_(PgConnection::displayName(uri))
{
    if (connection_.scalar(QStringLiteral("SELECT current_setting('server_encoding')")).toString() !=
        QLatin1String("UTF8"))
        throw EDatabaseError(QStringLiteral("Cannot open database %1: the server database must use the UTF8 "
                                            "encoding (createdb -E UTF8)")
                                 .arg(name_));
    session_ = takeSessionNumber();
    ensureServerFunctions();
}

qint64 PgSqlConnection::takeSessionNumber()
{
    // Not the server's process number: a restarted server hands the same numbers out
    // again, and a crashed program's locks would then count as held by a live session.
    // A random number that no live session holds and no lock or session entry left in
    // the database names cannot be mistaken for an earlier holder.
    QStringList tables;
    for (const QString &table : {QStringLiteral("kv_locks"), QStringLiteral("kv_sessions")})
        if (connection_
                .scalar(QStringLiteral("SELECT 1 FROM pg_attribute WHERE attrelid = to_regclass($1) AND "
                                       "attname = 'session' AND NOT attisdropped"),
                        {table})
                .isValid())
            tables << table;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const qint64 number = QRandomGenerator::system()->bounded(1, std::numeric_limits<qint32>::max());
        // Held while this connection lives: other programs see our locks as alive by it.
        if (!connection_.scalar(QStringLiteral("SELECT pg_try_advisory_lock($1, $2)"), {SessionLocks, number})
                 .toBool())
            continue;
        bool named = false;
        for (const QString &table : std::as_const(tables))
            named = named || connection_
                                 .scalar(QStringLiteral("SELECT 1 FROM %1 WHERE session = $1 LIMIT 1")
                                             .arg(PgConnection::quoteIdentifier(table)),
                                         {number})
                                 .isValid();
        if (!named)
            return number;
        connection_.execute(QStringLiteral("SELECT pg_advisory_unlock($1, $2)"), {SessionLocks, number});
    }
    throw EDatabaseError(QStringLiteral("Cannot open database %1: no free session number").arg(name_));
}

PgSqlConnection::~PgSqlConnection() = default;

void PgSqlConnection::ensureServerFunctions()
{
    const QString marker = QStringLiteral("kv_functions_%1").arg(FunctionsEdition);
    if (connection_.scalar(QStringLiteral("SELECT to_regprocedure($1)"), {marker + QStringLiteral("()")})
            .isValid())
        return;
    PgTransaction transaction(connection_);
    // Two programs starting at once make the functions one after the other.
    connection_.execute(QStringLiteral("SELECT pg_advisory_xact_lock($1, 0)"), {SessionLocks});
    connection_.executeScript(QString::fromUtf8(ServerFunctions));
    connection_.execute(QStringLiteral("CREATE OR REPLACE FUNCTION %1() RETURNS integer LANGUAGE sql "
                                       "IMMUTABLE AS 'SELECT %2'")
                            .arg(q(marker))
                            .arg(FunctionsEdition));
    transaction.commit();
}

QString PgSqlConnection::numberedParameters(const QString &sql)
{
    QString out;
    out.reserve(sql.size() + 16);
    int next = 0;
    QChar quote;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        if (!quote.isNull()) {
            out += c;
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == u'\'' || c == u'"') {
            quote = c;
            out += c;
            continue;
        }
        if (c != u'?') {
            out += c;
            continue;
        }
        qsizetype end = i + 1;
        while (end < sql.size() && sql.at(end).isDigit())
            ++end;
        int number = ++next;
        if (end > i + 1) {
            number = sql.mid(i + 1, end - i - 1).toInt();
            next = std::max(next - 1, number);
        }
        out += u'$' + QString::number(number);
        i = end - 1;
    }
    return out;
}

PgResult PgSqlConnection::run(const QString &sql, const QVariantList &params)
{
    // Any statement may change the indexes.
    indexesRead_.clear();
    const QString numbered = numberedParameters(sql);
    // A failed statement ends a server transaction; in the engine's transactions a
    // failed change is undone alone, as SQLite does, so the caller can go on.
    const bool guarded = inTransaction() && changesData(sql);
    if (guarded)
        connection_.execute(QStringLiteral("SAVEPOINT kv_statement"));
    try {
        PgResult result = connection_.query(numbered, params);
        changes_ = result.affectedRows();
        if (guarded)
            connection_.execute(QStringLiteral("RELEASE SAVEPOINT kv_statement"));
        return result;
    } catch (const EDatabaseError &) {
        if (guarded && connection_.isOpen()) {
            try {
                connection_.execute(QStringLiteral("ROLLBACK TO SAVEPOINT kv_statement"));
                connection_.execute(QStringLiteral("RELEASE SAVEPOINT kv_statement"));
            } catch (const EDatabaseError &) {
            }
        }
        throw;
    }
}

std::unique_ptr<SqlCursor> PgSqlConnection::prepare(const QString &sql)
{
    return std::make_unique<PgCursor>(*this, sql);
}

bool PgSqlConnection::inTransaction() const
{
    return !savepoints_.empty();
}

void PgSqlConnection::begin()
{
    if (savepoints_.empty()) {
        connection_.execute(QStringLiteral("BEGIN"));
        savepoints_.push_back(QString());
        return;
    }
    const QString name = QStringLiteral("kv_nested_%1").arg(++savepointCount_);
    connection_.execute(QStringLiteral("SAVEPOINT ") + name);
    savepoints_.push_back(name);
}

void PgSqlConnection::commit()
{
    if (savepoints_.empty())
        return;
    const QString name = savepoints_.back();
    connection_.execute(name.isEmpty() ? QStringLiteral("COMMIT")
                                       : QStringLiteral("RELEASE SAVEPOINT ") + name);
    savepoints_.pop_back();
}

void PgSqlConnection::rollback() noexcept
{
    if (savepoints_.empty())
        return;
    const QString name = savepoints_.back();
    savepoints_.pop_back();
    try {
        if (name.isEmpty()) {
            connection_.execute(QStringLiteral("ROLLBACK"));
        } else {
            connection_.execute(QStringLiteral("ROLLBACK TO SAVEPOINT ") + name);
            connection_.execute(QStringLiteral("RELEASE SAVEPOINT ") + name);
        }
    } catch (...) {
        // A connection that is gone took its transaction with it.
    }
}

bool PgSqlConnection::sorts(const QString &)
{
    // Rows come to the engine only after the statement ran; a sort costs no early reads.
    return false;
}

qint64 PgSqlConnection::insertRow(const QString &sql, const QVariantList &params)
{
    const PgResult result = run(sql + QStringLiteral(" RETURNING rowid"), params);
    return result.rowCount() > 0 ? result.value(0, 0).toLongLong() : 0;
}

QString PgSqlConnection::orderTerm(const QString &quotedColumn, bool text) const
{
    // SQLite puts empty values first.
    return text ? QStringLiteral("kv_we(%1) NULLS FIRST").arg(quotedColumn)
                : quotedColumn + QStringLiteral(" NULLS FIRST");
}

QString PgSqlConnection::orderEquals(const QString &quotedColumn) const
{
    return QStringLiteral("kv_we(%1) = kv_we(?)").arg(quotedColumn);
}

QString PgSqlConnection::prefixRange(const QString &quotedColumn) const
{
    return QStringLiteral("(kv_we(%1) >= kv_prefix_low(?) AND kv_we(%1) < kv_prefix_high(?))")
        .arg(quotedColumn);
}

QString PgSqlConnection::columnType(TFieldType type) const
{
    switch (type) {
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftBoolean:
        return QStringLiteral("bigint");
    case TFieldType::ftCurrency:
    case TFieldType::ftFloat:
    case TFieldType::ftDate:
        return QStringLiteral("double precision");
    case TFieldType::ftString:
    case TFieldType::ftMemo:
        return QStringLiteral("text");
    }
    return QStringLiteral("text");
}

QString PgSqlConnection::rowIdColumn() const
{
    return QStringLiteral("rowid bigint GENERATED BY DEFAULT AS IDENTITY UNIQUE");
}

QString PgSqlConnection::storedTableName(const QString &name)
{
    return connection_
        .scalar(
            QStringLiteral("SELECT table_name FROM information_schema.tables WHERE table_schema = "
                           "current_schema() AND lower(table_name) = lower($1) ORDER BY table_name LIMIT 1"),
            {name})
        .toString();
}

QStringList PgSqlConnection::tableNames()
{
    const PgResult result = connection_.query(QStringLiteral(
        "SELECT table_name FROM information_schema.tables WHERE table_schema = current_schema() "
        "AND table_type = 'BASE TABLE' AND NOT starts_with(lower(table_name), 'kv_') "
        "ORDER BY table_name COLLATE \"C\""));
    QStringList names;
    for (int row = 0; row < result.rowCount(); ++row)
        names.append(result.value(row, 0).toString());
    return names;
}

bool PgSqlConnection::hasIndex(const QString &name)
{
    // Opening a table asks right after reading its catalogue entry, which named its indexes.
    if (indexesRead_.contains(name))
        return true;
    // The server keeps the first 63 bytes of a name.
    return connection_
               .scalar(
                   QStringLiteral(
                       "SELECT count(*) FROM pg_indexes WHERE schemaname = current_schema() AND "
                       "indexname = convert_from(substring(convert_to($1, 'UTF8') from 1 for 63), 'UTF8')"),
                   {name})
               .toLongLong() > 0;
}

QStringList PgSqlConnection::indexNames(const QString &table, const QString &prefix)
{
    const PgResult result = connection_.query(
        QStringLiteral(
            "SELECT indexname FROM pg_indexes WHERE schemaname = current_schema() AND tablename = $1 "
            "AND starts_with(indexname, $2)"),
        {table, prefix});
    QStringList names;
    for (int row = 0; row < result.rowCount(); ++row)
        names.append(result.value(row, 0).toString());
    return names;
}

// The columns of a stored table (its name parameter $1): name, type, whether in the primary key.
const char *const ColumnsOfTable =
    "SELECT a.attname, format_type(a.atttypid, a.atttypmod), "
    "coalesce((SELECT a.attnum = ANY (i.indkey) FROM pg_index i WHERE i.indrelid = c.oid AND "
    "i.indisprimary), false) "
    "FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid "
    "WHERE c.relnamespace = current_schema()::regnamespace AND c.relname = $1 AND a.attnum > 0 AND "
    "NOT a.attisdropped";

// A column's type in the words the catalogue knows.
QString catalogueType(const QString &type)
{
    if (type == QLatin1String("bigint") || type == QLatin1String("integer") ||
        type == QLatin1String("smallint"))
        return QStringLiteral("INTEGER");
    if (type == QLatin1String("double precision") || type == QLatin1String("real"))
        return QStringLiteral("REAL");
    if (type.startsWith(QLatin1String("character varying")))
        return QStringLiteral("VARCHAR") + type.mid(int(qstrlen("character varying")));
    return type;
}

QList<SqlConnection::Column> PgSqlConnection::columns(const QString &table)
{
    const PgResult result = connection_.query(
        QString::fromLatin1(ColumnsOfTable) + QStringLiteral(" ORDER BY a.attnum"), {table});
    QList<Column> columns;
    for (int row = 0; row < result.rowCount(); ++row)
        columns.append({result.value(row, 0).toString(), catalogueType(result.value(row, 1).toString()),
                        result.value(row, 2).toBool()});
    return columns;
}

bool PgSqlConnection::readTableEntry(const QString &table, TableEntry &entry)
{
    // One round trip instead of one per part: the stored name, the catalogue entry, its
    // fields, the stored columns and the master rules, each part as JSON.
    const QString sql = QStringLiteral(
        "WITH stored AS (SELECT c.oid, c.relname::text AS name FROM pg_class c WHERE c.relnamespace = "
        "current_schema()::regnamespace AND c.relkind IN ('r', 'p') AND lower(c.relname) = lower($1) "
        "ORDER BY c.relname LIMIT 1) "
        "SELECT (SELECT name FROM stored), "
        "(SELECT json_build_array(table_name, primary_key_count, language_driver) FROM kv_tables WHERE "
        "table_name = $1), "
        "(SELECT json_agg(json_build_array(name, type, size, required, min_value, default_value) ORDER BY "
        "position) FROM kv_fields WHERE table_name = $1), "
        "(SELECT json_agg(json_build_array(a.attname, format_type(a.atttypid, a.atttypmod), "
        "coalesce((SELECT a.attnum = ANY (i.indkey) FROM pg_index i WHERE i.indrelid = a.attrelid AND "
        "i.indisprimary), false)) ORDER BY a.attnum) FROM pg_attribute a WHERE a.attrelid = (SELECT oid "
        "FROM stored) AND a.attnum > 0 AND NOT a.attisdropped), "
        "(SELECT json_agg(json_build_array(detail_table, master_fields, detail_fields)) FROM kv_master_rules "
        "WHERE master_table = $1), "
        "(SELECT json_agg(i.relname::text) FROM pg_index x JOIN pg_class i ON i.oid = x.indexrelid WHERE "
        "x.indrelid = (SELECT oid FROM stored))");
    const PgResult result = connection_.query(sql, {table});
    entry = TableEntry{};
    indexesRead_.clear();
    if (result.rowCount() == 0 || result.isNull(0, 0))
        return true;
    entry.storedName = result.value(0, 0).toString();
    auto array = [&](int column) {
        return result.isNull(0, column)
                   ? QJsonArray()
                   : QJsonDocument::fromJson(result.value(0, column).toString().toUtf8()).array();
    };
    const QJsonArray catalogued = array(1);
    entry.catalogued = !catalogued.isEmpty();
    entry.catalogueName = catalogued.at(0).toString();
    entry.primaryKeyCount = catalogued.at(1).toInt();
    entry.languageDriver = catalogued.at(2).toString();
    for (const QJsonValue &value : array(2)) {
        const QJsonArray field = value.toArray();
        entry.fields.append({field.at(0).toString(), field.at(1).toString(), qint64(field.at(2).toDouble()),
                             field.at(3).toDouble() != 0,
                             field.at(4).isNull() ? QVariant() : QVariant(field.at(4).toDouble()),
                             field.at(5).isNull() ? QVariant() : QVariant(field.at(5).toString())});
    }
    for (const QJsonValue &value : array(3)) {
        const QJsonArray column = value.toArray();
        entry.columns.append(
            {column.at(0).toString(), catalogueType(column.at(1).toString()), column.at(2).toBool()});
    }
    for (const QJsonValue &value : array(4)) {
        const QJsonArray rule = value.toArray();
        entry.masterRules.append({rule.at(0).toString(), rule.at(1).toString(), rule.at(2).toString()});
    }
    for (const QJsonValue &value : array(5))
        indexesRead_.append(value.toString());
    return true;
}

void PgSqlConnection::dropMasterRules()
{
    const PgResult result = connection_.query(
        QStringLiteral("SELECT p.oid::regprocedure::text FROM pg_proc p WHERE p.pronamespace = "
                       "current_schema()::regnamespace AND starts_with(p.proname, 'kv_rule:')"));
    for (int row = 0; row < result.rowCount(); ++row)
        run(QStringLiteral("DROP FUNCTION IF EXISTS %1 CASCADE").arg(result.value(row, 0).toString()), {});
}

void PgSqlConnection::addMasterRule(int number, const QString &master, const QString &detail,
                                    const QStringList &masterFields, const QStringList &detailFields)
{
    QStringList match;
    QStringList changed;
    QStringList columns;
    for (int i = 0; i < masterFields.size(); ++i) {
        match.append(QStringLiteral("d.%1 IS NOT DISTINCT FROM OLD.%2")
                         .arg(q(detailFields.at(i)), q(masterFields.at(i))));
        changed.append(QStringLiteral("OLD.%1 IS DISTINCT FROM NEW.%1").arg(q(masterFields.at(i))));
        columns.append(q(masterFields.at(i)));
    }
    QString message = SqlErrors::MasterRuleMessage;
    message.replace(QLatin1Char('\''), QLatin1String("''"));
    const QString function = q(QStringLiteral("kv_rule:%1").arg(number));
    run(QStringLiteral("CREATE FUNCTION %1() RETURNS trigger LANGUAGE plpgsql AS $kv$ BEGIN "
                       "IF EXISTS (SELECT 1 FROM %2 AS d WHERE %3) THEN "
                       "RAISE EXCEPTION USING ERRCODE = '23503', MESSAGE = '%4'; END IF; "
                       "IF TG_OP = 'DELETE' THEN RETURN OLD; END IF; RETURN NEW; END $kv$")
            .arg(function, q(detail), match.join(QLatin1String(" AND ")), message),
        {});
    run(QStringLiteral(
            "CREATE TRIGGER %1 BEFORE UPDATE OF %2 ON %3 FOR EACH ROW WHEN (%4) EXECUTE FUNCTION %5()")
            .arg(q(QStringLiteral("kv_rule:update:%1").arg(number)), columns.join(QLatin1String(", ")),
                 q(master), changed.join(QLatin1String(" OR ")), function),
        {});
    run(QStringLiteral("CREATE TRIGGER %1 BEFORE DELETE ON %2 FOR EACH ROW EXECUTE FUNCTION %3()")
            .arg(q(QStringLiteral("kv_rule:delete:%1").arg(number)), q(master), function),
        {});
}

void PgSqlConnection::recordNumbersCopied(const QString &table)
{
    // The next new record follows the highest number copied.
    run(QStringLiteral(
            "SELECT setval(pg_get_serial_sequence(?, 'rowid'), coalesce(max(rowid), 0) + 1, false) "
            "FROM %1")
            .arg(q(table)),
        {q(table)});
}

qint64 PgSqlConnection::writeRows(const QString &table, const QStringList &columns, SqlCursor &rows,
                                  const std::function<void(qint64)> &progress)
{
    constexpr qsizetype ChunkSize = 1 << 16;
    const int count = int(columns.size());
    begin();
    qint64 written = 0;
    PgConnection::CopyRefusal refused;
    try {
        connection_.copyIn(
            QStringLiteral("COPY %1 (%2) FROM STDIN").arg(q(table), columns.join(QLatin1String(", "))));
        try {
            QByteArray chunk;
            chunk.reserve(ChunkSize + 4096);
            while (rows.step()) {
                for (int c = 0; c < count; ++c) {
                    if (c > 0)
                        chunk += '\t';
                    appendCopyValue(chunk, rows, c);
                }
                chunk += '\n';
                ++written;
                if (chunk.size() >= ChunkSize) {
                    connection_.copyData(chunk, &refused);
                    chunk.resize(0);
                }
                if (progress && written % 4096 == 0)
                    progress(written);
            }
            connection_.copyData(chunk, &refused);
        } catch (...) {
            connection_.copyAbort();
            throw;
        }
        connection_.copyEnd(&refused);
        commit();
    } catch (const EDatabaseError &e) {
        rollback();
        QString where = table;
        if (refused.line > 0)
            where += QStringLiteral(", record %1").arg(refused.line);
        if (!refused.column.isEmpty())
            where += QStringLiteral(" (%1)").arg(refused.column);
        throw EDatabaseError(QStringLiteral("%1: %2").arg(where, e.message()));
    } catch (...) {
        rollback();
        throw;
    }
    if (progress)
        progress(written);
    return written;
}

void PgSqlConnection::serialize(const QString &name)
{
    run(QStringLiteral("SELECT pg_advisory_xact_lock(hashtext(?))"), {name});
}

bool PgSqlConnection::sessionAlive(qint64 sessionId)
{
    if (sessionId == session_)
        return true;
    if (sessionId <= 0)
        return false;
    // Free only when the session holding it has gone.
    if (!connection_.scalar(QStringLiteral("SELECT pg_try_advisory_lock($1, $2)"), {SessionLocks, sessionId})
             .toBool())
        return true;
    connection_.execute(QStringLiteral("SELECT pg_advisory_unlock($1, $2)"), {SessionLocks, sessionId});
    return false;
}

} // namespace kv
