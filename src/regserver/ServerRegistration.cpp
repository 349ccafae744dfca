#include "ServerRegistration.h"

#include <cstdio>
#include <dlfcn.h>
#include <exception>
#include <utility>

namespace kv {

namespace {

std::string lastLoaderError()
{
    const char *text = dlerror();
    return text ? std::string(text) : std::string("unknown error");
}

std::string hexCode(std::int32_t code)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%08X", static_cast<unsigned>(code));
    return buffer;
}

// Unloads the library on every way out of the registration.
class LibraryHandle {
public:
    explicit LibraryHandle(void *handle) : handle_(handle) {}
    ~LibraryHandle()
    {
        if (handle_)
            dlclose(handle_);
    }
    LibraryHandle(const LibraryHandle &) = delete;
    LibraryHandle &operator=(const LibraryHandle &) = delete;

    void *get() const { return handle_; }

private:
    void *handle_;
};

} // namespace

ServerRegistration::ServerRegistration(std::string libraryPath) : libraryPath_(std::move(libraryPath)) {}

// The parameter always names a file. Without a slash the loader would search the
// system's library folders instead of the current folder, and an empty name would
// hand back the tool itself, so a bare name is taken relative to the current folder.
std::string ServerRegistration::loadablePath() const
{
    if (libraryPath_.find('/') != std::string::npos)
        return libraryPath_;
    return "./" + libraryPath_;
}

RegistrationResult ServerRegistration::run()
{
    failureText_.clear();
    dlerror();
    LibraryHandle library(dlopen(loadablePath().c_str(), RTLD_NOW | RTLD_LOCAL));
    if (!library.get()) {
        failureText_ = "regserver: cannot load " + libraryPath_ + ": " + lastLoaderError();
        return RegistrationResult::CannotLoad;
    }

    dlerror();
    void *symbol = dlsym(library.get(), entryPointName);
    if (!symbol) {
        failureText_ = "regserver: " + libraryPath_ + " has no entry point " + entryPointName;
        return RegistrationResult::NoEntryPoint;
    }
    return callEntryPoint(reinterpret_cast<EntryPoint>(symbol));
}

RegistrationResult ServerRegistration::callEntryPoint(EntryPoint entry)
{
    const std::string failed =
        std::string("regserver: ") + entryPointName + " of " + libraryPath_ + " failed";
    try {
        const std::int32_t result = entry();
        if (result < 0) {
            failureText_ = failed + " with result " + hexCode(result);
            return RegistrationResult::RegistrationFailed;
        }
    } catch (const std::exception &error) {
        failureText_ = failed + ": " + error.what();
        return RegistrationResult::RegistrationFailed;
    } catch (...) {
        failureText_ = failed + " with an exception";
        return RegistrationResult::RegistrationFailed;
    }
    return RegistrationResult::Registered;
}

} // namespace kv
