#pragma once

#include <functional>
#include <vector>

namespace kv {

class TKDglobalDmod;

// One change of the database tables during the upgrade at start-up (add a field, rename
// a field, add an index, ...). It runs inside the progress box, with the database open;
// an error it raises stops the upgrade before the version mark is written.
using TableUpgradeStep = std::function<void(TKDglobalDmod &)>;

// The table changes of the upgrade, in the order they run. TKDglobalDmod takes this list
// at creation (tests may replace it on the instance).
std::vector<TableUpgradeStep> DatabaseTableUpgradeSteps();

} // namespace kv
