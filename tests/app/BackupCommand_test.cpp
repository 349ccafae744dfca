/*
 * Runs the command-line backup and restore commands against a folder database that SetUp builds
 * through the engine, with one table of cultivar names. Each test drives the CLI as a child
 * process whose environment points both configuration paths under the temporary root. Results are
 * opened again through cultivarsIn, which lists the names and runs a quick integrity check. The
 * cases are a change still in the write-ahead log, a stale log left by a killed process, a session
 * row for a live process, and a server address.
 */
#include "engine/database/TDatabase.h"
#include "engine/schema/TTableCatalog.h"
#include "engine/storage/SqlStatement.h"
#include "support/Cli.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace kv;

namespace {

// One CLI run as plain values: the exit code and both streams already decoded to text, so
// expectations can compare QStrings.
struct CliRun {
    int exitCode;
    QString out;
    QString err;
};

// The one table the tests use: a single text field of width 50 and a primary key count of one.
TTableDef cultivars()
{
    TTableDef def;
    def.tableName = QStringLiteral("Cdata.DB");
    def.fields = {TFieldDef::text(QStringLiteral("Cultivar"), 50, true)};
    def.primaryKeyCount = 1;
    return def;
}

// The catalog name "Cdata.DB" holds a dot, so the SQL here addresses the table by the catalog's
// storage name, quoted as an identifier.
QString storage()
{
    return SqlStatement::quoteIdentifier(TTableCatalog::storageName(QStringLiteral("Cdata.DB")));
}

// Each name is a bound parameter in its own INSERT, so names with spaces or quotes need no
// escaping.
void addCultivars(TDatabase &db, const QStringList &names)
{
    for (const QString &name : names)
        SqlStatement::execute(db, QStringLiteral("INSERT INTO %1 (Cultivar) VALUES (?)").arg(storage()),
                              {name});
}

// The cultivar names of the database in a folder, read by the engine as the program would.
QStringList cultivarsIn(const QString &folder)
{
    // The database is named by its folder, not its file; the tests place files named
    // kelvadorn.sqlite in new folders so this helper can open them.
    TDatabase db;
    db.setDatabaseName(folder);
    db.open();
    // ORDER BY makes the comparison independent of the order in which rows were inserted.
    SqlStatement list(db, QStringLiteral("SELECT Cultivar FROM %1 ORDER BY Cultivar").arg(storage()));
    QStringList names;
    while (list.step())
        names << list.text(0);
    // EXPECT rather than ASSERT, so the names are still returned and compared when the check
    // fails.
    EXPECT_EQ(SqlStatement::scalar(db, QStringLiteral("PRAGMA quick_check")).toString(),
              QStringLiteral("ok"));
    return names;
}

class BackupCommandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Everything the tests write lives under this directory, which is removed with the
        // fixture.
        ASSERT_TRUE(root.isValid());
        // The same two configuration paths are set twice: through env for this process and the
        // engine it opens, and in environment for the child CLI process.
        env.setVariable("KELVADORN_MACHINE_CONFIG",
                        QFile::encodeName(root.filePath(QStringLiteral("machine"))));
        env.setVariable("KELVADORN_USER_CONFIG", QFile::encodeName(root.filePath(QStringLiteral("user"))));
        environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("KELVADORN_MACHINE_CONFIG"),
                           root.filePath(QStringLiteral("machine")));
        environment.insert(QStringLiteral("KELVADORN_USER_CONFIG"), root.filePath(QStringLiteral("user")));
        // A fresh database folder with two names, made before every test.
        folder = root.filePath(QStringLiteral("db"));
        QDir().mkpath(folder);
        TDatabase db;
        db.setDatabaseName(folder);
        db.open();
        TTableCatalog(db).createTable(cultivars());
        addCultivars(db, {QStringLiteral("Apeldoorn"), QStringLiteral("Christmas Dream")});
    }
    // A path directly under root, outside the database folder.
    QString file(const char *name) const { return root.filePath(QString::fromLatin1(name)); }
    CliRun runCli(const QStringList &args) const
    {
        const test::CliResult result = test::runCli(args, environment);
        return {result.exitCode, result.outText(), result.errText()};
    }

    test::TestEnvironment env;
    QTemporaryDir root;
    QProcessEnvironment environment;
    QString folder;
};

} // namespace

TEST_F(BackupCommandTest, BackupHoldsWhatIsStillInTheLogOfAWorkingProgram)
{
    // Another program keeps working: its last change is only in the write-ahead log.
    TDatabase working;
    working.setDatabaseName(folder);
    working.open();
    // With automatic checkpoints off, the insert stays in the -wal file, as the ASSERT on its size
    // confirms. The connection stays open during the backup, since closing it would checkpoint the
    // log.
    SqlStatement::execute(working, QStringLiteral("PRAGMA wal_autocheckpoint=0"));
    addCultivars(working, {QStringLiteral("World")});
    ASSERT_TRUE(QFileInfo(folder + QStringLiteral("/kelvadorn.sqlite-wal")).size() > 0);

    const CliRun run = runCli({QStringLiteral("backup"), QStringLiteral("--db"), folder,
                               QStringLiteral("--to"), file("copy.sqlite")});
    ASSERT_EQ(run.exitCode, 0) << qPrintable(run.err);
    // The backup must be one self-contained file, with no log beside it.
    EXPECT_FALSE(QFile::exists(file("copy.sqlite-wal")));
    // The copy goes into a new folder as kelvadorn.sqlite so the engine can open it; the third
    // name shows the logged row reached the backup.
    const QString restored = root.filePath(QStringLiteral("check"));
    QDir().mkpath(restored);
    ASSERT_TRUE(QFile::copy(file("copy.sqlite"), restored + QStringLiteral("/kelvadorn.sqlite")));
    EXPECT_EQ(cultivarsIn(restored),
              (QStringList{QStringLiteral("Apeldoorn"), QStringLiteral("Christmas Dream"),
                           QStringLiteral("World")}));
}

TEST_F(BackupCommandTest, RestoreRemovesAStaleLogAndKeepsTheReplacedDatabase)
{
    // This backup is taken before the later work, so it holds only the two names from SetUp.
    ASSERT_EQ(runCli({QStringLiteral("backup"), QStringLiteral("--db"), folder, QStringLiteral("--to"),
                      file("copy.sqlite")})
                  .exitCode,
              0);
    // Later work, then a crash: the log of a killed program stays beside the database.
    const QString database = folder + QStringLiteral("/kelvadorn.sqlite");
    {
        // A raw sqlite3 connection instead of the engine, so the log is exactly what SQLite
        // writes.
        sqlite3 *crashed = nullptr;
        ASSERT_EQ(sqlite3_open(database.toUtf8().constData(), &crashed), SQLITE_OK);
        // Written by SQLite itself, as a program that is killed next leaves it.
        const QByteArray work =
            QStringLiteral("PRAGMA wal_autocheckpoint=0; INSERT INTO %1 (Cultivar) VALUES "
                           "('Yokohama'), ('Zurel');")
                .arg(storage())
                .toUtf8();
        ASSERT_EQ(sqlite3_exec(crashed, work.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        // The -wal and -shm files are copied while the connection is still open; closing it
        // checkpoints the rows into the main file.
        for (const char *suffix : {"-wal", "-shm"})
            ASSERT_TRUE(QFile::copy(database + QString::fromLatin1(suffix),
                                    file("stale") + QString::fromLatin1(suffix)));
        sqlite3_close(crashed);
    }
    // The log as the crash left it, and the database file without its changes.
    ASSERT_TRUE(QFile::copy(file("copy.sqlite"), file("before.sqlite")));
    // QFile::copy does not overwrite an existing file, so each target is removed before the
    // backup's content and the saved log files are copied back.
    QFile::remove(database);
    ASSERT_TRUE(QFile::copy(file("before.sqlite"), database));
    for (const char *suffix : {"-wal", "-shm"}) {
        QFile::remove(database + QString::fromLatin1(suffix));
        ASSERT_TRUE(
            QFile::copy(file("stale") + QString::fromLatin1(suffix), database + QString::fromLatin1(suffix)));
    }

    // The folder now holds an older main file beside a log carrying two newer rows.
    const CliRun run = runCli({QStringLiteral("restore"), QStringLiteral("--db"), folder,
                               QStringLiteral("--from"), file("copy.sqlite")});
    ASSERT_EQ(run.exitCode, 0) << qPrintable(run.err);
    // The log must be gone and only the backup's two names remain.
    EXPECT_FALSE(QFile::exists(database + QStringLiteral("-wal")));
    EXPECT_EQ(cultivarsIn(folder),
              (QStringList{QStringLiteral("Apeldoorn"), QStringLiteral("Christmas Dream")}));

    // What was replaced is kept, with the changes its log held.
    const QStringList kept =
        QDir(folder).entryList({QStringLiteral("kelvadorn.sqlite.replaced-*")}, QDir::Files);
    ASSERT_EQ(kept.size(), 1) << qPrintable(run.out);
    EXPECT_TRUE(run.out.contains(kept.first())) << qPrintable(run.out);
    const QString keptFolder = root.filePath(QStringLiteral("kept"));
    QDir().mkpath(keptFolder);
    ASSERT_TRUE(
        QFile::copy(QDir(folder).filePath(kept.first()), keptFolder + QStringLiteral("/kelvadorn.sqlite")));
    // The kept file shows all four names: the replaced database was saved together with the rows
    // its log held.
    EXPECT_EQ(cultivarsIn(keptFolder),
              (QStringList{QStringLiteral("Apeldoorn"), QStringLiteral("Christmas Dream"),
                           QStringLiteral("Yokohama"), QStringLiteral("Zurel")}));
}

TEST_F(BackupCommandTest, RestoreRefusesWhileAnotherProgramHasTheDatabaseOpen)
{
    ASSERT_EQ(runCli({QStringLiteral("backup"), QStringLiteral("--db"), folder, QStringLiteral("--to"),
                      file("copy.sqlite")})
                  .exitCode,
              0);
    // A real process that sleeps gives a live pid for the session row; it is killed right after
    // the restore.
    QProcess other;
    other.start(QStringLiteral("sleep"), {QStringLiteral("60")});
    ASSERT_TRUE(other.waitForStarted());
    {
        TDatabase db;
        db.setDatabaseName(folder);
        db.open();
        // A session row for this host and that pid, with a NULL start time.
        SqlStatement::execute(
            db,
            QStringLiteral("INSERT INTO kv_sessions (host, pid, started, user_name) VALUES (?, ?, "
                           "NULL, 'Jansen')"),
            {QSysInfo::machineHostName(), other.processId()});
        // World is added after the backup, so its presence below shows the restore changed
        // nothing.
        addCultivars(db, {QStringLiteral("World")});
    }
    const CliRun run = runCli({QStringLiteral("restore"), QStringLiteral("--db"), folder,
                               QStringLiteral("--from"), file("copy.sqlite")});
    other.kill();
    other.waitForFinished();
    // The refusal exits with 1 and names the user recorded in the session row.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("open in another program (user Jansen)")))
        << qPrintable(run.err);
    EXPECT_EQ(cultivarsIn(folder), (QStringList{QStringLiteral("Apeldoorn"),
                                                QStringLiteral("Christmas Dream"), QStringLiteral("World")}));
}

TEST_F(BackupCommandTest, ADatabaseOnAServerHasNoBackupFile)
{
    // The server's own tools make its backups: both commands say so and write nothing.
    const QString server = QStringLiteral("postgresql://dbhost/kwekerij?sslmode=disable");
    // Both commands get the same checks; SCOPED_TRACE names which one failed.
    for (const char *command : {"backup", "restore"}) {
        SCOPED_TRACE(command);
        // backup takes --to, restore takes --from.
        const CliRun run = runCli({QString::fromLatin1(command), QStringLiteral("--db"), server,
                                   QString::fromLatin1(qstrcmp(command, "backup") == 0 ? "--to" : "--from"),
                                   file("copy.sqlite")});
        EXPECT_EQ(run.exitCode, 1);
        // The expected text puts " is a database" right after the path, so the query part of the
        // address is not shown.
        EXPECT_TRUE(
            run.err.contains(QStringLiteral("postgresql://dbhost/kwekerij is a database on a server")))
            << qPrintable(run.err);
        EXPECT_TRUE(run.err.contains(QStringLiteral("pg_dump"))) << qPrintable(run.err);
        // Neither command creates the target file.
        EXPECT_FALSE(QFile::exists(file("copy.sqlite")));
    }
}
