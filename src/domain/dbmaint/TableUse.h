#pragma once

#include <QString>

namespace kv {
class TDatabase;
}

namespace kv::dbmaint {

// Whether another program works in a table right now. Programs sharing a database
// folder leave a record lock for every record they edit; a table with a lock of another
// running program cannot be restructured under it. Locks of programs on this computer
// that have ended are cleared first.
// Answers the user name of such a program, or an empty text when the table is free.
QString TableInUseBy(TDatabase &database, const QString &tableName);

} // namespace kv::dbmaint
