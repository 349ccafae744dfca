#include "domain/dbmaint/TableUse.h"

#include "engine/database/TDatabase.h"
#include "engine/dataset/TLiveSessions.h"
#include "engine/dataset/TRecordLocks.h"
#include "engine/storage/SqlStatement.h"

#include <QCoreApplication>
#include <QSysInfo>

namespace kv::dbmaint {

QString TableInUseBy(TDatabase &database, const QString &tableName)
{
    if (!database.connected())
        database.open();
    // A program that merely has the database open reads its tables as they were when
    // it opened them: it counts as using every table, as a record lock does for one.
    TLiveSessions sessions(database);
    sessions.clearStale();
    const QString present = sessions.otherLiveUser();
    if (!present.isEmpty())
        return present;
    TRecordLocks(database).clearStaleLocks();
    const QVariant user = SqlStatement::scalar(
        database,
        QStringLiteral("SELECT coalesce(user_name, '') FROM kv_locks WHERE table_name = ? "
                       "AND NOT (host = ? AND pid = ?) LIMIT 1"),
        {tableName, QSysInfo::machineHostName(), QCoreApplication::applicationPid()});
    if (user.isNull())
        return QString();
    const QString name = user.toString();
    return name.isEmpty() ? QStringLiteral("?") : name;
}

} // namespace kv::dbmaint
