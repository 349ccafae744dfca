#pragma once

#include <QString>
#include <QStringList>

namespace kv {

// The administrator's check of a folder's database, read-only and with the program's
// own collation (which the list-order indexes are built in): SQLite's integrity check of
// every page and index, and the table catalogue against the stored tables (every
// catalogued table present with every catalogued field).
class DatabaseCheck {
public:
    // The problems found, one line each; empty when the database is sound. Throws
    // Exception when the folder holds no database that can be opened.
    static QStringList Run(const QString &folder);
};

} // namespace kv
