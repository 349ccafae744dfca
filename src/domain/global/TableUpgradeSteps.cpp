#include "domain/global/TableUpgradeSteps.h"

#include "domain/dbmaint/TDBaseTableUpgrade.h"
#include "domain/global/TKDglobalDmod.h"

namespace kv {

std::vector<TableUpgradeStep> DatabaseTableUpgradeSteps()
{
    // The table changes of this program version, in one transaction: the previous
    // version's cultivar table, then the cultivar, size data and size designation tables.
    return {[](TKDglobalDmod &module) { dbmaint::TDBaseTableUpgrade(module.DBaseAlias).Run(); }};
}

} // namespace kv
