// The program's collation KV_WE and its SQL functions (kv_match, kv_prefix_low,
// kv_prefix_high) as a loadable SQLite extension, so that the sqlite3 shell and other
// SQLite tools can read, query and check a cultivar database:
//   sqlite3 kelvadorn.sqlite '.load /usr/local/lib/kelvadorn/kelvadorn-sqlite' 'PRAGMA integrity_check'
#include "engine/sqlite/SqlFunctions.h"
#include "platform/core/Exceptions.h"

SQLITE_EXTENSION_INIT1

extern "C" __attribute__((visibility("default"))) int
sqlite3_kelvadornsqlite_init(sqlite3 *db, char **errorMessage, const sqlite3_api_routines *api)
{
    SQLITE_EXTENSION_INIT2(api);
    try {
        kv::SqlFunctions::registerAll(db);
    } catch (const kv::Exception &error) {
        if (errorMessage)
            *errorMessage = sqlite3_mprintf("%s", error.what());
        return SQLITE_ERROR;
    }
    return SQLITE_OK;
}
