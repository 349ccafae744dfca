// Every way of naming a database on the command line lands on the place it names: the
// import and copy-db write into the folder of a folder, a relative folder, an alias or a
// name with odd characters, and an address never becomes a folder named after it.
#include "ParadoxFixture.h"
#include "support/Cli.h"

#include <QDir>
#include <QFileInfo>

namespace kv::test {
namespace {

QString trace(const CliResult &r)
{
    return QStringLiteral("exit %1\nout: %2\nerr: %3").arg(r.exitCode).arg(r.outText(), r.errText());
}

class DatabasePlacesTest : public ParadoxTest {
protected:
    CliResult cli(const QStringList &args) const { return runCli(args, inheritedEnvironment()); }
    bool holdsDatabase(const QString &folder) const
    {
        return QFileInfo(QDir(folder).filePath(QStringLiteral("kelvadorn.sqlite"))).isFile();
    }
    // Nothing named after an address, in the test's folder or in the current one.
    void expectNoFolderAfterAnAddress() const
    {
        for (const QDir &dir : {QDir(env.path(QString())), QDir::current()})
            EXPECT_TRUE(dir.entryList({QStringLiteral("postgres*")}, QDir::AllEntries).isEmpty())
                << qPrintable(dir.path());
    }
};

TEST_F(DatabasePlacesTest, ImportAndCopyLandInTheFolderTheNameNames)
{
    WriteOldInstallation(path("old"), false);
    env.defineAlias(QStringLiteral("KWEKERIJ"), path("by-alias"));
    env.defineAlias(QStringLiteral("KWEKERIJ2"), path("by-alias-copy"));
    struct Case {
        const char *kind;
        QString name;   // as given to --db
        QString folder; // where the database must be
        QString copyName;
        QString copyFolder;
    };
    const QString odd = path("kas 3 (oud) #1 Tête-à-tête;%20&$x");
    const QList<Case> cases{
        {"folder", path("plain"), path("plain"), path("plain-copy"), path("plain-copy")},
        {"relative folder", QDir::current().relativeFilePath(path("relative")), path("relative"),
         QDir::current().relativeFilePath(path("relative-copy")), path("relative-copy")},
        {"alias", QStringLiteral("kwekerij"), path("by-alias"), QStringLiteral("KWEKERIJ2"),
         path("by-alias-copy")},
        {"odd characters", odd, odd, odd + QStringLiteral(" kopie"), odd + QStringLiteral(" kopie")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        const CliResult imported = cli({QStringLiteral("import-paradox"), QStringLiteral("--from"),
                                        path("old"), QStringLiteral("--db"), c.name});
        ASSERT_EQ(imported.exitCode, 0) << qPrintable(trace(imported));
        EXPECT_TRUE(holdsDatabase(c.folder));
        const CliResult copied = cli({QStringLiteral("copy-db"), QStringLiteral("--from"), c.name,
                                      QStringLiteral("--to"), c.copyName});
        ASSERT_EQ(copied.exitCode, 0) << qPrintable(trace(copied));
        EXPECT_TRUE(holdsDatabase(c.copyFolder));
        EXPECT_TRUE(copied.outText().contains(QStringLiteral("Cdata.DB: ")));
    }
    // No folder was made anywhere but where the names said.
    EXPECT_FALSE(QFileInfo::exists(QDir::current().filePath(QStringLiteral("kwekerij"))));
}

TEST_F(DatabasePlacesTest, AServerAddressIsNeverAFolder)
{
    WriteOldInstallation(path("old"), false);
    ASSERT_EQ(cli({QStringLiteral("import-paradox"), QStringLiteral("--from"), path("old"),
                   QStringLiteral("--db"), path("db")})
                  .exitCode,
              0);
    // A server that does not answer: the command goes to it and fails, never to a folder.
    const QString address = QStringLiteral("postgresql://127.0.0.1:1/kelvadorn");
    env.defineAlias(QStringLiteral("KAS"), address);
    for (const QString &name : {address, QStringLiteral("KAS")}) {
        SCOPED_TRACE(name.toStdString());
        const CliResult imported = cli({QStringLiteral("import-paradox"), QStringLiteral("--from"),
                                        path("old"), QStringLiteral("--db"), name});
        EXPECT_EQ(imported.exitCode, 1) << qPrintable(trace(imported));
        EXPECT_TRUE(imported.errText().contains(QStringLiteral("not a database folder")))
            << qPrintable(trace(imported));
        const CliResult copied = cli(
            {QStringLiteral("copy-db"), QStringLiteral("--from"), path("db"), QStringLiteral("--to"), name});
        EXPECT_EQ(copied.exitCode, 1) << qPrintable(trace(copied));
        EXPECT_EQ(copied.errText().count(u'\n'), 1) << qPrintable(trace(copied));
        expectNoFolderAfterAnAddress();
        EXPECT_FALSE(QFileInfo::exists(QDir::current().filePath(name)));
    }
    // An address of another kind is no database either.
    const CliResult other = cli({QStringLiteral("copy-db"), QStringLiteral("--from"), path("db"),
                                 QStringLiteral("--to"), QStringLiteral("mysql://kas-server/kelvadorn")});
    EXPECT_EQ(other.exitCode, 1) << qPrintable(trace(other));
    EXPECT_TRUE(other.errText().contains(QStringLiteral("Not a database address")))
        << qPrintable(trace(other));
    EXPECT_TRUE(QDir::current().entryList({QStringLiteral("mysql*")}, QDir::AllEntries).isEmpty());
}

} // namespace
} // namespace kv::test
