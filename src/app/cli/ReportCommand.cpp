// kelvadorn-cli report cultivar-list --db FOLDER --out FILE.pdf [--main-group N]
//     [--cooling-unit days|weeks] [--intermediate-unit days|weeks]
// The cultivar list as the program prints it, written into a PDF file without a window.
#include "app/cli/CliOptions.h"
#include "app/cli/CliRegistry.h"
#include "domain/cultivardb/CodeTables.h"
#include "domain/cultivardb/TDMod.h"
#include "engine/database/DatabaseLocation.h"
#include "platform/core/Exceptions.h"
#include "platform/core/OutputFile.h"
#include "platform/core/ProgramLocale.h"
#include "platform/settings/THMRegistry.h"
#include "report/forms/TKDcultivarListRepForm.h"

#include <QCoreApplication>
#include <QDir>
#include <cstdio>

namespace {

using namespace kv;

const char *Usage = "usage: kelvadorn-cli report cultivar-list --db FOLDER --out FILE.pdf [--main-group N] "
                    "[--cooling-unit days|weeks] [--intermediate-unit days|weeks]";

// 1 for days, 7 for weeks; the settings' unit when the option is absent.
int periodUnit(const cli::CliOptions &options, const QString &name, const QString &setting)
{
    if (!options.has(name))
        return SettingsStore().ReadInteger(setting, 7) == 1 ? 1 : 7;
    const QString value = options.value(name);
    if (value == QLatin1String("days"))
        return 1;
    if (value == QLatin1String("weeks"))
        return 7;
    throw cli::UsageError(QStringLiteral("bad --%1 '%2': expected days or weeks").arg(name, value));
}

int mainGroup(const cli::CliOptions &options)
{
    if (!options.has(QStringLiteral("main-group")))
        return 0;
    bool ok = false;
    const int group = options.value(QStringLiteral("main-group")).toInt(&ok);
    const int last = int(HoofdgroepItems().size()) - 1;
    if (!ok || group < 0 || group > last)
        throw cli::UsageError(QStringLiteral("bad --main-group '%1': expected a number from 0 (all) to %2")
                                  .arg(options.value(QStringLiteral("main-group")))
                                  .arg(last));
    return group;
}

// The file a report goes into: never the database's own files, never a device, pipe or
// folder; a symbolic link is written through to its file.
QString checkedOutput(const QString &out, const QString &database)
{
    return OutputFile::checked(out, DatabaseLocation::ownFiles(database));
}

int runCultivarList(const QStringList &args)
{
    const cli::CliOptions options(args,
                                  {QStringLiteral("db"), QStringLiteral("out"), QStringLiteral("main-group"),
                                   QStringLiteral("cooling-unit"), QStringLiteral("intermediate-unit")});
    const QString folder = options.required(QStringLiteral("db"));
    const QString out = options.required(QStringLiteral("out"));
    const int group = mainGroup(options);
    const int cooling = periodUnit(options, QStringLiteral("cooling-unit"), QStringLiteral("Kperiodunit"));
    const int intermediate =
        periodUnit(options, QStringLiteral("intermediate-unit"), QStringLiteral("TussenTunit"));

    try {
        // A folder by its absolute path; a server database by its address.
        const QString path = DatabaseLocation::onServer(folder) ? folder : QDir(folder).absolutePath();
        if (!DatabaseLocation::holdsDatabase(path))
            throw EDatabaseError(QStringLiteral("no cultivar database in %1").arg(path));
        TDMod dmod;
        dmod.SetPeriodUnits(intermediate, cooling);
        for (TTable *table :
             {&dmod.tbCdata, &dmod.tbCsizes, &dmod.tbAllCsizes, &dmod.tbCstdOogst, &dmod.tbSizes})
            table->SetDatabaseName(path);
        dmod.OpenCultivarTables();
        dmod.SetHoofdgroepFilter(group);
        TKDcultivarListRepForm::SaveCultivarListPdf(dmod, checkedOutput(out, path));
    } catch (const Exception &error) {
        cli::printError("report", error.message());
        return 1;
    }
    return 0;
}

int run(const QStringList &args)
{
    return cli::runCommand("report", [&] {
        if (args.isEmpty() || args.first() != QLatin1String("cultivar-list"))
            throw cli::UsageError(QString::fromLatin1(Usage));
        // Reports print the application's name.
        QCoreApplication::setApplicationName(QStringLiteral("Kelvadorn"));
        ApplyProgramLocale();
        return runCultivarList(args.mid(1));
    });
}

const cli::Registration registration(QStringLiteral("report"),
                                     QStringLiteral("write a report (cultivar-list) into a PDF file"), run,
                                     cli::NeedsFonts::Yes);

} // namespace
