/*
 * Starts the built command-line tool as a child process, either directly or behind a wrapper
 * command, and gathers its exit code, standard output and standard error into a CliResult. runCli
 * and runCliUnder both end in runProgram, which owns the QProcess for the whole run.
 */
#include "support/Cli.h"

#include <QProcess>

namespace kv::test {

// Reads the process environment at the moment of the call, so variables the test set beforehand
// are included.
QProcessEnvironment inheritedEnvironment()
{
    return QProcessEnvironment::systemEnvironment();
}

namespace {

// A program that fails to start gives -1 with Qt's error text as err. A timeout kills it and
// returns the output gathered so far with killed set. A crash gives -1.
CliResult runProgram(const QString &program, const QStringList &args, const QProcessEnvironment &environment,
                     int timeoutMs)
{
    QProcess cli;
    cli.setProcessEnvironment(environment);
    cli.start(program, args);
    if (!cli.waitForStarted())
        return {-1, QByteArray(), cli.errorString().toUtf8()};
    if (!cli.waitForFinished(timeoutMs)) {
        cli.kill();
        // Waits after the kill so the process has ended before its output is read.
        cli.waitForFinished();
        return {-1, cli.readAllStandardOutput(), cli.readAllStandardError(), true};
    }
    const int exitCode = cli.exitStatus() == QProcess::NormalExit ? cli.exitCode() : -1;
    return {exitCode, cli.readAllStandardOutput(), cli.readAllStandardError()};
}

const QString cliProgram = QStringLiteral(KELVADORN_BIN_DIR "/kelvadorn-cli");

} // namespace

CliResult runCli(const QStringList &args, const QProcessEnvironment &environment, int timeoutMs)
{
    return runProgram(cliProgram, args, environment, timeoutMs);
}

CliResult runCliUnder(const QStringList &wrapper, const QStringList &args,
                      const QProcessEnvironment &environment, int timeoutMs)
{
    if (wrapper.isEmpty())
        return runCli(args, environment, timeoutMs);
    // The wrapper's first entry is the program; the rest of the wrapper follows, then the tool's
    // path, then args. For example, {setpriv, --reuid=1000} with {--help} runs setpriv
    // --reuid=1000, the tool's path, --help.
    return runProgram(wrapper.first(), wrapper.mid(1) + QStringList{cliProgram} + args, environment,
                      timeoutMs);
}

} // namespace kv::test
