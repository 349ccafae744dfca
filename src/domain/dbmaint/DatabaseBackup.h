#pragma once

#include "engine/database/DatabaseLocation.h"

#include <QString>

namespace kv::dbmaint {

// Copies of the database of a folder, for the administrator and for the program itself.
//
// A backup is made with SQLite's online backup while others may keep working: the copy
// holds every committed change, also those still in the write-ahead log, and is one
// self-contained file. A restore puts such a copy back: it refuses while another program
// has the database open, keeps the database it replaces beside it, and removes the
// write-ahead log and its index left by a crashed program, which would otherwise be
// replayed into the restored copy.
class DatabaseBackup {
public:
    // Writes the database of a folder to file (replaced when it exists). Throws
    // Exception, also for a database on a server.
    static void Backup(const DatabaseLocation &database, const QString &file);
    // Replaces the database of a folder by the copy in file; returns the file that keeps
    // the replaced database (empty when the folder had none). Throws Exception.
    static QString Restore(const DatabaseLocation &database, const QString &file);
};

} // namespace kv::dbmaint
