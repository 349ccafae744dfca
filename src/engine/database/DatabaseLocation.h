#pragma once

#include <QString>
#include <QStringList>

namespace kv {

// Where the database a name stands for lives: the file of a folder (named directly or
// by its alias) or a database on a server (named by its address or by an alias whose
// value is that address).
class DatabaseLocation {
public:
    static bool onServer(const QString &name);
    // The folder of a database that lives in one; empty for a server database.
    static QString folder(const QString &name);
    // Whether the name holds a database to open, told without making one: a folder
    // holds one when its database file is there; a server database is taken to exist
    // (opening it says otherwise).
    static bool holdsDatabase(const QString &name);
    // The files a database folder keeps its database in (the database file, its log,
    // the log's index, its journal, KDDBase.ini): never a place for any other output.
    // Empty for a server database.
    static QStringList ownFiles(const QString &name);
};

} // namespace kv
