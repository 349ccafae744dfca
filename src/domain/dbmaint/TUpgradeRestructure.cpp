/*
 * Holds one table's structure in memory as a list of fields, each marked as existing or to be
 * added, and writes it back by rebuilding the table through the catalogue. SetTableName loads it,
 * AddField queues fields, and DoRestructure writes and reloads. A new database name drops the
 * loaded structure without loading another, so SetTableName must follow.
 */
#include "domain/dbmaint/TUpgradeRestructure.h"

#include "domain/dbmaint/TableUse.h"
#include "engine/database/TDatabase.h"
#include "engine/schema/TTableCatalog.h"
#include "platform/core/Exceptions.h"

namespace kv::dbmaint {

namespace {

// Maps stored engine types to the physical types of the loaded field list; any other type becomes
// pxUnknown.
TdBasePxFieldType physicalType(TFieldType type)
{
    switch (type) {
    case TFieldType::ftString:
        return TdBasePxFieldType::pxAlpha;
    case TFieldType::ftSmallint:
        return TdBasePxFieldType::pxShort;
    case TFieldType::ftInteger:
        return TdBasePxFieldType::pxLongInteger;
    case TFieldType::ftCurrency:
        return TdBasePxFieldType::pxMoney;
    case TFieldType::ftFloat:
        return TdBasePxFieldType::pxNumber;
    case TFieldType::ftDate:
        return TdBasePxFieldType::pxDate;
    case TFieldType::ftBoolean:
        return TdBasePxFieldType::pxLogical;
    case TFieldType::ftMemo:
        return TdBasePxFieldType::pxMemo;
    }
    return TdBasePxFieldType::pxUnknown;
}

} // namespace

void TUpgradeRestructure::SetDatabaseName(const QString &name)
{
    unload();
    database_.setName(name);
}

void TUpgradeRestructure::SetTableName(const QString &name)
{
    unload();
    tableName_ = name;
    load();
}

void TUpgradeRestructure::unload()
{
    loaded_ = false;
    definition_ = TTableDef{};
    fields_.clear();
    // The key count is reset too, so a count set by a caller lasts only until the next load.
    PrimaryIndexFieldCount = 0;
}

void TUpgradeRestructure::load()
{
    try {
        definition_ = TTableCatalog(database_.get()).definition(tableName_);
    } catch (const EDatabaseError &error) {
        // The message gains a prefix; loaded_ stays false, so AddField does nothing and
        // DoRestructure throws until a load succeeds.
        throw EDatabaseError(QStringLiteral("Table could not be opened\r\n%1").arg(error.message()));
    }
    for (const TFieldDef &field : definition_.fields)
        fields_.append(LoadedField{TFieldDesc{field.name, physicalType(field.type), field.size, 0}, field,
                                   TFieldOperation::None});
    PrimaryIndexFieldCount = definition_.primaryKeyCount;
    loaded_ = true;
}

int TUpgradeRestructure::FieldPosition(const QString &fieldName) const
{
    for (int i = 0; i < fields_.size(); ++i)
        if (fields_.at(i).desc.Name.compare(fieldName, Qt::CaseInsensitive) == 0)
            return i + 1;
    return 0;
}

void TUpgradeRestructure::AddField(bool applyAtOnce)
{
    if (!loaded_)
        return;
    const std::optional<TFieldType> stored = StoredFieldType(Field.FieldType);
    if (!TableCanHoldFieldType(TableType(), TableLevel(), Field.FieldType) || !stored) {
        if (OnFieldInappropriate)
            OnFieldInappropriate(this, Field);
        return;
    }
    TFieldDesc desc = Field;
    // A BCD field keeps its digits in the second unit.
    if (desc.FieldType == TdBasePxFieldType::pxBCD) {
        desc.Precision = desc.Length;
        desc.Length = 0;
    }
    TFieldDef def = TFieldDef::of(desc.Name, *stored);
    if (*stored == TFieldType::ftString)
        def.size = desc.Length;
    fields_.append(LoadedField{desc, def, TFieldOperation::Add});
    if (applyAtOnce)
        DoRestructure();
}

void TUpgradeRestructure::DoRestructure()
{
    if (!loaded_)
        throw EDatabaseError(QStringLiteral("Table could not be opened\r\n%1").arg(tableName_));
    TDatabase &database = database_.get();
    const QString user = TableInUseBy(database, tableName_);
    if (!user.isEmpty())
        throw EDatabaseError(
            QStringLiteral("Table could not be opened for exclusive access\r\nTable: %1\r\nUser: %2")
                .arg(tableName_, user));

    TTableDef changed = definition_;
    changed.fields.clear();
    QStringList sources;
    for (const LoadedField &field : std::as_const(fields_)) {
        changed.fields.append(field.stored);
        // An empty source marks a queued field; each existing field names itself as its source.
        // The key count written is PrimaryIndexFieldCount, which a caller may have changed.
        sources.append(field.operation == TFieldOperation::Add ? QString() : field.stored.name);
    }
    // The primary index is kept with its key fields.
    changed.primaryKeyCount = PrimaryIndexFieldCount;
    // Rewriting the table also packs it; PackTable needs nothing more.
    TTableCatalog(database).rebuildTable(changed, sources);

    const QString table = tableName_;
    // Reloading turns queued fields into plain ones, so a second DoRestructure does not add them
    // again.
    unload();
    tableName_ = table;
    load();
}

} // namespace kv::dbmaint
