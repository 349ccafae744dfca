#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace kv::test {

// What the command line tool left behind: its exit code (-1 when it did not end within
// the time given) and everything it wrote.
struct CliResult {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
    QString outText() const { return QString::fromUtf8(out); }
    QString errText() const { return QString::fromUtf8(err); }
};

// Runs the built kelvadorn-cli with these arguments in the test's environment.
CliResult runCli(const QStringList &args, int timeoutMs = 30000);
// The same in an environment of the test's own (settings folders, no display).
CliResult runCli(const QStringList &args, const QProcessEnvironment &environment, int timeoutMs = 60000);

} // namespace kv::test
