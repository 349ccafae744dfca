// kelvadorn-cli sample-db --db FOLDER|URI: a new database folder with the demonstration data.
#include "app/cli/CliOptions.h"
#include "app/cli/CliRegistry.h"
#include "domain/cultivardb/SampleDatabase.h"
#include "engine/database/DatabaseLocation.h"
#include "platform/core/Exceptions.h"

#include <QDir>
#include <cstdio>

namespace {

int run(const QStringList &args)
{
    QString folder;
    QString sampleFolder;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--db") && i + 1 < args.size())
            folder = args.at(++i);
        else if (args.at(i) == QLatin1String("--sample") && i + 1 < args.size())
            sampleFolder = args.at(++i);
        else {
            std::fprintf(stderr, "usage: kelvadorn-cli sample-db --db FOLDER|URI [--sample CSVFOLDER]\n");
            return 2;
        }
    }
    if (folder.isEmpty()) {
        std::fprintf(stderr, "usage: kelvadorn-cli sample-db --db FOLDER|URI [--sample CSVFOLDER]\n");
        return 2;
    }
    if (sampleFolder.isEmpty())
        sampleFolder = kv::SampleDatabase::FindSampleFolder();
    // A server database is named by its address; a folder is made when missing.
    const bool server = kv::DatabaseLocation::onServer(folder);
    const QString path = server ? folder : QDir(folder).absolutePath();
    try {
        if (!server && !QDir().mkpath(path))
            throw kv::EDatabaseError(QStringLiteral("Cannot create the folder %1").arg(path));
        kv::SampleDatabase::Create(path, sampleFolder);
    } catch (const kv::Exception &error) {
        kv::cli::printError("sample-db", error.message());
        return 1;
    }
    std::printf("Sample cultivar database (demonstration data) created in %s\n", qPrintable(path));
    return 0;
}

const kv::cli::Registration
    registration(QStringLiteral("sample-db"),
                 QStringLiteral("--db FOLDER|URI: create a database with the sample cultivars"), run);

} // namespace
