#pragma once

#include "domain/dbmaint/DatabaseHandle.h"
#include "domain/dbmaint/TUpgradeRestructure.h"
#include "engine/dataset/TQuery.h"
#include "engine/schema/TTableDef.h"

#include <QString>
#include <QVariant>
#include <functional>

namespace kv::dbmaint {

// The table changes of the database upgrade, each of which first looks at the table as
// it is, so that nothing is done twice: add a field when missing, drop it when present,
// rename it while the old name is still there, give a field a default, set the table's
// language driver, give a table a primary key.
//
// Point it at a database (SetDatabaseName) and call the operations with a table name.
// OnChange hears one line for every change made.
class TTableUpgrader {
public:
    void SetDatabaseName(const QString &name);
    QString DatabaseName() const { return database_.name(); }
    TDatabase &Database() { return database_.get(); }

    // Sends ALTER TABLE ... ADD when the field is missing and answers true (also when
    // that statement failed: its error is passed over); false when the field exists.
    bool AddFieldIfMissing(const QString &table, const QString &fieldName, const QString &sqlType);
    // Sends ALTER TABLE ... DROP when the field exists; errors go to the caller.
    void DropFieldIfPresent(const QString &table, const QString &fieldName);
    // Adds a text field of the length through the restructure component when missing.
    bool AddAlphaFieldIfMissing(const QString &table, const QString &fieldName, int length);
    // Renames the field keeping its values and answers true. False when the old field
    // is not there, or when the new one is there too (the old one is dropped then).
    bool RenameFieldIfPresent(const QString &table, const QString &oldName, const QString &newName);
    // New records start with this value in the field. Errors are passed over.
    void SetFieldDefault(const QString &table, const QString &fieldName, const QVariant &value);
    // The table's language driver becomes "DBWINWE0".
    void SetTableLanguageDriver(const QString &table);
    // Makes the first keyFieldCount fields the primary key (with onlyWhenNoKey: only
    // when the table has no key yet). Errors are database errors.
    void AddPrimaryIndex(const QString &table, int keyFieldCount, bool onlyWhenNoKey);
    // Deletes a secondary index when the table has it.
    void DeleteIndexIfPresent(const QString &table, const QString &indexName);

    // The two lines of the ALTER TABLE statements.
    static QStringList AddFieldSql(const QString &table, const QString &fieldName, const QString &sqlType);
    static QStringList DropFieldSql(const QString &table, const QString &fieldName);

    std::function<void(const QString &change)> OnChange;
    TQuery Query1;
    TUpgradeRestructure Restructor;

private:
    bool hasField(const QString &table, const QString &fieldName);
    void checkExclusive(const QString &table, const QString &what);
    void report(const QString &change);
    void checkUniqueKey(const TTableDef &definition, int keyFieldCount);

    DatabaseHandle database_;
};

} // namespace kv::dbmaint
