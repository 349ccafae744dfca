#include "app/cli/CliOptions.h"
#include "app/cli/CliRegistry.h"
#include "domain/schedule/ScheduleScenario.h"
#include "domain/schedule/StoredSizeRecord.h"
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
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}

// The object with its keys in the order a reader expects: dates in schedule order.
QByteArray orderedJson(const QJsonObject &object)
{
    static const char *order[] = {"g_stage",  "g_days",          "cooling_start", "cooling_days",
                                  "housing",  "greenhouse_days", "harvest_end",   "status",
                                  "messages", "highlighted",     "marks",         "beeps"};
    QByteArray out = "{";
    for (const char *key : order) {
        if (out.size() > 1)
            out += ", ";
        out += '"' + QByteArray(key) + "\": " + jsonText(object.value(QLatin1String(key)));
    }
    return out + '}';
}

std::unique_ptr<SizeRecordValues> sizeRecord(const cli::CliOptions &options)
{
    const bool fromDb = options.has(QStringLiteral("db"));
    if (options.has(QStringLiteral("values")) == fromDb)
        throw cli::UsageError(QStringLiteral("give the size record either as --values or as --db with "
                                             "--cultivar, --source and --size"));
    if (!fromDb) {
        try {
            return std::make_unique<SizeRecordValues>(
                SizeRecordValues::parse(options.value(QStringLiteral("values"))));
        } catch (const Exception &bad) {
            throw cli::UsageError(QStringLiteral("bad --values: ") + bad.message());
        }
    }
    return std::make_unique<StoredSizeRecord>(
        options.value(QStringLiteral("db")), options.required(QStringLiteral("cultivar")),
        options.value(QStringLiteral("source")), options.required(QStringLiteral("size")));
}

int runSchedule(const QStringList &args)
{
    const cli::CliOptions options(args,
                                  {QStringLiteral("season"), QStringLiteral("method"), QStringLiteral("from"),
                                   QStringLiteral("date"), QStringLiteral("values"), QStringLiteral("db"),
                                   QStringLiteral("cultivar"), QStringLiteral("source"),
                                   QStringLiteral("size"), QStringLiteral("locale")});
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

    ScheduleCalculation schedule;
    schedule.setLocale(locale);
    schedule.setRecord(record.get());
    ScheduleScenario::Show(schedule, season, *method);
    // The window's calendars cannot take a date outside the season's months: say so
    // rather than print a schedule that ignored it.
    const TDateTime day = toDateTime(date);
    const BarCalendarModel &calendar = schedule.Gcal();
    if (day < calendar.RangeStart() || day > calendar.RangeEnd())
        throw Exception(QStringLiteral("--date %1 lies outside the calendars of season %2 (%3 to %4)")
                            .arg(date.toString(Qt::ISODate), SeasonModel::SeasonCaption(season),
                                 toQDate(calendar.RangeStart()).toString(Qt::ISODate),
                                 toQDate(calendar.RangeEnd()).toString(Qt::ISODate)));
    const int beepsBefore = schedule.beepCount();
    ScheduleScenario::Change(schedule, *from, day);
    std::printf("%s\n", orderedJson(ScheduleScenario::toJson(schedule, beepsBefore)).constData());
    return 0;
}

const cli::Registration registration(
    QStringLiteral("schedule"),
    QStringLiteral(
        "forcing schedule after one changed date, as JSON (--season --method --from --date --values|--db)"),
    [](const QStringList &args) { return cli::runCommand("schedule", [&] { return runSchedule(args); }); });

} // namespace
