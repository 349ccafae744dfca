// Runs the real regserver executable against small test component servers.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The defaults are a crash and -1, so a process that never ran cannot look like a success.
struct RunResult {
    QProcess::ExitStatus status = QProcess::CrashExit;
    int exitCode = -1;
    QString standardError;
};

class RegserverTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

    // The child learns this path through REGSERVER_TEST_MARKER. A successful registration leaves
    // the file, as the first test checks.
    QString markerPath() const { return dir_.filePath(QStringLiteral("registered.marker")); }
    bool markerWritten() const { return QFile::exists(markerPath()); }

    QString writeFile(const QString &name, const QByteArray &content) const
    {
        const QString path = dir_.filePath(name);
        QFile file(path);
        // EXPECT instead of ASSERT, so the helper can still return the path. The file is closed
        // when the QFile goes out of scope.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }

    // Runs the regserver executable with the marker variable added to the inherited environment,
    // in workingDirectory if one is given. It then collects the exit status, the exit code and
    // stderr.
    RunResult run(const QStringList &arguments, const QString &workingDirectory = {}) const
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("REGSERVER_TEST_MARKER"), markerPath());
        process.setProcessEnvironment(environment);
        if (!workingDirectory.isEmpty())
            process.setWorkingDirectory(workingDirectory);
        // QProcess hands each list entry to the program as one argument, without splitting it at
        // blanks.
        process.start(QStringLiteral(REGSERVER_EXE), arguments);
        // Allows up to 30000 ms. A timeout fails the test, but the result is still gathered and
        // returned.
        EXPECT_TRUE(process.waitForFinished(30000));
        RunResult result;
        result.status = process.exitStatus();
        result.exitCode = process.exitCode();
        // Stderr is decoded with the local 8-bit encoding.
        result.standardError = QString::fromLocal8Bit(process.readAllStandardError());
        return result;
    }

    QTemporaryDir dir_;
};

TEST_F(RegserverTest, RegistersTheNamedLibrary)
{
    // A good server must exit normally with code 0 and write nothing to stderr.
    const RunResult result = run({QStringLiteral(GOOD_SERVER)});
    EXPECT_EQ(result.status, QProcess::NormalExit);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_TRUE(result.standardError.isEmpty()) << result.standardError.toStdString();
    QFile marker(markerPath());
    ASSERT_TRUE(marker.open(QIODevice::ReadOnly));
    EXPECT_EQ(marker.readAll(), QByteArray("registered"));
}

// A path with blanks in both the folder and file name must reach regserver as one parameter and
// still register.
TEST_F(RegserverTest, PathWithBlanksIsOneParameter)
{
    ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("Program Files")));
    const QString copy = dir_.filePath(QStringLiteral("Program Files/good server.so"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(GOOD_SERVER), copy));
    const RunResult result = run({copy});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_TRUE(markerWritten());
}

TEST_F(RegserverTest, BareFileNameIsTakenFromTheCurrentFolder)
{
    ASSERT_TRUE(QFile::copy(QStringLiteral(GOOD_SERVER), dir_.filePath(QStringLiteral("server.so"))));
    // The relative name is resolved against the child's working directory, which is set to the
    // temporary folder.
    const RunResult result = run({QStringLiteral("server.so")}, dir_.path());
    EXPECT_EQ(result.exitCode, 0) << result.standardError.toStdString();
    EXPECT_TRUE(markerWritten());
}

// Any other number of parameters is no registration request: nothing is loaded.
class RegserverParameterCountTest : public RegserverTest, public ::testing::WithParamInterface<int> {};

// Runs with 0, 2 or 3 copies of the good server's path. Each run must exit normally with code 0
// and empty stderr, and must write no marker.
TEST_P(RegserverParameterCountTest, DoesNothing)
{
    QStringList arguments;
    for (int i = 0; i < GetParam(); ++i)
        arguments << QStringLiteral(GOOD_SERVER);
    const RunResult result = run(arguments);
    EXPECT_EQ(result.status, QProcess::NormalExit);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_TRUE(result.standardError.isEmpty());
    EXPECT_FALSE(markerWritten());
}

INSTANTIATE_TEST_SUITE_P(Counts, RegserverParameterCountTest, ::testing::Values(0, 2, 3));

// The kinds of target path a failure case passes to regserver.
enum class Target { MissingFile, TextFile, Folder, EmptyName, NoEntryServer, FailingServer, ThrowingServer };

struct FailureCase {
    const char *name;
    Target target;
    int exitCode;
    // The expected start of stderr; the rest of the line must also contain the path.
    const char *messageStart;
};

// Printed by its name, so that a listed case reads the same in every run (not as bytes
// holding the addresses of its texts).
void PrintTo(const FailureCase &failure, std::ostream *os)
{
    *os << failure.name;
}

class RegserverFailureTest : public RegserverTest, public ::testing::WithParamInterface<FailureCase> {
protected:
    // Each target maps to a path. TextFile writes a text file with a library suffix, Folder passes
    // the temporary folder itself, and EmptyName passes an empty string as the single parameter.
    QString targetPath(Target target) const
    {
        switch (target) {
        case Target::MissingFile:
            return dir_.filePath(QStringLiteral("missing.so"));
        case Target::TextFile:
            return writeFile(QStringLiteral("readme.so"), "Dit is geen bibliotheek.\n");
        case Target::Folder:
            return dir_.path();
        case Target::EmptyName:
            return QString();
        case Target::NoEntryServer:
            return QStringLiteral(NOENTRY_SERVER);
        case Target::FailingServer:
            return QStringLiteral(FAILING_SERVER);
        case Target::ThrowingServer:
            return QStringLiteral(THROWING_SERVER);
        }
        // Reached only for a value outside the enum.
        return {};
    }
};

// A failure must still end normally, even when the server throws. It must give the case's exit
// code and exactly one stderr line that starts with the case's text, names the path and ends in
// '\n'. No marker may be written.
TEST_P(RegserverFailureTest, EndsWithCodeAndOneLine)
{
    const FailureCase &failure = GetParam();
    const QString path = targetPath(failure.target);
    const RunResult result = run({path});
    EXPECT_EQ(result.status, QProcess::NormalExit);
    EXPECT_EQ(result.exitCode, failure.exitCode);
    EXPECT_TRUE(result.standardError.startsWith(QString::fromUtf8(failure.messageStart)))
        << result.standardError.toStdString();
    EXPECT_TRUE(result.standardError.contains(path)) << result.standardError.toStdString();
    EXPECT_EQ(result.standardError.count(QLatin1Char('\n')), 1) << result.standardError.toStdString();
    EXPECT_TRUE(result.standardError.endsWith(QLatin1Char('\n')));
    EXPECT_FALSE(markerWritten());
}

// Exit code 2 means the file could not be loaded, 3 means the entry point is missing, and 4 means
// DllRegisterServer returned an error or threw.
INSTANTIATE_TEST_SUITE_P(
    Cases, RegserverFailureTest,
    ::testing::Values(FailureCase{"MissingFile", Target::MissingFile, 2, "regserver: cannot load "},
                      FailureCase{"TextFile", Target::TextFile, 2, "regserver: cannot load "},
                      FailureCase{"Folder", Target::Folder, 2, "regserver: cannot load "},
                      FailureCase{"EmptyName", Target::EmptyName, 2, "regserver: cannot load "},
                      FailureCase{"NoEntryPoint", Target::NoEntryServer, 3, "regserver: "},
                      FailureCase{"ErrorResult", Target::FailingServer, 4,
                                  "regserver: DllRegisterServer of "},
                      FailureCase{"Throws", Target::ThrowingServer, 4, "regserver: DllRegisterServer of "}),
    [](const ::testing::TestParamInfo<FailureCase> &info) { return std::string(info.param.name); });

// The end of each message names the cause: the missing entry point, the returned result in
// hexadecimal, or the text of the thrown error after a colon.
TEST_F(RegserverTest, MessagesNameTheCause)
{
    EXPECT_TRUE(run({QStringLiteral(NOENTRY_SERVER)})
                    .standardError.endsWith(QStringLiteral(" has no entry point DllRegisterServer\n")));
    EXPECT_TRUE(run({QStringLiteral(FAILING_SERVER)})
                    .standardError.endsWith(QStringLiteral(" failed with result 0x80004005\n")));
    EXPECT_TRUE(run({QStringLiteral(THROWING_SERVER)})
                    .standardError.endsWith(QStringLiteral(": registry not writable\n")));
}

} // namespace
