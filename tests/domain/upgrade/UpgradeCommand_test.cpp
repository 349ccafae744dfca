/*
 * Runs the upgrade command as a separate program against old-format databases and checks what it
 * prints, what it changes and what it leaves behind. A successful run lists one line per change
 * and ends with the version mark in KDDBase.ini, and a second run on the upgraded database prints
 * nothing at all. A failing folder must give exit code 1, one error line, nothing on standard
 * output and no mark file. A run killed at several moments must leave every table either untouched
 * or fully upgraded, and the next run must finish the job without losing a record.
 */
#include "../global/StartupFixture.h"
#include "OldDatabase.h"
#include "engine/database/TDatabaseIni.h"
#include "support/Cli.h"
#include "support/TestStorage.h"

#include <QElapsedTimer>
#include <QProcessEnvironment>

using namespace kv;
using namespace kv::test;

namespace {

// What one command run produced; an exitCode of -1 means the run did not end within its time
// limit, which is what the check in runCli relies on.
struct CliRun {
    int exitCode = -1;
    QString out;
    QString err;
};

class UpgradeCommandTest : public StartupFixture {
protected:
    // The command sees the test's own settings folders, given to it explicitly.
    CliRun runCli(const QStringList &args)
    {
        // The environment is passed on unchanged and the limit is 120000 ms; a run that goes past
        // it comes back with exit code -1.
        const CliResult r = kv::test::runCli(args, QProcessEnvironment::systemEnvironment(), 120000);
        EXPECT_NE(r.exitCode, -1) << "did not end within two minutes";
        return CliRun{r.exitCode, r.outText(), r.errText()};
    }
    CliRun upgrade() { return runCli({QStringLiteral("upgrade"), QStringLiteral("--db"), dbDir()}); }

    // Fills the test's database folder with old-format tables: cultivars records in Cdata.DB and
    // sizesPer sizes for each of them, with per-metre quantities laid out as QtyPerMeter::OldOnly
    // asks.
    void buildOld(int cultivars, int sizesPer)
    {
        TDatabase db;
        db.setDatabaseName(dbDir());
        db.open();
        buildOldDatabase(db, cultivars, sizesPer, QtyPerMeter::OldOnly, true);
    }
    // Reads the definition as stored in the open database, so tests compare what is really there
    // rather than what was asked for.
    TTableDef def(TDatabase &db, const QString &table) { return TTableCatalog(db).definition(table); }
};

// The three change lines checked are a sample; the mark line must be printed last, after all table
// changes.
TEST_F(UpgradeCommandTest, UpgradesPrintsEachChangeAndWritesTheMark)
{
    buildOld(3, 2);
    const CliRun run = upgrade();
    EXPECT_EQ(run.exitCode, 0) << qPrintable(run.err);
    const QStringList lines = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_TRUE(lines.contains(QStringLiteral("Cdata.DB: added field StdOogstType INTEGER")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Csizes.DB: renamed field Qtypermeter to Qtypermetermin")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Sizes.DB: primary index on Size")));
    EXPECT_EQ(lines.constLast(), QStringLiteral("KDDBase.ini: version mark " KELVADORN_VERSION));
    EXPECT_EQ(storedVersion(), QStringLiteral(KELVADORN_VERSION));

    // A second run finds nothing to do: exit code 0 and no output, not even the mark line.
    const CliRun again = upgrade();
    EXPECT_EQ(again.exitCode, 0);
    EXPECT_EQ(again.out, QString());
}

TEST_F(UpgradeCommandTest, UpgradesADatabaseOnAServerAndKeepsTheMarkThere)
{
    // Needs a server named by KELVADORN_TEST_POSTGRES_URI; without one the test is skipped, not
    // failed.
    if (!TestStorage::serverAvailable())
        GTEST_SKIP() << "no test server (KELVADORN_TEST_POSTGRES_URI)";
    const TestStorage server(env.path(QStringLiteral("server")), true);
    {
        // Scoped so this connection is closed before the command opens the same database.
        TDatabase db;
        db.setDatabaseName(server.name());
        db.open();
        buildOldDatabase(db, 3, 2, QtyPerMeter::OldOnly, true);
    }
    const CliRun run = runCli({QStringLiteral("upgrade"), QStringLiteral("--db"), server.name()});
    EXPECT_EQ(run.exitCode, 0) << qPrintable(run.err);
    const QStringList lines = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_TRUE(lines.contains(QStringLiteral("Cdata.DB: added field StdOogstType INTEGER")));
    EXPECT_EQ(lines.constLast(), QStringLiteral("KDDBase.ini: version mark " KELVADORN_VERSION));
    // The mark is read back through TDatabaseIni for the server's name, so it must be stored with
    // the server database itself.
    EXPECT_EQ(
        TDatabaseIni::open(server.name())->ReadString(QStringLiteral("DBase"), QStringLiteral("Version"), {}),
        QStringLiteral(KELVADORN_VERSION));
    EXPECT_EQ(runCli({QStringLiteral("upgrade"), QStringLiteral("--db"), server.name()}).out, QString());
}

// What the failure test puts in the folder before running: nothing, a database with no tables, or
// old tables whose Sizes.DB holds a duplicate key.
enum class FolderHolds { Nothing, DuplicateSizes, EmptyDatabase };

struct FailureCase {
    const char *name;
    FolderHolds holds;
    const char *folder; // below the temporary root
    // Text the single error line must contain.
    const char *errorText;
};

class UpgradeCommandFailureTest : public UpgradeCommandTest,
                                  public ::testing::WithParamInterface<FailureCase> {};

TEST_P(UpgradeCommandFailureTest, ExitsNonZeroWithTheErrorsText)
{
    // root is the fixture's temporary directory; each case works in its own subfolder, so cases
    // never see each other's files.
    const QString folder = root.filePath(QString::fromLatin1(GetParam().folder));
    QDir().mkpath(folder);
    // Both non-empty cases open a database; EmptyDatabase stops there, leaving a database without
    // tables, which must get a different error than the bare folder.
    if (GetParam().holds != FolderHolds::Nothing) {
        TDatabase db;
        db.setDatabaseName(folder);
        db.open();
        if (GetParam().holds == FolderHolds::DuplicateSizes) {
            // A Sizes.DB whose records share a key cannot be given its key.
            TTableCatalog(db).createTable(oldCdata());
            TTableCatalog(db).createTable(oldCsizes());
            TTableCatalog(db).createTable(oldSizes());
            // Two Sizes.DB records, both with size 10/11, so the key on Size that the upgrade adds
            // cannot be built.
            fillTable(db, oldSizes(), 2, [](int) { return QVariantList{QStringLiteral("10/11")}; });
        }
    }
    const CliRun run = runCli({QStringLiteral("upgrade"), QStringLiteral("--db"), folder});
    EXPECT_EQ(run.exitCode, 1);
    // Exactly one newline: the error is reported as a single line.
    EXPECT_EQ(run.err.count(QLatin1Char('\n')), 1) << qPrintable(run.err);
    EXPECT_TRUE(run.err.contains(QString::fromLatin1(GetParam().errorText))) << qPrintable(run.err);
    // Nothing that was rolled back is reported as done.
    EXPECT_EQ(run.out, QString());
    // No KDDBase.ini is left, so the folder carries no version mark after a failed run.
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/KDDBase.ini")));
}

// The last lambda names each instance after its name field, so a failure shows which case broke.
INSTANTIATE_TEST_SUITE_P(
    Failures, UpgradeCommandFailureTest,
    ::testing::Values(FailureCase{"EmptyFolder", FolderHolds::Nothing, "leeg", "no database in"},
                      FailureCase{"DatabaseWithoutTables", FolderHolds::EmptyDatabase, "kaal",
                                  "has no table Cdata.DB: nothing was changed"},
                      FailureCase{"DuplicateSizes", FolderHolds::DuplicateSizes, "dubbel",
                                  "Key violation Sizes.DB cannot get its primary key (Size): "
                                  "these values occur more than once: \"10/11\""}),
    [](const auto &info) { return std::string(info.param.name); });

// 6000 cultivars with 3 sizes each give 18000 Csizes.DB records, enough for the upgrade to still
// be running at some of the delays below.
TEST_F(UpgradeCommandTest, KilledHalfWayLeavesADatabaseTheNextRunUpgradesWithoutLoss)
{
    const int cultivars = 6000;
    const int sizesPer = 3;
    buildOld(cultivars, sizesPer);
    const QString file = dbDir() + QStringLiteral("/") + TDatabase::FileName;
    // A copy of the untouched database, restored before each round so every kill starts from the
    // same old state.
    const QString pristine = root.filePath(QStringLiteral("pristine.sqlite"));
    ASSERT_TRUE(QFile::copy(file, pristine));

    int killedWhileRunning = 0;
    // Each delay is the time limit handed to runCli, after which the command is killed; a run that
    // ends sooner simply counts as not killed.
    for (int delayMs : {10, 50, 120, 250, 400}) {
        SCOPED_TRACE(delayMs);
        // The -wal and -shm files are SQLite's write-ahead log and shared-memory files; a log left
        // by the killed run must not be replayed onto the fresh copy.
        QFile::remove(file);
        QFile::remove(file + QStringLiteral("-wal"));
        QFile::remove(file + QStringLiteral("-shm"));
        // Dropping the ini file removes any version mark from the previous round, so the next run
        // has no mark to stop on.
        QFile::remove(iniFile());
        ASSERT_TRUE(QFile::copy(pristine, file));

        const kv::test::CliResult killed =
            kv::test::runCli({QStringLiteral("upgrade"), QStringLiteral("--db"), dbDir()},
                             QProcessEnvironment::systemEnvironment(), delayMs);
        if (killed.killed)
            ++killedWhileRunning;

        {
            // Each table is either as it was or fully upgraded, all records present.
            TDatabase db;
            db.setDatabaseName(dbDir());
            db.open();
            const TTableDef cdata = def(db, QStringLiteral("Cdata.DB"));
            // Whether Cdata.DB gained StdOogstType decides which state all three tables must be
            // in: all old or all current, never a mix.
            const bool upgraded = cdata.fieldPosition(QStringLiteral("StdOogstType")) >= 0;
            EXPECT_EQ(fieldShapes(cdata), fieldShapes(upgraded ? currentCdata() : oldCdata()));
            EXPECT_EQ(fieldShapes(def(db, QStringLiteral("Csizes.DB"))),
                      fieldShapes(upgraded ? currentCsizes() : oldCsizes()));
            // Sizes.DB has no key before the upgrade and a one-field key on Size after it.
            EXPECT_EQ(def(db, QStringLiteral("Sizes.DB")).primaryKeyCount, upgraded ? 1 : 0);
            EXPECT_EQ(TTableCatalog(db).recordCount(QStringLiteral("Cdata.DB")), cultivars);
            EXPECT_EQ(TTableCatalog(db).recordCount(QStringLiteral("Csizes.DB")), cultivars * sizesPer);
            // Kbroei14.DB is checked for its count only: one record per cultivar in either state.
            EXPECT_EQ(TTableCatalog(db).recordCount(QStringLiteral("Kbroei14.DB")), cultivars);
        }

        const CliRun next = upgrade();
        ASSERT_EQ(next.exitCode, 0) << qPrintable(next.err);
        EXPECT_EQ(storedVersion(), QStringLiteral(KELVADORN_VERSION));
        TDatabase db;
        db.setDatabaseName(dbDir());
        db.open();
        EXPECT_EQ(fieldShapes(def(db, QStringLiteral("Cdata.DB"))), fieldShapes(currentCdata()));
        EXPECT_EQ(fieldShapes(def(db, QStringLiteral("Csizes.DB"))), fieldShapes(currentCsizes()));
        EXPECT_EQ(TTableCatalog(db).recordCount(QStringLiteral("Cdata.DB")), cultivars);
        EXPECT_EQ(TTableCatalog(db).recordCount(QStringLiteral("Csizes.DB")), cultivars * sizesPer);
        // Every cultivar's new StdOogstType field holds 0 after the upgrade.
        EXPECT_EQ(SqlStatement::scalar(
                      db, QStringLiteral("SELECT count(*) FROM \"Cdata.DB\" WHERE StdOogstType = 0"))
                      .toInt(),
                  cultivars);
        // The per-metre values moved with their field.
        const TFieldDef qty = TFieldDef::of(QStringLiteral("Qtypermeter"), TFieldType::ftFloat);
        // sampleValue(qty, 0) is the first row's value; each row must hold it plus 0.25 per rowid
        // step, e.g. rowid 3 holds it plus 0.5, so every value stayed on its own row.
        EXPECT_EQ(SqlStatement::scalar(db,
                                       QStringLiteral("SELECT count(*) FROM \"Csizes.DB\" WHERE "
                                                      "Qtypermetermin = ? + 0.25 * (rowid - 1)"),
                                       {sampleValue(qty, 0)})
                      .toInt(),
                  cultivars * sizesPer);
    }
    // At least one delay must catch the command mid-run, or the loop only tested completed
    // upgrades.
    EXPECT_GT(killedWhileRunning, 0);
}

} // namespace
