/*
 * Constructs and destroys the registration tool's runtime bracket; both steps are empty.
 */
#include "ComRuntime.h"

namespace kv {

ComRuntime::ComRuntime() = default;

ComRuntime::~ComRuntime() = default;

} // namespace kv
