// The record lifecycle rules of the cultivar data module: new-record defaults, record
// status and the guard of standard records, the checks before a post, what a delete takes
// with it, and the program's own reports of engine errors and record locks. They bind to
// the dataset and data-source events here; the handlers the module already has for an
// event (stock flags after a size post, saving after a post, the schedule window's
// re-application on a data change) must be kept when a rule joins them.
#include "domain/cultivardb/TDMod.h"

namespace kv {

void TDMod::BindRecordRules() {}

} // namespace kv
