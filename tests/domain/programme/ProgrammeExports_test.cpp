/*
 * Checks the three export paths on computed programmes. ProgrammeCsv renders week loads and bulb
 * orders as semicolon-separated text, ProgrammeCalendar writes each batch's planned days as an
 * iCalendar file, and ExportFile puts bytes on disk. Programmes are built in memory through the
 * batch helper and computed by a ProgrammeCalculation under the nl_NL locale, which fixes the
 * number formats the expectations spell out. CSV output is read back with CsvRecords as a
 * spreadsheet would read it. Calendars go to an external Python icalendar parser whose JSON view
 * of each event is compared, so the checks cover what a reader sees rather than raw bytes.
 */
#include "domain/programme/CsvRecords.h"
#include "domain/programme/ExportFile.h"
#include "domain/programme/ProgrammeCalculation.h"
#include "domain/programme/ProgrammeCalendar.h"
#include "domain/programme/ProgrammeCsv.h"
#include "domain/season/SeasonModel.h"
#include "platform/core/Exceptions.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <gtest/gtest.h>

using namespace kv;

namespace {

QDate day(const char *iso)
{
    // A malformed string yields a null QDate here rather than a failure.
    return QDate::fromString(QString::fromLatin1(iso), Qt::ISODate);
}

// Size record values shared by most batches here. DnaG20 gives 21 intermediate days, so batches
// built from it get an intermediate event.
const char *const soil = "DnaG20=21,Dk_p1=70,Dk_p2=84,Dk_p3=98,Dk_p4=105,Kd_p1=28,Kd_p2=24,Kd_p3=21,Kd_p4=18";

// Every batch is Grond, from Flevoland, in size 10/11. The record is parsed from the comma list,
// then each extra pair is set on it.
ProgrammeBatch batch(int line, const QString &cultivar, const char *market, qint64 bulbs, const char *values,
                     const QList<std::pair<const char *, QVariant>> &more = {})
{
    auto record = std::make_shared<SizeRecordValues>(SizeRecordValues::parse(QString::fromLatin1(values)));
    for (const auto &[field, value] : more)
        record->set(QString::fromLatin1(field), value);
    ProgrammeBatch b;
    b.line = line;
    b.cultivar = cultivar;
    b.origin = QStringLiteral("Flevoland");
    b.size = QStringLiteral("10/11");
    b.method = MethodGrond;
    b.marketDate = day(market);
    b.bulbs = bulbs;
    b.record = std::move(record);
    return b;
}

// What a spreadsheet reads: the records of the text, after its byte order mark.
QList<QStringList> spreadsheetRows(const QByteArray &csv)
{
    QList<QStringList> rows;
    for (const CsvRecords::Record &record : CsvRecords::parse(csv, ';')) {
        // A parse problem fails the test, but the record's fields are still collected, so the row
        // count checks still run.
        EXPECT_TRUE(record.problem.isEmpty()) << record.problem.toStdString();
        rows << record.fields;
    }
    return rows;
}

// Each test gets a fresh environment and a calculation fixed to nl_NL, so thousands appear as
// 5.000 and decimals take a comma.
class ProgrammeExports : public ::testing::Test {
protected:
    ProgrammeResult compute(const Programme &programme) const { return calculation.compute(programme); }
    test::TestEnvironment env;
    ProgrammeCalculation calculation{QLocale(QStringLiteral("nl_NL"))};
};

} // namespace

// --- CSV ---

TEST_F(ProgrammeExports, WeeksAreSemicolonSeparatedUtf8WithTheDecimalComma)
{
    Programme programme;
    programme.name = QStringLiteral("Voorjaar");
    // Season 2000 plans the 2000/2001 winter, so market dates fall in early 2001.
    programme.season = 2000;
    // Capacity of eight boxes. At Nperbox 100 the batches take 10 and 2 boxes, so even the first
    // batch alone exceeds it.
    programme.coldRoomBoxes = 8;
    programme.batches << batch(2, QStringLiteral("Abba"), "2001-02-10", 1000, soil, {{"Nperbox", 100}})
                      << batch(3, QStringLiteral("Abba"), "2001-02-17", 200, soil, {{"Nperbox", 100}});
    const ProgrammeResult result = compute(programme);
    const QByteArray csv = ProgrammeCsv::weeks(programme, result);

    EXPECT_TRUE(csv.startsWith("\xEF\xBB\xBF"));
    EXPECT_EQ(csv.count("\r\n"), result.weeks.size() + 1); // every record ends with CR LF
    // No bare LF anywhere: every line feed belongs to a CR LF pair.
    EXPECT_EQ(csv.count('\n'), csv.count("\r\n"));
    const QList<QStringList> rows = spreadsheetRows(csv);
    ASSERT_EQ(rows.size(), result.weeks.size() + 1);
    const QStringList heading = rows.first();
    // Columns are looked up by their Dutch heading, so their order may change without breaking the
    // test.
    const auto column = [&heading](const char *name) { return heading.indexOf(QString::fromUtf8(name)); };
    ASSERT_GE(column("Koelcel bezetting %"), 0);
    int overflowing = 0;
    for (qsizetype i = 0; i < result.weeks.size(); ++i) {
        const WeekLoad &w = result.weeks.at(i);
        const QStringList &row = rows.at(i + 1);
        SCOPED_TRACE(w.week.text().toStdString());
        // Every data row has as many fields as the heading, empty ones included.
        ASSERT_EQ(row.size(), heading.size());
        EXPECT_EQ(row.at(column("Jaar")).toInt(), w.week.year);
        EXPECT_EQ(row.at(column("Week")).toInt(), w.week.week);
        EXPECT_EQ(row.at(column("Maandag")), w.week.monday().toString(Qt::ISODate));
        EXPECT_EQ(row.at(column("Koelcel bollen")).toLongLong(), w.coldRoom.bulbs);
        EXPECT_EQ(row.at(column("Koelcel kisten")).toLongLong(), w.coldRoom.units);
        EXPECT_EQ(row.at(column("Koelcel capaciteit")), QStringLiteral("8"));
        EXPECT_EQ(row.at(column("Kas capaciteit")), QString()); // no limit
        EXPECT_EQ(row.at(column("Kas bezetting %")), QString());
        EXPECT_EQ(row.at(column("Oogst")).toLongLong(), w.harvest);
        EXPECT_EQ(row.at(column("Tussentemperatuur kisten")).toLongLong(), w.intermediate.units);
        EXPECT_EQ(row.at(column("Kas bollen")).toLongLong(), w.greenhouse.bulbs);
        // A week overflows when its boxes exceed the capacity of 8; Overloop then names the cold
        // room, and otherwise stays empty.
        const bool over = w.coldRoom.units > 8;
        EXPECT_EQ(row.at(column("Overloop")), over ? QStringLiteral("koelcel") : QString());
        overflowing += over;
        // 12 boxes of 8 is 150 %; a Dutch spreadsheet reads "150,0" as a number.
        EXPECT_EQ(row.at(column("Koelcel bezetting %")),
                  QLocale(QLocale::Dutch).toString(double(w.coldRoom.units) * 100 / 8, 'f', 1));
    }
    EXPECT_GT(overflowing, 0);
    // The value sits between separators without quotes, since a decimal comma needs none in a
    // semicolon file.
    EXPECT_TRUE(csv.contains(";150,0;")) << csv.toStdString();
}

TEST_F(ProgrammeExports, PercentagesUseTheDecimalComma)
{
    // 812 of 800 is 101.5 %, written with one decimal and a comma. A capacity of 0 gives an empty
    // cell rather than a division.
    EXPECT_EQ(ProgrammeCsv::percent(812, 800), QStringLiteral("101,5"));
    EXPECT_EQ(ProgrammeCsv::percent(123456, 1000), QStringLiteral("12345,6")); // no thousands dot
    EXPECT_EQ(ProgrammeCsv::percent(0, 800), QStringLiteral("0,0"));
    EXPECT_EQ(ProgrammeCsv::percent(5, 0), QString());
}

// A name that starts like a formula reaches the spreadsheet as text, never as a formula.
TEST_F(ProgrammeExports, OrdersNeverHandASpreadsheetAFormula)
{
    // Names starting with =, +, -, @ or a tab gain a leading apostrophe. The same characters later
    // in a name, separators, quotes and accented letters come back unchanged.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("=HYPERLINK(\"http://x\";\"y\")"), QStringLiteral("'=HYPERLINK(\"http://x\";\"y\")")},
        {QStringLiteral("+31 Abba"), QStringLiteral("'+31 Abba")},
        {QStringLiteral("-2+3"), QStringLiteral("'-2+3")},
        {QStringLiteral("@SUM(A1)"), QStringLiteral("'@SUM(A1)")},
        {QStringLiteral("\tAbba"), QStringLiteral("'\tAbba")},
        {QStringLiteral("Abba; Bellona"), QStringLiteral("Abba; Bellona")},
        {QStringLiteral("Abba \"rood\""), QStringLiteral("Abba \"rood\"")},
        {QStringLiteral("Abba=+-@"), QStringLiteral("Abba=+-@")},
        {QStringLiteral("Tête-à-tête"), QStringLiteral("Tête-à-tête")},
    };
    // The result is filled by hand, so the orders export is tested without running a calculation.
    ProgrammeResult result;
    for (const auto &[name, shown] : cases) {
        BulbOrder order;
        order.cultivar = name;
        order.origin = name;
        order.size = QStringLiteral("12/+");
        order.bulbs = 9000;
        order.remaining = -500; // more booked than in stock
        order.shortfall = 9500;
        order.firstGStage = day("2026-09-01");
        order.firstCoolingStart = day("2026-09-22");
        result.orders << order;
    }
    const QList<QStringList> rows = spreadsheetRows(ProgrammeCsv::orders(result));
    // One heading row plus one row per order, in the order they were added.
    ASSERT_EQ(rows.size(), std::size(cases) + 1);
    EXPECT_EQ(rows.first().join(u'|'), QStringLiteral("Cultivar|Herkomst|Zift|Bollen|Resterend|Tekort|"
                                                      "Eerste G-stadium|Eerste koelstart"));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const QStringList &row = rows.at(qsizetype(i) + 1);
        SCOPED_TRACE(cases[i].first.toStdString());
        // Cultivar and origin both get the guard, since both were given the same name.
        EXPECT_EQ(row.at(0), cases[i].second);
        EXPECT_EQ(row.at(1), cases[i].second);
        // Numeric columns are not guarded: -500 reaches the file as -500 even though it starts
        // with a minus sign.
        EXPECT_EQ(row.mid(2).join(u'|'), QStringLiteral("12/+|9000|-500|9500|2026-09-01|2026-09-22"));
    }
}

// --- iCalendar ---

namespace {

// The events of a calendar file as Debian's iCalendar parser reads them.
QJsonArray parsedEvents(const QByteArray &calendar)
{
    // The script exits nonzero on a missing VCALENDAR, version 2.0 or PRODID, and on any event
    // lacking one of the properties it reads. all_day holds only when both start and end are plain
    // dates.
    static const char *script = R"(
import json, sys
from icalendar import Calendar
cal = Calendar.from_ical(sys.stdin.buffer.read())
assert cal.name == 'VCALENDAR' and str(cal['VERSION']) == '2.0' and cal.get('PRODID')
out = []
for e in cal.walk('VEVENT'):
    out.append({'uid': str(e['UID']), 'summary': str(e['SUMMARY']),
                'description': str(e['DESCRIPTION']), 'sequence': int(e['SEQUENCE']),
                'dtstamp': e['DTSTAMP'].dt.isoformat(),
                'start': e['DTSTART'].dt.isoformat(), 'end': e['DTEND'].dt.isoformat(),
                'all_day': type(e['DTSTART'].dt).__name__ == 'date' and type(e['DTEND'].dt).__name__ == 'date'})
print(json.dumps(out))
)";
    QProcess python;
    // Debian's interpreter, which holds Debian's python3-icalendar.
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(script)});
    python.write(calendar);
    python.closeWriteChannel();
    // Failures are recorded without stopping. On empty or non-JSON output fromJson gives an empty
    // document whose array is empty, and the callers' size assertions then report it.
    EXPECT_TRUE(python.waitForFinished(60000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(python.readAllStandardOutput()).array();
}

QString iso(const QDate &date)
{
    // Gives YYYY-MM-DD, the same form as the parser's isoformat for a date.
    return date.toString(Qt::ISODate);
}

} // namespace

TEST_F(ProgrammeExports, CalendarHoldsEachBatchsDaysAsARealParserReadsThem)
{
    // Three batches. Abba has every period. Bellona lacks DnaG20, so it has no intermediate step.
    // Carola has only DnaG20 and cannot be planned. That gives four Abba events and three Bellona
    // events, batch by batch and in flow order.
    Programme programme;
    programme.name = QStringLiteral("Voorjaar 2001");
    programme.season = 2000;
    programme.batches << batch(2, QStringLiteral("Abba"), "2001-02-10", 5000, soil,
                               {{"Oogstdagen", 10}, {"Oogstverdeling", 1}})
                      // no intermediate period: no event for it
                      << batch(7, QStringLiteral("Bellona"), "2001-03-02", 800,
                               "Dk_p1=70,Dk_p2=84,Dk_p3=98,Dk_p4=105,Kd_p1=28,Kd_p2=24,Kd_p3=21,Kd_p4=18")
                      // cannot be planned: nowhere in the calendar
                      << batch(9, QStringLiteral("Carola"), "2001-02-10", 100, "DnaG20=21");
    const ProgrammeResult result = compute(programme);
    // Carola, the third batch, is not counted, so none of its events may appear.
    ASSERT_FALSE(result.batches.at(2).counted());
    // The export time is passed in and becomes every event's DTSTAMP, so the output does not
    // depend on the clock.
    const QDateTime exported(QDate(2000, 8, 1), QTime(9, 30), Qt::UTC);
    const QJsonArray events = parsedEvents(ProgrammeCalendar::write(programme, result, exported));

    struct Expected {
        const BatchResult &batch;
        const char *verb;
        QDate first, last;
    };
    const BatchResult &abba = result.batches.at(0), &bellona = result.batches.at(1);
    ASSERT_EQ(abba.gDays, 21);
    ASSERT_EQ(bellona.gDays, 0);
    // Oogstdagen 10 makes Abba's harvest span ten days: the harvest end and the nine days before
    // it. Every other event covers a single day.
    const Expected expected[] = {
        {abba, "Bewaren op tussentemperatuur", abba.gStage, abba.gStage},
        {abba, "Koelen", abba.coolingStart, abba.coolingStart},
        {abba, "Inhalen", abba.housing, abba.housing},
        {abba, "Oogsten", abba.harvestEnd.addDays(-9), abba.harvestEnd},
        {bellona, "Koelen", bellona.coolingStart, bellona.coolingStart},
        {bellona, "Inhalen", bellona.housing, bellona.housing},
        {bellona, "Oogsten", bellona.harvestEnd, bellona.harvestEnd},
    };
    ASSERT_EQ(events.size(), qsizetype(std::size(expected)));
    QStringList uids;
    for (qsizetype i = 0; i < events.size(); ++i) {
        const QJsonObject event = events.at(i).toObject();
        const Expected &e = expected[i];
        SCOPED_TRACE(event.value(QLatin1String("summary")).toString().toStdString());
        EXPECT_TRUE(event.value(QLatin1String("all_day")).toBool());
        EXPECT_EQ(event.value(QLatin1String("start")).toString(), iso(e.first));
        EXPECT_EQ(event.value(QLatin1String("end")).toString(), iso(e.last.addDays(1))); // exclusive
        // A summary ends with the ISO week of its first day. When first and last day fall in
        // different weeks, it shows a range with an en dash.
        const QString weeks =
            IsoWeek::of(e.first) == IsoWeek::of(e.last)
                ? QStringLiteral("wk %1").arg(IsoWeek::of(e.first).week)
                : QStringLiteral("wk %1–%2").arg(IsoWeek::of(e.first).week).arg(IsoWeek::of(e.last).week);
        // Bulb counts use the Dutch thousands dot, so 5000 shows as 5.000 while 800 has none.
        EXPECT_EQ(event.value(QLatin1String("summary")).toString(),
                  QStringLiteral("%1 %2 10/11 (Grond), %3 bollen, %4")
                      .arg(QString::fromUtf8(e.verb), e.batch.cultivar,
                           e.batch.bulbs == 5000 ? QStringLiteral("5.000") : QStringLiteral("800"), weeks));
        EXPECT_EQ(event.value(QLatin1String("dtstamp")).toString(),
                  QStringLiteral("2000-08-01T09:30:00+00:00"));
        EXPECT_GE(event.value(QLatin1String("sequence")).toInteger(), 0);
        EXPECT_TRUE(
            event.value(QLatin1String("description")).toString().contains(QStringLiteral("Voorjaar 2001")));
        uids << event.value(QLatin1String("uid")).toString();
    }
    // No two events share a UID.
    EXPECT_EQ(QSet<QString>(uids.begin(), uids.end()).size(), uids.size());
}

// Moving a batch and exporting again gives the same UIDs, later revisions, new days:
// the grower's calendar updates its events instead of showing them twice.
TEST_F(ProgrammeExports, ASecondExportAfterAChangeKeepsTheUids)
{
    Programme programme;
    programme.name = QStringLiteral("Voorjaar");
    programme.season = 2000;
    programme.batches << batch(2, QStringLiteral("Abba"), "2001-02-10", 5000, soil)
                      << batch(3, QStringLiteral("Abba"), "2001-03-02", 900, soil);
    const QDateTime first(QDate(2026, 12, 16), QTime(9, 30), Qt::UTC);
    // Two batches with full soil data give four events each: intermediate, cooling, housing and
    // harvest.
    const QJsonArray before = parsedEvents(ProgrammeCalendar::write(programme, compute(programme), first));

    // The first batch two weeks later, a batch added in front of it, bulbs changed.
    Programme changed = programme;
    changed.name = QStringLiteral("VOORJAAR"); // the store finds a programme in any case
    changed.batches[0].marketDate = day("2001-02-24");
    changed.batches[1].bulbs = 1200;
    changed.batches.prepend(batch(9, QStringLiteral("Bellona"), "2001-02-10", 300, soil));
    const ProgrammeResult changedResult = compute(changed);
    // A later export time, as a real second export would have.
    const QJsonArray after = parsedEvents(ProgrammeCalendar::write(changed, changedResult, first.addSecs(1)));

    // 8 is two batches of four events; 12 is three batches once Bellona is added.
    ASSERT_EQ(before.size(), 8);
    ASSERT_EQ(after.size(), 12);
    // Later events keyed by UID, so every earlier UID can be looked up.
    QMap<QString, QJsonObject> later;
    for (const QJsonValue &event : after)
        later.insert(event.toObject().value(QLatin1String("uid")).toString(), event.toObject());
    for (const QJsonValue &value : before) {
        const QJsonObject event = value.toObject();
        const QString uid = event.value(QLatin1String("uid")).toString();
        SCOPED_TRACE(uid.toStdString());
        ASSERT_TRUE(later.contains(uid));
        const QJsonObject again = later.value(uid);
        // A higher SEQUENCE marks the event as a newer revision of the same one.
        EXPECT_GT(again.value(QLatin1String("sequence")).toInteger(),
                  event.value(QLatin1String("sequence")).toInteger());
        // The first two words stay the same: the verb and cultivar, or the two-word intermediate
        // verb. A UID therefore keeps naming the same step of the same batch.
        EXPECT_EQ(again.value(QLatin1String("summary")).toString().section(u' ', 0, 1),
                  event.value(QLatin1String("summary")).toString().section(u' ', 0, 1));
    }
    // The moved batch's housing moved with it, under the same UID.
    const auto housing = [](const QJsonArray &events, const char *cultivarAndBulbs) {
        for (const QJsonValue &e : events)
            if (e.toObject()
                    .value(QLatin1String("summary"))
                    .toString()
                    .startsWith(QStringLiteral("Inhalen ") + QString::fromUtf8(cultivarAndBulbs)))
                return e.toObject();
        return QJsonObject();
    };
    // The count 5.000 singles out the moved batch, since the other Abba batch has 900 and then
    // 1200 bulbs.
    const QJsonObject moved = housing(after, "Abba 10/11 (Grond), 5.000");
    EXPECT_EQ(moved.value(QLatin1String("uid")),
              housing(before, "Abba 10/11 (Grond), 5.000").value(QLatin1String("uid")));
    // Bellona was prepended, so the moved Abba batch sits at index 1 of the changed result.
    EXPECT_EQ(moved.value(QLatin1String("start")).toString(), iso(changedResult.batches.at(1).housing));
    EXPECT_NE(moved.value(QLatin1String("start")),
              housing(before, "Abba 10/11 (Grond), 5.000").value(QLatin1String("start")));
}

// Long lines are folded at 75 octets, never inside a character, every line ends with CR
// LF, and commas, semicolons, backslashes and line breaks in names come back whole.
TEST_F(ProgrammeExports, CalendarLinesAreFoldedAndTextsEscaped)
{
    // The name holds characters that iCalendar text must escape and multi-byte UTF-8 characters.
    // The forty repeated letters make the summary long enough to fold, so a fold can fall where a
    // character spans bytes.
    const QString name = QStringLiteral("Tête-à-tête; \"ÉÉN\", rood\\wit ") + QString(40, QChar(0x00EB));
    Programme programme;
    // The line break in the programme name must survive the description's escaping.
    programme.name = QStringLiteral("Proef\nprogramma");
    programme.season = 2000;
    // 1234567 bulbs must print as 1.234.567.
    programme.batches << batch(2, name, "2001-02-10", 1234567, soil);
    const QByteArray calendar = ProgrammeCalendar::write(programme, compute(programme),
                                                         QDateTime(QDate(2000, 8, 1), QTime(9, 30), Qt::UTC));

    ASSERT_TRUE(calendar.endsWith("END:VCALENDAR\r\n"));
    EXPECT_EQ(calendar.count('\n'), calendar.count("\r\n"));
    bool folded = false;
    // Splitting on LF leaves an empty last piece after the final CR LF, which passes every check.
    for (const QByteArray &line : calendar.split('\n')) {
        const QByteArray content = line.endsWith('\r') ? line.chopped(1) : line;
        EXPECT_LE(content.size(), 75) << content.toStdString();
        // Decoding one physical line alone shows a replacement character wherever a fold split a
        // multi-byte sequence.
        EXPECT_FALSE(QString::fromUtf8(content).contains(QChar::ReplacementCharacter))
            << content.toStdString();
        // Continuation lines start with a single space; at least one must exist, or folding would
        // go untested.
        folded = folded || content.startsWith(' ');
    }
    EXPECT_TRUE(folded);
    const QJsonArray events = parsedEvents(calendar);
    // Four events in flow order, so index 2 is the housing.
    ASSERT_EQ(events.size(), 4);
    EXPECT_EQ(events.at(2).toObject().value(QLatin1String("summary")).toString(),
              QStringLiteral("Inhalen %1 10/11 (Grond), 1.234.567 bollen, wk 3").arg(name));
    // The description starts with the programme name, its line break restored, and the season
    // written as 2000/2001.
    EXPECT_TRUE(events.at(0)
                    .toObject()
                    .value(QLatin1String("description"))
                    .toString()
                    .startsWith(QStringLiteral("Broeiprogramma Proef\nprogramma, seizoen 2000/2001\n")));
}

// --- the file ---

TEST_F(ProgrammeExports, AnExportNeverLandsOnAProtectedFileAndAppearsWhole)
{
    const QString folder = env.makeFolder(QStringLiteral("out"));
    const QString database = folder + QStringLiteral("/kelvadorn.db");
    QFile original(database);
    ASSERT_TRUE(original.open(QIODevice::WriteOnly));
    original.write("records");
    original.close();
    // The third argument lists paths an export must never overwrite. Writing onto one throws, and
    // the file keeps its bytes.
    EXPECT_THROW(ExportFile::write(database, "BEGIN:VCALENDAR", {database}), Exception);
    QFile kept(database);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("records"));

    const QString target = folder + QStringLiteral("/programma.ics");
    // Two writes to the same target: the second replaces the first.
    ExportFile::write(target, "first", {database});
    ExportFile::write(target, "second", {database});
    QFile written(target);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), QByteArray("second"));
    // Hidden files are counted too, so a leftover temporary file would raise the count above the
    // database and the target.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 2); // no temporary file left
    // A target in a folder that does not exist throws, even with the protected list left out.
    EXPECT_THROW(ExportFile::write(folder + QStringLiteral("/missing/programma.ics"), "x"), Exception);
}
