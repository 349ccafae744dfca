// A small component server for the regserver tests. One source, built several times:
// TEST_SERVER_KIND picks how its "DllRegisterServer" behaves (or whether it has one).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#define SERVER_REGISTERS 1
#define SERVER_WITHOUT_ENTRY 2
#define SERVER_FAILS 3
#define SERVER_THROWS 4

namespace {

// Writes the marker file named by REGSERVER_TEST_MARKER, so the test sees the call.
[[maybe_unused]] void writeMarker(const char *text)
{
    const char *path = std::getenv("REGSERVER_TEST_MARKER");
    if (!path)
        return;
    if (std::FILE *file = std::fopen(path, "w")) {
        std::fputs(text, file);
        std::fclose(file);
    }
}

} // namespace

extern "C" {

// Present in every variant, so even the server without an entry point exports something.
__attribute__((visibility("default"))) int testServerKind()
{
    return TEST_SERVER_KIND;
}

#if TEST_SERVER_KIND == SERVER_REGISTERS
__attribute__((visibility("default"))) std::int32_t DllRegisterServer()
{
    writeMarker("registered");
    return 0;
}
#elif TEST_SERVER_KIND == SERVER_FAILS
__attribute__((visibility("default"))) std::int32_t DllRegisterServer()
{
    return static_cast<std::int32_t>(0x80004005u); // the usual "unspecified failure"
}
#elif TEST_SERVER_KIND == SERVER_THROWS
__attribute__((visibility("default"))) std::int32_t DllRegisterServer()
{
    throw std::runtime_error("registry not writable");
}
#endif
}
