#include "domain/programme/StoredProgramme.h"

#include "domain/programme/ProgrammePlan.h"
#include "domain/programme/ProgrammeStore.h"
#include "domain/schedule/SizeRecordLookup.h"
#include "engine/database/ReadOnlyDatabaseFile.h"

#include <algorithm>

namespace kv {

std::optional<StoredProgramme::Loaded> StoredProgramme::load(const QString &database, const QString &name)
{
    ReadOnlyDatabaseFile file(database);
    const auto found = ProgrammeStore::Load(file.connection(), name);
    if (!found)
        return std::nullopt;
    Loaded loaded;
    loaded.programme.name = found->name;
    loaded.programme.season = found->season;
    loaded.programme.coldRoomBoxes = found->coldRoomBoxes;
    loaded.programme.greenhouseTrays = found->greenhouseTrays;
    SizeRecordLookup lookup(file.connection());
    loaded.programme.batches = ProgrammePlan::batches(found->season, found->lines, lookup, loaded.problems);
    std::stable_sort(loaded.problems.begin(), loaded.problems.end(),
                     [](const PlanProblem &a, const PlanProblem &b) { return a.line < b.line; });
    return loaded;
}

} // namespace kv
