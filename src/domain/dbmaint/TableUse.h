#pragma once

#include <QString>

namespace kv {
class TDatabase;
}

namespace kv::dbmaint {

// Whether another program works in a table right now. Every program that has the
// database open is recorded in it (a live session), and programs leave a record lock for
// every record they edit; a table that another running program has open cannot be
// restructured under it. Sessions and locks of programs on this computer that have ended
// are cleared first.
// Answers the user name of such a program, or an empty text when the table is free.
QString TableInUseBy(TDatabase &database, const QString &tableName);

} // namespace kv::dbmaint
