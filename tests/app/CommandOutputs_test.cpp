// What kelvadorn-cli writes and where: a backup is restored as it was made, no output
// ever lands on the database's own files or on a device, pipe or folder, a symbolic link
// is written through, and every message is one line without a password.
#include "support/Cli.h"
#include "support/TestEnvironment.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

using kv::test::CliResult;
using kv::test::inheritedEnvironment;
using kv::test::runCli;

namespace {

// SHA-256 of the whole file, or an empty array when it cannot be opened. A non-empty result
// therefore also shows that the file could be read.
QByteArray fingerprint(const QString &file)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(in.readAll(), QCryptographicHash::Sha256);
}

// Failure text with the exit code and both streams.
QString trace(const CliResult &r)
{
    return QStringLiteral("exit %1\nout: %2\nerr: %3").arg(r.exitCode).arg(r.outText(), r.errText());
}

class CommandOutputsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(env.isValid());
        // The database is made by the CLI's own sample-db command, not by the test.
        folder = env.path(QStringLiteral("db"));
        const CliResult made =
            runCli({QStringLiteral("sample-db"), QStringLiteral("--db"), folder}, inheritedEnvironment());
        ASSERT_EQ(made.exitCode, 0) << qPrintable(trace(made));
        // The file the CLI creates inside the database folder.
        database = QDir(folder).filePath(QStringLiteral("kelvadorn.sqlite"));
        // A folder database keeps its settings beside the tables.
        QFile ini(QDir(folder).filePath(QStringLiteral("KDDBase.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        // KELVADORN_VERSION is a string macro joined to the literals at compile time.
        ini.write("[DBase]\nVersion=" KELVADORN_VERSION "\n");
    }
    QString path(const char *name) const { return env.path(QString::fromLatin1(name)); }
    // Backup of the fixture's database to the given path.
    CliResult backup(const QString &to) const
    {
        return runCli({QStringLiteral("backup"), QStringLiteral("--db"), folder, QStringLiteral("--to"), to},
                      inheritedEnvironment());
    }
    // The cultivar-list report written to the given path.
    CliResult report(const QString &out) const
    {
        return runCli({QStringLiteral("report"), QStringLiteral("cultivar-list"), QStringLiteral("--db"),
                       folder, QStringLiteral("--out"), out},
                      inheritedEnvironment());
    }

    kv::test::TestEnvironment env;
    QString folder;
    QString database;
};

TEST_F(CommandOutputsTest, RestoreTakesBackABackupAndTheDatabaseKeepsItsModeAndGroup)
{
    const CliResult saved = backup(path("copy.sqlite"));
    ASSERT_EQ(saved.exitCode, 0) << qPrintable(trace(saved));
    // The shared folder's database is writable for its group; the backup file is private.
    ASSERT_TRUE(QFile::setPermissions(database, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                    QFileDevice::ReadGroup | QFileDevice::WriteGroup));
    ASSERT_TRUE(QFile::setPermissions(path("copy.sqlite"), QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    // Only root may hand a file to an arbitrary group, so other users fall back to their own
    // group. uid_t(-1) leaves the owner unchanged.
    const gid_t shared = ::getuid() == 0 ? gid_t(100) : ::getgid(); // another group, when allowed
    ASSERT_EQ(::chown(QFile::encodeName(database).constData(), uid_t(-1), shared), 0);

    const CliResult restored = runCli({QStringLiteral("restore"), QStringLiteral("--db"), folder,
                                       QStringLiteral("--from"), path("copy.sqlite")},
                                      inheritedEnvironment());
    ASSERT_EQ(restored.exitCode, 0) << qPrintable(trace(restored));
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(database).constData(), &status), 0);
    // The 0777 mask keeps only the permission bits.
    EXPECT_EQ(status.st_mode & 0777, 0660u);
    EXPECT_EQ(status.st_gid, shared);
    // A clean check shows the restored file is a sound database.
    EXPECT_EQ(
        runCli({QStringLiteral("check"), QStringLiteral("--db"), folder}, inheritedEnvironment()).exitCode,
        0);
}

TEST_F(CommandOutputsTest, NoOutputIsTheDatabaseOrItsOwnFiles)
{
    // Also through a symbolic link and a relative path with detours.
    ASSERT_TRUE(QFile::link(database, path("list.pdf")));
    // A relative path with a ../db/. detour that resolves to the same database file.
    const QString relative =
        QDir::current().relativeFilePath(folder + QStringLiteral("/../db/./kelvadorn.sqlite"));
    // Each spelling of the database, its log and its settings file must be refused as an output.
    const QStringList own{database, relative, path("list.pdf"), database + QStringLiteral("-wal"),
                          QDir(folder).filePath(QStringLiteral("KDDBase.ini"))};
    const QByteArray before = fingerprint(database);
    const QByteArray settings = fingerprint(QDir(folder).filePath(QStringLiteral("KDDBase.ini")));
    for (const QString &out : own) {
        // Both commands run before the loop body; each must exit with 1 and a message that ends in
        // exactly one newline.
        for (const CliResult &r : {report(out), backup(out)}) {
            SCOPED_TRACE(out.toStdString());
            EXPECT_EQ(r.exitCode, 1) << qPrintable(trace(r));
            EXPECT_TRUE(r.errText().contains(QStringLiteral("the database's own file")))
                << qPrintable(trace(r));
            EXPECT_EQ(r.errText().count(u'\n'), 1) << qPrintable(trace(r));
        }
    }
    // Matching fingerprints show that neither the database nor the settings file was touched.
    EXPECT_EQ(fingerprint(database), before);
    EXPECT_EQ(fingerprint(QDir(folder).filePath(QStringLiteral("KDDBase.ini"))), settings);
}

TEST_F(CommandOutputsTest, APipeOrAFolderIsRefusedAndALinkIsWrittenThrough)
{
    // A named pipe with mode 0600; a writer opening it would wait for a reader.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("pipe")).constData(), 0600), 0);
    QDir().mkpath(path("folder"));
    for (const char *name : {"pipe", "folder"}) {
        for (const CliResult &r : {report(path(name)), backup(path(name))}) {
            SCOPED_TRACE(name);
            EXPECT_EQ(r.exitCode, 1) << qPrintable(trace(r));
            // The refusal message names the refused path.
            EXPECT_TRUE(r.errText().contains(path(name))) << qPrintable(trace(r));
        }
    }
    struct stat pipe {};
    // lstat examines the path itself: the pipe is still a pipe and the folder still a folder.
    ASSERT_EQ(::lstat(QFile::encodeName(path("pipe")).constData(), &pipe), 0);
    EXPECT_TRUE(S_ISFIFO(pipe.st_mode));
    EXPECT_TRUE(QFileInfo(path("folder")).isDir());

    // A link (also one to a file not made yet) stays a link; its file gets the output.
    QDir().mkpath(path("store"));
    // An absolute link to a file that does not exist yet, and a relative link that resolves
    // against the link's own directory.
    ASSERT_TRUE(QFile::link(path("store/latest.sqlite"), path("latest.sqlite")));
    ASSERT_TRUE(QFile::link(QStringLiteral("store/list.pdf"), path("list.pdf")));
    // Two rounds: the first creates each target through its link, the second overwrites the now
    // existing target.
    for (int run = 0; run < 2; ++run) {
        const CliResult saved = backup(path("latest.sqlite"));
        ASSERT_EQ(saved.exitCode, 0) << qPrintable(trace(saved));
        const CliResult printed = report(path("list.pdf"));
        ASSERT_EQ(printed.exitCode, 0) << qPrintable(trace(printed));
    }
    EXPECT_TRUE(QFileInfo(path("latest.sqlite")).isSymLink());
    EXPECT_TRUE(QFileInfo(path("list.pdf")).isSymLink());
    EXPECT_GT(QFileInfo(path("store/latest.sqlite")).size(), 0);
    EXPECT_TRUE(fingerprint(path("store/list.pdf")).size() > 0);
    // Exactly two files in the store, hidden ones included, so the writes left no temporary files
    // behind.
    EXPECT_EQ(QDir(path("store")).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

TEST_F(CommandOutputsTest, MessagesAreOneLineWithoutPasswordsAndOptionsCountOnce)
{
    // A repeated option is a usage error, exit 2; the other cases exit with 1.
    struct Case {
        QStringList args;
        int exitCode;
        QString expected; // in the message
    };
    // Put into server addresses; it must appear in neither output stream.
    const QString secret = QStringLiteral("S3cr3tPW");
    // Other cases in this table: a path with a line break and a control character; a malformed
    // address; an upper-case scheme that still counts as a server address with a password; the
    // same address on both sides; a server as import target.
    const QList<Case> cases{
        {{QStringLiteral("copy-db"), QStringLiteral("--from"), folder, QStringLiteral("--from"), folder,
          QStringLiteral("--to"), path("other")},
         2,
         QStringLiteral("--from is given more than once")},
        {{QStringLiteral("import-paradox"), QStringLiteral("--from"), folder, QStringLiteral("--db"), folder,
          QStringLiteral("--replace"), QStringLiteral("--replace")},
         2,
         QStringLiteral("--replace is given more than once")},
        {{QStringLiteral("sample-db"), QStringLiteral("--db"), path("a"), QStringLiteral("--db"), path("b")},
         2,
         QStringLiteral("--db is given more than once")},
        {{QStringLiteral("report"), QStringLiteral("cultivar-list"), QStringLiteral("--db"),
          path("no\nsuch\x1b[2Jfolder"), QStringLiteral("--out"), path("x.pdf")},
         1,
         QStringLiteral("no such\\x1b[2Jfolder")},
        {{QStringLiteral("upgrade"), QStringLiteral("--db"),
          QStringLiteral("postgresql://kv:%1@[::1/kelvadorn").arg(secret)},
         1,
         QStringLiteral("Not a database address")},
        {{QStringLiteral("upgrade"), QStringLiteral("--db"),
          QStringLiteral("POSTGRESQL://kv:%1@127.0.0.1:1/kelvadorn").arg(secret)},
         1,
         QStringLiteral("contains a password")},
        {{QStringLiteral("copy-db"), QStringLiteral("--from"),
          QStringLiteral("postgresql://kv:%1@127.0.0.1:1/kelvadorn").arg(secret), QStringLiteral("--to"),
          QStringLiteral("postgresql://kv:%1@127.0.0.1:1/kelvadorn").arg(secret)},
         1,
         QStringLiteral("the same database")},
        {{QStringLiteral("import-paradox"), QStringLiteral("--from"), folder, QStringLiteral("--db"),
          QStringLiteral("postgresql://kv:%1@127.0.0.1:1/kelvadorn").arg(secret)},
         1,
         QStringLiteral("not a database folder")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        const CliResult r = runCli(c.args, inheritedEnvironment());
        EXPECT_EQ(r.exitCode, c.exitCode) << qPrintable(trace(r));
        EXPECT_TRUE(r.errText().contains(c.expected)) << qPrintable(trace(r));
        // Exactly one newline: the message is a single line even for the multi-line path, whose
        // newlines appear as spaces.
        EXPECT_EQ(r.errText().count(u'\n'), 1) << qPrintable(trace(r));
        EXPECT_FALSE(r.errText().contains(secret) || r.outText().contains(secret)) << qPrintable(trace(r));
    }
    // Never a folder named after an address.
    EXPECT_TRUE(QDir::current().entryList({QStringLiteral("postgresql*")}, QDir::AllEntries).isEmpty());
}

// The cultivar has only one size record, so the schedule needs no source option; status 0 in the
// JSON output means success.
TEST_F(CommandOutputsTest, ScheduleFromADatabaseNeedsNoSourceForAnOnlySizeRecord)
{
    const CliResult r =
        runCli({QStringLiteral("schedule"), QStringLiteral("--season"), QStringLiteral("2026"),
                QStringLiteral("--from"), QStringLiteral("housing"), QStringLiteral("--date"),
                QStringLiteral("2026-12-01"), QStringLiteral("--db"), folder, QStringLiteral("--cultivar"),
                QStringLiteral("Apeldoorn"), QStringLiteral("--size"), QStringLiteral("12/+")},
               inheritedEnvironment());
    EXPECT_EQ(r.exitCode, 0) << qPrintable(trace(r));
    EXPECT_TRUE(r.outText().contains(QStringLiteral("\"status\": 0"))) << qPrintable(trace(r));
}

TEST_F(CommandOutputsTest, AReportPrintsNothingAboutTheRuntimeFolder)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // XDG_RUNTIME_DIR is removed, and the report must still write nothing to the error stream.
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    const CliResult r = runCli({QStringLiteral("report"), QStringLiteral("cultivar-list"),
                                QStringLiteral("--db"), folder, QStringLiteral("--out"), path("list.pdf")},
                               environment);
    EXPECT_EQ(r.exitCode, 0) << qPrintable(trace(r));
    EXPECT_TRUE(r.err.isEmpty()) << qPrintable(trace(r));
}

// The database as an administrator's SQLite tool opens it: SQLite alone, nothing of the
// program's.
struct PlainSqlite {
    // Opens an existing file read-write without creating one and without the program's collation
    // or functions.
    explicit PlainSqlite(const QString &file)
    {
        sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    }
    ~PlainSqlite() { sqlite3_close(db); }
    // Column 0 of the first row, or SQLite's error message when preparing or stepping fails, so
    // one string comparison covers both outcomes.
    QString first(const char *sql) const
    {
        sqlite3_stmt *statement = nullptr;
        QString text;
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK)
            return QString::fromUtf8(sqlite3_errmsg(db));
        if (sqlite3_step(statement) == SQLITE_ROW)
            text = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
        else
            text = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_finalize(statement);
        return text;
    }
    sqlite3 *db = nullptr;
};

TEST_F(CommandOutputsTest, SqliteToolsLoadTheProgramsCollationAsAnExtension)
{
    PlainSqlite tool(database);
    // Without the collation, the integrity check cannot use the KV_WE indexes, and its report
    // names the collation.
    EXPECT_TRUE(tool.first("PRAGMA integrity_check").contains(QStringLiteral("KV_WE")));
    ASSERT_EQ(sqlite3_enable_load_extension(tool.db, 1), SQLITE_OK);
    char *error = nullptr;
    // The program's extension library, found in lib next to the binary folder; loading it
    // registers the collation and kv_match.
    ASSERT_EQ(sqlite3_load_extension(tool.db, KELVADORN_BIN_DIR "/../lib/kelvadorn-sqlite", nullptr, &error),
              SQLITE_OK)
        << (error ? error : "");
    EXPECT_EQ(tool.first("PRAGMA integrity_check"), QStringLiteral("ok"));
    // An accented name matches an unaccented, lower-case pattern.
    EXPECT_EQ(tool.first("SELECT kv_match('Tête-à-Tête', 'tete-a', 3)"), QStringLiteral("1"));
    // Plain byte order would give 10/11,12/+,7/8 because "1" sorts before "7"; KV_WE sorts sizes
    // by number.
    EXPECT_EQ(
        tool.first("SELECT group_concat(column1, ',') FROM (SELECT column1 FROM (VALUES ('12/+'), ('7/8'), "
                   "('10/11')) ORDER BY column1 COLLATE KV_WE)"),
        QStringLiteral("7/8,10/11,12/+"));
}

// Another order under the collation's name: an index built in it is out of order in the
// program's own.
int reversed(void *, int a, const void *x, int b, const void *y)
{
    return -QByteArray::fromRawData(static_cast<const char *>(x), a)
                .compare(QByteArray::fromRawData(static_cast<const char *>(y), b));
}

TEST_F(CommandOutputsTest, CheckTellsASoundDatabaseFromADamagedOne)
{
    const QStringList check{QStringLiteral("check"), QStringLiteral("--db"), folder};
    const CliResult sound = runCli(check, inheritedEnvironment());
    EXPECT_EQ(sound.exitCode, 0) << qPrintable(trace(sound));

    {
        // The block closes the tool connection before the second check.
        PlainSqlite tool(database);
        sqlite3_create_collation(tool.db, "KV_WE", SQLITE_UTF8, nullptr, reversed);
        // The index on extra is built in the reversed order. Dropping Sizes.DB leaves its catalog
        // entry without a table.
        for (const char *sql :
             {"CREATE TABLE extra (x TEXT)", "CREATE INDEX extra_x ON extra (x COLLATE KV_WE)",
              "INSERT INTO extra VALUES ('Apeldoorn'), ('Bastogne'), ('Christmas Dream')",
              "DROP TABLE \"Sizes.DB\""})
            ASSERT_EQ(sqlite3_exec(tool.db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    }
    const CliResult damaged = runCli(check, inheritedEnvironment());
    EXPECT_EQ(damaged.exitCode, 1) << qPrintable(trace(damaged));
    EXPECT_TRUE(damaged.outText().contains(QStringLiteral("extra_x"))) << qPrintable(trace(damaged));
    EXPECT_TRUE(damaged.outText().contains(QStringLiteral("Sizes.DB: catalogued, but the table is missing")))
        << qPrintable(trace(damaged));

    // No --db, an unknown --folder option and a server address are each usage errors with exit 2.
    for (const QStringList &wrong : {QStringList{QStringLiteral("check")},
                                     QStringList{QStringLiteral("check"), QStringLiteral("--folder"), folder},
                                     QStringList{QStringLiteral("check"), QStringLiteral("--db"),
                                                 QStringLiteral("postgresql://host/kv")}}) {
        const CliResult r = runCli(wrong, inheritedEnvironment());
        EXPECT_EQ(r.exitCode, 2) << qPrintable(trace(r));
    }
}

} // namespace
