/*
 * Turns SQLite result codes into the engine's messages and throws them as EDatabaseError.
 * Constraint, busy and read-only codes map to SqlErrors texts, and other codes keep SQLite's
 * message.
 */
#include "engine/sqlite/SqliteErrors.h"

#include "engine/storage/SqlErrors.h"
#include "platform/core/Exceptions.h"

#include <sqlite3.h>

namespace kv {

void SqliteErrors::raise(sqlite3 *db, int rc)
{
    // With a handle, the connection's extended code and message are used; without one, rc and its
    // generic text are used.
    const int extended = db ? sqlite3_extended_errcode(db) : rc;
    raise(extended, QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)));
}

void SqliteErrors::raise(int extendedCode, const QString &sqliteMessage)
{
    throw EDatabaseError(translate(extendedCode, sqliteMessage));
}

QString SqliteErrors::translate(int extendedCode, const QString &sqliteMessage)
{
    switch (extendedCode) {
    case SQLITE_CONSTRAINT_PRIMARYKEY:
    case SQLITE_CONSTRAINT_UNIQUE:
        return SqlErrors::KeyViolationMessage;
    case SQLITE_CONSTRAINT_CHECK: {
        // The field is whatever follows "min:", so "...min:Qty" gives "Qty", and a message without
        // it gives an empty field.
        const qsizetype at = sqliteMessage.indexOf(QLatin1String("min:"));
        const QString field = at >= 0 ? sqliteMessage.mid(at + 4) : QString();
        return SqlErrors::minimumCheckMessage(field);
    }
    case SQLITE_CONSTRAINT_NOTNULL: {
        // "NOT NULL constraint failed: Orders.Qty" gives "Qty". With no dot, dot is -1 and the
        // whole message is used.
        const qsizetype dot = sqliteMessage.lastIndexOf(QLatin1Char('.'));
        return SqlErrors::requiredFieldMessage(sqliteMessage.mid(dot + 1));
    }
    case SQLITE_CONSTRAINT_TRIGGER:
        return sqliteMessage;
    case SQLITE_BUSY:
    case SQLITE_BUSY_SNAPSHOT:
    case SQLITE_LOCKED:
        return SqlErrors::BusyMessage;
    case SQLITE_READONLY:
    case SQLITE_READONLY_DBMOVED:
    case SQLITE_READONLY_DIRECTORY:
    case SQLITE_READONLY_CANTINIT:
    case SQLITE_READONLY_CANTLOCK:
    case SQLITE_READONLY_RECOVERY:
    case SQLITE_READONLY_ROLLBACK:
        return SqlErrors::ReadOnlyMessage;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return QStringLiteral("Corrupt table/index header: %1").arg(sqliteMessage);
    default:
        if (sqliteMessage.startsWith(QLatin1String("Master has det")))
            return sqliteMessage;
        return sqliteMessage;
    }
}

} // namespace kv
