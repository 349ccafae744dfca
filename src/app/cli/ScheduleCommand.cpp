/*
 * Computes a forcing schedule for one size record, changes one date in it, and prints the result
 * as one JSON object on standard output. The record comes either from --values text or from a
 * database, where onlySource fills in a missing source. runSchedule checks the options, shows the
 * season and method, rejects a date outside the calendars, applies the change and prints the keys
 * in a fixed order. The record is owned by a unique_ptr declared before the calculation, which
 * only holds a raw pointer to it.
 */
#include "app/cli/CliOptions.h"
#include "app/cli/CliRegistry.h"
#include "domain/schedule/ScheduleScenario.h"
#include "domain/schedule/StoredSizeRecord.h"
#include "engine/database/ReadOnlyDatabaseFile.h"
#include "engine/storage/SqlStatement.h"
#include "platform/core/Exceptions.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <cstdio>
#include <memory>

namespace {

using namespace kv;

// One JSON value as compact text.
QByteArray jsonText(const QJsonValue &value)
{
    // QJsonDocument writes only arrays and objects, so the value is wrapped in a one-element array
    // and the brackets are cut off. The number 21 becomes "[21]" and then "21".
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}

// The object with its keys in the order a reader expects: dates in schedule order.
QByteArray orderedJson(const QJsonObject &object)
{
    // Only these keys are printed, in this order. A key missing from the object gives an undefined
    // value, which the array stores as null, so it prints as null.
    static const char *order[] = {"g_stage",  "g_days",          "cooling_start", "cooling_days",
                                  "housing",  "greenhouse_days", "harvest_end",   "status",
                                  "messages", "highlighted",     "marks",         "beeps"};
    QByteArray out = "{";
    for (const char *key : order) {
        // A separator goes before every key but the first.
        if (out.size() > 1)
            out += ", ";
        out += '"' + QByteArray(key) + "\": " + jsonText(object.value(QLatin1String(key)));
    }
    return out + '}';
}

// Without --source the size record is the cultivar's only one of that size, whatever
// origin it has; with records of several origins the grower has to say which.
QString onlySource(const QString &folder, const QString &cultivar, const QString &size)
{
    QStringList sources;
    try {
        ReadOnlyDatabaseFile database(folder);
        // coalesce makes a NULL source and an empty one the same origin, and lower() makes the
        // cultivar and size match regardless of case.
        SqlStatement select(
            database.connection(),
            QStringLiteral("SELECT DISTINCT coalesce(\"Source\", '') FROM \"Csizes.DB\" WHERE "
                           "lower(\"Cultivar\") = lower(?1) AND "
                           "lower(coalesce(\"Size\", '')) = lower(?2)"));
        select.bindAll({cultivar, size});
        while (select.step())
            sources << select.text(0);
    } catch (const EDatabaseError &error) {
        throw Exception(QStringLiteral("cannot read the size records: %1").arg(error.message()));
    }
    // Several origins are an error that lists them. With none, the empty source is returned, and
    // the lookup is left to StoredSizeRecord.
    if (sources.size() > 1)
        throw Exception(QStringLiteral("cultivar '%1' has size '%2' from several sources (%3): name one with "
                                       "--source")
                            .arg(cultivar, size, sources.join(QLatin1String(", "))));
    return sources.isEmpty() ? QString(QLatin1String("")) : sources.first();
}

std::unique_ptr<SizeRecordValues> sizeRecord(const cli::CliOptions &options)
{
    const bool fromDb = options.has(QStringLiteral("db"));
    // Exactly one of --values and --db is accepted; both or neither give the usage error.
    if (options.has(QStringLiteral("values")) == fromDb)
        throw cli::UsageError(QStringLiteral("give the size record either as --values or as --db with "
                                             "--cultivar, --size and, when needed, --source"));
    if (!fromDb) {
        try {
            return std::make_unique<SizeRecordValues>(
                SizeRecordValues::parse(options.value(QStringLiteral("values"))));
        } catch (const Exception &bad) {
            // A parse failure is reported as a usage error with the parser's message.
            throw cli::UsageError(QStringLiteral("bad --values: ") + bad.message());
        }
    }
    const QString folder = options.database(QStringLiteral("db")).databaseName();
    const QString cultivar = options.required(QStringLiteral("cultivar"));
    const QString size = options.required(QStringLiteral("size"));
    const QString source = options.has(QStringLiteral("source")) ? options.value(QStringLiteral("source"))
                                                                 : onlySource(folder, cultivar, size);
    return std::make_unique<StoredSizeRecord>(folder, cultivar, source, size);
}

int runSchedule(const cli::CliOptions &options)
{
    const int season = options.season(QStringLiteral("season"));
    const QString methodText = options.value(QStringLiteral("method"), QStringLiteral("grond"));
    const auto method = ScheduleScenario::parseMethod(methodText);
    if (!method)
        throw cli::UsageError(
            QStringLiteral("bad --method '%1': expected grond, water or ijstulpen").arg(methodText));
    const QString fromText = options.required(QStringLiteral("from"));
    const auto from = ScheduleScenario::parseFrom(fromText);
    if (!from)
        throw cli::UsageError(QStringLiteral("bad --from '%1': expected g-stage, cooling-start, housing, "
                                             "harvest-end or record")
                                  .arg(fromText));
    const QDate date = options.date(QStringLiteral("date"));
    const QLocale locale = options.locale();
    const std::unique_ptr<SizeRecordValues> record = sizeRecord(options);

    // The calculation takes the locale and a pointer to the record. Because record was declared
    // earlier, it is destroyed after the calculation.
    ScheduleCalculation schedule;
    schedule.setLocale(locale);
    schedule.setRecord(record.get());
    ScheduleScenario::Show(schedule, season, *method);
    // The window's calendars cannot take a date outside the season's months: say so
    // rather than print a schedule that ignored it.
    const TDateTime day = toDateTime(date);
    const BarCalendarModel &calendar = schedule.Gcal();
    // Checked after Show, once the season's calendars exist, and before Change, so nothing is
    // printed for an ignored date.
    if (day < calendar.RangeStart() || day > calendar.RangeEnd())
        throw Exception(QStringLiteral("--date %1 lies outside the calendars of season %2 (%3 to %4)")
                            .arg(date.toString(Qt::ISODate), SeasonModel::SeasonCaption(season),
                                 toQDate(calendar.RangeStart()).toString(Qt::ISODate),
                                 toQDate(calendar.RangeEnd()).toString(Qt::ISODate)));
    // Counted before the change, so toJson can report only the beeps the change caused.
    const int beepsBefore = schedule.beepCount();
    ScheduleScenario::Change(schedule, *from, day);
    std::printf("%s\n", orderedJson(ScheduleScenario::toJson(schedule, beepsBefore)).constData());
    return 0;
}

const cli::Registration registration(
    QStringLiteral("schedule"),
    {.summary = QStringLiteral("forcing schedule after one changed date, as JSON"),
     .usage = QStringLiteral("--season YEAR [--method grond|water|ijstulpen] "
                             "--from g-stage|cooling-start|housing|harvest-end|record --date YYYY-MM-DD "
                             "(--values \"DnaG20=21,Dk_p1=70,...,Kd_p4=18,Gstagemin=01/09\" | --db FOLDER "
                             "--cultivar NAME [--source SOURCE] "
                             "--size SIZE) [--locale nl_NL]"),
     .options = {QStringLiteral("season"), QStringLiteral("method"), QStringLiteral("from"),
                 QStringLiteral("date"), QStringLiteral("values"), QStringLiteral("db"),
                 QStringLiteral("cultivar"), QStringLiteral("source"), QStringLiteral("size"),
                 QStringLiteral("locale")},
     .run = runSchedule});

} // namespace
