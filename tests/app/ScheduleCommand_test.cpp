/*
 * Runs the schedule, period and upgrade commands as child processes and checks their exit codes,
 * standard output and standard error. Schedules are compared field by field with the shared
 * examples. Size records are read from SQLite databases built in temporary folders, one of them
 * made read-only for a command run as another user. Refused arguments must exit with 2 and failed
 * work with 1, each with a single line on standard error, and echoed arguments must come out
 * printable. When a test server is available, a database there must give the same schedule as a
 * folder.
 */
#include "../domain/schedule/ScheduleExamples.h"
#include "support/Cli.h"
#include "support/TestStorage.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include "engine/database/TDatabase.h"
#include "engine/schema/TTableCatalog.h"
#include "engine/storage/SqlStatement.h"

using kv::examples::ScheduleExample;
using namespace kv;

namespace {

using kv::test::CliResult;
using kv::test::inheritedEnvironment;
using kv::test::runCli;

// Each call gets "schedule --locale nl_NL" in front. EXPECT is used instead of ASSERT so the
// helper can return a value. On a failed run or bad JSON the test goes on with an empty object,
// whose missing values then fail the caller's comparisons.
QJsonObject runSchedule(const QStringList &args)
{
    const CliResult r = runCli(
        QStringList{QStringLiteral("schedule"), QStringLiteral("--locale"), QStringLiteral("nl_NL")} + args,
        inheritedEnvironment());
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(r.out, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << r.out.toStdString();
    return doc.object();
}

// A value that is not an array gives an empty list, and so an empty string. That matches an
// example that expects no messages or no highlighted fields.
std::string joined(const QJsonValue &array, char separator)
{
    QStringList items;
    for (const QJsonValue &v : array.toArray())
        items << v.toString();
    return items.join(QLatin1Char(separator)).toStdString();
}

} // namespace

// One test per ScheduleExample. Each runs on the values passed with --values, without a database.
class ScheduleCommandTest : public ::testing::TestWithParam<ScheduleExample> {};

TEST_P(ScheduleCommandTest, PrintsTheScheduleAsJson)
{
    const ScheduleExample &e = GetParam();
    const QJsonObject o =
        runSchedule({QStringLiteral("--season"), QString::number(e.season), QStringLiteral("--method"),
                     QString::fromUtf8(e.method), QStringLiteral("--from"), QString::fromUtf8(e.from),
                     QStringLiteral("--date"), QString::fromUtf8(e.date), QStringLiteral("--values"),
                     QString::fromUtf8(e.values)});
    // A null expected date leaves that key unchecked, for examples that do not fix it.
    const auto check = [&](const char *key, const char *expected) {
        if (expected) {
            EXPECT_EQ(o.value(QLatin1String(key)).toString().toStdString(), expected) << key;
        }
    };
    // A negative expected count leaves the key unchecked. A missing key reads as -1, so it fails
    // any count that is checked.
    const auto checkDays = [&](const char *key, int expected) {
        if (expected >= 0) {
            EXPECT_EQ(o.value(QLatin1String(key)).toInt(-1), expected) << key;
        }
    };
    check("g_stage", e.gStage);
    check("cooling_start", e.cooling);
    check("housing", e.housing);
    check("harvest_end", e.harvestEnd);
    checkDays("g_days", e.gDays);
    checkDays("cooling_days", e.coolingDays);
    checkDays("greenhouse_days", e.greenhouseDays);
    // Status is checked in every example; a missing key reads as -1.
    EXPECT_EQ(o.value(QLatin1String("status")).toInt(-1), e.status);
    EXPECT_EQ(joined(o.value(QLatin1String("messages")), '\n'), e.messages);
    EXPECT_EQ(joined(o.value(QLatin1String("highlighted")), ','), e.highlighted);
    // The marks object holds a count per calendar and a flag for the harvest-end panel; a missing
    // count reads as -1.
    const QJsonObject marks = o.value(QLatin1String("marks")).toObject();
    EXPECT_EQ(marks.value(QLatin1String("Gcal")).toInt(-1), e.gMarks);
    EXPECT_EQ(marks.value(QLatin1String("Kcal")).toInt(-1), e.kMarks);
    EXPECT_EQ(marks.value(QLatin1String("Ical")).toInt(-1), e.iMarks);
    // The default is the opposite of the expected flag, so a missing key fails whatever the
    // example expects.
    EXPECT_EQ(marks.value(QLatin1String("EDatePanel")).toBool(!e.harvestEndMarked), e.harvestEndMarked);
    EXPECT_EQ(o.value(QLatin1String("beeps")).toInt(-1), e.beeps);
}

// Each test is named after its example, so every name in scheduleExamples must be unique and use
// only letters, digits and underscores, as googletest requires.
INSTANTIATE_TEST_SUITE_P(Season2000, ScheduleCommandTest, ::testing::ValuesIn(kv::examples::scheduleExamples),
                         [](const auto &info) { return std::string(info.param.name); });

// The table is made with plain SQLite in a file called kelvadorn.sqlite, and --db names the folder
// holding it. The two rows differ only in size and in Gstagemin, which is a date on the first row
// and NULL on the second.
TEST(ScheduleCommand, ReadsTheSizeRecordFromADatabaseFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(qPrintable(dir.filePath(QStringLiteral("kelvadorn.sqlite"))), &db), SQLITE_OK);
    // The table name contains a dot, so it must be quoted. Gstagemin has no declared type and
    // holds ISO date text or NULL.
    const char *sql =
        "CREATE TABLE \"Csizes.DB\" (Cultivar TEXT, Source TEXT, Size TEXT, DnaG20 INTEGER, "
        "Dk_p1 INTEGER, Dk_p2 INTEGER, Dk_p3 INTEGER, Dk_p4 INTEGER, Kd_p1 INTEGER, Kd_p2 INTEGER, "
        "Kd_p3 INTEGER, Kd_p4 INTEGER, Gstagemin);"
        "INSERT INTO \"Csizes.DB\" VALUES ('Apeldoorn', 'NL', '12/+', 21, 70, 84, 98, 105, 28, 24, "
        "21, 18, '1997-09-01');"
        "INSERT INTO \"Csizes.DB\" VALUES ('Apeldoorn', 'NL', '11/12', 21, 70, 84, 98, 105, 28, 24, "
        "21, 18, NULL);";
    // sqlite3_exec runs the statements in order and stops at the first error, so SQLITE_OK means
    // the table and both rows exist.
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
    // The connection is closed before the command line opens the file in another process.
    sqlite3_close(db);
    // The cultivar is typed in lower case while the rows store "Apeldoorn", so getting a result
    // shows the lookup ignores case. The 11/12 result shows that --from cooling-start takes --date
    // as the cooling start.
    const QStringList common{QStringLiteral("--season"),   QStringLiteral("2000"),
                             QStringLiteral("--from"),     QStringLiteral("cooling-start"),
                             QStringLiteral("--date"),     QStringLiteral("2000-09-15"),
                             QStringLiteral("--db"),       dir.path(),
                             QStringLiteral("--cultivar"), QStringLiteral("apeldoorn"),
                             QStringLiteral("--source"),   QStringLiteral("NL")};
    // With Gstagemin 1 September the cooling start moves to 22 September; without it, it stays.
    EXPECT_EQ(runSchedule(common + QStringList{QStringLiteral("--size"), QStringLiteral("12/+")})
                  .value(QLatin1String("cooling_start"))
                  .toString()
                  .toStdString(),
              "2000-09-22");
    EXPECT_EQ(runSchedule(common + QStringList{QStringLiteral("--size"), QStringLiteral("11/12")})
                  .value(QLatin1String("cooling_start"))
                  .toString()
                  .toStdString(),
              "2000-09-15");
    // runCli is called directly because runSchedule expects exit code 0 and JSON. The size 10/11
    // has no row.
    const CliResult missing = runCli(QStringList{QStringLiteral("schedule")} + common +
                                         QStringList{QStringLiteral("--size"), QStringLiteral("10/11")},
                                     inheritedEnvironment());
    // The command line was right; the work failed.
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(missing.err.contains("no size record")) << missing.err.toStdString();
}

// A database in a folder only others may write: read-only for this user. Run as the
// unprivileged user "nobody" (root may write anywhere).
TEST(ScheduleCommand, ReadsADatabaseInAReadOnlyFolder)
{
    // Running as another user needs root, and setpriv makes the change. Without either, the test
    // is skipped rather than failed.
    if (geteuid() != 0 || QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
        GTEST_SKIP() << "needs root and setpriv to run the command as another user";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("shared"));
    QDir().mkpath(folder);
    {
        // The database is made with the program's own engine inside a block, so the object is
        // destroyed before the permissions change. The table has a three-field primary key
        // (Cultivar, Source, Size) and nine small-integer fields.
        TDatabase db;
        db.setDatabaseName(folder);
        db.open();
        TTableDef sizes;
        sizes.tableName = QStringLiteral("Csizes.DB");
        sizes.fields = {TFieldDef::text(QStringLiteral("Cultivar"), 50, true),
                        TFieldDef::text(QStringLiteral("Source"), 30),
                        TFieldDef::text(QStringLiteral("Size"), 10)};
        for (const char *name :
             {"DnaG20", "Dk_p1", "Dk_p2", "Dk_p3", "Dk_p4", "Kd_p1", "Kd_p2", "Kd_p3", "Kd_p4"})
            sizes.fields << TFieldDef::of(QString::fromLatin1(name), TFieldType::ftSmallint);
        sizes.primaryKeyCount = 3;
        TTableCatalog(db).createTable(sizes);
        SqlStatement::execute(
            db, QStringLiteral("INSERT INTO %1 VALUES ('Apeldoorn', 'NL', '12/+', 21, 70, 84, 98, 105, "
                               "28, 24, 21, 18)")
                    .arg(SqlStatement::quoteIdentifier(TTableCatalog::storageName(sizes.tableName))));
    }
    // No -shm file may be left beside the database, because the reader below runs in a folder
    // where it cannot create or remove files.
    ASSERT_FALSE(QFile::exists(folder + QStringLiteral("/kelvadorn.sqlite-shm")));
    // QTemporaryDir makes its folder for the owner only; granting others read and search lets the
    // other user reach the shared folder.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                          QFileDevice::ExeOther);
    // Others may list and enter the folder but not write in it, so the command cannot create any
    // file next to the database.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                      QFileDevice::ReadOther | QFileDevice::ExeOther);
    QFile::setPermissions(folder + QStringLiteral("/kelvadorn.sqlite"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    // The settings of "nobody" in a folder of its own that it may write.
    QTemporaryDir settings;
    ASSERT_TRUE(settings.isValid());
    QFile::setPermissions(settings.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                               QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                               QFileDevice::WriteOther | QFileDevice::ExeOther);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("KELVADORN_MACHINE_CONFIG"),
                       settings.filePath(QStringLiteral("machine")));
    environment.insert(QStringLiteral("KELVADORN_USER_CONFIG"), settings.filePath(QStringLiteral("user")));
    // setpriv sets the real and effective user and group to 65534 and drops supplementary groups,
    // so the child has only the rights granted to others above.
    const auto asNobody = [&environment](const QStringList &args) {
        return kv::test::runCliUnder({QStringLiteral("setpriv"), QStringLiteral("--reuid=65534"),
                                      QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups")},
                                     args, environment);
    };
    // No --values is given, so the schedule comes from the database row alone.
    const CliResult schedule = asNobody(
        {QStringLiteral("schedule"), QStringLiteral("--locale"), QStringLiteral("nl_NL"),
         QStringLiteral("--season"), QStringLiteral("2000"), QStringLiteral("--from"),
         QStringLiteral("cooling-start"), QStringLiteral("--date"), QStringLiteral("2000-09-01"),
         QStringLiteral("--db"), folder, QStringLiteral("--cultivar"), QStringLiteral("Apeldoorn"),
         QStringLiteral("--source"), QStringLiteral("NL"), QStringLiteral("--size"), QStringLiteral("12/+")});
    EXPECT_EQ(schedule.exitCode, 0) << schedule.err.toStdString();
    // 2000-11-10 is 70 days after the --date of 2000-09-01, and 70 is the row's Dk_p1.
    EXPECT_EQ(QJsonDocument::fromJson(schedule.out)
                  .object()
                  .value(QLatin1String("housing"))
                  .toString()
                  .toStdString(),
              "2000-11-10");

    // Reading succeeded, but upgrade on the same read-only database must stop with exit code 1 and
    // a single line.
    const CliResult upgrade = asNobody({QStringLiteral("upgrade"), QStringLiteral("--db"), folder});
    EXPECT_EQ(upgrade.exitCode, 1);
    // Exactly one newline means exactly one line on standard error.
    EXPECT_EQ(upgrade.err.count('\n'), 1) << upgrade.err.toStdString();
    EXPECT_TRUE(upgrade.err.contains("is read-only")) << upgrade.err.toStdString();
}

// A season, a date in it, and the line that period prints for that date: the period number and its
// range, or the number alone.
struct PeriodCase {
    const char *season;
    const char *date;
    const char *expected;
};

class PeriodCommandTest : public ::testing::TestWithParam<PeriodCase> {};

TEST_P(PeriodCommandTest, PrintsNumberAndName)
{
    const CliResult r =
        runCli({QStringLiteral("period"), QStringLiteral("--season"), QString::fromUtf8(GetParam().season),
                QStringLiteral("--date"), QString::fromUtf8(GetParam().date)},
               inheritedEnvironment());
    EXPECT_EQ(r.exitCode, 0);
    // trimmed() drops the final newline before the exact comparison.
    EXPECT_EQ(r.out.trimmed().toStdString(), GetParam().expected);
}

// The dates sit on period boundaries: 16 December is the last day of period 1, 17 December the
// first of period 2, 24 March the last of period 4 and 25 March the first of period 5.
INSTANTIATE_TEST_SUITE_P(Season2000, PeriodCommandTest,
                         ::testing::Values(PeriodCase{"2000", "2000-12-16", "1 tot 17/12"},
                                           PeriodCase{"2000", "2000-12-17", "2 17/12-24/1"},
                                           PeriodCase{"2000", "2001-02-24", "3 25/1-24/2"},
                                           PeriodCase{"2000", "2001-03-24", "4 25/2-24/3"},
                                           PeriodCase{"2000", "2001-03-25", "5"}));

// Each argument list must be refused before any work: exit code 2, nothing on standard output and
// exactly one line on standard error.
class BadArgumentsTest : public ::testing::TestWithParam<QStringList> {};

TEST_P(BadArgumentsTest, GiveOneLineAndExitCode2)
{
    const CliResult r = runCli(GetParam(), inheritedEnvironment());
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.out.isEmpty());
    EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
}

// In order: period without --date, season 1989, 30 February, an unknown --from, an unknown value
// name, an unknown --method, a schedule with neither --values nor --db, an unknown locale and an
// unknown option.
INSTANTIATE_TEST_SUITE_P(
    Cli, BadArgumentsTest,
    ::testing::Values(
        QStringList{QStringLiteral("period"), QStringLiteral("--season"), QStringLiteral("2000")},
        QStringList{QStringLiteral("period"), QStringLiteral("--season"), QStringLiteral("1989"),
                    QStringLiteral("--date"), QStringLiteral("2000-01-01")},
        QStringList{QStringLiteral("period"), QStringLiteral("--season"), QStringLiteral("2000"),
                    QStringLiteral("--date"), QStringLiteral("2001-02-30")},
        QStringList{QStringLiteral("schedule"), QStringLiteral("--season"), QStringLiteral("2000"),
                    QStringLiteral("--from"), QStringLiteral("kas"), QStringLiteral("--date"),
                    QStringLiteral("2000-09-01"), QStringLiteral("--values"), QStringLiteral("Dk_p1=70")},
        QStringList{QStringLiteral("schedule"), QStringLiteral("--season"), QStringLiteral("2000"),
                    QStringLiteral("--from"), QStringLiteral("housing"), QStringLiteral("--date"),
                    QStringLiteral("2000-09-01"), QStringLiteral("--values"), QStringLiteral("Dk_p9=70")},
        QStringList{QStringLiteral("schedule"), QStringLiteral("--season"), QStringLiteral("2000"),
                    QStringLiteral("--method"), QStringLiteral("kas"), QStringLiteral("--from"),
                    QStringLiteral("housing"), QStringLiteral("--date"), QStringLiteral("2000-09-01"),
                    QStringLiteral("--values"), QStringLiteral("Dk_p1=70")},
        QStringList{QStringLiteral("schedule"), QStringLiteral("--season"), QStringLiteral("2000"),
                    QStringLiteral("--from"), QStringLiteral("housing"), QStringLiteral("--date"),
                    QStringLiteral("2000-09-01")},
        QStringList{QStringLiteral("schedule"), QStringLiteral("--season"), QStringLiteral("2000"),
                    QStringLiteral("--from"), QStringLiteral("housing"), QStringLiteral("--date"),
                    QStringLiteral("2000-09-01"), QStringLiteral("--values"), QStringLiteral("Dk_p1=70"),
                    QStringLiteral("--locale"), QStringLiteral("xx_QQ")},
        QStringList{QStringLiteral("schedule"), QStringLiteral("--bogus"), QStringLiteral("1")},
        // A year needs four digits and no sign; the database takes no negative day counts.
        QStringList{QStringLiteral("period"), QStringLiteral("--season"), QStringLiteral("2000"),
                    QStringLiteral("--date"), QStringLiteral("-2000-09-01")},
        QStringList{QStringLiteral("schedule"), QStringLiteral("--season"), QStringLiteral("2000"),
                    QStringLiteral("--from"), QStringLiteral("housing"), QStringLiteral("--date"),
                    QStringLiteral("2000-12-01"), QStringLiteral("--values"), QStringLiteral("Dk_p1=-70")},
        // Line breaks and control bytes of an argument do not reach the terminal.
        QStringList{QStringLiteral("schedule"), QStringLiteral("--season"), QStringLiteral("2000"),
                    QStringLiteral("--method"), QStringLiteral("ka\ns\x1b[31m"), QStringLiteral("--from"),
                    QStringLiteral("housing"), QStringLiteral("--date"), QStringLiteral("2000-09-01"),
                    QStringLiteral("--values"), QStringLiteral("Dk_p1=70")}));

// A refused argument is echoed in the message. The newline becomes a space and the escape byte is
// written as the text \x1b, so neither reaches the terminal.
TEST(ScheduleCommand, EchoedArgumentsArePrintableAndKeepTheirPercentSigns)
{
    const CliResult controls =
        runCli({QStringLiteral("schedule"), QStringLiteral("--season"), QStringLiteral("2000"),
                QStringLiteral("--method"), QStringLiteral("ka\ns\x1b[31m"), QStringLiteral("--from"),
                QStringLiteral("housing"), QStringLiteral("--date"), QStringLiteral("2000-09-01"),
                QStringLiteral("--values"), QStringLiteral("Dk_p1=70")},
               inheritedEnvironment());
    EXPECT_FALSE(controls.err.contains('\x1b'));
    EXPECT_TRUE(controls.err.contains("ka s\\x1b[31m")) << controls.err.toStdString();

    // "%1x" is matched in the exact message, so the echoed value must not be treated as a format
    // placeholder; the message also states the accepted season range.
    const CliResult season =
        runCli({QStringLiteral("period"), QStringLiteral("--season"), QStringLiteral("%1x"),
                QStringLiteral("--date"), QStringLiteral("2000-09-01")},
               inheritedEnvironment());
    EXPECT_EQ(season.exitCode, 2);
    EXPECT_EQ(season.err.toStdString(),
              "kelvadorn-cli period: bad --season '%1x': expected a year from 1990 to 3000\n");
}

// name becomes the test name, args are appended to the shared schedule command, and cause is a
// substring that the single error line must contain.
struct FailureCase {
    const char *name;
    QStringList args;
    const char *cause;
};

class ScheduleFailureTest : public ::testing::TestWithParam<FailureCase> {};

// A right command line whose work fails: one line with the cause, exit code 1.
TEST_P(ScheduleFailureTest, GivesOneLineWithTheCauseAndExitCode1)
{
    // Every case starts from season 2000 with --from housing, and adds a date plus either --values
    // or a database.
    const CliResult r =
        runCli(QStringList{QStringLiteral("schedule"), QStringLiteral("--season"), QStringLiteral("2000"),
                           QStringLiteral("--from"), QStringLiteral("housing")} +
                   GetParam().args,
               inheritedEnvironment());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.out.isEmpty());
    EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(GetParam().cause)) << r.err.toStdString();
}

// A database folder that does not exist, a date after the season's calendars and a date before
// them. The full message of the second case states the range both dates are checked against.
INSTANTIATE_TEST_SUITE_P(
    Cli, ScheduleFailureTest,
    ::testing::Values(
        FailureCase{"NoDatabase",
                    {QStringLiteral("--date"), QStringLiteral("2000-12-01"), QStringLiteral("--db"),
                     QStringLiteral("/nonexistent/kelvadorn"), QStringLiteral("--cultivar"),
                     QStringLiteral("A"), QStringLiteral("--size"), QStringLiteral("12/+")},
                    "no database in folder"},
        // The calendars of season 2000 run from January 2000 to December 2001.
        FailureCase{
            "DateAfterTheSeason",
            {QStringLiteral("--date"), QStringLiteral("2002-01-10"), QStringLiteral("--values"),
             QStringLiteral("Dk_p1=70")},
            "--date 2002-01-10 lies outside the calendars of season 2000/2001 (2000-01-01 to 2001-12-31)"},
        FailureCase{"DateBeforeTheSeason",
                    {QStringLiteral("--date"), QStringLiteral("1999-12-31"), QStringLiteral("--values"),
                     QStringLiteral("Dk_p1=70")},
                    "outside the calendars of season 2000/2001"}),
    [](const auto &info) { return std::string(info.param.name); });

// A database on a server serves the command line as a folder does: the sample database
// made there gives the same schedule, also with the key typed in another case.
TEST(ScheduleFromAServer, SameScheduleAsFromAFolder)
{
    // serverAvailable() decides whether the test runs; the skip message names the variable that
    // configures a server.
    if (!kv::test::TestStorage::serverAvailable())
        GTEST_SKIP() << "no test server (KELVADORN_TEST_POSTGRES_URI)";
    QTemporaryDir dir;
    const kv::test::TestStorage server(dir.filePath(QStringLiteral("server")), true);
    const QString folder = dir.filePath(QStringLiteral("folder"));
    // Both databases are made by the same sample-db command, one on the server through its name
    // and one in a folder.
    for (const QString &db : {server.name(), folder})
        ASSERT_EQ(kv::test::runCli({QStringLiteral("sample-db"), QStringLiteral("--db"), db},
                                   inheritedEnvironment())
                      .exitCode,
                  0)
            << db.toStdString();
    QList<QByteArray> answers;
    // The same schedule is requested from both, with cultivar and source typed in a different case
    // from the sample's. Standard output is kept byte for byte.
    for (const QString &db : {server.name(), folder}) {
        const kv::test::CliResult result = kv::test::runCli(
            {QStringLiteral("schedule"), QStringLiteral("--season"), QStringLiteral("2026"),
             QStringLiteral("--from"), QStringLiteral("housing"), QStringLiteral("--date"),
             QStringLiteral("2027-01-20"), QStringLiteral("--db"), db, QStringLiteral("--cultivar"),
             QStringLiteral("abba"), QStringLiteral("--source"), QStringLiteral("FLEVOLAND"),
             QStringLiteral("--size"), QStringLiteral("10/11")},
            inheritedEnvironment());
        ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
        answers.append(result.out);
    }
    // The outputs must be identical bytes, not just equal JSON, so field order and formatting must
    // match too.
    EXPECT_EQ(answers.at(0), answers.at(1));
    // The space after the colon is part of the match, so the output must keep that formatting.
    EXPECT_TRUE(answers.at(0).contains("\"status\": 0"));
    // Nothing was made in the working folder under the server's address.
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("postgresql:")));
}
