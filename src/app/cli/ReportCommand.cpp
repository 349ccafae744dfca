// kelvadorn-cli report cultivar-list, report schedule and report programme: the cultivar list, the schedule
// print-out and a stored forcing programme as the program prints them, written into a PDF file without a
// display.
#include "app/cli/CliOptions.h"
#include "app/cli/CliRegistry.h"
#include "domain/cultivardb/CodeTables.h"
#include "domain/cultivardb/CultivarFields.h"
#include "domain/cultivardb/TDMod.h"
#include "domain/programme/ProgrammeCalculation.h"
#include "domain/programme/StoredProgramme.h"
#include "domain/schedule/ScheduleScenario.h"
#include "engine/database/DatabaseLocation.h"
#include "platform/core/Exceptions.h"
#include "platform/core/OutputFile.h"
#include "platform/core/ProgramLocale.h"
#include "platform/settings/THMRegistry.h"
#include "report/engine/PageOutput.h"
#include "report/forms/TKDcultivarListRepForm.h"
#include "report/forms/TKDprogrammeRepForm.h"
#include "ui/programme/SeasonChart.h"
#include "ui/schedule/TGMmainform.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPdfWriter>
#include <QScopeGuard>
#include <cstdio>
#include <optional>

namespace {

using namespace kv;

// 1 for days, 7 for weeks; the settings' unit when the option is absent.
int periodUnit(const cli::CliOptions &options, const QString &name, const QString &setting)
{
    // Without the option, the stored setting decides: only a stored 1 gives days. Any other value,
    // and a missing setting (default 7), gives weeks, so a stored 3 yields 7.
    if (!options.has(name))
        return SettingsStore().ReadInteger(setting, 7) == 1 ? 1 : 7;
    const QString value = options.value(name);
    // The compare is case-sensitive: "Days" or "WEEKS" falls through to the usage error below.
    if (value == QLatin1String("days"))
        return 1;
    if (value == QLatin1String("weeks"))
        return 7;
    throw cli::UsageError(QStringLiteral("bad --%1 '%2': expected days or weeks").arg(name, value));
}

// Returns 0 (all groups) when --main-group is absent. Otherwise it accepts a number from 0 up to
// the last index of HoofdgroepItems; with five items, 0 to 4 are accepted, while "5", "-1" and "x"
// throw.
int mainGroup(const cli::CliOptions &options)
{
    if (!options.has(QStringLiteral("main-group")))
        return 0;
    bool ok = false;
    // toInt clears ok for text that is not a whole number, so "2a" is rejected just like an
    // out-of-range number.
    const int group = options.value(QStringLiteral("main-group")).toInt(&ok);
    const int last = int(HoofdgroepItems().size()) - 1;
    if (!ok || group < 0 || group > last)
        throw cli::UsageError(QStringLiteral("bad --main-group '%1': expected a number from 0 (all) to %2")
                                  .arg(options.value(QStringLiteral("main-group")))
                                  .arg(last));
    return group;
}

// The cultivar data module on the database of a folder or a server, in the given units.
void openCultivarTables(TDMod &dmod, const DatabaseLocation &database, int intermediate, int cooling)
{
    // Checked before any table is touched, so a folder without a cultivar database gives a
    // database error that names it.
    if (!database.holdsDatabase())
        throw EDatabaseError(QStringLiteral("no cultivar database in %1").arg(database.shownName()));
    dmod.SetPeriodUnits(intermediate, cooling);
    // All five tables get the same database name, so every table reads from the one database given
    // by --db.
    for (TTable *table : {&dmod.tbCdata, &dmod.tbCsizes, &dmod.tbAllCsizes, &dmod.tbCstdOogst, &dmod.tbSizes})
        table->SetDatabaseName(database.databaseName());
    // Opened only after every table has been pointed at the database.
    dmod.OpenCultivarTables();
}

// The file a report goes into: never the database's own files, never a device, pipe or
// folder; a symbolic link is written through to its file.
QString checkedOutput(const QString &out, const DatabaseLocation &database)
{
    // The database's own files go along so that OutputFile can refuse an output path that would
    // overwrite one of them.
    return OutputFile::checked(out, database.ownFiles());
}

// What every report needs before it is laid out: the application's name (reports print
// it) and the program's locale.
void prepareReport()
{
    QCoreApplication::setApplicationName(QStringLiteral("Kelvadorn"));
    ApplyProgramLocale();
}

// Options are read and checked first, so a usage error comes before any database is opened. The
// tables are then opened, filtered to the main group, and the list is written as a PDF; failures
// leave as exceptions, and success returns 0.
int runCultivarList(const cli::CliOptions &options)
{
    prepareReport();
    const DatabaseLocation database = options.database(QStringLiteral("db"));
    const QString out = options.required(QStringLiteral("out"));
    const int group = mainGroup(options);
    // Cooling comes from Kperiodunit and the intermediate unit from TussenTunit. Note that
    // openCultivarTables takes them in the other order: intermediate first, then cooling.
    const int cooling = periodUnit(options, QStringLiteral("cooling-unit"), QStringLiteral("Kperiodunit"));
    const int intermediate =
        periodUnit(options, QStringLiteral("intermediate-unit"), QStringLiteral("TussenTunit"));

    TDMod dmod;
    openCultivarTables(dmod, database, intermediate, cooling);
    // The filter is applied after the tables are open; 0 leaves every main group in the list.
    dmod.SetHoofdgroepFilter(group);
    TKDcultivarListRepForm::SaveCultivarListPdf(dmod, checkedOutput(out, database));
    return 0;
}

// The schedule window has become the active window (its first activation computes).
void waitUntilActive(QWidget &window)
{
    // Polls for at most 10000 ms, handling events for up to 50 ms per turn. It returns when the
    // window is active or the time is up, and does not report which one happened.
    QElapsedTimer waited;
    waited.start();
    while (!window.isActiveWindow() && waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

// Checks the options and the output path, finds the size record, and builds the schedule window on
// the module. It then waits for the window's first activation, shows the season and method,
// optionally changes one date, and prints the window's schedule into an A4 PDF.
int runSchedule(const cli::CliOptions &options)
{
    prepareReport();
    const DatabaseLocation database = options.database(QStringLiteral("db"));
    const QString out = options.required(QStringLiteral("out"));
    const int season = options.season(QStringLiteral("season"));
    const QString cultivar = options.required(QStringLiteral("cultivar"));
    const QString source = options.value(QStringLiteral("source"));
    const QString size = options.required(QStringLiteral("size"));
    // Without --method the schedule is for grond.
    const QString methodText = options.value(QStringLiteral("method"), QStringLiteral("grond"));
    const auto method = ScheduleScenario::parseMethod(methodText);
    if (!method)
        throw cli::UsageError(
            QStringLiteral("bad --method '%1': expected grond, water or ijstulpen").arg(methodText));
    // A changed date needs both: which calendar, and the date.
    std::optional<ScheduleScenario::From> from;
    QDate date;
    // Giving either option asks for both: --date alone still fails, because required demands
    // --from.
    if (options.has(QStringLiteral("from")) || options.has(QStringLiteral("date"))) {
        const QString fromText = options.required(QStringLiteral("from"));
        from = ScheduleScenario::parseFrom(fromText);
        if (!from)
            throw cli::UsageError(QStringLiteral("bad --from '%1': expected g-stage, cooling-start, housing, "
                                                 "harvest-end or record")
                                      .arg(fromText));
        // The date is read only here; without --from it stays a default QDate and is never used,
        // because from is empty.
        date = options.date(QStringLiteral("date"));
    }
    const int cooling = periodUnit(options, QStringLiteral("cooling-unit"), QStringLiteral("Kperiodunit"));
    const int intermediate =
        periodUnit(options, QStringLiteral("intermediate-unit"), QStringLiteral("TussenTunit"));

    TDMod dmod;
    openCultivarTables(dmod, database, intermediate, cooling);
    // The output path is checked before the records are searched and the window is built, so a bad
    // --out fails early.
    const QString target = checkedOutput(out, database);
    // The cultivar and source are looked up in Cdata, then the size in Csizes, both
    // case-insensitively. The size is searched only when the cultivar was found, and either miss
    // gives one error naming all three values.
    if (!dmod.tbCdata.Locate(QStringLiteral("Cultivar;Source"), {cultivar, source},
                             TLocateOptions(loCaseInsensitive)) ||
        !dmod.tbCsizes.Locate(CultivarField::Size, size, TLocateOptions(loCaseInsensitive)))
        throw Exception(QStringLiteral("no size record '%1' of cultivar '%2' from '%3'")
                            .arg(cli::printable(size), cli::printable(cultivar), cli::printable(source)));
    // The window needs a full QApplication, which main creates for commands registered with
    // NeedsFonts::Windows, on the offscreen platform.
    TGMmainform window;
    window.ConnectDataModule(dmod);
    // The module must not call back into the window once it is gone, also after an error.
    const auto disconnect = qScopeGuard([&dmod] { dmod.RegisterScheduleWindow({}); });
    dmod.SetPeriodUnits(intermediate, cooling);
    window.show();
    window.activateWindow();
    waitUntilActive(window);
    // Season and method are applied only after the wait, once the first activation has run.
    window.ShowSeasonAndMethod(season, *method);
    // With --from, the changed date is applied to the window's schedule and the schedule is drawn
    // again. Without it, the schedule is printed as computed.
    if (from) {
        ScheduleScenario::Change(window.schedule(), *from, toDateTime(date));
        window.RenderSchedule();
    }
    // A4 portrait, with 12.7 mm margins on every side.
    const QPageLayout paper(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                            QMarginsF(12.7, 12.7, 12.7, 12.7), QPageLayout::Millimeter);
    // The PDF takes the window's title as its document title; the window prints its schedule onto
    // the writer.
    WritePdfFile(target, window.windowTitle(), paper,
                 [&window](QPdfWriter &writer) { window.PrintScheduleOn(writer); });
    return 0;
}

// Checks the output path, loads the named programme, and stops with ExitFailure if it has
// problems. Otherwise it computes the programme and writes it with its season chart into a PDF.
int runProgramme(const cli::CliOptions &options)
{
    prepareReport();
    const DatabaseLocation database = options.database(QStringLiteral("db"));
    const QString out = options.required(QStringLiteral("out"));
    const QString name = options.required(QStringLiteral("name"));

    const QString target = checkedOutput(out, database);
    // An empty result means no programme of that name; the message names the database by its shown
    // name.
    const auto loaded = StoredProgramme::load(database.databaseName(), name);
    if (!loaded)
        throw Exception(
            QStringLiteral("no programme named '%1' in %2").arg(cli::printable(name), database.shownName()));
    // Every problem is printed with its line number, and no file is written.
    if (!loaded->problems.isEmpty()) {
        for (const PlanProblem &problem : loaded->problems)
            cli::printError("report programme",
                            QStringLiteral("line %1: %2").arg(problem.line).arg(problem.text));
        return cli::ExitFailure;
    }
    const Programme &programme = loaded->programme;
    // QLocale() is the default locale here, read after prepareReport has applied the program's
    // locale.
    const ProgrammeResult result = ProgrammeCalculation(QLocale()).compute(programme);
    // The season chart as the programme window draws it, laid out at a screen size of
    // the paper's shape.
    const auto chart = [&](QPainter &painter, const QRectF &area) {
        // The chart is laid out at a fixed height of 440 and a width that keeps the area's shape.
        // An 800 by 400 area gives 880 by 440. std::max keeps a zero-height area from dividing by
        // zero.
        const qreal height = 440;
        SeasonChart::render(painter, area, result, {programme.coldRoomBoxes, programme.greenhouseTrays},
                            QSizeF(height * area.width() / std::max<qreal>(area.height(), 1), height));
    };
    TKDprogrammeRepForm::SaveProgrammePdf(programme, result, target, chart);
    return 0;
}

// Shared by the usage text of the two commands that read the unit options.
const QString UnitsUsage = QStringLiteral("[--cooling-unit days|weeks] [--intermediate-unit days|weeks]");

// The options list names exactly the options runCultivarList reads. NeedsFonts::Windows makes main
// start a QApplication on the offscreen platform.
const cli::Registration
    cultivarList(QStringLiteral("report cultivar-list"),
                 {.summary = QStringLiteral("the cultivar list of a database into a PDF file"),
                  .usage = QStringLiteral("--db FOLDER --out FILE.pdf [--main-group N] ") + UnitsUsage,
                  .options = {QStringLiteral("db"), QStringLiteral("out"), QStringLiteral("main-group"),
                              QStringLiteral("cooling-unit"), QStringLiteral("intermediate-unit")},
                  .run = runCultivarList,
                  .fonts = cli::NeedsFonts::Windows});

// Lists every option runSchedule reads; --from and --date appear as one bracketed pair, as the
// code demands.
const cli::Registration schedule(
    QStringLiteral("report schedule"),
    {.summary = QStringLiteral("the schedule print-out of one size record into a PDF file"),
     .usage = QStringLiteral(
                  "--db FOLDER --out FILE.pdf --season YEAR --cultivar NAME [--source SOURCE] --size SIZE "
                  "[--method grond|water|ijstulpen] "
                  "[--from g-stage|cooling-start|housing|harvest-end|record --date YYYY-MM-DD] ") +
              UnitsUsage,
     .options = {QStringLiteral("db"), QStringLiteral("out"), QStringLiteral("season"),
                 QStringLiteral("method"), QStringLiteral("from"), QStringLiteral("date"),
                 QStringLiteral("cultivar"), QStringLiteral("source"), QStringLiteral("size"),
                 QStringLiteral("cooling-unit"), QStringLiteral("intermediate-unit")},
     .run = runSchedule,
     .fonts = cli::NeedsFonts::Windows});

// Only db, out and name: a programme report takes no unit options.
const cli::Registration
    programme(QStringLiteral("report programme"),
              {.summary = QStringLiteral("a stored forcing programme with its season chart into a PDF file"),
               .usage = QStringLiteral("--db DB --name NAME --out FILE.pdf"),
               .options = {QStringLiteral("db"), QStringLiteral("out"), QStringLiteral("name")},
               .run = runProgramme,
               .fonts = cli::NeedsFonts::Windows});

} // namespace
