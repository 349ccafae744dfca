/*
 * Reads a programme back from a database file opened read-only. It copies the stored header values
 * into a Programme and rebuilds the batches from the plan lines, looking up each size record
 * through the same connection.
 */
#include "domain/programme/StoredProgramme.h"

#include "domain/programme/ProgrammePlan.h"
#include "domain/programme/ProgrammeStore.h"
#include "domain/schedule/SizeRecordLookup.h"
#include "engine/database/ReadOnlyDatabaseFile.h"

namespace kv {

std::optional<StoredProgramme::Loaded> StoredProgramme::load(const QString &database, const QString &name)
{
    ReadOnlyDatabaseFile file(database);
    const auto found = ProgrammeStore::Load(file.connection(), name);
    // No programme of that name: no lookup is made.
    if (!found)
        return std::nullopt;
    Loaded loaded;
    loaded.programme.name = found->name;
    loaded.programme.season = found->season;
    loaded.programme.coldRoomBoxes = found->coldRoomBoxes;
    loaded.programme.greenhouseTrays = found->greenhouseTrays;
    SizeRecordLookup lookup(file.connection());
    // The problems come sorted by line.
    loaded.programme.batches = ProgrammePlan::batches(found->season, found->lines, lookup, loaded.problems);
    return loaded;
}

} // namespace kv
