#include "domain/global/TableUpgradeSteps.h"

#include "domain/dbmaint/TDBaseTableUpgrade.h"
#include "domain/global/TKDglobalDmod.h"
#include "domain/programme/ProgrammeStore.h"
#include "engine/database/TDatabase.h"

namespace kv {

std::vector<TableUpgradeStep> DatabaseTableUpgradeSteps()
{
    // The table changes of this program version: in one transaction the previous
    // version's cultivar table, then the cultivar, size data and size designation tables.
    // Then the forcing programme's tables, which older databases do not have yet; the
    // cultivar tables stay as they are for them.
    return {[](TKDglobalDmod &module) { dbmaint::TDBaseTableUpgrade(module.DBaseAlias).Run(); },
            [](TKDglobalDmod &module) {
                ProgrammeStore::CreateMissingTables(*TDatabase::acquire(module.DBaseAlias));
            }};
}

} // namespace kv
