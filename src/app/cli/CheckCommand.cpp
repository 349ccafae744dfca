// kelvadorn-cli check --db FOLDER: the administrator's integrity and catalogue check of a
// database folder, read-only, with the program's own collation.
#include "app/cli/CliOptions.h"
#include "app/cli/CliRegistry.h"
#include "engine/database/DatabaseCheck.h"

namespace {

// CliOptions::database throws a UsageError when --db is missing or blank, and runCommand then
// gives exit code 2.
int run(const kv::cli::CliOptions &options)
{
    const kv::DatabaseLocation database = options.database(QStringLiteral("db"));
    // A server database is refused as a wrong command line, exit code 2, before anything is
    // opened. The 1 of a failed check is kept for real problems.
    if (database.onServer())
        throw kv::cli::UsageError(
            QStringLiteral("--db %1 is a server database: check it with the server's own "
                           "tools; check is for a database folder")
                .arg(database.shownName()));
    const QString folder = database.folder();
    const QStringList problems = kv::DatabaseCheck::Run(folder);
    // Each problem is printed as its own line, prefixed with the folder. Any problem gives exit
    // code 1 and no "sound" line, so a script can go by the exit code alone.
    for (const QString &problem : problems)
        kv::cli::printLine(QStringLiteral("%1: %2").arg(folder, problem));
    if (!problems.isEmpty())
        return kv::cli::ExitFailure;
    kv::cli::printLine(QStringLiteral("%1: sound").arg(folder));
    return 0;
}

const kv::cli::Registration registration(
    QStringLiteral("check"),
    {.summary = QStringLiteral("integrity and catalogue check of the database in a folder, read-only"),
     .usage = QStringLiteral("--db FOLDER"),
     .options = {QStringLiteral("db")},
     .run = run});

} // namespace
