/*
 * Computes a season's forcing programme in one of two ways. It either reads a CSV plan and
 * resolves its lines into batches against the database's size records, or it loads a stored
 * programme by --name. It then computes the programme and writes it as JSON, a CSV table or an
 * iCalendar file, to --out or to standard output, and may save it under --save. All option checks,
 * including whether --out may be written, come before any reading or storing. Any plan problem
 * ends the command with exit code 1 before anything is computed, saved or written.
 */
#include "app/cli/CliOptions.h"
#include "app/cli/CliRegistry.h"
#include "domain/programme/ExportFile.h"
#include "domain/programme/PlanReader.h"
#include "domain/programme/ProgrammeCalculation.h"
#include "domain/programme/ProgrammeCalendar.h"
#include "domain/programme/ProgrammeCsv.h"
#include "domain/programme/ProgrammeJson.h"
#include "domain/programme/ProgrammePlan.h"
#include "domain/programme/ProgrammeStore.h"
#include "domain/programme/StoredProgramme.h"
#include "domain/schedule/SizeRecordLookup.h"
#include "engine/database/DatabaseLocation.h"
#include "engine/database/ReadOnlyDatabaseFile.h"
#include "engine/database/TDatabase.h"
#include "platform/core/Clock.h"
#include "platform/core/Exceptions.h"
#include "platform/core/OutputFile.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>
#include <limits>

namespace {

using namespace kv;

std::optional<qint64> capacity(const cli::CliOptions &options, const QString &name, const char *units)
{
    if (!options.has(name))
        return std::nullopt;
    const QString text = options.value(name);
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    // The trimmed check refuses surrounding blanks whatever toLongLong accepts: " 40" is refused,
    // "40" gives 40, and "3000000000" is over the qint32 limit.
    if (!ok || value < 0 || value > std::numeric_limits<qint32>::max() || text.trimmed() != text)
        throw cli::UsageError(QStringLiteral("bad --%1 '%2': expected a whole number of %3")
                                  .arg(name, text, QLatin1String(units)));
    return value;
}

QByteArray readPlan(const QString &path)
{
    QFile file(path);
    // The isFile test makes a folder or a missing path fail with the same message as an unreadable
    // file.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("cannot read the plan %1").arg(path));
    // One byte more than a plan may have, so that a larger one is refused as a whole.
    return file.read(PlanReader::MaxBytes + 1);
}

// What the programme is written as: JSON (everything), one CSV table, or a calendar.
enum class Format { Json, CsvWeeks, CsvOrders, Calendar };

Format format(const cli::CliOptions &options)
{
    const QString name = options.value(QStringLiteral("format"), QStringLiteral("json"));
    const bool csv = name == QLatin1String("csv");
    // The --table check comes before the format name is validated, so "--format xml --table
    // orders" reports the --table misuse.
    if (options.has(QStringLiteral("table")) && !csv)
        throw cli::UsageError(QStringLiteral("--table chooses the table of --format csv"));
    if (name == QLatin1String("json"))
        return Format::Json;
    if (name == QLatin1String("ics"))
        return Format::Calendar;
    if (!csv)
        throw cli::UsageError(QStringLiteral("bad --format '%1': expected json, csv or ics").arg(name));
    const QString table = options.value(QStringLiteral("table"), QStringLiteral("weeks"));
    if (table == QLatin1String("weeks"))
        return Format::CsvWeeks;
    if (table == QLatin1String("orders"))
        return Format::CsvOrders;
    throw cli::UsageError(QStringLiteral("bad --table '%1': expected weeks or orders").arg(table));
}

QByteArray written(Format format, const Programme &programme, const ProgrammeResult &result)
{
    switch (format) {
    case Format::CsvWeeks:
        return ProgrammeCsv::weeks(programme, result);
    case Format::CsvOrders:
        return ProgrammeCsv::orders(result);
    case Format::Calendar:
        // Only the calendar takes the current time from Clock, so its bytes vary between runs on
        // the same programme.
        return ProgrammeCalendar::write(programme, result, Clock::now());
    case Format::Json:
        break;
    }
    // Json breaks out of the switch and is written here.
    return ProgrammeJson::write(result);
}

int runProgramme(const cli::CliOptions &options)
{
    const DatabaseLocation location = options.database(QStringLiteral("db"));
    const QString db = location.databaseName();
    const Format outputFormat = format(options);
    const bool stored = options.has(QStringLiteral("name"));
    if (stored) {
        // A stored programme carries its own plan, season and capacities, so any of these options
        // given with --name is refused rather than ignored.
        for (const char *planOnly : {"plan", "season", "cold-capacity", "greenhouse-capacity", "save"})
            if (options.has(QLatin1String(planOnly)))
                throw cli::UsageError(QStringLiteral("--name computes a stored programme as it was saved: "
                                                     "give no --%1 with it")
                                          .arg(QLatin1String(planOnly)));
    }
    // The name is trimmed before its length is checked: --save "   " is refused, and the bound
    // applies to the trimmed text.
    const QString saveAs = options.value(QStringLiteral("save")).trimmed();
    if (options.has(QStringLiteral("save")) &&
        (saveAs.isEmpty() || saveAs.size() > ProgrammeStore::NameLength))
        throw cli::UsageError(QStringLiteral("bad --save: a programme name has 1 to %1 characters")
                                  .arg(ProgrammeStore::NameLength));
    // The locale is read here so that a bad --locale is refused before the plan or the database is
    // touched.
    const QLocale locale = options.locale();
    // A file that may not be written is refused before anything is stored.
    if (options.has(QStringLiteral("out")))
        OutputFile::checked(options.value(QStringLiteral("out")), location.ownFiles());

    Programme programme;
    QList<PlanProblem> problems;
    if (stored) {
        const QString name = options.value(QStringLiteral("name"));
        auto loaded = StoredProgramme::load(db, name);
        if (!loaded)
            throw Exception(QStringLiteral("no programme named '%1' in %2").arg(name, location.shownName()));
        programme = loaded->programme;
        // The problems stored with the programme stop the command exactly as fresh plan problems
        // do.
        problems = loaded->problems;
    } else {
        // When not saving, saveAs is empty, so the programme has no name.
        programme.name = saveAs;
        programme.season = options.season(QStringLiteral("season"));
        programme.coldRoomBoxes = capacity(options, QStringLiteral("cold-capacity"), "boxes");
        programme.greenhouseTrays = capacity(options, QStringLiteral("greenhouse-capacity"), "trays");
        // readPlan reads at most MaxBytes + 1, so an oversized plan reaches the reader as too
        // large. The reader's problems are then extended by ProgrammePlan::batches, which gets the
        // list by reference.
        const PlanReader::Plan plan = PlanReader::read(readPlan(options.required(QStringLiteral("plan"))));
        problems = plan.problems;
        // The read-only database exists only until the end of this branch. It is closed before the
        // programme is computed or TDatabase is acquired for saving.
        ReadOnlyDatabaseFile database(db);
        SizeRecordLookup lookup(database.connection());
        programme.batches = ProgrammePlan::batches(programme.season, plan.lines, lookup, problems);
    }
    if (!problems.isEmpty()) {
        // The stable sort orders problems by line while keeping the order of several problems on
        // one line. Each is printed as its own error line.
        std::stable_sort(problems.begin(), problems.end(),
                         [](const PlanProblem &a, const PlanProblem &b) { return a.line < b.line; });
        for (const PlanProblem &problem : std::as_const(problems))
            cli::printError("programme", QStringLiteral("line %1: %2").arg(problem.line).arg(problem.text));
        return cli::ExitFailure;
    }

    const QByteArray output =
        written(outputFormat, programme, ProgrammeCalculation(locale).compute(programme));
    if (!saveAs.isEmpty()) {
        // Saving comes before the output is written, so a failing write to --out still leaves the
        // programme stored.
        const std::shared_ptr<TDatabase> database = TDatabase::acquire(db);
        ProgrammeStore::Save(*database, programme);
    }
    if (options.has(QStringLiteral("out")))
        ExportFile::write(options.value(QStringLiteral("out")), output, location.ownFiles());
    else
        std::fwrite(output.constData(), 1, size_t(output.size()), stdout);
    return 0;
}

const cli::Registration registration(
    QStringLiteral("programme"),
    {.summary = QStringLiteral(
         "a season's forcing programme from a plan (CSV) or a stored one, as JSON, CSV or "
         "iCalendar"),
     .usage = QStringLiteral(
         "--db DB --season YEAR --plan FILE [--out FILE] [--cold-capacity N] "
         "[--greenhouse-capacity N] [--save NAME] [--locale nl_NL] [--format json|csv|ics] "
         "[--table weeks|orders]\n--db DB --name NAME [--out FILE] [--format ...]"),
     .options = {QStringLiteral("db"), QStringLiteral("season"), QStringLiteral("plan"),
                 QStringLiteral("out"), QStringLiteral("cold-capacity"),
                 QStringLiteral("greenhouse-capacity"), QStringLiteral("save"), QStringLiteral("name"),
                 QStringLiteral("locale"), QStringLiteral("format"), QStringLiteral("table")},
     .run = runProgramme});

} // namespace
