/*
 * Tests of the program's folder helpers: the folder names with their trailing slash, the cleanup
 * at start-up after a crashed run, the creation of missing folders, the tolerance of folders that
 * cannot be made, the move of working folders when the program folder is not writable, ClearFolder
 * and alias lookup. StartupFixture has already called InitializeKDglobal for the test folder in
 * SetUp. Tests that prepare files call it again, so that the start-up work runs on what they
 * placed.
 */
#include "StartupFixture.h"

#include <cstdlib>
#include <unistd.h>

using namespace kv;
using kv::test::StartupFixture;

namespace {

class KDglobalTest : public StartupFixture {
protected:
    // Creates any missing parent folders and writes one byte. A failed open ends only this helper,
    // not the test.
    void touch(const QString &relative) const
    {
        const QString path = appDir() + QLatin1Char('/') + relative;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    bool exists(const QString &relative) const
    {
        return QFileInfo::exists(appDir() + QLatin1Char('/') + relative);
    }
};

TEST_F(KDglobalTest, FoldersOfTheProgramEndWithASlash)
{
    // absolutePath gives the fixture's folder the same form that AppDir returns, apart from the
    // slash added here.
    const QString app = QDir(appDir()).absolutePath() + QLatin1Char('/');
    EXPECT_EQ(AppDir(), app);
    EXPECT_EQ(PrivDir(), app + QStringLiteral("PrivDir/"));
    EXPECT_EQ(TempDir(), app + QStringLiteral("temp/"));
    EXPECT_EQ(BackupDir(), app + QStringLiteral("backups/"));
    // The version is read from the program file given to InitializeKDglobal. A missing program
    // gives an empty string.
    EXPECT_EQ(FileVersionStr(), QStringLiteral(KELVADORN_VERSION));
}

TEST_F(KDglobalTest, StartCleansUpAfterACrashedRun)
{
    // Only PARADOX.LCK and PDOXUSRS.LCK at the top of the program folder are expected to go. Every
    // plain or hidden file directly in PrivDir goes, whatever its extension. Subfolders, temp and
    // backups are left.
    for (const char *file :
         {"PARADOX.LCK", "PDOXUSRS.LCK", "OTHER.LCK", "PrivDir/_qsql1.tmp", "PrivDir/noext",
          "PrivDir/.hidden", "PrivDir/sub/keep.txt", "temp/kept.txt", "backups/old.zip"})
        touch(QString::fromLatin1(file));
    InitializeKDglobal(appDir(), QStringLiteral(KELVADORN_BIN_DIR "/kelvadorn"));

    EXPECT_FALSE(exists(QStringLiteral("PARADOX.LCK")));
    EXPECT_FALSE(exists(QStringLiteral("PDOXUSRS.LCK")));
    EXPECT_TRUE(exists(QStringLiteral("OTHER.LCK")));
    // QDir::Files | QDir::Hidden lists files only, so the subfolder "sub" does not show here; its
    // file is checked separately.
    EXPECT_EQ(QDir(PrivDir()).entryList(QDir::Files | QDir::Hidden), QStringList());
    EXPECT_TRUE(exists(QStringLiteral("PrivDir/sub/keep.txt")));
    EXPECT_TRUE(exists(QStringLiteral("temp/kept.txt")));
    EXPECT_TRUE(exists(QStringLiteral("backups/old.zip")));
}

TEST_F(KDglobalTest, CreatesTempAndBackupFoldersWhenMissing)
{
    // Leaves an empty program folder, with neither temp nor backups in it.
    QDir(appDir()).removeRecursively();
    QDir().mkpath(appDir());
    InitializeKDglobal(appDir(), QStringLiteral(KELVADORN_BIN_DIR "/kelvadorn"));
    EXPECT_TRUE(QFileInfo(TempDir()).isDir());
    EXPECT_TRUE(QFileInfo(BackupDir()).isDir());
}

TEST_F(KDglobalTest, FailuresArePassedOverSilently)
{
    QDir(appDir()).removeRecursively();
    // A plain file named "temp" keeps the temp folder from being made. Start-up must still go on
    // to the backup folder.
    touch(QStringLiteral("temp")); // a file where the folder belongs
    InitializeKDglobal(appDir(), QStringLiteral(KELVADORN_BIN_DIR "/no-such-program"));
    // chopped(1) drops the trailing slash so QFileInfo looks at the file itself.
    EXPECT_TRUE(QFileInfo(TempDir().chopped(1)).isFile());
    EXPECT_TRUE(QFileInfo(BackupDir()).isDir());
    EXPECT_EQ(FileVersionStr(), QString());
    // A program folder that does not exist and an empty program path still end with a temp folder.
    InitializeKDglobal(root.filePath(QStringLiteral("missing")), QString());
    EXPECT_TRUE(QFileInfo(TempDir()).isDir());
}

// An installed program's folder (/usr/bin) belongs to root; a grower's working folders then
// go to the user's data folder. Run as the unprivileged user "nobody" in a child process.
TEST_F(KDglobalTest, WorkingFoldersOfAProgramFolderTheUserCannotWrite)
{
    // Switching to another user needs root privileges, so other runs skip the test.
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to run as another user";
    const QString data = root.filePath(QStringLiteral("data"));
    QDir().mkpath(data);
    // Others may write in the data folder, so the unprivileged user can create its working folders
    // there.
    QFile::setPermissions(data, QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther |
                                    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Others may read and enter the test root but not write in it.
    QFile::setPermissions(root.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                           QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                           QFileDevice::ExeOther);
    // The user data folder is taken from XDG_DATA_HOME, so the working folders are expected under
    // data/kelvadorn.
    env.setVariable("XDG_DATA_HOME", data.toLocal8Bit());
    const QString app = appDir();
    // EXPECT_EXIT runs the block in a child process, so dropping the user ids leaves the test
    // process as it was. _Exit returns 2 if the switch failed and 1 if a folder is wrong. AppDir
    // itself must not move.
    EXPECT_EXIT(
        {
            if (setgid(65534) != 0 || setuid(65534) != 0)
                std::_Exit(2);
            InitializeKDglobal(app, QString());
            const bool moved = TempDir() == data + QStringLiteral("/kelvadorn/temp/") &&
                               PrivDir() == data + QStringLiteral("/kelvadorn/PrivDir/") &&
                               QFileInfo(TempDir()).isDir() && QFileInfo(BackupDir()).isDir() &&
                               AppDir() == QDir(app).absolutePath() + QLatin1Char('/');
            std::_Exit(moved ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(KDglobalTest, ClearFolderDeletesOnlyMatchingFiles)
{
    touch(QStringLiteral("f/a.LCK"));
    touch(QStringLiteral("f/b.txt"));
    // The pattern matches only the .LCK file.
    ClearFolder(appDir() + QStringLiteral("/f/"), QStringLiteral("*.LCK"));
    EXPECT_FALSE(exists(QStringLiteral("f/a.LCK")));
    EXPECT_TRUE(exists(QStringLiteral("f/b.txt")));
    // A missing folder must pass without an exception, which would otherwise fail the test.
    ClearFolder(root.filePath(QStringLiteral("missing/")), QStringLiteral("*.*"));
}

TEST_F(KDglobalTest, AliasPathAndNetworkFolder)
{
    // The alias file written in SetUp maps "KELVA" to the database folder. The lowercase "kelva"
    // is also accepted.
    EXPECT_EQ(AliasPath(QStringLiteral("KELVA")), dbDir());
    EXPECT_TRUE(SetNetDirToAlias(QStringLiteral("kelva")));
    EXPECT_EQ(TSession::Session().netFileDir(), dbDir());
    EXPECT_THROW(AliasPath(QStringLiteral("NOPE")), EDatabaseError);
}

} // namespace
