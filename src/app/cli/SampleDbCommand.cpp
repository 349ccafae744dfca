// kelvadorn-cli sample-db --db FOLDER|URI: a new database folder with the demonstration data.
#include "app/cli/CliOptions.h"
#include "app/cli/CliRegistry.h"
#include "domain/cultivardb/SampleDatabase.h"
#include "engine/database/DatabaseLocation.h"
#include "platform/core/Exceptions.h"

#include <QDir>

namespace {

int run(const QStringList &args)
{
    const kv::cli::CliOptions options(args, {QStringLiteral("db"), QStringLiteral("sample")});
    const QString folder = options.required(QStringLiteral("db"));
    QString sampleFolder = options.value(QStringLiteral("sample"));
    if (sampleFolder.isEmpty())
        sampleFolder = kv::SampleDatabase::FindSampleFolder();
    // A server database is named by its address; a folder is made when missing.
    const bool server = kv::DatabaseLocation::onServer(folder);
    const QString path = server ? folder : QDir(folder).absolutePath();
    if (!server && !QDir().mkpath(path))
        throw kv::EDatabaseError(QStringLiteral("Cannot create the folder %1").arg(path));
    kv::SampleDatabase::Create(path, sampleFolder);
    kv::cli::printLine(
        QStringLiteral("Sample cultivar database (demonstration data) created in %1").arg(path));
    return 0;
}

const kv::cli::Registration registration(
    QStringLiteral("sample-db"),
    QStringLiteral("--db FOLDER|URI: create a database with the sample cultivars"),
    [](const QStringList &args) { return kv::cli::runCommand("sample-db", [&] { return run(args); }); });

} // namespace
