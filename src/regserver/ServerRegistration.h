#pragma once

#include <cstdint>
#include <string>

namespace kv {

// How a registration ended; the values are the tool's exit codes.
enum class RegistrationResult : int {
    Registered = 0,
    CannotLoad = 2,        // the file is missing, unreadable or not a shared object
    NoEntryPoint = 3,      // the library exports no "DllRegisterServer"
    RegistrationFailed = 4 // "DllRegisterServer" returned an error result or threw
};

// Loads one component server library, calls its self-registration entry point and
// unloads it again, whatever the entry point did.
class ServerRegistration {
public:
    // The entry point takes nothing and returns a result code; negative means failure.
    using EntryPoint = std::int32_t (*)();
    static constexpr const char *entryPointName = "DllRegisterServer";

    explicit ServerRegistration(std::string libraryPath);

    RegistrationResult run();
    // One line for standard error describing why run() did not register; empty after success.
    const std::string &failureText() const { return failureText_; }

private:
    std::string loadablePath() const;
    RegistrationResult callEntryPoint(EntryPoint entry);

    std::string libraryPath_;
    std::string failureText_;
};

} // namespace kv
