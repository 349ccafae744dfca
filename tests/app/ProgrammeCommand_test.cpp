/*
 * Runs the command-line programme command from start to finish against a fresh cultivar database
 * and checks its standard output, standard error and exit code. The fixture builds the database in
 * a temporary folder and writes each plan text to its own CSV file. It begins every call with the
 * nl_NL locale and the database name, so headings, number formats and calendar text follow that
 * locale. keyOrder and rawItems read the raw JSON text, because QJsonObject does not keep key
 * order and the tests check the order the command writes. Saved programmes are checked through
 * ProgrammeStore on the same database, and a server variant repeats the save test when the test
 * server is reachable.
 */
#include "support/Cli.h"
#include "support/TestStorage.h"

#include "domain/cultivardb/CultivarSchema.h"
#include "domain/cultivardb/TableRecordWriter.h"
#include "domain/programme/ProgrammeStore.h"
#include "engine/database/DatabaseLocation.h"
#include "engine/database/TDatabase.h"
#include "engine/schema/TTableCatalog.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kv;
using kv::test::CliResult;
using kv::test::inheritedEnvironment;
using kv::test::runCli;

namespace {

// A cultivar database folder with two size records of one cultivar.
class ProgrammeCommand : public ::testing::Test {
protected:
    // Builds two size records for cultivar Abba from Flevoland, sizes 10/11 and 12/+. The plans
    // below refer to exactly these, so a size such as 9/10 has no record.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        const QString folder = dir.filePath(QStringLiteral("db"));
        QDir().mkpath(folder);
        // onServer is read here, so a subclass must set it in its constructor, before SetUp runs.
        // A skip here ends the test before any storage is made.
        if (onServer && !kv::test::TestStorage::serverAvailable())
            GTEST_SKIP() << "needs the test server (KELVADORN_TEST_POSTGRES_URI)";
        // TestStorage gets the folder and the server choice and gives the database name that every
        // call passes as --db.
        storage = std::make_unique<kv::test::TestStorage>(folder, onServer);
        db = storage->name();
        CultivarSchema::CreateCultivarDatabase(db);
        const std::shared_ptr<TDatabase> database = TDatabase::acquire(db);
        TableRecordWriter sizes(*database, TTableCatalog(*database).definition(CultivarSchema::CsizesTable));
        const QList<QList<std::pair<const char *, QVariant>>> records = {
            {{"Size", QStringLiteral("10/11")}, {"Nperbox", 100}, {"Npertray", 108}, {"Aantal", 4000}},
            {{"Size", QStringLiteral("12/+")}, {"Npertray", 90}, {"Oogstdagen", 7}, {"Oogstverdeling", 1}}};
        for (const auto &fields : records) {
            // Cultivar and Source are set for each record, so both records share the same cultivar
            // and origin.
            sizes.set(QStringLiteral("Cultivar"), QStringLiteral("Abba"));
            sizes.set(QStringLiteral("Source"), QStringLiteral("Flevoland"));
            // Each forcing field and its _w twin get the same day count, and both records get the
            // same values. The records therefore differ only in size and in the fields set after
            // this loop.
            const std::pair<const char *, int> forcing[] = {{"DnaG20", 21}, {"Dk_p1", 98},  {"Dk_p2", 105},
                                                            {"Dk_p3", 112}, {"Dk_p4", 119}, {"Kd_p1", 28},
                                                            {"Kd_p2", 24},  {"Kd_p3", 21},  {"Kd_p4", 19}};
            for (const auto &[field, days] : forcing) {
                sizes.set(QString::fromLatin1(field), days);
                sizes.set(QString::fromLatin1(field) + QStringLiteral("_w"), days);
            }
            // Record fields are set last. The first record's Nperbox 100, Npertray 108 and Aantal
            // 4000 are what the boxes, trays, remaining and shortfall expectations below rest on.
            for (const auto &[field, value] : fields)
                sizes.set(QString::fromLatin1(field), value);
            sizes.append();
        }
    }
    // Each call writes a new file, plan1.csv, plan2.csv and so on, numbered by plans, so a test
    // can hold several plans at once. A failed open is only reported, and the path is still
    // returned.
    QString plan(const QByteArray &text)
    {
        const QString path = dir.filePath(QStringLiteral("plan%1.csv").arg(++plans));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return path;
    }
    // The programme subcommand, locale nl_NL and the fixture database come before the test's own
    // arguments, and the child inherits this process's environment.
    CliResult programme(const QStringList &args)
    {
        return runCli(QStringList{QStringLiteral("programme"), QStringLiteral("--locale"),
                                  QStringLiteral("nl_NL"), QStringLiteral("--db"), db} +
                          args,
                      inheritedEnvironment());
    }
    // These are EXPECTs, so the test goes on after a failure. On a nonzero exit or bad JSON the
    // message shows the error or output text, and an empty object is returned, so later checks
    // fail instead of crashing.
    QJsonObject json(const CliResult &result)
    {
        EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(result.out, &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << result.out.toStdString();
        return doc.object();
    }
    // Acquires the database again by name, so it sees what the separate CLI process stored.
    QStringList storedNames() { return ProgrammeStore::Names(TDatabase::acquire(db)->connection()); }

    bool onServer = false; // the database on the test server, whatever the run
    QTemporaryDir dir;
    std::unique_ptr<kv::test::TestStorage> storage;
    QString db;
    int plans = 0;
};

// The keys of an object in the order the text gives them.
QStringList keyOrder(const QByteArray &object)
{
    // Collects only keys at depth 1. For the whole output these are the top-level keys, and for
    // one item line starting with a brace they are that item's own keys; keys of nested objects
    // are passed over. A string counts as a key only when a colon follows its closing quote
    // directly, so this relies on the output writing "key": with no space before the colon.
    QStringList keys;
    int depth = 0;
    bool inString = false;
    QByteArray current;
    for (qsizetype i = 0; i < object.size(); ++i) {
        const char c = object.at(i);
        if (inString) {
            // The escaped character is kept as it stands, without decoding, and the index skips
            // past it, so an escaped quote does not end the string.
            if (c == '\\')
                current += object.at(++i);
            else if (c == '"') {
                inString = false;
                if (depth == 1 && i + 1 < object.size() && object.at(i + 1) == ':')
                    keys << QString::fromUtf8(current);
            } else
                current += c;
        } else if (c == '"') {
            inString = true;
            current.clear();
        } else if (c == '{' || c == '[')
            ++depth;
        else if (c == '}' || c == ']')
            --depth;
    }
    return keys;
}

// The objects of the output's arrays as written, one per line, in output order.
QList<QByteArray> rawItems(const QByteArray &out)
{
    // Relies on each array element being printed on one line indented by two spaces. Batches come
    // first in the text, so raw.at(batches.size()) is the first week, and raw.constLast() is the
    // last order.
    QList<QByteArray> items;
    for (const QByteArray &line : out.split('\n'))
        if (line.startsWith("  {"))
            items << line;
    return items;
}

const QByteArray abbaPlan = "cultivar,origin,size,method,harvest_end,bulbs\n"
                            "Abba,Flevoland,10/11,grond,2027-02-12,5000\n"
                            "Abba,Flevoland,12/+,Water,2027-W10,900\n";

} // namespace

TEST_F(ProgrammeCommand, WritesThePlannedProgrammeAsJson)
{
    // Cold capacity 60 is above the largest weekly cold-room load of 50 boxes, so this plan gives
    // no overflows.
    const CliResult result =
        programme({QStringLiteral("--season"), QStringLiteral("2026"), QStringLiteral("--plan"),
                   plan(abbaPlan), QStringLiteral("--cold-capacity"), QStringLiteral("60")});
    const QJsonObject o = json(result);
    // The top-level keys must appear in the text in this order, which the parsed object cannot
    // show.
    EXPECT_EQ(keyOrder(result.out).join(u','), QStringLiteral("season,batches,weeks,overflows,orders"));
    EXPECT_EQ(o.value(QLatin1String("season")).toInt(), 2026);
    const QJsonArray batches = o.value(QLatin1String("batches")).toArray();
    ASSERT_EQ(batches.size(), 2);
    const QJsonObject first = batches.at(0).toObject();
    const QList<QByteArray> raw = rawItems(result.out);
    ASSERT_GT(raw.size(), 2);
    EXPECT_EQ(keyOrder(raw.at(0)).join(u','),
              QStringLiteral(
                  "line,cultivar,origin,size,method,market_date,late_days,bulbs,boxes,trays,g_stage,"
                  "g_days,cooling_start,cooling_days,housing,greenhouse_days,harvest_end,status,messages"));
    EXPECT_EQ(first.value(QLatin1String("line")).toInt(), 2);
    EXPECT_EQ(first.value(QLatin1String("cultivar")).toString(), QStringLiteral("Abba"));
    EXPECT_EQ(first.value(QLatin1String("method")).toString(), QStringLiteral("grond"));
    EXPECT_EQ(first.value(QLatin1String("market_date")).toString(), QStringLiteral("2027-02-12"));
    EXPECT_EQ(first.value(QLatin1String("bulbs")).toInt(), 5000);
    // 5000 bulbs at the record's Nperbox of 100 give 50 boxes. At Npertray 108 they give 46.3
    // trays, and the expected 47 shows this is rounded up.
    EXPECT_EQ(first.value(QLatin1String("boxes")).toInt(), 50);
    EXPECT_EQ(first.value(QLatin1String("trays")).toInt(), 47);
    EXPECT_EQ(first.value(QLatin1String("late_days")).toInt(), 0);
    const QJsonObject second = batches.at(1).toObject();
    EXPECT_EQ(second.value(QLatin1String("line")).toInt(), 3);
    EXPECT_EQ(second.value(QLatin1String("method")).toString(), QStringLiteral("water"));
    EXPECT_EQ(second.value(QLatin1String("market_date")).toString(),
              QStringLiteral("2027-03-12")); // Friday of week 10
    // The 12/+ record sets no Nperbox, and boxes is expected as JSON null, not zero.
    EXPECT_TRUE(second.value(QLatin1String("boxes")).isNull());
    EXPECT_TRUE(second.value(QLatin1String("trays")).isNull()); // no bulbs per tray for water

    // Each batch's dates are the schedule command's for its harvest end.
    for (const QJsonValue &value : batches) {
        const QJsonObject batch = value.toObject();
        // The batch's market_date is passed as the harvest end, with the same season, method,
        // cultivar, source and size. Both commands must then give identical values for the nine
        // keys compared below, messages included.
        const CliResult schedule =
            runCli({QStringLiteral("schedule"), QStringLiteral("--locale"), QStringLiteral("nl_NL"),
                    QStringLiteral("--season"), QStringLiteral("2026"), QStringLiteral("--method"),
                    batch.value(QLatin1String("method")).toString(), QStringLiteral("--from"),
                    QStringLiteral("harvest-end"), QStringLiteral("--date"),
                    batch.value(QLatin1String("market_date")).toString(), QStringLiteral("--db"), db,
                    QStringLiteral("--cultivar"), QStringLiteral("Abba"), QStringLiteral("--source"),
                    QStringLiteral("Flevoland"), QStringLiteral("--size"),
                    batch.value(QLatin1String("size")).toString()},
                   inheritedEnvironment());
        const QJsonObject flow = json(schedule);
        for (const char *key : {"g_stage", "g_days", "cooling_start", "cooling_days", "housing",
                                "greenhouse_days", "harvest_end", "status", "messages"})
            EXPECT_EQ(batch.value(QLatin1String(key)), flow.value(QLatin1String(key))) << key;
    }

    const QJsonArray weeks = o.value(QLatin1String("weeks")).toArray();
    ASSERT_FALSE(weeks.isEmpty());
    // raw.at(batches.size()) is the first week item, because the batch items come first in the
    // text.
    EXPECT_EQ(keyOrder(raw.at(batches.size())).join(u','),
              QStringLiteral("week,monday,intermediate,cold_room,greenhouse,harvest"));
    // Totals over all weeks: harvested bulbs must add up to 5000 plus 900, and the fullest
    // cold-room week holds the 50 boxes of the first batch.
    qint64 harvest = 0, mostBoxes = 0;
    for (const QJsonValue &w : weeks) {
        harvest += w.toObject().value(QLatin1String("harvest")).toInteger();
        mostBoxes = std::max<qint64>(mostBoxes, w.toObject()
                                                    .value(QLatin1String("cold_room"))
                                                    .toObject()
                                                    .value(QLatin1String("boxes"))
                                                    .toInteger());
    }
    EXPECT_EQ(harvest, 5900);
    EXPECT_EQ(mostBoxes, 50);
    EXPECT_TRUE(o.value(QLatin1String("overflows")).toArray().isEmpty());
    const QJsonArray orders = o.value(QLatin1String("orders")).toArray();
    ASSERT_EQ(orders.size(), 2);
    const QJsonObject order = orders.at(0).toObject();
    // raw.constLast() is the last order item, and its keys must come in this order.
    EXPECT_EQ(
        keyOrder(raw.constLast()).join(u','),
        QStringLiteral("cultivar,origin,size,bulbs,remaining,shortfall,first_g_stage,first_cooling_start"));
    // These text checks show that intermediate and greenhouse are nested objects written on the
    // week's own line, with bulbs as their first key.
    EXPECT_TRUE(raw.at(batches.size()).contains(R"("intermediate": {"bulbs": )"));
    EXPECT_TRUE(raw.at(batches.size()).contains(R"("greenhouse": {"bulbs": )"));
    EXPECT_EQ(order.value(QLatin1String("size")).toString(), QStringLiteral("10/11"));
    // remaining 4000 is the record's Aantal, and shortfall 1000 is the 5000 planned bulbs less
    // those 4000.
    EXPECT_EQ(order.value(QLatin1String("remaining")).toInt(), 4000);
    EXPECT_EQ(order.value(QLatin1String("shortfall")).toInt(), 1000);
    EXPECT_EQ(order.value(QLatin1String("first_g_stage")), first.value(QLatin1String("g_stage")));
    // No --save was given, so nothing may be stored.
    EXPECT_TRUE(storedNames().isEmpty());
}

// Semicolons, quotes, a byte order mark, CR LF, columns in another order and one more,
// the window's words for the methods: the same plan.
TEST_F(ProgrammeCommand, ReadsAnyCsvAGrowerWrites)
{
    // The quoted notes field holds a semicolon, doubled quotes and a CR LF. The header names
    // differ in case from the lower-case ones, the cultivar is lower case, and the method is upper
    // case.
    const QByteArray windowsPlan =
        "\xEF\xBB\xBF"
        "Bulbs;Harvest_End;\"Method\";notes;Size;Origin;Cultivar\r\n"
        "5000;2027-02-12;GROND;\"early; \"\"first\"\"\r\nbatch\";10/11;Flevoland;abba\r\n"
        "\r\n"
        "900;2027-03-12;\"Water\";;\"12/+\";Flevoland;Abba\r\n";
    const QStringList season{QStringLiteral("--season"), QStringLiteral("2026"), QStringLiteral("--plan")};
    // The reference run reads abbaPlan. Weeks and orders must match it exactly, while batches
    // differ at least in their line numbers, so those are checked apart.
    const QJsonObject expected = json(programme(season + QStringList{plan(abbaPlan)}));
    const QJsonObject got = json(programme(season + QStringList{plan(windowsPlan)}));
    EXPECT_EQ(got.value(QLatin1String("weeks")), expected.value(QLatin1String("weeks")));
    EXPECT_EQ(got.value(QLatin1String("orders")), expected.value(QLatin1String("orders")));
    const QJsonArray batches = got.value(QLatin1String("batches")).toArray();
    ASSERT_EQ(batches.size(), 2);
    // Lines count as the file has them: the quoted line break, then the empty line.
    EXPECT_EQ(batches.at(0).toObject().value(QLatin1String("line")).toInt(), 2);
    EXPECT_EQ(batches.at(1).toObject().value(QLatin1String("line")).toInt(), 5);
}

// One invalid plan: the test's name, the file text, and the text that each stderr line must begin
// with.
struct BadPlan {
    const char *name;
    QByteArray text;
    std::vector<const char *> messages; // one line each, in order
};

// Adds the parameter to the fixture, so each BadPlan runs with its own fresh database.
class BadPlanTest : public ProgrammeCommand, public ::testing::WithParamInterface<BadPlan> {};

TEST_P(BadPlanTest, IsRefusedWholeWithEveryBadLine)
{
    // --save is given so the test can check that a refused plan stores nothing.
    const CliResult result =
        programme({QStringLiteral("--season"), QStringLiteral("2026"), QStringLiteral("--plan"),
                   plan(GetParam().text), QStringLiteral("--save"), QStringLiteral("Voorjaar")});
    // A refused plan exits 1, writes nothing to stdout and gives one stderr line per bad line.
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.out.isEmpty());
    // trimmed drops the final newline, so the split gives exactly one entry per message.
    const QList<QByteArray> lines = result.err.trimmed().split('\n');
    ASSERT_EQ(size_t(lines.size()), GetParam().messages.size()) << result.err.toStdString();
    // Only the start of each line is compared, so more text after the expected message is allowed.
    for (size_t i = 0; i < GetParam().messages.size(); ++i)
        EXPECT_TRUE(lines.at(qsizetype(i))
                        .startsWith(QByteArray("kelvadorn-cli programme: ") + GetParam().messages[i]))
            << lines.at(qsizetype(i)).toStdString();
    EXPECT_TRUE(storedNames().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Plans, BadPlanTest,
    ::testing::Values(
        BadPlan{"BadValues",
                "cultivar,origin,size,method,harvest_end,bulbs\n"
                "Abba,Flevoland,10/11,kas,2027-02-12,5000\n"
                "Abba,Flevoland,10/11,grond,2027-02-30,5000\n"
                "Abba,Flevoland,10/11,grond,2027-W07,0\n"
                "Abba,Flevoland,10/11,grond,2027-W07,5000\n"
                "Abba,Flevoland,9/10,grond,2027-W07,5000\n"
                "Abba,Flevoland,10/11,grond,2031-02-12,12.5\n"
                "Abba,Flevoland,10/11,grond,2027-W54,100\n",
                {"line 2: bad method 'kas'", "line 3: bad harvest_end '2027-02-30'", "line 4: bad bulbs '0'",
                 "line 6: no size record for cultivar 'Abba', origin 'Flevoland', size '9/10'",
                 "line 7: bad bulbs '12.5'", "line 8: bad harvest_end '2027-W54'"}},
        BadPlan{"OutsideTheSeason",
                "cultivar,origin,size,method,harvest_end,bulbs\nAbba,Flevoland,10/11,grond,2029-02-12,5\n",
                {"line 2: harvest_end 2029-02-12 lies outside the calendars of season 2026/2027"}},
        BadPlan{"MissingColumns",
                "cultivar;origin;size;method\nAbba;Flevoland;10/11;grond\n",
                {"line 1: missing columns harvest_end, bulbs"}},
        BadPlan{"Empty", "", {"line 1: the plan is empty"}},
        BadPlan{"BadQuotes",
                "cultivar,origin,size,method,harvest_end,bulbs\n"
                "Ab\"ba,Flevoland,10/11,grond,2027-02-12,5\n"
                "\"Abba\"x,Flevoland,10/11,grond,2027-02-12,5\n"
                "Abba,Flevoland,10/11,grond,2027-02-12\n"
                "Abba,Flevoland,10/11,grond,2027-02-12,5\n"
                "\"Abba,Flevoland,10/11,grond,2027-02-12,5\n",
                {"line 2: a quote inside a field", "line 3: text after a closing quote",
                 "line 4: 5 fields where the header has 6",
                 "line 6: a quote opened on line 6 is never closed"}},
        BadPlan{
            "NotUtf8",
            "cultivar,origin,size,method,harvest_end,bulbs\nAbba\xff,Flevoland,10/11,grond,2027-02-12,5\n",
            {"line 2: not valid UTF-8 text"}}),
    [](const auto &info) { return std::string(info.param.name); });

// A field of a million characters is one bad line like any other, quoted short.
TEST_F(ProgrammeCommand, AHugeFieldIsOneShortMessage)
{
    // The bulbs field is a million digits long, on the only data line.
    const QByteArray huge =
        "cultivar,origin,size,method,harvest_end,bulbs\nAbba,Flevoland,10/11,grond,2027-02-12," +
        QByteArray(1000000, '7') + '\n';
    const CliResult result =
        programme({QStringLiteral("--season"), QStringLiteral("2026"), QStringLiteral("--plan"), plan(huge)});
    // The refusal is one line of under 300 bytes, so the field's value is not echoed whole.
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err.count('\n'), 1);
    EXPECT_LT(result.err.size(), 300);
}

class ProgrammeCommandOnServer : public ProgrammeCommand {
protected:
    // Setting onServer in the constructor is enough because gtest calls SetUp after construction.
    // SetUp then skips the test when the server is not available.
    ProgrammeCommandOnServer() { onServer = true; }
};

// The same programme saved on the server and computed again from there.
TEST_F(ProgrammeCommandOnServer, SavesAndComputesByName)
{
    // Cold capacity 40 is below the first batch's 50 boxes, so this plan overflows.
    const QStringList args{QStringLiteral("--season"),        QStringLiteral("2026"),
                           QStringLiteral("--plan"),          plan(abbaPlan),
                           QStringLiteral("--cold-capacity"), QStringLiteral("40"),
                           QStringLiteral("--save"),          QStringLiteral("Voorjaar")};
    const CliResult saved = programme(args);
    EXPECT_EQ(saved.exitCode, 0) << saved.err.toStdString();
    EXPECT_EQ(storedNames(), QStringList{QStringLiteral("Voorjaar")});
    // --name alone, without --season or --plan, computes again from the stored plan and must give
    // byte for byte the same output.
    const CliResult again = programme({QStringLiteral("--name"), QStringLiteral("Voorjaar")});
    EXPECT_EQ(again.exitCode, 0) << again.err.toStdString();
    EXPECT_EQ(again.out, saved.out);
    // This run gives no --cold-capacity, yet it still overflows, so the stored programme keeps the
    // capacity of 40.
    EXPECT_FALSE(json(again).value(QLatin1String("overflows")).toArray().isEmpty());
}

TEST_F(ProgrammeCommand, SavesAProgrammeAndComputesItAgainByName)
{
    const QStringList plan2{QStringLiteral("--season"),        QStringLiteral("2026"),
                            QStringLiteral("--plan"),          plan(abbaPlan),
                            QStringLiteral("--cold-capacity"), QStringLiteral("40")};
    const CliResult saved =
        programme(plan2 + QStringList{QStringLiteral("--save"), QStringLiteral("Voorjaar 2027")});
    // Saving still writes the computed programme to stdout.
    const QJsonObject planned = json(saved);
    const QJsonArray overflows = planned.value(QLatin1String("overflows")).toArray();
    ASSERT_FALSE(overflows.isEmpty());
    // The first overflow is in the cold room, with 50 boxes against a capacity of 40.
    EXPECT_EQ(overflows.at(0).toObject().value(QLatin1String("place")).toString(),
              QStringLiteral("cold_room"));
    EXPECT_EQ(overflows.at(0).toObject().value(QLatin1String("boxes")).toInt(), 50);
    EXPECT_EQ(overflows.at(0).toObject().value(QLatin1String("capacity")).toInt(), 40);
    EXPECT_EQ(storedNames(), QStringList{QStringLiteral("Voorjaar 2027")});

    const QString out = dir.filePath(QStringLiteral("out.json"));
    // The lower-case name still finds "Voorjaar 2027", so names match without regard to case. With
    // --out the output goes to the file, and stdout stays empty.
    const CliResult again =
        programme({QStringLiteral("--name"), QStringLiteral("voorjaar 2027"), QStringLiteral("--out"), out});
    EXPECT_EQ(again.exitCode, 0) << again.err.toStdString();
    EXPECT_TRUE(again.out.isEmpty());
    QFile file(out);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file holds the same bytes that the saving run printed.
    EXPECT_EQ(file.readAll(), saved.out);

    // A copy of the database holds the programme too.
    const QString copy = dir.filePath(QStringLiteral("copy"));
    // copy-db writes a new folder, and the programme must be found there by name with the same
    // output.
    const CliResult copied =
        runCli({QStringLiteral("copy-db"), QStringLiteral("--from"), db, QStringLiteral("--to"), copy},
               inheritedEnvironment());
    ASSERT_EQ(copied.exitCode, 0) << copied.err.toStdString();
    const CliResult fromCopy =
        runCli({QStringLiteral("programme"), QStringLiteral("--locale"), QStringLiteral("nl_NL"),
                QStringLiteral("--db"), copy, QStringLiteral("--name"), QStringLiteral("Voorjaar 2027")},
               inheritedEnvironment());
    EXPECT_EQ(fromCopy.exitCode, 0) << fromCopy.err.toStdString();
    EXPECT_EQ(fromCopy.out, saved.out);

    // Saved again under the same name: the new plan replaces the old.
    const QByteArray shorter =
        "cultivar,origin,size,method,harvest_end,bulbs\nAbba,Flevoland,12/+,water,2027-W11,300\n";
    // json() here only checks that the save succeeded; its result is not kept.
    json(programme({QStringLiteral("--season"), QStringLiteral("2026"), QStringLiteral("--plan"),
                    plan(shorter), QStringLiteral("--save"), QStringLiteral("Voorjaar 2027")}));
    const QJsonObject replaced = json(programme({QStringLiteral("--name"), QStringLiteral("Voorjaar 2027")}));
    // The stored plan is now the one-line plan, with one batch and no overflows.
    EXPECT_EQ(replaced.value(QLatin1String("batches")).toArray().size(), 1);
    EXPECT_TRUE(replaced.value(QLatin1String("overflows")).toArray().isEmpty());

    // An unknown name exits 1, with a message that names it.
    const CliResult unknown = programme({QStringLiteral("--name"), QStringLiteral("Najaar")});
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_TRUE(unknown.err.contains("no programme named 'Najaar'")) << unknown.err.toStdString();
}

class ProgrammeArgumentsTest : public ProgrammeCommand, public ::testing::WithParamInterface<QStringList> {};

TEST_P(ProgrammeArgumentsTest, GiveOneLineAndExitCode2)
{
    QStringList args = GetParam();
    // Each PLAN becomes the path of a written copy of abbaPlan, so the plan file itself is
    // readable and valid.
    args.replaceInStrings(QStringLiteral("PLAN"), plan(abbaPlan));
    const CliResult result = programme(args);
    // Argument errors exit 2, unlike the plan and lookup errors above, which exit 1, and they give
    // exactly one stderr line.
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_TRUE(result.out.isEmpty());
    EXPECT_EQ(result.err.count('\n'), 1) << result.err.toStdString();
}

// Covered: no season, season 1989, no plan, a negative or non-numeric capacity, an empty save
// name, --name together with --plan, --weeks, format xlsx, --table batches with csv, and --table
// orders with ics.
INSTANTIATE_TEST_SUITE_P(
    Cli, ProgrammeArgumentsTest,
    ::testing::Values(
        QStringList{QStringLiteral("--plan"), QStringLiteral("PLAN")},
        QStringList{QStringLiteral("--season"), QStringLiteral("1989"), QStringLiteral("--plan"),
                    QStringLiteral("PLAN")},
        QStringList{QStringLiteral("--season"), QStringLiteral("2026")},
        QStringList{QStringLiteral("--season"), QStringLiteral("2026"), QStringLiteral("--plan"),
                    QStringLiteral("PLAN"), QStringLiteral("--cold-capacity"), QStringLiteral("-1")},
        QStringList{QStringLiteral("--season"), QStringLiteral("2026"), QStringLiteral("--plan"),
                    QStringLiteral("PLAN"), QStringLiteral("--greenhouse-capacity"), QStringLiteral("veel")},
        QStringList{QStringLiteral("--season"), QStringLiteral("2026"), QStringLiteral("--plan"),
                    QStringLiteral("PLAN"), QStringLiteral("--save"), QStringLiteral("")},
        QStringList{QStringLiteral("--name"), QStringLiteral("Voorjaar"), QStringLiteral("--plan"),
                    QStringLiteral("PLAN")},
        QStringList{QStringLiteral("--season"), QStringLiteral("2026"), QStringLiteral("--plan"),
                    QStringLiteral("PLAN"), QStringLiteral("--weeks"), QStringLiteral("1")},
        QStringList{QStringLiteral("--season"), QStringLiteral("2026"), QStringLiteral("--plan"),
                    QStringLiteral("PLAN"), QStringLiteral("--format"), QStringLiteral("xlsx")},
        QStringList{QStringLiteral("--season"), QStringLiteral("2026"), QStringLiteral("--plan"),
                    QStringLiteral("PLAN"), QStringLiteral("--format"), QStringLiteral("csv"),
                    QStringLiteral("--table"), QStringLiteral("batches")},
        QStringList{QStringLiteral("--season"), QStringLiteral("2026"), QStringLiteral("--plan"),
                    QStringLiteral("PLAN"), QStringLiteral("--format"), QStringLiteral("ics"),
                    QStringLiteral("--table"), QStringLiteral("orders")}));

// The weeks and the orders for a spreadsheet, the dates for a calendar: the same figures
// as the JSON.
TEST_F(ProgrammeCommand, WritesTheWeeksAndOrdersAsCsvAndTheDatesAsACalendar)
{
    // Cold capacity 40 makes the cold room overflow, and the same arguments feed all three
    // formats.
    const QStringList planned{QStringLiteral("--season"),        QStringLiteral("2026"),
                              QStringLiteral("--plan"),          plan(abbaPlan),
                              QStringLiteral("--cold-capacity"), QStringLiteral("40")};
    const QJsonObject o = json(programme(planned));
    const QJsonArray weeks = o.value(QLatin1String("weeks")).toArray();

    const CliResult csv = programme(planned + QStringList{QStringLiteral("--format"), QStringLiteral("csv")});
    ASSERT_EQ(csv.exitCode, 0) << csv.err.toStdString();
    // Skips the first three bytes of the CSV output before the heading. Rows are split on LF, so
    // each still ends in the CR that chopped(1) removes below.
    const QList<QByteArray> rows = csv.out.mid(3).split('\n');
    ASSERT_EQ(rows.size(), weeks.size() + 2); // heading, weeks, nothing after the last CR LF
    EXPECT_TRUE(rows.at(0).startsWith("Jaar;Week;Maandag;"));
    for (qsizetype i = 0; i < weeks.size(); ++i) {
        const QJsonObject w = weeks.at(i).toObject();
        // Fields 2, 6 and 13 are compared with monday, cold-room boxes and harvest of the same
        // JSON week.
        const QList<QByteArray> fields = rows.at(i + 1).chopped(1).split(';');
        EXPECT_EQ(fields.at(2), w.value(QLatin1String("monday")).toString().toUtf8());
        EXPECT_EQ(fields.at(6).toInt(),
                  w.value(QLatin1String("cold_room")).toObject().value(QLatin1String("boxes")).toInt());
        EXPECT_EQ(fields.at(13).toInt(), w.value(QLatin1String("harvest")).toInt());
    }
    // Semicolon separators and a decimal comma, as nl_NL writes numbers: 50 boxes over a capacity
    // of 40 is 125,0 percent.
    EXPECT_TRUE(csv.out.contains(";50;40;125,0;")) << csv.out.toStdString(); // 50 boxes of 40

    const CliResult orders =
        programme(planned + QStringList{QStringLiteral("--format"), QStringLiteral("csv"),
                                        QStringLiteral("--table"), QStringLiteral("orders")});
    ASSERT_EQ(orders.exitCode, 0) << orders.err.toStdString();
    // The orders row gives 5000 planned, 4000 remaining and 1000 short, as the JSON order does.
    EXPECT_TRUE(orders.out.contains("\r\nAbba;Flevoland;10/11;5000;4000;1000;")) << orders.out.toStdString();

    const CliResult calendar =
        programme(planned + QStringList{QStringLiteral("--format"), QStringLiteral("ics")});
    ASSERT_EQ(calendar.exitCode, 0) << calendar.err.toStdString();
    EXPECT_TRUE(calendar.out.startsWith("BEGIN:VCALENDAR\r\n"));
    // The first batch's housing date without its dashes gives the iCalendar date form used after
    // DTSTART;VALUE=DATE:.
    const QString housing = o.value(QLatin1String("batches"))
                                .toArray()
                                .at(0)
                                .toObject()
                                .value(QLatin1String("housing"))
                                .toString()
                                .remove(u'-');
    EXPECT_TRUE(calendar.out.contains("DTSTART;VALUE=DATE:" + housing.toUtf8() + "\r\n"));
    // Commas in the summary are escaped with backslashes, as iCalendar text requires, and 5.000
    // uses the Dutch thousands separator.
    EXPECT_TRUE(calendar.out.contains("SUMMARY:Inhalen Abba 10/11 (Grond)\\, 5.000 bollen\\, wk "));
}

// A stored programme exported again after a batch moved keeps its events' UIDs.
TEST_F(ProgrammeCommand, AStoredProgrammesCalendarKeepsItsUidsWhenSavedAgain)
{
    // Collects the UID values in calendar order, trimming the CR left over from splitting on LF.
    const auto uids = [](const QByteArray &calendar) {
        QStringList found;
        for (const QByteArray &line : calendar.split('\n'))
            if (line.startsWith("UID:"))
                found << QString::fromUtf8(line.mid(4).trimmed());
        return found;
    };
    // --plan comes last, so each run adds the path of its own plan.
    const QStringList save{QStringLiteral("--season"), QStringLiteral("2026"), QStringLiteral("--save"),
                           QStringLiteral("Voorjaar"), QStringLiteral("--plan")};
    ASSERT_EQ(programme(save + QStringList{plan(abbaPlan)}).exitCode, 0);
    const QString out = dir.filePath(QStringLiteral("voorjaar.ics"));
    const QStringList exportIt{QStringLiteral("--name"),   QStringLiteral("Voorjaar"),
                               QStringLiteral("--format"), QStringLiteral("ics"),
                               QStringLiteral("--out"),    out};
    ASSERT_EQ(programme(exportIt).exitCode, 0);
    QFile first(out);
    ASSERT_TRUE(first.open(QIODevice::ReadOnly));
    const QByteArray before = first.readAll();
    first.close();

    QByteArray moved = abbaPlan;
    // Moves the first batch's harvest end two weeks later. Saving again under the same name
    // replaces the stored plan.
    moved.replace("2027-02-12", "2027-02-26");
    ASSERT_EQ(programme(save + QStringList{plan(moved)}).exitCode, 0);
    ASSERT_EQ(programme(exportIt).exitCode, 0);
    QFile second(out);
    ASSERT_TRUE(second.open(QIODevice::ReadOnly));
    const QByteArray after = second.readAll();
    // The calendar text changes, but every event keeps its UID in the same order, and there are
    // eight of them.
    EXPECT_NE(after, before);
    EXPECT_EQ(uids(after), uids(before));
    EXPECT_EQ(uids(before).size(), 8);
}

// Whatever the format, the output never replaces the database it was computed from.
TEST_F(ProgrammeCommand, NeverWritesOntoTheDatabasesOwnFiles)
{
    // The programme is stored first, so each refused export below can run by name.
    ASSERT_EQ(programme({QStringLiteral("--season"), QStringLiteral("2026"), QStringLiteral("--save"),
                         QStringLiteral("Voorjaar"), QStringLiteral("--plan"), plan(abbaPlan)})
                  .exitCode,
              0);
    // ownFiles lists the files the database keeps on disk. A server database has none, so the test
    // is skipped there.
    const QStringList ownFiles = DatabaseLocation::fromName(db).ownFiles();
    if (ownFiles.isEmpty())
        GTEST_SKIP() << "a server database has no files of its own here";
    for (const char *format : {"json", "csv", "ics"}) {
        SCOPED_TRACE(format);
        const CliResult refused =
            programme({QStringLiteral("--name"), QStringLiteral("Voorjaar"), QStringLiteral("--format"),
                       QString::fromLatin1(format), QStringLiteral("--out"), ownFiles.first()});
        EXPECT_EQ(refused.exitCode, 1);
        EXPECT_EQ(refused.err.count('\n'), 1) << refused.err.toStdString();
        EXPECT_EQ(storedNames(), QStringList{QStringLiteral("Voorjaar")});
    }
    // Nor is a programme stored when its output is refused.
    const CliResult refused =
        programme({QStringLiteral("--season"), QStringLiteral("2026"), QStringLiteral("--save"),
                   QStringLiteral("Najaar"), QStringLiteral("--plan"), plan(abbaPlan),
                   QStringLiteral("--out"), ownFiles.first()});
    // Exit 1 and still only Voorjaar stored: the save under Najaar does not happen when its output
    // path is refused.
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(storedNames(), QStringList{QStringLiteral("Voorjaar")});
}
