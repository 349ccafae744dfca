// The commands that write a database or a copy of one, killed at random moments: after
// every kill the target is as it was or complete, and the next run finishes the work.
// The delays come from a seed printed with the results (KELVADORN_KILL_SEED repeats a run).
#include "domain/upgrade/OldDatabase.h"
#include "engine/sqlite/SqlFunctions.h"
#include "import/OldInstallation.h"
#include "support/Cli.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <sqlite3.h>

using kv::test::CliResult;
using kv::test::inheritedEnvironment;
using kv::test::runCli;

namespace {

constexpr int KillsPerCommand = 6;

// How a target looks after a run: as it was before, complete, or anything else (a fault).
enum class Outcome { Untouched, Complete, Broken };

// The number of cultivars in a database file (0 without a cultivar table), or -1 when it
// cannot be read or is not sound. The file is opened as the program opens it, so that a
// log a kill left is recovered.
int cultivarCount(const QString &file)
{
    if (!QFileInfo(file).isFile())
        return -1;
    sqlite3 *db = nullptr;
    int count = -1;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) ==
        SQLITE_OK) {
        kv::SqlFunctions::registerAll(db);
        sqlite3_stmt *check = nullptr;
        bool sound = false;
        if (sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check, nullptr) == SQLITE_OK &&
            sqlite3_step(check) == SQLITE_ROW)
            sound = qstrcmp(reinterpret_cast<const char *>(sqlite3_column_text(check, 0)), "ok") == 0;
        sqlite3_finalize(check);
        const auto number = [db](const char *sql) {
            sqlite3_stmt *rows = nullptr;
            int value = -1;
            if (sqlite3_prepare_v2(db, sql, -1, &rows, nullptr) == SQLITE_OK &&
                sqlite3_step(rows) == SQLITE_ROW)
                value = sqlite3_column_int(rows, 0);
            sqlite3_finalize(rows);
            return value;
        };
        if (sound)
            count = number("SELECT count(*) FROM sqlite_master WHERE name = 'Cdata.DB'") == 1
                        ? number("SELECT count(*) FROM \"Cdata.DB\"")
                        : 0;
    }
    sqlite3_close(db);
    return count;
}

QByteArray contents(const QString &file)
{
    QFile in(file);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

void putFile(const QString &from, const QString &to)
{
    for (const char *suffix : {"", "-wal", "-shm", "-journal"})
        QFile::remove(to + QString::fromLatin1(suffix));
    ASSERT_TRUE(QFile::copy(from, to)) << qPrintable(to);
    QFile::setPermissions(to, QFile::permissions(to) | QFileDevice::WriteOwner);
}

class KillLoopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(env.isValid());
        const QByteArray given = qgetenv("KELVADORN_KILL_SEED");
        seed = given.isEmpty() ? QRandomGenerator::system()->generate() : given.toUInt();
        random.seed(seed);
    }
    QString path(const QString &name) const { return env.path(name); }

    // Runs the command; after a delay drawn from 0 to span ms it is killed unless it has
    // ended. Answers whether it was killed.
    bool runKilled(const QStringList &args, int span)
    {
        const int delay = std::uniform_int_distribution<int>(0, span)(random);
        return runCli(args, QProcessEnvironment::systemEnvironment(), delay).killed;
    }

    // The loop for one command: prepare puts the state it starts from, outcome tells how
    // the target looks.
    // scratch names the folder where the command writes its temporary files: what a
    // killed run left there is gone after the next run.
    void killLoop(const char *name, const std::function<void(int)> &prepare,
                  const std::function<QStringList(int)> &args, const std::function<Outcome(int)> &outcome,
                  const std::function<QString(int)> &scratch = {})
    {
        SCOPED_TRACE(QStringLiteral("%1, seed %2").arg(QLatin1String(name)).arg(seed).toStdString());
        // A whole run first: it gives the span over which the kills are spread.
        prepare(0);
        QElapsedTimer timer;
        timer.start();
        const CliResult whole = runCli(args(0), inheritedEnvironment());
        const int span = int(timer.elapsed());
        ASSERT_EQ(whole.exitCode, 0) << qPrintable(whole.errText());
        ASSERT_EQ(outcome(0), Outcome::Complete);
        int kills = 0;
        int broken = 0;
        for (int attempt = 1; attempt <= KillsPerCommand; ++attempt) {
            prepare(attempt);
            kills += runKilled(args(attempt), span) ? 1 : 0;
            const Outcome after = outcome(attempt);
            EXPECT_NE(after, Outcome::Broken) << "attempt " << attempt;
            broken += after == Outcome::Broken ? 1 : 0;
            const CliResult next = runCli(args(attempt), inheritedEnvironment());
            EXPECT_EQ(next.exitCode, 0) << "attempt " << attempt << ": " << qPrintable(next.errText());
            EXPECT_EQ(outcome(attempt), Outcome::Complete) << "attempt " << attempt;
            if (scratch) {
                const QStringList left =
                    QDir(scratch(attempt))
                        .entryList({QStringLiteral(".*.partial-*")}, QDir::Files | QDir::Hidden);
                EXPECT_TRUE(left.isEmpty()) << "attempt " << attempt << ": " << qPrintable(left.join(u' '));
            }
        }
        std::printf("kill loop %s: seed %u, %d runs killed of %d, %d broken targets, run %d ms\n", name, seed,
                    kills, KillsPerCommand, broken, span);
    }

    kv::test::TestEnvironment env;
    quint32 seed = 0;
    std::mt19937 random;
};

// A generated database, large enough that a copy of it takes a while.
QString generated(const QString &folder, int cultivars)
{
    const CliResult made = runCli({QStringLiteral("gen-db"), QStringLiteral("--db"), folder,
                                   QStringLiteral("--cultivars"), QString::number(cultivars)},
                                  inheritedEnvironment());
    EXPECT_EQ(made.exitCode, 0) << qPrintable(made.errText());
    return QDir(folder).filePath(QStringLiteral("kelvadorn.sqlite"));
}

TEST_F(KillLoopTest, Backup)
{
    const QString folder = path(QStringLiteral("db"));
    const int cultivars = cultivarCount(generated(folder, 3000));
    const QString target = path(QStringLiteral("copy.sqlite"));
    const QByteArray earlier = "the earlier backup";
    killLoop(
        "backup",
        [&](int) {
            QFile out(target);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write(earlier);
        },
        [&](int) {
            return QStringList{QStringLiteral("backup"), QStringLiteral("--db"), folder,
                               QStringLiteral("--to"), target};
        },
        [&](int) {
            if (contents(target) == earlier)
                return Outcome::Untouched;
            return cultivarCount(target) == cultivars ? Outcome::Complete : Outcome::Broken;
        },
        [&](int) { return env.path(QString()); });
}

TEST_F(KillLoopTest, Restore)
{
    // The database holds many cultivars; the backup to put back, the sample's few.
    const QString folder = path(QStringLiteral("db"));
    const QString database = generated(folder, 3000);
    const int current = cultivarCount(database);
    const QString saved = path(QStringLiteral("current.sqlite"));
    ASSERT_TRUE(QFile::copy(database, saved));
    const QString sample = path(QStringLiteral("sample"));
    ASSERT_EQ(runCli({QStringLiteral("sample-db"), QStringLiteral("--db"), sample}, inheritedEnvironment())
                  .exitCode,
              0);
    const QString backup = path(QStringLiteral("backup.sqlite"));
    ASSERT_EQ(
        runCli({QStringLiteral("backup"), QStringLiteral("--db"), sample, QStringLiteral("--to"), backup},
               inheritedEnvironment())
            .exitCode,
        0);
    const int restored = cultivarCount(backup);
    ASSERT_NE(restored, current);
    killLoop(
        "restore", [&](int) { putFile(saved, database); },
        [&](int) {
            return QStringList{QStringLiteral("restore"), QStringLiteral("--db"), folder,
                               QStringLiteral("--from"), backup};
        },
        [&](int) {
            // Every kept copy of a replaced database is whole (a run after a complete one
            // keeps the restored database).
            for (const QString &kept :
                 QDir(folder).entryList({QStringLiteral("kelvadorn.sqlite.replaced-*")}, QDir::Files))
                if (const int count = cultivarCount(QDir(folder).filePath(kept));
                    count != current && count != restored)
                    return Outcome::Broken;
            const int now = cultivarCount(database);
            return now == current    ? Outcome::Untouched
                   : now == restored ? Outcome::Complete
                                     : Outcome::Broken;
        });
}

TEST_F(KillLoopTest, CopyDb)
{
    const QString source = path(QStringLiteral("source"));
    const int cultivars = cultivarCount(generated(source, 3000));
    const QString settings = QStringLiteral("[DBase]\nVersion=" KELVADORN_VERSION "\n");
    QFile ini(QDir(source).filePath(QStringLiteral("KDDBase.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(settings.toUtf8());
    ini.close();
    const auto target = [&](int attempt) { return path(QStringLiteral("copy-%1").arg(attempt)); };
    killLoop(
        "copy-db", [](int) {},
        [&](int attempt) {
            return QStringList{QStringLiteral("copy-db"), QStringLiteral("--from"), source,
                               QStringLiteral("--to"), target(attempt)};
        },
        [&](int attempt) {
            const QString database = QDir(target(attempt)).filePath(QStringLiteral("kelvadorn.sqlite"));
            const bool hasSettings =
                contents(QDir(target(attempt)).filePath(QStringLiteral("KDDBase.ini"))) == settings.toUtf8();
            const int count = QFileInfo::exists(database) ? cultivarCount(database) : 0;
            if (count == cultivars && hasSettings)
                return Outcome::Complete;
            // Settings alone, without records, are no copy: the next run makes it.
            return count == 0 ? Outcome::Untouched : Outcome::Broken;
        },
        target);
}

TEST_F(KillLoopTest, ImportParadoxReplace)
{
    const QString old = path(QStringLiteral("old"));
    kv::test::WriteOldInstallation(old);
    const QString folder = path(QStringLiteral("db"));
    ASSERT_EQ(runCli({QStringLiteral("sample-db"), QStringLiteral("--db"), folder}, inheritedEnvironment())
                  .exitCode,
              0);
    const QString database = QDir(folder).filePath(QStringLiteral("kelvadorn.sqlite"));
    const int before = cultivarCount(database);
    const QString saved = path(QStringLiteral("sample.sqlite"));
    ASSERT_TRUE(QFile::copy(database, saved));
    int imported = -1;
    killLoop(
        "import-paradox --replace", [&](int) { putFile(saved, database); },
        [&](int) {
            return QStringList{QStringLiteral("import-paradox"),
                               QStringLiteral("--from"),
                               old,
                               QStringLiteral("--db"),
                               folder,
                               QStringLiteral("--replace")};
        },
        [&](int attempt) {
            const int now = cultivarCount(database);
            if (attempt == 0 && imported < 0 && now != before)
                imported = now; // the whole run tells what a complete import holds
            // Every backup copy under a backup's name is whole (a run after a complete
            // one backs the imported database up).
            const QDir backups(QDir(folder).filePath(QStringLiteral("backups")));
            for (const QString &copy : backups.entryList({QStringLiteral("kelvadorn-*.sqlite")}, QDir::Files))
                if (const int count = cultivarCount(backups.filePath(copy));
                    count != before && count != imported)
                    return Outcome::Broken;
            return now == before ? Outcome::Untouched : now == imported ? Outcome::Complete : Outcome::Broken;
        },
        [&](int) { return QDir(folder).filePath(QStringLiteral("backups")); });
}

TEST_F(KillLoopTest, Upgrade)
{
    const QString folder = env.makeFolder(QStringLiteral("db"));
    const QString database = QDir(folder).filePath(QStringLiteral("kelvadorn.sqlite"));
    {
        kv::TDatabase db;
        db.setDatabaseName(folder);
        db.open();
        kv::test::buildOldDatabase(db, 2000, 3, kv::test::QtyPerMeter::OldOnly, true);
    }
    const QString saved = path(QStringLiteral("old.sqlite"));
    ASSERT_TRUE(QFile::copy(database, saved));
    const QString mark = QDir(folder).filePath(QStringLiteral("KDDBase.ini"));
    const auto upgradedField = [&] {
        sqlite3 *db = nullptr;
        int found = -1;
        if (sqlite3_open_v2(QFile::encodeName(database).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) ==
            SQLITE_OK) {
            sqlite3_stmt *field = nullptr;
            if (sqlite3_prepare_v2(
                    db, "SELECT count(*) FROM pragma_table_info('Cdata.DB') WHERE name = 'StdOogstType'", -1,
                    &field, nullptr) == SQLITE_OK &&
                sqlite3_step(field) == SQLITE_ROW)
                found = sqlite3_column_int(field, 0);
            sqlite3_finalize(field);
        }
        sqlite3_close(db);
        return found;
    };
    const int cultivars = cultivarCount(database);
    killLoop(
        "upgrade",
        [&](int) {
            putFile(saved, database);
            QFile::remove(mark);
        },
        [&](int) {
            return QStringList{QStringLiteral("upgrade"), QStringLiteral("--db"), folder};
        },
        [&](int) {
            const bool marked = contents(mark).contains("Version=");
            const int field = upgradedField();
            if (cultivarCount(database) != cultivars)
                return Outcome::Broken;
            // The mark follows the committed tables: tables without the mark are brought
            // to the mark by the next run (which finds nothing left to change).
            if (field == 0 && !marked)
                return Outcome::Untouched;
            return field == 1 && marked ? Outcome::Complete
                   : field == 1         ? Outcome::Untouched
                                        : Outcome::Broken;
        });
}

// A run that runs out of room half-way (a file size limit below the database's size
// stops it as a full disk would): no file under a real name holds half a copy.
CliResult runWithFileLimit(const QStringList &args, qint64 bytes)
{
    return kv::test::runCliUnder({QStringLiteral("sh"), QStringLiteral("-c"),
                                  QStringLiteral("ulimit -f %1; exec \"$0\" \"$@\"").arg(bytes / 512)},
                                 args, QProcessEnvironment::systemEnvironment());
}

TEST_F(KillLoopTest, ACopyThatRunsOutOfRoomLeavesNoHalfFileUnderARealName)
{
    const QString folder = path(QStringLiteral("db"));
    const QString database = generated(folder, 3000);
    const qint64 half = QFileInfo(database).size() / 2;
    const QString old = path(QStringLiteral("old"));
    kv::test::WriteOldInstallation(old);
    const QString backup = path(QStringLiteral("backup.sqlite"));
    ASSERT_EQ(
        runCli({QStringLiteral("backup"), QStringLiteral("--db"), folder, QStringLiteral("--to"), backup},
               inheritedEnvironment())
            .exitCode,
        0);
    const int cultivars = cultivarCount(database);

    // The import's backup copy before it replaces the cultivars.
    const CliResult import =
        runWithFileLimit({QStringLiteral("import-paradox"), QStringLiteral("--from"), old,
                          QStringLiteral("--db"), folder, QStringLiteral("--replace")},
                         half);
    EXPECT_NE(import.exitCode, 0);
    const QDir backups(QDir(folder).filePath(QStringLiteral("backups")));
    EXPECT_TRUE(backups.entryList({QStringLiteral("kelvadorn-*")}, QDir::Files).isEmpty())
        << qPrintable(backups.entryList(QDir::Files).join(u' '));
    // The restore's kept copy of the database it replaces.
    const CliResult restore = runWithFileLimit(
        {QStringLiteral("restore"), QStringLiteral("--db"), folder, QStringLiteral("--from"), backup}, half);
    EXPECT_NE(restore.exitCode, 0);
    EXPECT_TRUE(QDir(folder).entryList({QStringLiteral("kelvadorn.sqlite.*")}, QDir::Files).isEmpty())
        << qPrintable(QDir(folder).entryList(QDir::Files).join(u' '));
    EXPECT_EQ(cultivarCount(database), cultivars);
}

TEST_F(KillLoopTest, ACopyWhoseSettingsCannotBeWrittenHoldsNoRecordsAndIsMadeByTheNextRun)
{
    const QString source = path(QStringLiteral("source"));
    const int cultivars = cultivarCount(generated(source, 200));
    QFile ini(QDir(source).filePath(QStringLiteral("KDDBase.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[DBase]\nVersion=" KELVADORN_VERSION "\n");
    ini.close();
    // Something stands where the target's settings go.
    const QString target = env.makeFolder(QStringLiteral("copy"));
    const QString blocked = QDir(target).filePath(QStringLiteral("KDDBase.ini"));
    QDir().mkpath(blocked);
    const QStringList args{QStringLiteral("copy-db"), QStringLiteral("--from"), source,
                           QStringLiteral("--to"), target};
    const CliResult failed = runCli(args, inheritedEnvironment());
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_TRUE(failed.errText().contains(blocked)) << qPrintable(failed.errText());
    EXPECT_EQ(cultivarCount(QDir(target).filePath(QStringLiteral("kelvadorn.sqlite"))), 0);

    QDir(blocked).removeRecursively();
    const CliResult next = runCli(args, inheritedEnvironment());
    EXPECT_EQ(next.exitCode, 0) << qPrintable(next.errText());
    EXPECT_EQ(cultivarCount(QDir(target).filePath(QStringLiteral("kelvadorn.sqlite"))), cultivars);
    EXPECT_TRUE(QFileInfo(blocked).isFile());
}

} // namespace
