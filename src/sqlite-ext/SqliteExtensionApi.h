// Included first into every source of the loadable extension: SQLite's functions are
// then reached through the table the loading program hands over, never through a
// second copy of the library.
#pragma once

#include <sqlite3ext.h>

SQLITE_EXTENSION_INIT3
