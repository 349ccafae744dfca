/*
 * Decides where a database's settings live and keeps the server-side store. TDatabaseIni::open
 * resolves the name: it returns a TServerIni for a server address and the KDDBase.ini file for a
 * folder. TServerIni holds only the name and reaches the database through TDatabase::acquire on
 * every call, so it shares any connection already open. Reads catch EDatabaseError and give
 * defaults or nothing. Writes make the kv_ini table when needed and let errors through.
 */
#include "engine/database/TDatabaseIni.h"

#include "engine/database/TDatabase.h"
#include "engine/storage/SqlStatement.h"
#include "engine/storage/StorageAddress.h"
#include "platform/core/Exceptions.h"

#include <QDir>
#include <optional>

namespace kv {

namespace {
const QString Table = QStringLiteral("kv_ini");

// The stored value, or nothing when the key (or the table, or the server) is missing.
std::optional<QString> storedValue(const QString &databaseName, const QString &section, const QString &ident)
{
    try {
        const std::shared_ptr<TDatabase> database = TDatabase::acquire(databaseName);
        // A missing table means nothing was ever written, so every key reads as absent and no
        // table is made by reading.
        if (database->connection().storedTableName(Table).isEmpty())
            return std::nullopt;
        // Both key parts compare without case, so "Upgrade"/"Version" finds a row written as
        // "upgrade"/"version".
        SqlStatement select(*database,
                            QStringLiteral("SELECT value FROM kv_ini WHERE lower(section) = lower(?) AND "
                                           "lower(ident) = lower(?)"));
        select.bindAll({section, ident});
        if (!select.step())
            return std::nullopt;
        return select.text(0);
    } catch (const EDatabaseError &) {
        return std::nullopt;
    }
}

// Deletes every row that matches without case; WriteString calls it first, so a key keeps a single
// row in the caller's latest spelling.
void removeValue(TDatabase &database, const QString &section, const QString &ident)
{
    SqlStatement::execute(
        database,
        QStringLiteral("DELETE FROM kv_ini WHERE lower(section) = lower(?) AND lower(ident) = lower(?)"),
        {section, ident});
}
} // namespace

std::unique_ptr<TCustomIniFile> TDatabaseIni::open(const QString &databaseName)
{
    const QString place = TDatabase::resolveFolder(databaseName);
    if (isServerAddress(place))
        return std::make_unique<TServerIni>(databaseName);
    return std::make_unique<TIniFile>(QDir(place).filePath(FileName));
}

QString TServerIni::ReadString(const QString &section, const QString &ident,
                               const QString &defaultValue) const
{
    return storedValue(databaseName_, section, ident).value_or(defaultValue);
}

bool TServerIni::ValueExists(const QString &section, const QString &ident) const
{
    return storedValue(databaseName_, section, ident).has_value();
}

void TServerIni::WriteString(const QString &section, const QString &ident, const QString &value)
{
    const std::shared_ptr<TDatabase> database = TDatabase::acquire(databaseName_);
    // Creating the table, deleting the old row and inserting the new one run in one transaction,
    // committed only after the insert.
    SqlTransaction transaction(*database);
    SqlStatement::execute(*database,
                          QStringLiteral("CREATE TABLE IF NOT EXISTS kv_ini (section TEXT NOT NULL, "
                                         "ident TEXT NOT NULL, value TEXT)"));
    removeValue(*database, section, ident);
    SqlStatement::execute(*database,
                          QStringLiteral("INSERT INTO kv_ini (section, ident, value) VALUES (?, ?, ?)"),
                          {section, ident, value});
    transaction.commit();
}

void TServerIni::DeleteKey(const QString &section, const QString &ident)
{
    const std::shared_ptr<TDatabase> database = TDatabase::acquire(databaseName_);
    // Without the table there is no key to delete; unlike a write, a delete does not make the
    // table.
    if (!database->connection().storedTableName(Table).isEmpty())
        removeValue(*database, section, ident);
}

QList<TCustomIniFile::Value> TServerIni::ReadAll() const
{
    QList<Value> values;
    try {
        const std::shared_ptr<TDatabase> database = TDatabase::acquire(databaseName_);
        if (database->connection().storedTableName(Table).isEmpty())
            return values;
        SqlStatement all(*database,
                         QStringLiteral("SELECT section, ident, value FROM kv_ini ORDER BY section, ident"));
        while (all.step())
            values.append({all.text(0), all.text(1), all.text(2)});
    } catch (const EDatabaseError &) {
        // As for a single value: a database that cannot be reached reads as empty.
    }
    return values;
}

} // namespace kv
