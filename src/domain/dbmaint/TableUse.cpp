#include "domain/dbmaint/TableUse.h"

#include "engine/database/TDatabase.h"
#include "engine/database/TLiveSessions.h"
#include "engine/database/TRecordLocks.h"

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
    return TRecordLocks(database).tableLockedBy(tableName);
}

} // namespace kv::dbmaint
