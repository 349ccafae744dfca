// kelvadorn-cli gen-db --db FOLDER|URI --cultivars N: a generated database for load tests.
#include "app/cli/CliOptions.h"
#include "app/cli/CliRegistry.h"
#include "domain/cultivardb/GeneratedDatabase.h"
#include "engine/database/DatabaseLocation.h"
#include "platform/core/Exceptions.h"

#include <QDir>
#include <QElapsedTimer>
#include <cstdio>

namespace {

int usage()
{
    std::fprintf(stderr, "usage: kelvadorn-cli gen-db --db FOLDER|URI --cultivars N [--seed S]\n");
    return 2;
}

int run(const QStringList &args)
{
    QString folder;
    int cultivars = -1;
    quint32 seed = 4018;
    for (qsizetype i = 0; i < args.size(); ++i) {
        bool ok = true;
        if (args.at(i) == QLatin1String("--db") && i + 1 < args.size())
            folder = args.at(++i);
        else if (args.at(i) == QLatin1String("--cultivars") && i + 1 < args.size())
            cultivars = args.at(++i).toInt(&ok);
        else if (args.at(i) == QLatin1String("--seed") && i + 1 < args.size())
            seed = args.at(++i).toUInt(&ok);
        else
            return usage();
        if (!ok)
            return usage();
    }
    if (folder.isEmpty() || cultivars < 0)
        return usage();
    // A server database is named by its address; a folder is made when missing.
    const bool server = kv::DatabaseLocation::onServer(folder);
    const QString path = server ? folder : QDir(folder).absolutePath();
    QElapsedTimer timer;
    timer.start();
    try {
        if (!server && !QDir().mkpath(path))
            throw kv::EDatabaseError(QStringLiteral("Cannot create the folder %1").arg(path));
        const auto counts = kv::GeneratedDatabase::Create(path, cultivars, seed);
        std::printf("%d cultivars, %d sizes, %d standard harvest records in %s (%.1f s)\n", counts.cultivars,
                    counts.sizes, counts.harvestRecords, qPrintable(path), timer.elapsed() / 1000.0);
    } catch (const kv::Exception &error) {
        kv::cli::printError("gen-db", error.message());
        return 1;
    }
    return 0;
}

const kv::cli::Registration
    registration(QStringLiteral("gen-db"),
                 QStringLiteral("--db FOLDER|URI --cultivars N: generate a large test database"), run);

} // namespace
