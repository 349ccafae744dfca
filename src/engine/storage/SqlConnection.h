#pragma once

#include "engine/storage/TFieldType.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

namespace kv {

class SqlRowSink;

// One value of a row as the storage holds it, without a QVariant: a number, or text as
// UTF-8 bytes that stay valid until the cursor moves on.
struct SqlCell {
    enum Type { Null, Integer, Real, Text };
    Type type = Null;
    qint64 integer = 0;
    double real = 0;
    const char *utf8 = nullptr;
    int bytes = 0;
};

// One prepared statement of a storage backend. Parameters are written "?" in the SQL
// and bound by position (1-based); values never become SQL text.
class SqlCursor {
public:
    virtual ~SqlCursor() = default;
    virtual void bind(int index, const QVariant &value) = 0;
    // Runs the statement on its first call; true while a row is available.
    virtual bool step() = 0;
    // Ready to run again; the bindings are cleared.
    virtual void reset() = 0;
    virtual int columnCount() const = 0;
    virtual QString columnName(int column) const = 0;
    virtual QVariant value(int column) const = 0;
    virtual qint64 int64(int column) const { return value(column).toLongLong(); }
    virtual bool isNull(int column) const { return value(column).isNull(); }
    virtual QString text(int column) const { return value(column).toString(); }

    // A value of the current row as the storage holds it, for readers and copiers of many
    // values (a walk's pages, a copy of every record) without a QVariant per value; a
    // text read this way (or a byte value, as Text) lasts until the next step or cell.
    virtual void cell(int column, SqlCell &out)
    {
        const QVariant value = this->value(column);
        out = SqlCell{};
        if (value.isNull())
            return;
        switch (value.typeId()) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            out.type = SqlCell::Integer;
            out.integer = value.toLongLong();
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            out.type = SqlCell::Real;
            out.real = value.toDouble();
            break;
        default:
            cellText_ =
                value.typeId() == QMetaType::QByteArray ? value.toByteArray() : value.toString().toUtf8();
            out.type = SqlCell::Text;
            out.utf8 = cellText_.constData();
            out.bytes = int(cellText_.size());
        }
    }
    // Hands the values of every row a step reads to sink (nullptr: to none). True when the
    // storage hands them over during the step itself, which the read's select list asks
    // for (SqlConnection::sinkColumns); false when they are read from the row after it.
    virtual bool sinkRows(SqlRowSink *sink)
    {
        Q_UNUSED(sink)
        return false;
    }

private:
    QByteArray cellText_;
};

// A connection to one storage: the SQLite file of a database folder, or a database on a
// PostgreSQL server. Everything the engine asks of its storage goes through here, so
// the datasets above work the same on both.
class SqlConnection {
public:
    enum class Backend { Sqlite, Postgres };

    virtual ~SqlConnection() = default;
    virtual Backend backend() const = 0;

    // Throws EDatabaseError with the engine's message when the SQL is wrong.
    virtual std::unique_ptr<SqlCursor> prepare(const QString &sql) = 0;

    // Transactions: begin() starts one, or a savepoint inside the one running.
    virtual bool inTransaction() const = 0;
    virtual void begin() = 0;
    virtual void commit() = 0;
    // Never throws: used while unwinding.
    virtual void rollback() noexcept = 0;

    // Rows changed by the last INSERT, UPDATE or DELETE.
    virtual qint64 changes() const = 0;
    // Whether the storage sorts the rows of this query itself (no index gives its order).
    virtual bool sorts(const QString &sql) = 0;
    // How messages name this storage (a file path, or server and database; never a
    // password).
    virtual QString displayName() const = 0;
    // One text per storage, the same for every connection to it.
    virtual QString storageKey() const = 0;

    // Runs an INSERT and returns the record number of the new row.
    virtual qint64 insertRow(const QString &sql, const QVariantList &params) = 0;

    // The SQL that differs between the storages. Every table has a record number column
    // "rowid" (SQLite's own, a column of its own on the server).
    // A column as an ORDER BY or index term; texts in the tables' order (case and
    // accents aside, leading numbers by value, see WesternCollation).
    virtual QString orderTerm(const QString &quotedColumn, bool text) const = 0;
    // A text column equal to a parameter in that order: "... = ?", answered by the index.
    virtual QString orderEquals(const QString &quotedColumn) const = 0;
    // A text column's order term between the bounds of a typed prefix (parameters: the
    // prefix twice).
    virtual QString prefixRange(const QString &quotedColumn) const = 0;
    virtual QString columnType(TFieldType type) const = 0;
    // The column type of a catalogue column that holds a value of any field type (a
    // default): empty where each value keeps its own type.
    virtual QString anyValueColumnType() const = 0;
    // The records a walk reads per page where every page costs a round trip to the storage;
    // 0 where pages cost no more than their rows (a file in the program's own process).
    virtual int walkPageRecords() const { return 0; }
    // Whether an index orders rows of equal values by their record number by itself (then
    // an index need not name it to give a whole order).
    virtual bool indexesEndInRecordNumber() const { return true; }
    // The select list of a read whose rows go to a row sink (SqlRowSink): the record number,
    // then the columns (quoted names), which the sink receives as its columns 0, 1, ...
    virtual QString sinkColumns(const QStringList &quotedColumns) const
    {
        return (QStringList{QStringLiteral("rowid")} + quotedColumns).join(QLatin1String(", "));
    }
    // The parameters, from 1 on, that those columns take; the read's own follow them.
    virtual int sinkParameters() const { return 0; }
    // Column definitions every table starts with (the record number on the server).
    virtual QString rowIdColumn() const = 0;
    // The collation clause of catalogue names, which ignore case.
    virtual QString caseInsensitive() const = 0;

    // The storage's own catalogue.
    // The stored name of a table, found without regard to case; empty when there is none.
    virtual QString storedTableName(const QString &name) = 0;
    // Tables other than the engine's own, by name.
    virtual QStringList tableNames() = 0;
    virtual bool hasIndex(const QString &name) = 0;
    // Indexes of a table whose names begin with prefix.
    virtual QStringList indexNames(const QString &table, const QString &prefix) = 0;
    struct Column {
        QString name;
        QString declaredType;
        bool primaryKey = false;
    };
    virtual QList<Column> columns(const QString &table) = 0;
    // What the catalogue holds on a table, as opening it reads it.
    struct TableEntry {
        QString storedName; // empty: no such table
        bool catalogued = false;
        QString catalogueName; // the name as catalogued

        int primaryKeyCount = 0;
        QString languageDriver;
        struct Field {
            QString name;
            QString type;
            qint64 size = 0;
            bool required = false;
            QVariant minValue;
            QVariant defaultValue;
        };
        QList<Field> fields;
        QList<Column> columns;          // of the stored table
        QList<QStringList> masterRules; // detail table, master fields, detail fields (';'-separated)
    };
    // Reads the entry in one statement where that saves the storage round trips (a
    // server); false when the caller reads it piece by piece. The catalogue tables exist.
    virtual bool readTableEntry(const QString &table, TableEntry &entry)
    {
        Q_UNUSED(table)
        Q_UNUSED(entry)
        return false;
    }
    // Whether the catalogue tables were found or made on this connection already.
    bool catalogueKnown = false;
    // The master rules: a key change or delete of a master record with detail records
    // fails with SqlErrors::MasterRuleMessage. Dropped and added together.
    virtual void dropMasterRules() = 0;
    virtual void addMasterRule(int number, const QString &master, const QString &detail,
                               const QStringList &masterFields, const QStringList &detailFields) = 0;
    // Writes every row still to come from rows (a cursor on this or another storage whose
    // columns are columns, in that order; quoted names) into table, inside the running
    // transaction, the fastest way the storage has: one prepared INSERT on SQLite, COPY
    // on a server. progress, when given, hears the number of rows written so far every
    // few thousand rows. All or nothing: a row the storage refuses throws EDatabaseError
    // "TABLE, record N: reason" (N counted from 1 in the cursor's order) and the table is
    // as it was before the call. Returns the number of rows written.
    virtual qint64 writeRows(const QString &table, const QStringList &columns, SqlCursor &rows,
                             const std::function<void(qint64)> &progress = {}) = 0;
    // The same for the records of the table of that name in source, in the order of
    // their record numbers. Between two SQLite files the records go over inside SQLite.
    virtual qint64 copyRows(SqlConnection &source, const QString &table, const QStringList &columns,
                            const std::function<void(qint64)> &progress = {});
    // After records were copied into a table with their record numbers.
    virtual void recordNumbersCopied(const QString &table) { Q_UNUSED(table) }

    // Inside a transaction: waits until no other connection's transaction holds the same
    // name, and holds it until this transaction ends. (A SQLite transaction that writes
    // holds the whole file already.)
    virtual void serialize(const QString &name) { Q_UNUSED(name) }

    // Where the storage knows its connections as sessions (a server): the column that
    // names the session in the engine's lock and session tables (empty where there are
    // none), this connection's session, and whether another one is still connected. An
    // entry of a session that has gone is void, from whichever host it was written;
    // without sessions only the program that wrote an entry can tell.
    virtual QString sessionColumn() const { return QString(); }
    virtual qint64 sessionId() const { return 0; }
    virtual bool sessionAlive(qint64 sessionId) { return sessionId != 0; }
};

} // namespace kv
