#include "support/Cli.h"

#include <QProcess>

namespace kv::test {

CliResult runCli(const QStringList &args, int timeoutMs)
{
    return runCli(args, QProcessEnvironment::systemEnvironment(), timeoutMs);
}

CliResult runCli(const QStringList &args, const QProcessEnvironment &environment, int timeoutMs)
{
    QProcess cli;
    cli.setProcessEnvironment(environment);
    cli.start(QStringLiteral(KELVADORN_BIN_DIR "/kelvadorn-cli"), args);
    if (!cli.waitForFinished(timeoutMs)) {
        cli.kill();
        cli.waitForFinished();
        return {-1, cli.readAllStandardOutput(), cli.readAllStandardError()};
    }
    const int exitCode = cli.exitStatus() == QProcess::NormalExit ? cli.exitCode() : -1;
    return {exitCode, cli.readAllStandardOutput(), cli.readAllStandardError()};
}

} // namespace kv::test
