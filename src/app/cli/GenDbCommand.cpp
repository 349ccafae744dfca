// kelvadorn-cli gen-db --db DB --cultivars N: a generated database for load tests.
#include "app/cli/CliOptions.h"
#include "app/cli/CliRegistry.h"
#include "domain/cultivardb/GeneratedDatabase.h"
#include "platform/core/Exceptions.h"

#include <QDir>
#include <QElapsedTimer>

namespace {

int run(const kv::cli::CliOptions &options)
{
    const kv::DatabaseLocation database = options.database(QStringLiteral("db"));
    bool ok = false;
    // The count must parse as an int of 0 or more, and 0 is accepted. "abc" and "-3" are refused
    // with the value quoted as given.
    const int cultivars = options.required(QStringLiteral("cultivars")).toInt(&ok);
    if (!ok || cultivars < 0)
        throw kv::cli::UsageError(QStringLiteral("bad --cultivars '%1': expected a count")
                                      .arg(options.value(QStringLiteral("cultivars"))));
    // Without --seed the same seed, 4018, is passed to Create on every run.
    quint32 seed = 4018;
    if (options.has(QStringLiteral("seed"))) {
        // toUInt refuses a negative number, and a number beyond quint32, as not ok.
        seed = options.value(QStringLiteral("seed")).toUInt(&ok);
        if (!ok)
            throw kv::cli::UsageError(QStringLiteral("bad --seed '%1': expected a number")
                                          .arg(options.value(QStringLiteral("seed"))));
    }
    QElapsedTimer timer;
    // The timer starts before the folder is made, so the reported seconds include that step.
    timer.start();
    // A folder is made when missing; a server database is there already.
    if (!database.onServer() && !QDir().mkpath(database.folder()))
        throw kv::EDatabaseError(QStringLiteral("Cannot create the folder %1").arg(database.folder()));
    const auto counts = kv::GeneratedDatabase::Create(database.place(), cultivars, seed);
    // The time is shown in seconds with one decimal: 12345 ms is shown as "12.3".
    kv::cli::printLine(QStringLiteral("%1 cultivars, %2 sizes, %3 standard harvest records in %4 (%5 s)")
                           .arg(counts.cultivars)
                           .arg(counts.sizes)
                           .arg(counts.harvestRecords)
                           .arg(database.shownName())
                           .arg(timer.elapsed() / 1000.0, 0, 'f', 1));
    return 0;
}

const kv::cli::Registration
    registration(QStringLiteral("gen-db"),
                 {.summary = QStringLiteral("generate a large test database"),
                  .usage = QStringLiteral("--db FOLDER --cultivars N [--seed S]"),
                  .options = {QStringLiteral("db"), QStringLiteral("cultivars"), QStringLiteral("seed")},
                  .run = run});

} // namespace
