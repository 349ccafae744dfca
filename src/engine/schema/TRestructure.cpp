/*
 * Applies single structure changes to one named table. Each change reads the table's current
 * catalogue definition, edits a copy and passes it to TTableCatalog::rebuildTable together with a
 * source list. That list aligns with the new fields and names, for each one, the old field whose
 * values it takes, or is empty for a new field. Each method builds a fresh TTableCatalog, so every
 * change starts from the definition as stored at that moment, including changes already made in an
 * open rebuild batch. The checks made here throw EDatabaseError before anything is written.
 */
#include "engine/schema/TRestructure.h"

#include "engine/database/TDatabase.h"
#include "engine/schema/TTableCatalog.h"
#include "platform/core/Exceptions.h"

namespace kv {

namespace {

// The identity source list: each field takes its values from the stored field of the same name. A
// rebuild with it keeps every record's values, and only the definition differs.
QStringList sameFields(const TTableDef &definition)
{
    return definition.fieldNames();
}

} // namespace

// Only a reference to the database is kept, so the TDatabase must outlive this object; nothing is
// read until a method runs.
TRestructure::TRestructure(TDatabase &database, const QString &tableName)
    : database_(database), tableName_(tableName)
{
}

int TRestructure::fieldPosition(const QString &fieldName) const
{
    // Each call builds a new catalogue, which opens the database if needed and makes sure the
    // catalogue tables exist, then reads the definition afresh.
    return TTableCatalog(database_).definition(tableName_).fieldPosition(fieldName);
}

void TRestructure::addField(const QString &fieldName, TFieldType type, int size)
{
    TTableCatalog catalog(database_);
    TTableDef definition = catalog.definition(tableName_);
    // The duplicate name is refused here, before the catalogue or the table is touched.
    if (definition.fieldPosition(fieldName) >= 0)
        throw EDatabaseError(
            QStringLiteral("Duplicate field name '%1' in table %2").arg(fieldName, tableName_));
    QStringList sources = sameFields(definition);
    TFieldDef field = TFieldDef::of(fieldName, type);
    // Only a text field keeps a size; addField("X", ftInteger, 10) stores size 0, which
    // checkDefinition accepts for any type but ftString.
    field.size = type == TFieldType::ftString ? size : 0;
    definition.fields.append(field);
    // The new field has no old field to copy from. rewriteRecords leaves it to the column default,
    // which is null when there is none, and inside a batch it is marked as starting empty.
    sources.append(QString());
    catalog.rebuildTable(definition, sources);
}

void TRestructure::dropField(const QString &fieldName)
{
    TTableCatalog catalog(database_);
    TTableDef definition = catalog.definition(tableName_);
    const int position = definition.fieldPosition(fieldName);
    if (position < 0)
        throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(fieldName));
    if (definition.fields.size() == 1)
        throw EDatabaseError(QStringLiteral("Cannot drop the only field of table %1").arg(tableName_));
    // A field that a rule of this table uses as a master field cannot go, because the rule would
    // then name a column the table no longer has.
    for (const TMasterRule &rule : definition.masterRules)
        if (rule.masterFields.contains(definition.fields.at(position).name, Qt::CaseInsensitive))
            throw EDatabaseError(QStringLiteral("Field '%1' is used by a referential rule").arg(fieldName));
    QStringList sources = sameFields(definition);
    definition.fields.removeAt(position);
    // The same position is removed from both lists, so the source list stays aligned with the
    // remaining fields.
    sources.removeAt(position);
    // A key field that goes takes the primary key with it.
    if (position < definition.primaryKeyCount)
        definition.primaryKeyCount = 0;
    // With a two-field key, dropping field 1 sets the count to 0, so the table is rebuilt without
    // a PRIMARY KEY; dropping field 3 keeps the key of two.
    catalog.rebuildTable(definition, sources);
}

void TRestructure::renameField(const QString &oldName, const QString &newName)
{
    TTableCatalog catalog(database_);
    TTableDef definition = catalog.definition(tableName_);
    const int position = definition.fieldPosition(oldName);
    if (position < 0)
        throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(oldName));
    const int clash = definition.fieldPosition(newName);
    // A clash with the field itself is allowed, so a rename that only changes the letter case goes
    // through.
    if (clash >= 0 && clash != position)
        throw EDatabaseError(
            QStringLiteral("Duplicate field name '%1' in table %2").arg(newName, tableName_));
    // The sources are taken before the rename and still hold the old name at this position.
    // rebuildTable copies that column into the renamed field and uses the same pairing to carry
    // indexes and master rules over.
    const QStringList sources = sameFields(definition);
    definition.fields[position].name = newName;
    catalog.rebuildTable(definition, sources);
}

void TRestructure::setFieldDefault(const QString &fieldName, const QVariant &value)
{
    TTableCatalog catalog(database_);
    TTableDef definition = catalog.definition(tableName_);
    const int position = definition.fieldPosition(fieldName);
    if (position < 0)
        throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(fieldName));
    // Only the catalogue default and the column's DEFAULT clause change; with identity sources
    // every existing record keeps its value.
    definition.fields[position].defaultValue = value;
    catalog.rebuildTable(definition, sameFields(definition));
}

void TRestructure::setLanguageDriver(const QString &driver)
{
    TTableCatalog catalog(database_);
    TTableDef definition = catalog.definition(tableName_);
    definition.languageDriver = driver;
    catalog.rebuildTable(definition, sameFields(definition));
}

QString TRestructure::languageDriver() const
{
    return TTableCatalog(database_).definition(tableName_).languageDriver;
}

void TRestructure::addPrimaryIndex(int keyFieldCount)
{
    TTableCatalog catalog(database_);
    TTableDef definition = catalog.definition(tableName_);
    // The key holds 1 to 16 fields, always the first ones in field order.
    if (keyFieldCount < 1 || keyFieldCount > 16)
        throw EDatabaseError(QStringLiteral("Invalid number of key fields: %1").arg(keyFieldCount));
    if (keyFieldCount > definition.fields.size())
        throw EDatabaseError(QStringLiteral("Cannot specify more fields in an index than existing fields"));
    // Only the first keyFieldCount fields are checked; a memo field further on does not matter.
    for (int i = 0; i < keyFieldCount; ++i)
        if (definition.fields.at(i).type == TFieldType::ftMemo)
            throw EDatabaseError(
                QStringLiteral("Field '%1' cannot be part of an index").arg(definition.fields.at(i).name));
    definition.primaryKeyCount = keyFieldCount;
    // The rebuilt table carries a PRIMARY KEY over these fields, so copying records that share a
    // key fails that INSERT; inside a rebuild batch the copy waits until the batch flushes.
    catalog.rebuildTable(definition, sameFields(definition));
}

int TRestructure::primaryIndexFieldCount() const
{
    return TTableCatalog(database_).definition(tableName_).primaryKeyCount;
}

} // namespace kv
