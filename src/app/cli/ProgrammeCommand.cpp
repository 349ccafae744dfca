#include "app/cli/CliOptions.h"
#include "app/cli/CliRegistry.h"
#include "domain/programme/PlanReader.h"
#include "domain/programme/ProgrammeCalculation.h"
#include "domain/programme/ProgrammeJson.h"
#include "domain/programme/ProgrammePlan.h"
#include "domain/programme/ProgrammeStore.h"
#include "domain/schedule/SizeRecordLookup.h"
#include "engine/database/ReadOnlyDatabaseFile.h"
#include "engine/database/TDatabase.h"
#include "platform/core/Exceptions.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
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
    if (!ok || value < 0 || value > std::numeric_limits<qint32>::max() || text.trimmed() != text)
        throw cli::UsageError(QStringLiteral("bad --%1 '%2': expected a whole number of %3")
                                  .arg(name, text, QLatin1String(units)));
    return value;
}

QByteArray readPlan(const QString &path)
{
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("cannot read the plan %1").arg(path));
    // One byte more than a plan may have, so that a larger one is refused as a whole.
    return file.read(PlanReader::MaxBytes + 1);
}

int runProgramme(const QStringList &args)
{
    const cli::CliOptions options(
        args, {QStringLiteral("db"), QStringLiteral("season"), QStringLiteral("plan"), QStringLiteral("out"),
               QStringLiteral("cold-capacity"), QStringLiteral("greenhouse-capacity"), QStringLiteral("save"),
               QStringLiteral("name"), QStringLiteral("locale")});
    const QString db = options.required(QStringLiteral("db"));
    const bool stored = options.has(QStringLiteral("name"));
    if (stored) {
        for (const char *planOnly : {"plan", "season", "cold-capacity", "greenhouse-capacity", "save"})
            if (options.has(QLatin1String(planOnly)))
                throw cli::UsageError(QStringLiteral("--name computes a stored programme as it was saved: "
                                                     "give no --%1 with it")
                                          .arg(QLatin1String(planOnly)));
    }
    const QString saveAs = options.value(QStringLiteral("save")).trimmed();
    if (options.has(QStringLiteral("save")) &&
        (saveAs.isEmpty() || saveAs.size() > ProgrammeStore::NameLength))
        throw cli::UsageError(QStringLiteral("bad --save: a programme name has 1 to %1 characters")
                                  .arg(ProgrammeStore::NameLength));
    const QLocale locale = options.locale();

    Programme programme;
    QList<PlanProblem> problems;
    {
        QList<PlanLine> lines;
        if (stored) {
            ReadOnlyDatabaseFile database(db);
            const auto found =
                ProgrammeStore::Load(database.connection(), options.value(QStringLiteral("name")));
            if (!found)
                throw Exception(QStringLiteral("no programme named '%1' in %2")
                                    .arg(options.value(QStringLiteral("name")), db));
            programme.name = found->name;
            programme.season = found->season;
            programme.coldRoomBoxes = found->coldRoomBoxes;
            programme.greenhouseTrays = found->greenhouseTrays;
            lines = found->lines;
        } else {
            programme.name = saveAs;
            programme.season = options.season(QStringLiteral("season"));
            programme.coldRoomBoxes = capacity(options, QStringLiteral("cold-capacity"), "boxes");
            programme.greenhouseTrays = capacity(options, QStringLiteral("greenhouse-capacity"), "trays");
            const PlanReader::Plan plan =
                PlanReader::read(readPlan(options.required(QStringLiteral("plan"))));
            lines = plan.lines;
            problems = plan.problems;
        }
        ReadOnlyDatabaseFile database(db);
        SizeRecordLookup lookup(database.connection());
        programme.batches = ProgrammePlan::batches(programme.season, lines, lookup, problems);
    }
    if (!problems.isEmpty()) {
        std::stable_sort(problems.begin(), problems.end(),
                         [](const PlanProblem &a, const PlanProblem &b) { return a.line < b.line; });
        for (const PlanProblem &problem : std::as_const(problems))
            cli::printError("programme", QStringLiteral("line %1: %2").arg(problem.line).arg(problem.text));
        return cli::ExitFailure;
    }

    const QByteArray json = ProgrammeJson::write(ProgrammeCalculation(locale).compute(programme));
    if (!saveAs.isEmpty()) {
        const std::shared_ptr<TDatabase> database = TDatabase::acquire(db);
        ProgrammeStore::Save(*database, programme);
    }
    if (options.has(QStringLiteral("out"))) {
        const QString path = options.value(QStringLiteral("out"));
        QSaveFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(json) != json.size() || !out.commit())
            throw Exception(QStringLiteral("cannot write %1").arg(path));
    } else {
        std::fwrite(json.constData(), 1, size_t(json.size()), stdout);
    }
    return 0;
}

const cli::Registration registration(
    QStringLiteral("programme"),
    QStringLiteral("a season's forcing programme from a plan (CSV) or a stored one, as JSON "
                   "(--db --season --plan [--out --cold-capacity --greenhouse-capacity --save NAME] | --db "
                   "--name NAME)"),
    [](const QStringList &args) { return cli::runCommand("programme", [&] { return runProgramme(args); }); });

} // namespace
