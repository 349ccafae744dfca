/*
 * Makes single, repeatable table changes for the database upgrade in the database named by
 * SetDatabaseName, which the handle opens on first use. Each operation first reads the table as it
 * is and returns untouched when the change is already there. Before changing a table most
 * operations call checkExclusive, which throws while TableInUseBy names another user. Adds and
 * drops go through Query1 as ALTER TABLE text, text fields through Restructor, and renames,
 * defaults, drivers and keys through kv::TRestructure or the catalogue.
 */
#include "domain/dbmaint/TTableUpgrader.h"

#include "domain/dbmaint/TableUse.h"
#include "engine/database/TDatabase.h"
#include "engine/schema/TRestructure.h"
#include "engine/schema/TTableCatalog.h"
#include "engine/storage/SqlStatement.h"
#include "platform/core/Exceptions.h"

namespace kv::dbmaint {

namespace {

QString quoted(const QString &name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

const QString LanguageDriver = QStringLiteral("DBWINWE0");

} // namespace

// All three get the same name, so catalogue reads, Query1 and Restructor work on one database; set
// it before any operation.
void TTableUpgrader::SetDatabaseName(const QString &name)
{
    database_.setName(name);
    Query1.SetDatabaseName(name);
    Restructor.SetDatabaseName(name);
}

// For Cdata.DB, SK1 and INTEGER this gives ALTER TABLE "Cdata.DB" and ADD "Cdata.DB"."SK1"
// INTEGER.
QStringList TTableUpgrader::AddFieldSql(const QString &table, const QString &fieldName,
                                        const QString &sqlType)
{
    return {QStringLiteral("ALTER TABLE %1 ").arg(quoted(table)),
            QStringLiteral("ADD %1.%2 %3").arg(quoted(table), quoted(fieldName), sqlType)};
}

QStringList TTableUpgrader::DropFieldSql(const QString &table, const QString &fieldName)
{
    return {QStringLiteral("ALTER TABLE %1 ").arg(quoted(table)),
            QStringLiteral("DROP %1.%2").arg(quoted(table), quoted(fieldName))};
}

// Catalogue positions count from 0, so any non-negative position means the field exists; the
// definition is read afresh on every call.
bool TTableUpgrader::hasField(const QString &table, const QString &fieldName)
{
    return TTableCatalog(Database()).definition(table).fieldPosition(fieldName) >= 0;
}

void TTableUpgrader::checkExclusive(const QString &table, const QString &what)
{
    // A non-empty answer is the other user, placed in the message after the step text and the
    // table.
    const QString user = TableInUseBy(Database(), table);
    if (!user.isEmpty())
        throw EDatabaseError(QStringLiteral("%1\r\nTable: %2\r\nUser: %3").arg(what, table, user));
}

void TTableUpgrader::checkUniqueKey(const TTableDef &definition, int keyFieldCount)
{
    // Records that share a key cannot take the key: say which values, so they can be
    // put right, rather than leave the user with a bare key violation at every start.
    QStringList columns;
    // Each key field is cast to text with null turned into an empty string, so a null and an empty
    // value count as the same key.
    for (int i = 0; i < keyFieldCount; ++i)
        columns << QStringLiteral("coalesce(CAST(%1 AS TEXT), '')")
                       .arg(SqlStatement::quoteIdentifier(definition.fields.at(i).name));
    // Groups the stored table on its first keyFieldCount fields and keeps groups of more than one
    // record, at most 10; keys A and B repeated show as "a;b".
    SqlStatement duplicates(
        Database(),
        QStringLiteral("SELECT %1 FROM %2 GROUP BY %1 HAVING count(*) > 1 LIMIT 10")
            .arg(columns.join(QLatin1String(", ")),
                 SqlStatement::quoteIdentifier(TTableCatalog::storageName(definition.tableName))));
    QStringList values;
    while (duplicates.step()) {
        QStringList key;
        for (int i = 0; i < keyFieldCount; ++i)
            key << duplicates.text(i);
        values << QStringLiteral("\"%1\"").arg(key.join(QLatin1Char(';')));
    }
    if (!values.isEmpty())
        throw EDatabaseError(
            QStringLiteral("Key violation\r\n%1 cannot get its primary key (%2): these values "
                           "occur more than once: %3")
                .arg(definition.tableName,
                     definition.fieldNames().mid(0, keyFieldCount).join(QLatin1Char(';')),
                     values.join(QLatin1String(", "))));
}

void TTableUpgrader::report(const QString &change)
{
    if (OnChange)
        OnChange(change);
}

bool TTableUpgrader::AddFieldIfMissing(const QString &table, const QString &fieldName, const QString &sqlType)
{
    if (hasField(table, fieldName))
        return false;
    // Another program working in the table stops the upgrade: adding the field behind
    // its back would leave the table and the version mark disagreeing.
    checkExclusive(table, QStringLiteral("Table could not be opened for exclusive access"));
    // Only the statement is guarded: a busy table still throws from checkExclusive, and a change
    // is reported only when the statement succeeded.
    try {
        Query1.SQL = AddFieldSql(table, fieldName, sqlType);
        Query1.ExecSQL();
        report(QStringLiteral("%1: added field %2 %3").arg(table, fieldName, sqlType));
    } catch (const EDatabaseError &) {
        // The follow-up work of the caller still runs, and fails or succeeds on its own.
    }
    return true;
}

void TTableUpgrader::DropFieldIfPresent(const QString &table, const QString &fieldName)
{
    if (!hasField(table, fieldName))
        return;
    checkExclusive(table, QStringLiteral("Table could not be opened for exclusive access"));
    Query1.SQL = DropFieldSql(table, fieldName);
    Query1.ExecSQL();
    report(QStringLiteral("%1: dropped field %2").arg(table, fieldName));
}

bool TTableUpgrader::AddAlphaFieldIfMissing(const QString &table, const QString &fieldName, int length)
{
    // SetTableName loads the structure and throws when it cannot be read; positions there count
    // from 1, so 0 means absent.
    Restructor.SetTableName(table);
    if (Restructor.FieldPosition(fieldName) > 0)
        return false;
    Restructor.Field = TFieldDesc{fieldName, TdBasePxFieldType::pxAlpha, length, 0};
    // The field is only queued here; DoRestructure checks for other users, rewrites the table with
    // it appended and reloads the structure.
    Restructor.AddField(false);
    Restructor.DoRestructure();
    report(QStringLiteral("%1: added field %2 text(%3)").arg(table, fieldName, QString::number(length)));
    return true;
}

bool TTableUpgrader::RenameFieldIfPresent(const QString &table, const QString &oldName,
                                          const QString &newName)
{
    if (!hasField(table, oldName))
        return false;
    // With both names present the old field and its values are dropped; the caller sees false, as
    // when the old field is absent.
    if (hasField(table, newName)) {
        DropFieldIfPresent(table, oldName);
        return false;
    }
    checkExclusive(table, QStringLiteral("Table could not be opened for exclusive access"));
    kv::TRestructure(Database(), table).renameField(oldName, newName);
    report(QStringLiteral("%1: renamed field %2 to %3").arg(table, oldName, newName));
    return true;
}

void TTableUpgrader::SetFieldDefault(const QString &table, const QString &fieldName, const QVariant &value)
{
    // The in-use check is inside the try too, so a busy table only goes without the default.
    try {
        checkExclusive(table, QStringLiteral("Table could not be opened for exclusive access"));
        kv::TRestructure(Database(), table).setFieldDefault(fieldName, value);
        report(QStringLiteral("%1: field %2 defaults to %3").arg(table, fieldName, value.toString()));
    } catch (const EDatabaseError &) {
        // A field without its default still works; the upgrade goes on.
    }
}

void TTableUpgrader::SetTableLanguageDriver(const QString &table)
{
    kv::TRestructure restructure(Database(), table);
    // An exact match returns before the in-use check, so a table already on the driver is left
    // alone even while others use it.
    if (restructure.languageDriver() == LanguageDriver)
        return;
    checkExclusive(table, QStringLiteral("Table could not be opened for exclusive access"));
    restructure.setLanguageDriver(LanguageDriver);
    report(QStringLiteral("%1: language driver %2").arg(table, LanguageDriver));
}

void TTableUpgrader::AddPrimaryIndex(const QString &table, int keyFieldCount, bool onlyWhenNoKey)
{
    // A non-positive count fails before anything is read.
    if (keyFieldCount <= 0)
        throw EDatabaseError(QStringLiteral("Field count must be greater than 0"));
    const TTableDef definition = TTableCatalog(Database()).definition(table);
    // A table that has its key is left alone, also while others work in it.
    if (onlyWhenNoKey && definition.primaryKeyCount > 0)
        return;
    checkExclusive(table, QStringLiteral("Table must be opened exclusively to change the index"));
    if (keyFieldCount > definition.fields.size())
        throw EDatabaseError(QStringLiteral("Cannot specify more fields in an index than existing fields"));
    // Duplicates are sought only after the in-use and field-count checks; for Sizes.DB with a
    // count of 1, the first field becomes the key once none of its values repeats.
    checkUniqueKey(definition, keyFieldCount);
    kv::TRestructure(Database(), table).addPrimaryIndex(keyFieldCount);
    report(QStringLiteral("%1: primary index on %2")
               .arg(table, definition.fieldNames().mid(0, keyFieldCount).join(QLatin1Char(';'))));
}

void TTableUpgrader::DeleteIndexIfPresent(const QString &table, const QString &indexName)
{
    TTableCatalog catalog(Database());
    if (!catalog.indexNames(table).contains(indexName, Qt::CaseInsensitive))
        return;
    checkExclusive(table, QStringLiteral("Table could not be opened for exclusive access"));
    catalog.deleteIndex(table, indexName);
    report(QStringLiteral("%1: deleted index %2").arg(table, indexName));
}

} // namespace kv::dbmaint
