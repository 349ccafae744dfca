/*
 * Runs the CLI's "version" command as a child process and checks its output. With no file it
 * prints ten "Key: value" lines about its own program, the same lines it prints when given its own
 * binary. Another binary gives the same keys with empty values, a missing file gives exit 1 with
 * the file's name on standard error, and "help" names the command.
 */
#include "support/Cli.h"
#include "support/ProgramVersion.h"

#include <QString>

#include <gtest/gtest.h>

namespace {

using kv::test::CliResult;
using kv::test::inheritedEnvironment;
using kv::test::runCli;

// The expected text is built from the compile-time version macro and the runtime productVersion().
// The ten keys come in a fixed order, and an empty one still prints as "Key: " with its newline.
const QByteArray programVersion = QByteArray("CompanyName: Hollmer Services\n"
                                             "FileDescription: Kelvadorn/Grovimant\n"
                                             "FileVersion: " KELVADORN_VERSION "\n"
                                             "InternalName: \n"
                                             "LegalCopyright: Copyright (C) Hollmer Services\n"
                                             "LegalTradeMarks: \n"
                                             "OriginalFilename: \n"
                                             "ProductName: \n"
                                             "ProductVersion: ") +
                                  kv::test::productVersion().toUtf8() + "\nComments: \n";

TEST(VersionCommand, PrintsTheTenKeysOfTheProgramBesideIt)
{
    const CliResult result = runCli({QStringLiteral("version")}, inheritedEnvironment());
    EXPECT_EQ(result.exitCode, 0);
    // Compared as std::string, so a failure prints both byte strings.
    EXPECT_EQ(result.out.toStdString(), programVersion.toStdString());
}

TEST(VersionCommand, ReadsAnyFile)
{
    // The CLI's own binary, named as the file, must give exactly the output of the run without a
    // file.
    const CliResult cli =
        runCli({QStringLiteral("version"), QStringLiteral(KELVADORN_BIN_DIR "/kelvadorn-cli")},
               inheritedEnvironment());
    EXPECT_EQ(cli.out.toStdString(), programVersion.toStdString());
    // The test binary is a file without these values. It still exits 0 and prints the keys with
    // nothing after them; only the first three lines are checked.
    const CliResult plain = runCli(
        {QStringLiteral("version"), QStringLiteral(KELVADORN_BIN_DIR "/app_tests")}, inheritedEnvironment());
    EXPECT_EQ(plain.exitCode, 0);
    EXPECT_TRUE(plain.out.startsWith("CompanyName: \nFileDescription: \nFileVersion: \n"));
}

TEST(VersionCommand, MissingFileIsAnErrorWithItsName)
{
    const CliResult result =
        runCli({QStringLiteral("version"), QStringLiteral("/no/such/program")}, inheritedEnvironment());
    EXPECT_EQ(result.exitCode, 1);
    // A failed read prints nothing on standard output, not even empty keys.
    EXPECT_TRUE(result.out.isEmpty());
    EXPECT_TRUE(result.err.contains("/no/such/program"));
}

TEST(VersionCommand, IsListedInHelp)
{
    const CliResult result = runCli({QStringLiteral("help")}, inheritedEnvironment());
    EXPECT_EQ(result.exitCode, 0);
    // A loose check: the word may appear anywhere in the help output.
    EXPECT_TRUE(result.out.contains("version"));
}

} // namespace
