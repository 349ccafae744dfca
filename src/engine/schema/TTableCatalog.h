#pragma once

#include "engine/schema/TTableDef.h"
#include "engine/storage/SqlConnection.h"

#include <QStringList>

namespace kv {

class TDatabase;

// The tables of one database and their definitions. Definitions are kept in the
// catalogue tables of the database file next to the data, so types, sizes, minimum
// checks, defaults, language driver and master rules survive every run.
class TTableCatalog {
public:
    explicit TTableCatalog(TDatabase &database);

    bool tableExists(const QString &tableName) const;
    // Whether the catalogue of a storage opened for reading only lists the table.
    static bool catalogued(SqlConnection &connection, const QString &tableName);
    QStringList tableNames() const;
    // The stored definition; throws EDatabaseError "Table does not exist: NAME".
    TTableDef definition(const QString &tableName) const;
    // Creates the table (one transaction); throws when it already exists.
    void createTable(const TTableDef &definition);
    // Removes table, definition, indexes and its record locks.
    void deleteTable(const QString &tableName);
    qint64 recordCount(const QString &tableName) const;

    // Secondary indexes (names as created), for upgrades that remove old ones.
    QStringList indexNames(const QString &tableName) const;
    // The fields of a secondary index in their order; empty when there is no such index.
    QStringList indexFields(const QString &tableName, const QString &indexName) const;
    void addIndex(const QString &tableName, const QString &indexName, const QStringList &fields);
    void deleteIndex(const QString &tableName, const QString &indexName);

    // Rewrites the table under a new definition in one transaction. newFieldSource[i]
    // names the old field whose values the new field i takes over (empty: none, the
    // field starts empty or with its default). Record identities are kept, so
    // bookmarks and locks stay valid. Used by TRestructure.
    void rebuildTable(const TTableDef &newDefinition, const QStringList &newFieldSource);

    // While one lives, rebuilds of tables on this database change only the definitions;
    // each changed table is rewritten once, with all its changes, when it is flushed
    // (flushRebuilds) or the batch ends. Reads of the records of a table with pending
    // changes must flush it first. A batch that ends by an exception writes nothing: the
    // caller's transaction then rolls the definitions back too.
    class RebuildBatch {
    public:
        explicit RebuildBatch(TDatabase &database);
        ~RebuildBatch();
        RebuildBatch(const RebuildBatch &) = delete;
        RebuildBatch &operator=(const RebuildBatch &) = delete;
        // Rewrites the tables with pending changes (one table, or all for an empty name).
        void flush(const QString &tableName = QString());
        // Every record of the table gets this value in the field: within the pending
        // rewrite of the table when it has one, otherwise at once.
        void fillField(const QString &tableName, const QString &fieldName, const QVariant &value);

    private:
        TDatabase &database_;
    };

    // The catalogue tables are created on first use.
    static void ensureCatalog(TDatabase &database);
    // Name of the SQLite table that holds the records of a table.
    static QString storageName(const QString &tableName);

private:
    // Throws when a catalogued field is not a column of the stored table.
    void checkColumnsPresent(const TTableDef &definition, const QList<SqlConnection::Column> &columns) const;
    TDatabase &database_;
};

} // namespace kv
