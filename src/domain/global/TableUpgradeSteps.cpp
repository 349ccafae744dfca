#include "domain/global/TableUpgradeSteps.h"

namespace kv {

std::vector<TableUpgradeStep> DatabaseTableUpgradeSteps()
{
    // The table changes of this program version go here, in order: the previous version's
    // cultivar table, then the cultivar, size data and size designation tables.
    return {};
}

} // namespace kv
