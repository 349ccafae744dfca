// kelvadorn-cli period --season YEAR --date YYYY-MM-DD: the housing period of a date.
#include "app/cli/CliOptions.h"
#include "app/cli/CliRegistry.h"
#include "domain/season/SeasonModel.h"

#include <cstdio>

namespace {

using namespace kv;

int runPeriod(const cli::CliOptions &options)
{
    SeasonModel season;
    // The season is read and checked first, so a bad --season is reported before a bad --date. Its
    // bounds must be set before PeriodOf, which works from them.
    season.SetPeriodBounds(options.season(QStringLiteral("season")));
    const int period = season.PeriodOf(toDateTime(options.date(QStringLiteral("date"))));
    const QString name = SeasonModel::PeriodName(period); // period 5 has no name
    // trimmed() drops the blank that follows the number when the name is empty, so such a period
    // prints as the bare number.
    std::printf("%s\n", qPrintable((QString::number(period) + u' ' + name).trimmed()));
    return 0;
}

const cli::Registration registration(QStringLiteral("period"),
                                     {.summary = QStringLiteral("housing period of a date in a season"),
                                      .usage = QStringLiteral("--season YEAR --date YYYY-MM-DD"),
                                      .options = {QStringLiteral("season"), QStringLiteral("date")},
                                      .run = runPeriod});

} // namespace
