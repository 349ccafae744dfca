/*
 * Keeps table definitions in the catalogue tables kv_tables, kv_fields, kv_master_rules and
 * kv_indexes, stored beside the user tables, and turns them into SQL through an SqlConnection.
 * definition() builds a TTableDef from the catalogue, or from the stored columns when a table is
 * not catalogued. createTable, deleteTable, rebuildTable and the index methods change the storage
 * and the catalogue within one transaction. rebuildTable copies records into a new table; inside a
 * RebuildBatch, kept per connection in a static hash, only the definition changes, and a
 * field-to-column mapping builds up until flush rewrites each table once. Master rules are dropped
 * from the connection before such writes and installed again from kv_master_rules afterwards.
 */
#include "engine/schema/TTableCatalog.h"

#include "engine/database/TDatabase.h"
#include "engine/storage/SqlErrors.h"
#include "engine/storage/SqlStatement.h"
#include "platform/core/Exceptions.h"

#include <QHash>
#include <QLocale>
#include <QSet>

#include <exception>

namespace kv {

namespace {

// Every table, column, constraint and index name goes through SqlStatement::quoteIdentifier, so
// names such as "kv_index:T:I" or "required:Name" can be used as identifiers.
QString q(const QString &name)
{
    return SqlStatement::quoteIdentifier(name);
}

// Renders a value as SQL for a column DEFAULT or a batch fill. Null becomes NULL, and text is
// quoted with each quote doubled, so O'Neil gives 'O''Neil'. A boolean becomes 1 or 0, and any
// other type becomes a number in the C locale with 17 significant digits. The decimal point is
// therefore never locale-dependent, and a double reads back unchanged.
QString sqlLiteral(const TFieldDef &field, const QVariant &value)
{
    if (value.isNull())
        return QStringLiteral("NULL");
    if (isTextType(field.type)) {
        QString text = value.toString();
        text.replace(QLatin1Char('\''), QLatin1String("''"));
        return QLatin1Char('\'') + text + QLatin1Char('\'');
    }
    if (field.type == TFieldType::ftBoolean)
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    return QLocale::c().toString(value.toDouble(), 'g', 17);
}

// Opens the database on first use, so every catalogue method and RebuildBatch can be called on a
// database that is not connected yet.
SqlConnection &connectionOf(TDatabase &database)
{
    if (!database.connected())
        database.open();
    return database.connection();
}

bool storageExists(SqlConnection &db, const QString &name)
{
    // storedTableName gives an empty name for a table the storage lacks; any other answer counts
    // as present.
    return !db.storedTableName(name).isEmpty();
}

// The master rules of the catalogue, made anew after a change of any table.
void installRuleTriggers(SqlConnection &db)
{
    // Every rule is dropped first, so the connection's rules come only from kv_master_rules as it
    // is now.
    db.dropMasterRules();
    SqlStatement rules(
        db, QStringLiteral(
                "SELECT master_table, detail_table, master_fields, detail_fields FROM kv_master_rules"));
    struct Rule {
        QString master, detail;
        QStringList masterFields, detailFields;
    };
    QList<Rule> all;
    // All rules are read and the statement is reset before addMasterRule runs, so no read is left
    // open while the connection issues other statements.
    while (rules.step())
        all.append({rules.text(0), rules.text(1), rules.text(2).split(QLatin1Char(';')),
                    rules.text(3).split(QLatin1Char(';'))});
    rules.reset();
    int number = 0;
    for (const Rule &rule : all) {
        const QString master = db.storedTableName(rule.master);
        const QString detail = db.storedTableName(rule.detail);
        // A rule is skipped, and gets no number, when its master or detail table is no longer
        // stored or its field lists differ in length. With three rules where the second is
        // skipped, the others get numbers 1 and 2.
        if (master.isEmpty() || detail.isEmpty() || rule.masterFields.size() != rule.detailFields.size())
            continue;
        db.addMasterRule(++number, master, detail, rule.masterFields, rule.detailFields);
    }
}

// Builds the CREATE TABLE text in a fixed order: the connection's rowid column when it has one,
// the fields in definition order, the check constraints, and then the primary key.
QString createTableSql(SqlConnection &db, const QString &storage, const TTableDef &definition)
{
    QStringList parts;
    if (!db.rowIdColumn().isEmpty())
        parts.append(db.rowIdColumn());
    for (int i = 0; i < definition.fields.size(); ++i) {
        const TFieldDef &field = definition.fields.at(i);
        // A text field inside the key becomes NOT NULL DEFAULT '' and never takes the field's own
        // default; other fields get DEFAULT only when a default is set.
        const bool keyText = i < definition.primaryKeyCount && isTextType(field.type);
        QString column = q(field.name) + QLatin1Char(' ') + db.columnType(field.type);
        if (keyText)
            column += QStringLiteral(" NOT NULL DEFAULT ''");
        else if (!field.defaultValue.isNull())
            column += QStringLiteral(" DEFAULT ") + sqlLiteral(field, field.defaultValue);
        parts.append(column);
    }
    for (const TFieldDef &field : definition.fields) {
        // The minimum check lets null through, so an empty field passes. A minimum of 0 on field
        // Qty gives CHECK ("Qty" IS NULL OR "Qty" >= 0).
        if (field.minValue)
            parts.append(QStringLiteral("CONSTRAINT %1 CHECK (%2 IS NULL OR %2 >= %3)")
                             .arg(q(SqlErrors::minimumCheckName(field.name)), q(field.name),
                                  QLocale::c().toString(*field.minValue, 'g', 17)));
        // A number is never the empty text: only a text field needs that half.
        if (field.required)
            parts.append((isTextType(field.type)
                              ? QStringLiteral("CONSTRAINT %1 CHECK (%2 IS NOT NULL AND %2 <> '')")
                              : QStringLiteral("CONSTRAINT %1 CHECK (%2 IS NOT NULL)"))
                             .arg(q(QStringLiteral("required:") + field.name), q(field.name)));
    }
    // The key covers the first primaryKeyCount fields in field order; a count of 0 adds no PRIMARY
    // KEY clause.
    if (definition.primaryKeyCount > 0) {
        QStringList key;
        for (int i = 0; i < definition.primaryKeyCount; ++i)
            key.append(q(definition.fields.at(i).name));
        parts.append(QStringLiteral("PRIMARY KEY (%1)").arg(key.join(QLatin1String(", "))));
    }
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(q(storage), parts.join(QLatin1String(", ")));
}

// Replaces the table's rows in kv_tables, kv_fields and kv_master_rules (as master) by deleting
// and then inserting, so a new table and a changed one are written the same way. kv_indexes is
// left to the callers.
void writeDefinition(SqlConnection &db, const TTableDef &definition)
{
    SqlStatement::execute(db, QStringLiteral("DELETE FROM kv_tables WHERE table_name = ?"),
                          {definition.tableName});
    SqlStatement::execute(db, QStringLiteral("DELETE FROM kv_fields WHERE table_name = ?"),
                          {definition.tableName});
    SqlStatement::execute(db, QStringLiteral("DELETE FROM kv_master_rules WHERE master_table = ?"),
                          {definition.tableName});
    SqlStatement::execute(
        db,
        QStringLiteral("INSERT INTO kv_tables (table_name, primary_key_count, language_driver) "
                       "VALUES (?, ?, ?)"),
        {definition.tableName, definition.primaryKeyCount, definition.languageDriver});
    SqlStatement insertField(
        db, QStringLiteral("INSERT INTO kv_fields (table_name, position, name, type, size, "
                           "required, min_value, default_value) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
    // position is the field's index from 0, which is what ORDER BY position in readEntryByParts
    // uses to give the fields back in order. The one prepared insert is reset before each bind so
    // it serves every field.
    for (int i = 0; i < definition.fields.size(); ++i) {
        const TFieldDef &field = definition.fields.at(i);
        insertField.reset();
        insertField
            .bindAll({definition.tableName, i, field.name, fieldTypeName(field.type), field.size,
                      field.required ? 1 : 0, field.minValue ? QVariant(*field.minValue) : QVariant(),
                      field.defaultValue})
            .exec();
    }
    // Field lists are joined with ';', the form installRuleTriggers and definition() split again.
    for (const TMasterRule &rule : definition.masterRules)
        SqlStatement::execute(
            db,
            QStringLiteral("INSERT INTO kv_master_rules (master_table, detail_table, master_fields, "
                           "detail_fields) VALUES (?, ?, ?, ?)"),
            {definition.tableName, rule.detailTable, rule.masterFields.join(QLatin1Char(';')),
             rule.detailFields.join(QLatin1Char(';'))});
}

// Refuses a definition before any SQL runs. It rejects an empty table name, a name starting with
// kv_ (the catalogue and scratch tables) or sqlite_, no fields, a key longer than the field list,
// empty or repeated field names, and text sizes outside 1..255.
void checkDefinition(const TTableDef &definition)
{
    if (definition.tableName.trimmed().isEmpty())
        throw EDatabaseError(QStringLiteral("Table name missing"));
    if (definition.tableName.startsWith(QLatin1String("kv_"), Qt::CaseInsensitive) ||
        definition.tableName.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive))
        throw EDatabaseError(QStringLiteral("Invalid table name: %1").arg(definition.tableName));
    if (definition.fields.isEmpty())
        throw EDatabaseError(QStringLiteral("Table %1 has no fields").arg(definition.tableName));
    if (definition.primaryKeyCount > definition.fields.size())
        throw EDatabaseError(QStringLiteral("Cannot specify more fields in an index than existing fields"));
    for (int i = 0; i < definition.fields.size(); ++i) {
        const TFieldDef &field = definition.fields.at(i);
        if (field.name.trimmed().isEmpty())
            throw EDatabaseError(QStringLiteral("Field name missing in table %1").arg(definition.tableName));
        // A lookup by this field's name that lands on another position means another field already
        // carries the same name.
        if (definition.fieldPosition(field.name) != i)
            throw EDatabaseError(QStringLiteral("Duplicate field name '%1' in table %2")
                                     .arg(field.name, definition.tableName));
        // Only ftString needs a size: a size of 0 or 256 is refused, while other types are not
        // checked.
        if (field.type == TFieldType::ftString && (field.size < 1 || field.size > 255))
            throw EDatabaseError(QStringLiteral("Invalid field size for field '%1'").arg(field.name));
    }
}

// A table whose definition changed in a rebuild batch and whose records were not
// rewritten yet: the columns its records have now, and for each field of the changed
// definition the column it takes its values from (empty: none).
// A field added in a batch without a default starts empty in the existing records, as
// it would with a rewrite of its own, also when a default is given to it later.
const QString EmptyField = QStringLiteral("\x01empty");
// A field every record gets one value in: the marker, then the value as SQL.
const QString FilledField = QStringLiteral("\x02");

// stored is the definition read when the batch first changed the table; later changes in the same
// batch only rewrite sources, which stays aligned with the newest definition.
struct PendingRebuild {
    TTableDef stored;
    QStringList sources;
};

// depth counts the RebuildBatch objects alive on one connection; only the outermost one, when it
// ends, rewrites the pending tables.
struct Batch {
    int depth = 0;
    QHash<QString, PendingRebuild> tables; // by table name in upper case
};

// Batches are keyed by the connection's address, so the batches of different connections never
// mix. The entry exists from the first RebuildBatch until the outermost one is destroyed.
QHash<SqlConnection *, Batch> &batches()
{
    static QHash<SqlConnection *, Batch> all;
    return all;
}

// Writes the records of a table under a new definition: a new table filled from the
// old one's columns, then put in its place with the secondary indexes of the catalogue.
void rewriteRecords(SqlConnection &db, const TTableDef &newDefinition, const QStringList &newFieldSource,
                    const TTableDef &stored, bool withIndexes)
{
    // The storage name of the table as it is stored now; the new records are built beside it in
    // kv_rebuild.
    const QString storage = TTableCatalog::storageName(stored.tableName);
    const QString scratch = QStringLiteral("kv_rebuild");
    // Any table already named kv_rebuild is dropped first, so the CREATE never meets one.
    SqlStatement::execute(db, QStringLiteral("DROP TABLE IF EXISTS %1").arg(q(scratch)));
    SqlStatement::execute(db, createTableSql(db, scratch, newDefinition));
    // rowid is always copied, so each record keeps its record number across the rewrite.
    // recordNumbersCopied afterwards tells the connection these numbers were set explicitly.
    QStringList targets{QStringLiteral("rowid")};
    QStringList sources{QStringLiteral("rowid")};
    // Suppose the fields are [Name, Age, Note] with sources ["Name", "", EmptyField], and Note is
    // not a key. The copy becomes INSERT INTO kv_rebuild (rowid, "Name", "Note") SELECT rowid,
    // "Name", NULL, and Age takes its column default.
    for (int i = 0; i < newDefinition.fields.size(); ++i) {
        const TFieldDef &field = newDefinition.fields.at(i);
        const QString source = newFieldSource.value(i);
        const bool keyText = i < newDefinition.primaryKeyCount && isTextType(field.type);
        if (source.isEmpty())
            continue; // the column default fills it
        // An explicit NULL overrides the column default. A text key field is left out of the copy
        // instead, so its NOT NULL DEFAULT '' gives it ''.
        if (source == EmptyField) {
            if (!keyText) {
                targets.append(q(field.name));
                sources.append(QStringLiteral("NULL"));
            }
            continue;
        }
        // After the marker comes a literal from sqlLiteral, selected as a constant, so every
        // record gets the same value and the old column is not read.
        if (source.startsWith(FilledField)) {
            targets.append(q(field.name));
            sources.append(source.mid(FilledField.size()));
            continue;
        }
        const TFieldDef *from = stored.findField(source);
        if (!from)
            throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(source));
        targets.append(q(field.name));
        // A text key copied from an old column that may hold null is wrapped in coalesce(..., ''),
        // to meet the NOT NULL of a key text.
        sources.append(keyText ? QStringLiteral("coalesce(%1, '')").arg(q(from->name)) : q(from->name));
    }
    SqlStatement::execute(db, QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4")
                                  .arg(q(scratch), targets.join(QLatin1String(", ")),
                                       sources.join(QLatin1String(", ")), q(storage)));
    // The old table goes and the new one takes its name inside the caller's transaction; its
    // indexes went with it, which is why they are created again.
    SqlStatement::execute(db, QStringLiteral("DROP TABLE %1").arg(q(storage)));
    SqlStatement::execute(db, QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(q(scratch), q(storage)));
    db.recordNumbersCopied(storage);
    // rebuildTable passes false and creates the indexes itself under the updated field names;
    // flush passes true because, in a batch, rebuildTable left them out.
    if (!withIndexes)
        return;
    SqlStatement indexes(db,
                         QStringLiteral("SELECT index_name, fields FROM kv_indexes WHERE table_name = ?"));
    indexes.bind(1, stored.tableName);
    QList<QPair<QString, QStringList>> all;
    while (indexes.step())
        all.append({indexes.text(0), indexes.text(1).split(QLatin1Char(';'))});
    // All index rows are read before any CREATE INDEX runs. The storage name of each index is
    // "kv_index:<table>:<index>", and IF NOT EXISTS lets an index that is already there stay.
    for (const auto &[name, fields] : all) {
        QStringList columns;
        for (const QString &field : fields)
            columns.append(q(field));
        SqlStatement::execute(db, QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3)")
                                      .arg(q(QStringLiteral("kv_index:%1:%2").arg(stored.tableName, name)),
                                           q(storage), columns.join(QLatin1String(", "))));
    }
}

} // namespace

TTableCatalog::RebuildBatch::RebuildBatch(TDatabase &database) : database_(database)
{
    // Opens the database if needed and creates this connection's batch entry on first use; a
    // nested batch only raises the depth.
    ++batches()[&connectionOf(database)].depth;
}

TTableCatalog::RebuildBatch::~RebuildBatch()
{
    // When the database was closed in the meantime, the destructor does nothing more.
    if (!database_.connected())
        return;
    SqlConnection *db = &database_.connection();
    auto it = batches().find(db);
    if (it == batches().end())
        return;
    if (--it->depth > 0)
        return;
    // The pending rewrites run only when no exception is propagating. While unwinding nothing is
    // written, but the entry is still removed below, so the pending changes are dropped.
    if (std::uncaught_exceptions() == 0 && !it->tables.isEmpty()) {
        try {
            flush();
        } catch (const EDatabaseError &) {
            // Only reached when the caller did not flush: its transaction decides.
        }
    }
    // From here on, rebuildTable and definition() see no batch on this connection and work
    // immediately again.
    batches().remove(db);
}

void TTableCatalog::RebuildBatch::flush(const QString &tableName)
{
    SqlConnection &db = connectionOf(database_);
    auto it = batches().find(&db);
    if (it == batches().end() || it->tables.isEmpty())
        return;
    // An empty table name flushes every pending table; any other name flushes only that one,
    // looked up in upper case as the keys are stored.
    const QStringList names = tableName.isEmpty() ? it->tables.keys() : QStringList{tableName.toUpper()};
    for (const QString &name : names) {
        if (!it->tables.contains(name))
            continue;
        // The definition is read while the table still counts as pending: its stored
        // columns catch up only with the rewrite below.
        const TTableDef now = TTableCatalog(database_).definition(it->tables.value(name).stored.tableName);
        // The entry is taken out before the rewrite, so a later flush or the destructor never
        // rewrites the same table again.
        const PendingRebuild pending = it->tables.take(name);
        // Each table is rewritten in its own transaction. Rules are dropped, records are copied
        // with the indexes that rebuildTable skipped in batch mode, and the rules skipped there
        // are installed.
        SqlTransaction transaction(db);
        db.dropMasterRules();
        rewriteRecords(db, now, pending.sources, pending.stored, true);
        installRuleTriggers(db);
        transaction.commit();
    }
}

void TTableCatalog::RebuildBatch::fillField(const QString &tableName, const QString &fieldName,
                                            const QVariant &value)
{
    // Gives one field the same value in every record of the table.
    SqlConnection &db = connectionOf(database_);
    const TTableDef definition = TTableCatalog(database_).definition(tableName);
    const int position = definition.fieldPosition(fieldName);
    if (position < 0)
        throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(fieldName));
    const TFieldDef &field = definition.fields.at(position);
    auto batch = batches().find(&db);
    const QString key = definition.tableName.toUpper();
    // When the batch holds pending changes for this table, the value becomes the field's source,
    // so the single rewrite at flush writes it. Outside a batch, or for a table the batch has not
    // changed, an UPDATE runs at once.
    if (batch != batches().end() && batch->tables.contains(key)) {
        // A value of 5 for an integer field makes the source the marker followed by 5, which
        // rewriteRecords selects for every record.
        batch->tables[key].sources[position] = FilledField + sqlLiteral(field, value);
        return;
    }
    SqlStatement::execute(
        db, QStringLiteral("UPDATE %1 SET %2 = ?").arg(q(storageName(definition.tableName)), q(field.name)),
        {value});
}

TTableCatalog::TTableCatalog(TDatabase &database) : database_(database)
{
    // Every catalogue object makes sure the catalogue tables exist before any method can read
    // them.
    ensureCatalog(database);
}

void TTableCatalog::ensureCatalog(TDatabase &database)
{
    SqlConnection &db = connectionOf(database);
    // The program never removes the catalogue tables: one look per connection will do,
    // once no transaction that made them can be undone any more.
    if (db.catalogueKnown)
        return;
    // Only kv_tables is looked for: when it is stored, the other three catalogue tables are taken
    // to be stored as well.
    if (storageExists(db, QStringLiteral("kv_tables"))) {
        db.catalogueKnown = !db.inTransaction();
        return;
    }
    // Names in the catalogue use the connection's case-insensitive collation, min_value the float
    // column type, and default_value the type that holds a value of any field type.
    const QString nocase = db.caseInsensitive();
    const QString real = db.columnType(TFieldType::ftFloat);
    // Defaults of every field type.
    const QString anyValue = db.anyValueColumnType();
    // Only kv_master_rules gets the connection's rowid column, because rebuildTable updates its
    // rows by rowid.
    const QString rowId = db.rowIdColumn().isEmpty() ? QString() : db.rowIdColumn() + QStringLiteral(", ");
    // The four tables are made in one transaction, so they appear together or not at all.
    SqlTransaction transaction(db);
    SqlStatement::execute(
        db, QStringLiteral("CREATE TABLE IF NOT EXISTS kv_tables (table_name TEXT PRIMARY KEY %1, "
                           "primary_key_count INTEGER NOT NULL DEFAULT 0, language_driver TEXT)")
                .arg(nocase));
    SqlStatement::execute(
        db, QStringLiteral("CREATE TABLE IF NOT EXISTS kv_fields (table_name TEXT %1, position INTEGER, "
                           "name TEXT, type TEXT, size INTEGER, required INTEGER, min_value %2, "
                           "default_value %3, PRIMARY KEY (table_name, position))")
                .arg(nocase, real, anyValue));
    SqlStatement::execute(
        db, QStringLiteral("CREATE TABLE IF NOT EXISTS kv_master_rules (%1master_table TEXT %2, "
                           "detail_table TEXT %2, master_fields TEXT, detail_fields TEXT)")
                .arg(rowId, nocase));
    SqlStatement::execute(
        db, QStringLiteral("CREATE TABLE IF NOT EXISTS kv_indexes (table_name TEXT %1, "
                           "index_name TEXT %1, fields TEXT, PRIMARY KEY (table_name, index_name))")
                .arg(nocase));
    transaction.commit();
    db.catalogueKnown = !db.inTransaction();
}

QString TTableCatalog::storageName(const QString &tableName)
{
    // A table is stored under its own name; every storage lookup still goes through here.
    return tableName;
}

bool TTableCatalog::tableExists(const QString &tableName) const
{
    SqlConnection &db = connectionOf(database_);
    // A name starting with kv_ never counts as a user table, even though such tables are stored.
    return storageExists(db, storageName(tableName)) &&
           !tableName.startsWith(QLatin1String("kv_"), Qt::CaseInsensitive);
}

bool TTableCatalog::catalogued(SqlConnection &connection, const QString &tableName)
{
    // True when kv_tables has a row for the name, whether or not the table itself is stored.
    return SqlStatement::scalar(
               connection, QStringLiteral("SELECT count(*) FROM kv_tables WHERE table_name = ?"), {tableName})
               .toLongLong() > 0;
}

QStringList TTableCatalog::tableNames() const
{
    // The connection's list of stored table names, passed on without filtering here.
    return connectionOf(database_).tableNames();
}

void TTableCatalog::checkColumnsPresent(const TTableDef &definition,
                                        const QList<SqlConnection::Column> &columns) const
{
    // A field the catalogue lists but the table lacks would read as null or fail deep in
    // a statement; name the table and the field instead.
    QSet<QString> present;
    // Names are compared in lower case, so a column "NAME" satisfies the field "Name".
    for (const SqlConnection::Column &column : columns)
        present.insert(column.name.toLower());
    for (const TFieldDef &field : definition.fields)
        if (!present.contains(field.name.toLower()))
            throw EDatabaseError(
                QStringLiteral("Table %1 does not match its definition: field %2 is missing from the table")
                    .arg(definition.tableName, field.name));
}

namespace {

// The catalogue's entry of a table read part by part, where each read is cheap (a file).
SqlConnection::TableEntry readEntryByParts(SqlConnection &db, const QString &tableName)
{
    SqlConnection::TableEntry entry;
    entry.storedName = db.storedTableName(TTableCatalog::storageName(tableName));
    // For a table the storage lacks, the entry stays empty, and definition() then throws "Table
    // does not exist".
    if (entry.storedName.isEmpty())
        return entry;
    SqlStatement table(
        db, QStringLiteral(
                "SELECT table_name, primary_key_count, language_driver FROM kv_tables WHERE table_name = ?"));
    table.bind(1, tableName);
    // Without a catalogue row the entry stays uncatalogued with no fields; the columns are still
    // read below so definition() can describe the stored table.
    if (table.step()) {
        entry.catalogued = true;
        entry.catalogueName = table.text(0);
        entry.primaryKeyCount = int(table.int64(1));
        entry.languageDriver = table.text(2);
        SqlStatement fields(
            db, QStringLiteral("SELECT name, type, size, required, min_value, default_value FROM kv_fields "
                               "WHERE table_name = ? ORDER BY position"));
        fields.bind(1, tableName);
        while (fields.step())
            entry.fields.append({fields.text(0), fields.text(1), fields.int64(2), fields.int64(3) != 0,
                                 fields.isNull(4) ? QVariant() : QVariant(fields.value(4).toDouble()),
                                 fields.value(5)});
    }
    // The table statement is reset before the next statements run on the connection.
    table.reset();
    entry.columns = db.columns(entry.storedName);
    SqlStatement rules(
        db,
        QStringLiteral(
            "SELECT detail_table, master_fields, detail_fields FROM kv_master_rules WHERE master_table = ?"));
    rules.bind(1, tableName);
    // Rules are read for any stored table, catalogued or not, as three texts that definition()
    // splits on ';'.
    while (rules.step())
        entry.masterRules.append({rules.text(0), rules.text(1), rules.text(2)});
    return entry;
}

} // namespace

TTableDef TTableCatalog::definition(const QString &tableName) const
{
    SqlConnection &db = connectionOf(database_);
    SqlConnection::TableEntry entry;
    // readTableEntry may fetch the whole entry at once; false means the connection does not, and
    // the entry is read part by part.
    if (!db.readTableEntry(TTableCatalog::storageName(tableName), entry))
        entry = readEntryByParts(db, tableName);
    // Both a missing table and any kv_ name are refused with the same message.
    if (entry.storedName.isEmpty() || tableName.startsWith(QLatin1String("kv_"), Qt::CaseInsensitive))
        throw EDatabaseError(QStringLiteral("Table does not exist: %1").arg(tableName));
    TTableDef definition;
    if (entry.catalogued) {
        definition.tableName = entry.catalogueName;
        definition.primaryKeyCount = entry.primaryKeyCount;
        definition.languageDriver = entry.languageDriver;
        for (const SqlConnection::TableEntry::Field &stored : std::as_const(entry.fields)) {
            TFieldDef field;
            field.name = stored.name;
            // A type name in kv_fields that fieldTypeFromName does not know means the catalogue
            // cannot be read, so the definition is refused instead of guessed.
            if (!fieldTypeFromName(stored.type, field.type))
                throw EDatabaseError(QStringLiteral("Corrupt table definition of %1: field type %2")
                                         .arg(tableName, stored.type));
            field.size = int(stored.size);
            field.required = stored.required;
            if (!stored.minValue.isNull())
                field.minValue = stored.minValue.toDouble();
            field.defaultValue = stored.defaultValue;
            definition.fields.append(field);
        }
        // While a rebuild batch holds changes of this table, the definition runs ahead of
        // the stored columns until the batch rewrites the table.
        const auto batch = batches().constFind(&db);
        // The column check is skipped while a batch holds changes for the table, because the
        // stored columns then still follow the old definition.
        if (batch == batches().cend() || !batch->tables.contains(definition.tableName.toUpper()))
            checkColumnsPresent(definition, entry.columns);
    } else {
        // A table made outside the program: its columns as the storage knows them.
        definition.tableName = entry.storedName;
        for (const SqlConnection::Column &column : std::as_const(entry.columns)) {
            // The record number column is never a field.
            if (column.name == QLatin1String("rowid"))
                continue; // the server's record number
            TFieldDef field;
            field.name = column.name;
            // Only the part before '(' is matched, so "VARCHAR(40)" is looked up as "VARCHAR".
            // When fieldTypeFromName does not know a name, a name containing INT (such as BIGINT)
            // becomes ftInteger, one containing REAL becomes ftFloat, and any other becomes
            // ftMemo.
            const QString declared = column.declaredType.section(QLatin1Char('('), 0, 0);
            if (!fieldTypeFromName(declared, field.type))
                field.type =
                    declared.contains(QLatin1String("INT"), Qt::CaseInsensitive)    ? TFieldType::ftInteger
                    : declared.contains(QLatin1String("REAL"), Qt::CaseInsensitive) ? TFieldType::ftFloat
                                                                                    : TFieldType::ftMemo;
            if (field.type == TFieldType::ftString) {
                // The size is read between the parentheses: "(40)" gives 40. A declared type
                // without a positive size in parentheses gives 255, the largest size
                // checkDefinition allows.
                const QString size =
                    column.declaredType.section(QLatin1Char('('), 1).section(QLatin1Char(')'), 0, 0);
                field.size = size.toInt() > 0 ? size.toInt() : 255;
            }
            // primaryKeyCount counts every column the storage marks as part of the primary key.
            if (column.primaryKey)
                ++definition.primaryKeyCount;
            definition.fields.append(field);
        }
    }
    for (const QStringList &rule : std::as_const(entry.masterRules))
        definition.masterRules.append(TMasterRule{rule.value(0), rule.value(1).split(QLatin1Char(';')),
                                                  rule.value(2).split(QLatin1Char(';'))});
    return definition;
}

void TTableCatalog::createTable(const TTableDef &definition)
{
    // The definition is checked first and the existence check follows; only then are the storage
    // table, the catalogue rows and the master rules written, in one transaction.
    checkDefinition(definition);
    SqlConnection &db = connectionOf(database_);
    if (tableExists(definition.tableName))
        throw EDatabaseError(QStringLiteral("Table already exists: %1").arg(definition.tableName));
    SqlTransaction transaction(db);
    SqlStatement::execute(db, createTableSql(db, storageName(definition.tableName), definition));
    writeDefinition(db, definition);
    installRuleTriggers(db);
    transaction.commit();
}

void TTableCatalog::deleteTable(const QString &tableName)
{
    SqlConnection &db = connectionOf(database_);
    if (!tableExists(tableName))
        throw EDatabaseError(QStringLiteral("Table does not exist: %1").arg(tableName));
    SqlTransaction transaction(db);
    // All rules are dropped before the table goes and installed afterwards. Rules naming this
    // table as detail stay in kv_master_rules, but installRuleTriggers skips them while the detail
    // table is not stored.
    db.dropMasterRules();
    SqlStatement::execute(db, QStringLiteral("DROP TABLE %1").arg(q(storageName(tableName))));
    SqlStatement::execute(db, QStringLiteral("DELETE FROM kv_tables WHERE table_name = ?"), {tableName});
    SqlStatement::execute(db, QStringLiteral("DELETE FROM kv_fields WHERE table_name = ?"), {tableName});
    SqlStatement::execute(db, QStringLiteral("DELETE FROM kv_indexes WHERE table_name = ?"), {tableName});
    SqlStatement::execute(db, QStringLiteral("DELETE FROM kv_master_rules WHERE master_table = ?"),
                          {tableName});
    // kv_locks is optional; its rows for this table are removed only when the table is stored.
    if (storageExists(db, QStringLiteral("kv_locks")))
        SqlStatement::execute(db, QStringLiteral("DELETE FROM kv_locks WHERE table_name = ?"), {tableName});
    installRuleTriggers(db);
    transaction.commit();
}

qint64 TTableCatalog::recordCount(const QString &tableName) const
{
    SqlConnection &db = connectionOf(database_);
    if (!tableExists(tableName))
        throw EDatabaseError(QStringLiteral("Table does not exist: %1").arg(tableName));
    // Counts the stored records; a kv_ name or a missing table throws first.
    return SqlStatement::scalar(db, QStringLiteral("SELECT count(*) FROM %1").arg(q(storageName(tableName))))
        .toLongLong();
}

QStringList TTableCatalog::indexNames(const QString &tableName) const
{
    SqlConnection &db = connectionOf(database_);
    SqlStatement list(
        db, QStringLiteral("SELECT index_name FROM kv_indexes WHERE table_name = ? ORDER BY index_name"));
    list.bind(1, tableName);
    QStringList names;
    while (list.step())
        names.append(list.text(0));
    return names;
}

QStringList TTableCatalog::indexFields(const QString &tableName, const QString &indexName) const
{
    // SkipEmptyParts makes an empty fields text give an empty list rather than one empty name.
    return SqlStatement::scalar(connectionOf(database_),
                                QStringLiteral("SELECT fields FROM kv_indexes WHERE table_name = ? AND "
                                               "index_name = ?"),
                                {tableName, indexName})
        .toString()
        .split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

void TTableCatalog::addIndex(const QString &tableName, const QString &indexName, const QStringList &fields)
{
    SqlConnection &db = connectionOf(database_);
    // Reading the definition first makes an unknown table throw. Each field is resolved through
    // findField, so the index columns use the spelling of the definition, while the catalogue
    // keeps the names as given.
    const TTableDef table = definition(tableName);
    QStringList columns;
    for (const QString &field : fields) {
        const TFieldDef *def = table.findField(field);
        if (!def)
            throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(field));
        columns.append(q(def->name));
    }
    SqlTransaction transaction(db);
    // The catalogue row goes in before the index is created. kv_indexes' primary key on table and
    // index name refuses a repeated index name, and the CREATE INDEX without IF NOT EXISTS refuses
    // one too.
    SqlStatement::execute(
        db, QStringLiteral("INSERT INTO kv_indexes (table_name, index_name, fields) VALUES (?, ?, ?)"),
        {table.tableName, indexName, fields.join(QLatin1Char(';'))});
    SqlStatement::execute(db, QStringLiteral("CREATE INDEX %1 ON %2 (%3)")
                                  .arg(q(QStringLiteral("kv_index:%1:%2").arg(table.tableName, indexName)),
                                       q(storageName(table.tableName)), columns.join(QLatin1String(", "))));
    transaction.commit();
}

void TTableCatalog::deleteIndex(const QString &tableName, const QString &indexName)
{
    SqlConnection &db = connectionOf(database_);
    // An unknown table throws, while an unknown index name deletes no row and DROP INDEX IF EXISTS
    // passes, so the call succeeds.
    const TTableDef table = definition(tableName);
    SqlTransaction transaction(db);
    SqlStatement::execute(db,
                          QStringLiteral("DELETE FROM kv_indexes WHERE table_name = ? AND index_name = ?"),
                          {table.tableName, indexName});
    SqlStatement::execute(db, QStringLiteral("DROP INDEX IF EXISTS %1")
                                  .arg(q(QStringLiteral("kv_index:%1:%2").arg(table.tableName, indexName))));
    transaction.commit();
}

void TTableCatalog::rebuildTable(const TTableDef &newDefinition, const QStringList &newFieldSource)
{
    checkDefinition(newDefinition);
    SqlConnection &db = connectionOf(database_);
    const TTableDef old = definition(newDefinition.tableName);
    // Every non-empty source must name a field of the current definition; this is checked before
    // the transaction starts.
    for (const QString &source : newFieldSource)
        if (!source.isEmpty() && !old.findField(source))
            throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(source));
    // A non-null batch means this connection has a RebuildBatch alive, so the records are not
    // copied now.
    Batch *batch = batches().contains(&db) ? &batches()[&db] : nullptr;

    SqlTransaction transaction(db);
    // The rules are dropped here; in batch mode they stay dropped until flush installs them again.
    db.dropMasterRules();
    if (batch) {
        // Only the definition changes now; the records are rewritten once when the
        // batch flushes, each new field from the column its value is stored in today.
        const QString key = old.tableName.toUpper();
        if (!batch->tables.contains(key))
            batch->tables.insert(key, PendingRebuild{old, old.fieldNames()});
        PendingRebuild &pending = batch->tables[key];
        QStringList stored;
        // Sources are composed with the pending ones. Stored columns [A, B] with B renamed to C
        // give [A, B]. Adding D without a default then gives [A, B, EmptyField], and a later
        // default for D keeps EmptyField, so existing records stay empty.
        for (int i = 0; i < newDefinition.fields.size(); ++i) {
            const QString source = newFieldSource.value(i);
            if (!source.isEmpty())
                stored.append(pending.sources.value(old.fieldPosition(source)));
            else
                stored.append(newDefinition.fields.at(i).defaultValue.isNull() ? EmptyField : QString());
        }
        pending.sources = stored;
    } else {
        // Outside a batch the records are copied now; indexes are created below under the updated
        // names.
        rewriteRecords(db, newDefinition, newFieldSource, old, false);
    }
    const QString storage = storageName(old.tableName);

    // Field renames carry over to indexes and master rules; indexes on dropped fields go.
    auto renamed = [&](const QString &oldName) -> QString {
        // Gives the name of the new field whose source is oldName, ignoring case, or an empty name
        // when the old field was dropped.
        for (int i = 0; i < newDefinition.fields.size(); ++i)
            if (newFieldSource.value(i).compare(oldName, Qt::CaseInsensitive) == 0)
                return newDefinition.fields.at(i).name;
        return QString();
    };
    SqlStatement indexes(db,
                         QStringLiteral("SELECT index_name, fields FROM kv_indexes WHERE table_name = ?"));
    indexes.bind(1, old.tableName);
    QList<QPair<QString, QStringList>> keep;
    while (indexes.step()) {
        QStringList fields;
        bool complete = true;
        // An index survives only when each of its fields maps to a new field. With "A;B" and B
        // dropped, the index is removed from the catalogue.
        for (const QString &field : indexes.text(1).split(QLatin1Char(';'))) {
            const QString now = renamed(field);
            complete = complete && !now.isEmpty();
            fields.append(now);
        }
        if (complete)
            keep.append({indexes.text(0), fields});
    }
    // All of the table's index rows are deleted and the surviving ones inserted again under the
    // new field names.
    SqlStatement::execute(db, QStringLiteral("DELETE FROM kv_indexes WHERE table_name = ?"), {old.tableName});
    for (const auto &[name, fields] : keep) {
        QStringList columns;
        for (const QString &field : fields)
            columns.append(q(field));
        SqlStatement::execute(
            db, QStringLiteral("INSERT INTO kv_indexes (table_name, index_name, fields) VALUES (?, ?, ?)"),
            {old.tableName, name, fields.join(QLatin1Char(';'))});
        // In a batch the stored columns still carry the old names, so the index is created only
        // when flush rewrites the table.
        if (!batch)
            SqlStatement::execute(db, QStringLiteral("CREATE INDEX %1 ON %2 (%3)")
                                          .arg(q(QStringLiteral("kv_index:%1:%2").arg(old.tableName, name)),
                                               q(storage), columns.join(QLatin1String(", "))));
    }
    // The catalogue entry keeps the table name as stored. A master field with no new name keeps
    // its old one.
    TTableDef stored = newDefinition;
    stored.tableName = old.tableName;
    for (TMasterRule &rule : stored.masterRules)
        for (QString &field : rule.masterFields)
            if (const QString now = renamed(field); !now.isEmpty())
                field = now;
    writeDefinition(db, stored);
    // Rules of other masters that name this table as detail follow renames too.
    SqlStatement details(
        db, QStringLiteral("SELECT rowid, detail_fields FROM kv_master_rules WHERE detail_table = ?"));
    details.bind(1, old.tableName);
    QList<QPair<qint64, QString>> updates;
    while (details.step()) {
        QStringList fields = details.text(1).split(QLatin1Char(';'));
        for (QString &field : fields)
            if (const QString now = renamed(field); !now.isEmpty())
                field = now;
        updates.append({details.int64(0), fields.join(QLatin1Char(';'))});
    }
    for (const auto &[rowid, fields] : updates)
        SqlStatement::execute(db,
                              QStringLiteral("UPDATE kv_master_rules SET detail_fields = ? WHERE rowid = ?"),
                              {fields, rowid});
    // In a batch, flush installs the rules after the rewrite, once the columns match the names the
    // rules use.
    if (!batch)
        installRuleTriggers(db);
    transaction.commit();
}

} // namespace kv
