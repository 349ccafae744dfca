#pragma once

#include <QString>

namespace kv {

class DatabaseLocation;
class TDatabase;

// Backup files of a database folder's storage file. A copy is taken with SQLite's
// online backup while others may keep working: it holds every committed change, also
// those still in the write-ahead log, and is one self-contained file. A database on a
// server has no such file: its backups are made with the server's own tools, and every
// function here refuses it with a message saying so. Failures throw Exception.
class DatabaseFileCopy {
public:
    // Copies the database file at databaseFile (opened read-only) to target, replaced
    // when it exists.
    static void copyFile(const QString &databaseFile, const QString &target);
    // Copies the open database to target, replaced when it exists.
    static void copy(TDatabase &database, const QString &target);
    // Throws unless file is a sound database copy.
    static void check(const QString &file);
    // Throws, saying that its backups are the server's, when the database is on a server.
    static void refuseServer(const DatabaseLocation &database);
};

} // namespace kv
