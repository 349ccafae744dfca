// regserver: registers the component server library named on the command line by
// calling its "DllRegisterServer" entry point. See README.md for the exit codes.
#include "ComRuntime.h"
#include "ServerRegistration.h"

#include <cstdio>

int main(int argc, char *argv[])
{
    // Exactly one parameter, the library's path; anything else is not a registration request.
    if (argc != 2)
        return 0;

    kv::ComRuntime runtime;
    kv::ServerRegistration registration(argv[1]);
    const kv::RegistrationResult result = registration.run();
    if (result != kv::RegistrationResult::Registered)
        std::fprintf(stderr, "%s\n", registration.failureText().c_str());
    return static_cast<int>(result);
}
