// kelvadorn-cli sample-db --db DB: a new database with the demonstration data.
#include "app/cli/CliOptions.h"
#include "app/cli/CliRegistry.h"
#include "domain/cultivardb/SampleDatabase.h"
#include "platform/core/Exceptions.h"

#include <QDir>

namespace {

// Creates the folder when needed, then fills the database with the sample cultivars, taken from
// --sample or, without it, from the folder that FindSampleFolder finds.
int run(const kv::cli::CliOptions &options)
{
    const kv::DatabaseLocation database = options.database(QStringLiteral("db"));
    QString sampleFolder = options.value(QStringLiteral("sample"));
    // An empty --sample counts as absent.
    if (sampleFolder.isEmpty())
        sampleFolder = kv::SampleDatabase::FindSampleFolder();
    // A folder is made when missing; a server database is there already.
    if (!database.onServer() && !QDir().mkpath(database.folder()))
        throw kv::EDatabaseError(QStringLiteral("Cannot create the folder %1").arg(database.folder()));
    // Given the database's place, which is a folder or a server location, as onServer decides
    // above.
    kv::SampleDatabase::Create(database.place(), sampleFolder);
    kv::cli::printLine(QStringLiteral("Sample cultivar database (demonstration data) created in %1")
                           .arg(database.shownName()));
    return 0;
}

const kv::cli::Registration
    registration(QStringLiteral("sample-db"),
                 {.summary = QStringLiteral("create a database with the sample cultivars"),
                  .usage = QStringLiteral("--db FOLDER [--sample CSVFOLDER]"),
                  .options = {QStringLiteral("db"), QStringLiteral("sample")},
                  .run = run});

} // namespace
