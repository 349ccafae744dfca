// kelvadorn-cli gen-db --db FOLDER|URI --cultivars N: a generated database for load tests.
#include "app/cli/CliOptions.h"
#include "app/cli/CliRegistry.h"
#include "domain/cultivardb/GeneratedDatabase.h"
#include "engine/database/DatabaseLocation.h"
#include "platform/core/Exceptions.h"

#include <QDir>
#include <QElapsedTimer>

namespace {

int run(const QStringList &args)
{
    const kv::cli::CliOptions options(
        args, {QStringLiteral("db"), QStringLiteral("cultivars"), QStringLiteral("seed")});
    const QString folder = options.required(QStringLiteral("db"));
    bool ok = false;
    const int cultivars = options.required(QStringLiteral("cultivars")).toInt(&ok);
    if (!ok || cultivars < 0)
        throw kv::cli::UsageError(QStringLiteral("bad --cultivars '%1': expected a count")
                                      .arg(options.value(QStringLiteral("cultivars"))));
    quint32 seed = 4018;
    if (options.has(QStringLiteral("seed"))) {
        seed = options.value(QStringLiteral("seed")).toUInt(&ok);
        if (!ok)
            throw kv::cli::UsageError(QStringLiteral("bad --seed '%1': expected a number")
                                          .arg(options.value(QStringLiteral("seed"))));
    }
    // A server database is named by its address; a folder is made when missing.
    const bool server = kv::DatabaseLocation::onServer(folder);
    const QString path = server ? folder : QDir(folder).absolutePath();
    QElapsedTimer timer;
    timer.start();
    if (!server && !QDir().mkpath(path))
        throw kv::EDatabaseError(QStringLiteral("Cannot create the folder %1").arg(path));
    const auto counts = kv::GeneratedDatabase::Create(path, cultivars, seed);
    kv::cli::printLine(QStringLiteral("%1 cultivars, %2 sizes, %3 standard harvest records in %4 (%5 s)")
                           .arg(counts.cultivars)
                           .arg(counts.sizes)
                           .arg(counts.harvestRecords)
                           .arg(path)
                           .arg(timer.elapsed() / 1000.0, 0, 'f', 1));
    return 0;
}

const kv::cli::Registration registration(
    QStringLiteral("gen-db"), QStringLiteral("--db FOLDER|URI --cultivars N: generate a large test database"),
    [](const QStringList &args) { return kv::cli::runCommand("gen-db", [&] { return run(args); }); });

} // namespace
