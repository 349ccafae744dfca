/*
 * Checks a folder's database read-only and gathers its problems as lines of text: first the rows
 * of SQLite's integrity check, then the table catalogue compared with the stored tables and their
 * columns. A database error during either step replaces the whole result with that error's
 * message.
 */
#include "engine/database/DatabaseCheck.h"

#include "engine/database/ReadOnlyDatabaseFile.h"
#include "engine/schema/TTableCatalog.h"
#include "engine/storage/SqlStatement.h"
#include "platform/core/Exceptions.h"

#include <QSet>

namespace kv {

namespace {

QStringList integrityProblems(SqlConnection &db)
{
    QStringList problems;
    SqlStatement check(db, QStringLiteral("PRAGMA integrity_check"));
    while (check.step())
        if (check.text(0) != QLatin1String("ok"))
            problems << check.text(0);
    return problems;
}

QStringList catalogueProblems(SqlConnection &db)
{
    // Without either catalogue table the comparison cannot run, so this one line is then the only
    // catalogue problem.
    if (db.storedTableName(QStringLiteral("kv_tables")).isEmpty() ||
        db.storedTableName(QStringLiteral("kv_fields")).isEmpty())
        return {QStringLiteral("the table catalogue (kv_tables, kv_fields) is missing")};
    QStringList problems;
    QStringList tables;
    SqlStatement list(db, QStringLiteral("SELECT table_name FROM kv_tables ORDER BY table_name"));
    while (list.step())
        tables << list.text(0);
    for (const QString &table : std::as_const(tables)) {
        const QString stored = db.storedTableName(TTableCatalog::storageName(table));
        if (stored.isEmpty()) {
            problems << QStringLiteral("%1: catalogued, but the table is missing").arg(table);
            continue;
        }
        QSet<QString> columns;
        for (const SqlConnection::Column &column : db.columns(stored))
            columns.insert(column.name.toLower());
        SqlStatement fields(
            db, QStringLiteral("SELECT name FROM kv_fields WHERE table_name = ? ORDER BY position"));
        fields.bindAll({table});
        while (fields.step())
            if (!columns.contains(fields.text(0).toLower()))
                problems << QStringLiteral("%1: catalogued field %2 is missing from the table")
                                .arg(table, fields.text(0));
    }
    return problems;
}

} // namespace

QStringList DatabaseCheck::Run(const QString &folder)
{
    // Opened outside the try, so a folder without a readable database throws instead of becoming a
    // problem line.
    ReadOnlyDatabaseFile database(folder);
    try {
        return integrityProblems(database.connection()) + catalogueProblems(database.connection());
    } catch (const EDatabaseError &error) {
        // A database so damaged that the check itself cannot read it.
        return {error.message()};
    }
}

} // namespace kv
