#pragma once

#include "domain/dbmaint/DatabaseHandle.h"
#include "domain/dbmaint/TdBasePxFieldType.h"
#include "engine/schema/TTableDef.h"

#include <QList>
#include <QString>
#include <functional>

namespace kv::dbmaint {

// Descriptor of a field to add: name, physical type, length and precision.
struct TFieldDesc {
    QString Name;
    TdBasePxFieldType FieldType = TdBasePxFieldType::pxUnknown;
    int Length = 0;
    int Precision = 0;
};

// The restructure component of the database upgrade (the engine's own kv::TRestructure
// makes single changes and counts field positions from 0; this one collects the
// structure of a table, counts positions from 1 as the upgrade's steps do). Point it at a table
// (SetDatabaseName, SetTableName), which loads the table's structure; append fields with
// Field + AddField; DoRestructure then writes the new structure. The write runs in one
// transaction: every record keeps its values, and a failure or a killed program leaves
// the table as it was.
//
//   Restructor.SetDatabaseName("KELVA");
//   Restructor.SetTableName("Cdata.DB");
//   if (Restructor.FieldPosition("SK1") == 0) {
//       Restructor.Field = {"SK1", TdBasePxFieldType::pxAlpha, 3, 0};
//       Restructor.AddField(true);
//   }
class TUpgradeRestructure {
public:
    // A field of the loaded structure and what DoRestructure will do with it.
    enum class TFieldOperation { None, Add };
    struct LoadedField {
        TFieldDesc desc;
        TFieldDef stored; // the stored field (type, size, checks, default)
        TFieldOperation operation = TFieldOperation::None;
    };

    QString DatabaseName() const { return database_.name(); }
    // Also the database of the component's own table; discards a loaded structure.
    void SetDatabaseName(const QString &name);
    QString TableName() const { return tableName_; }
    // Discards the loaded structure and loads the table's. Throws EDatabaseError
    // "Table could not be opened" when the table cannot be read.
    void SetTableName(const QString &name);

    TFieldDesc Field;
    bool PackTable = true;
    int PrimaryIndexFieldCount = 0;
    // Called instead of adding a field whose type the table cannot hold.
    std::function<void(TUpgradeRestructure *sender, const TFieldDesc &field)> OnFieldInappropriate;

    // 1-based position of a field in the loaded structure, ignoring case; 0 when absent.
    int FieldPosition(const QString &fieldName) const;
    // Appends Field to the loaded structure (pending add) when the table can hold its
    // type; with applyAtOnce also runs DoRestructure.
    void AddField(bool applyAtOnce = false);
    // Writes the loaded structure with its pending changes and reloads it. Throws
    // "Table could not be opened for exclusive access" while another program works in
    // the table.
    void DoRestructure();

    // The loaded structure.
    bool StructureLoaded() const { return loaded_; }
    const QList<LoadedField> &Fields() const { return fields_; }
    // Our tables are Paradox tables of the newest level.
    QString TableType() const { return QStringLiteral("PARADOX"); }
    int TableLevel() const { return 7; }

private:
    void load();
    void unload();

    DatabaseHandle database_;
    QString tableName_;
    bool loaded_ = false;
    TTableDef definition_;
    QList<LoadedField> fields_;
};

} // namespace kv::dbmaint
