#pragma once

#include <QByteArray>
#include <QStringList>

namespace kv::test {

// What the command line tool left behind: its exit code (-1 when it did not end within
// the time given) and everything it wrote.
struct CliResult {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Runs the built kelvadorn-cli with these arguments in the test's environment.
CliResult runCli(const QStringList &args, int timeoutMs = 30000);

} // namespace kv::test
