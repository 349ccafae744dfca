#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace kv::test {

// What the command line tool left behind: its exit code (-1 when it did not end within
// the time given) and everything it wrote; killed when the runner ended it at that time.
struct CliResult {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
    bool killed = false;
    QString outText() const { return QString::fromUtf8(out); }
    QString errText() const { return QString::fromUtf8(err); }
};

// The test process's environment as the test has set it, its TestEnvironment's settings
// folders and alias file included: what a command run by the test should see.
QProcessEnvironment inheritedEnvironment();
// Runs the built kelvadorn-cli with these arguments in this environment. The time counts
// from the moment the program runs; a kill test gives its random delay here.
CliResult runCli(const QStringList &args, const QProcessEnvironment &environment, int timeoutMs = 60000);
// The same started through a wrapper command that runs it, such as setpriv with its
// options to run it as another user: the wrapper's program and arguments come first.
CliResult runCliUnder(const QStringList &wrapper, const QStringList &args,
                      const QProcessEnvironment &environment, int timeoutMs = 60000);

} // namespace kv::test
