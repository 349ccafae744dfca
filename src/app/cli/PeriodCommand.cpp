#include "app/cli/CliOptions.h"
#include "app/cli/CliRegistry.h"
#include "domain/season/SeasonModel.h"

#include <cstdio>

namespace {

using namespace kv;

int runPeriod(const QStringList &args)
{
    const cli::CliOptions options(args, {QStringLiteral("season"), QStringLiteral("date")});
    SeasonModel season;
    season.SetPeriodBounds(options.season(QStringLiteral("season")));
    const int period = season.PeriodOf(toDateTime(options.date(QStringLiteral("date"))));
    const QString name = SeasonModel::PeriodName(period); // period 5 has no name
    std::printf("%s\n", qPrintable((QString::number(period) + u' ' + name).trimmed()));
    return 0;
}

const cli::Registration registration(QStringLiteral("period"),
                                     QStringLiteral("housing period of a date in a season (--season --date)"),
                                     [](const QStringList &args) {
                                         return cli::runCommand("period", [&] { return runPeriod(args); });
                                     });

} // namespace
