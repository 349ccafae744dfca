#include "../domain/schedule/ScheduleExamples.h"
#include "support/Cli.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

using kv::examples::ScheduleExample;

namespace {

using kv::test::CliResult;
using kv::test::runCli;

QJsonObject runSchedule(const QStringList &args)
{
    const CliResult r = runCli(
        QStringList{QStringLiteral("schedule"), QStringLiteral("--locale"), QStringLiteral("nl_NL")} + args);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(r.out, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << r.out.toStdString();
    return doc.object();
}

std::string joined(const QJsonValue &array, char separator)
{
    QStringList items;
    for (const QJsonValue &v : array.toArray())
        items << v.toString();
    return items.join(QLatin1Char(separator)).toStdString();
}

} // namespace

class ScheduleCommandTest : public ::testing::TestWithParam<ScheduleExample> {};

TEST_P(ScheduleCommandTest, PrintsTheScheduleAsJson)
{
    const ScheduleExample &e = GetParam();
    const QJsonObject o =
        runSchedule({QStringLiteral("--season"), QStringLiteral("2000"), QStringLiteral("--method"),
                     QString::fromUtf8(e.method), QStringLiteral("--from"), QString::fromUtf8(e.from),
                     QStringLiteral("--date"), QString::fromUtf8(e.date), QStringLiteral("--values"),
                     QString::fromUtf8(e.values)});
    const auto check = [&](const char *key, const char *expected) {
        if (expected) {
            EXPECT_EQ(o.value(QLatin1String(key)).toString().toStdString(), expected) << key;
        }
    };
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
    EXPECT_EQ(o.value(QLatin1String("status")).toInt(-1), e.status);
    EXPECT_EQ(joined(o.value(QLatin1String("messages")), '\n'), e.messages);
    EXPECT_EQ(joined(o.value(QLatin1String("highlighted")), ','), e.highlighted);
    const QJsonObject marks = o.value(QLatin1String("marks")).toObject();
    EXPECT_EQ(marks.value(QLatin1String("Gcal")).toInt(-1), e.gMarks);
    EXPECT_EQ(marks.value(QLatin1String("Kcal")).toInt(-1), e.kMarks);
    EXPECT_EQ(marks.value(QLatin1String("Ical")).toInt(-1), e.iMarks);
    EXPECT_EQ(marks.value(QLatin1String("EDatePanel")).toBool(!e.harvestEndMarked), e.harvestEndMarked);
    EXPECT_EQ(o.value(QLatin1String("beeps")).toInt(-1), e.beeps);
}

INSTANTIATE_TEST_SUITE_P(Season2000, ScheduleCommandTest, ::testing::ValuesIn(kv::examples::scheduleExamples),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(ScheduleCommand, ReadsTheSizeRecordFromADatabaseFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(qPrintable(dir.filePath(QStringLiteral("kelvadorn.sqlite"))), &db), SQLITE_OK);
    const char *sql =
        "CREATE TABLE \"Csizes.DB\" (Cultivar TEXT, Source TEXT, Size TEXT, DnaG20 INTEGER, "
        "Dk_p1 INTEGER, Dk_p2 INTEGER, Dk_p3 INTEGER, Dk_p4 INTEGER, Kd_p1 INTEGER, Kd_p2 INTEGER, "
        "Kd_p3 INTEGER, Kd_p4 INTEGER, Gstagemin);"
        "INSERT INTO \"Csizes.DB\" VALUES ('Apeldoorn', 'NL', '12/+', 21, 70, 84, 98, 105, 28, 24, "
        "21, 18, '1997-09-01');"
        "INSERT INTO \"Csizes.DB\" VALUES ('Apeldoorn', 'NL', '11/12', 21, 70, 84, 98, 105, 28, 24, "
        "21, 18, NULL);";
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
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
    const CliResult missing = runCli(QStringList{QStringLiteral("schedule")} + common +
                                     QStringList{QStringLiteral("--size"), QStringLiteral("10/11")});
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_TRUE(missing.err.contains("no size record")) << missing.err.toStdString();
}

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
                QStringLiteral("--date"), QString::fromUtf8(GetParam().date)});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out.trimmed().toStdString(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Season2000, PeriodCommandTest,
                         ::testing::Values(PeriodCase{"2000", "2000-12-16", "1 tot 17/12"},
                                           PeriodCase{"2000", "2000-12-17", "2 17/12-24/1"},
                                           PeriodCase{"2000", "2001-02-24", "3 25/1-24/2"},
                                           PeriodCase{"2000", "2001-03-24", "4 25/2-24/3"},
                                           PeriodCase{"2000", "2001-03-25", "5"}));

class BadArgumentsTest : public ::testing::TestWithParam<QStringList> {};

TEST_P(BadArgumentsTest, GiveOneLineAndExitCode2)
{
    const CliResult r = runCli(GetParam());
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.out.isEmpty());
    EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
}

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
        QStringList{QStringLiteral("schedule"), QStringLiteral("--bogus"), QStringLiteral("1")}));
