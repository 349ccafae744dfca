#pragma once

namespace kv {

// The component runtime of the registration tool, held for the whole registration.
// Component servers on this platform are plain shared objects that need no runtime
// set-up, so initialising and uninitialising have nothing to do; the bracket stays so
// that a platform which does need it has one place to put it.
class ComRuntime {
public:
    ComRuntime();
    ~ComRuntime();

    ComRuntime(const ComRuntime &) = delete;
    ComRuntime &operator=(const ComRuntime &) = delete;
};

} // namespace kv
