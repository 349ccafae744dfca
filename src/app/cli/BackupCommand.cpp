// kelvadorn-cli backup --db FOLDER --to FILE and restore --db FOLDER --from FILE: the
// administrator's safe copy of a shared database and the way back to it.
#include "app/cli/CliOptions.h"
#include "app/cli/CliRegistry.h"
#include "domain/dbmaint/DatabaseBackup.h"

#include <QDir>

namespace {

using kv::cli::CliOptions;

// A file named on the command line, as an absolute path.
QString absoluteFile(const QString &path)
{
    return QDir::cleanPath(QDir(path).absolutePath());
}

int runBackup(const CliOptions &options)
{
    const kv::DatabaseLocation database = options.database(QStringLiteral("db"));
    const QString file = absoluteFile(options.required(QStringLiteral("to")));
    kv::dbmaint::DatabaseBackup::Backup(database, file);
    kv::cli::printLine(QStringLiteral("backup of %1 written to %2").arg(database.shownName(), file));
    return 0;
}

int runRestore(const CliOptions &options)
{
    const kv::DatabaseLocation database = options.database(QStringLiteral("db"));
    const QString file = absoluteFile(options.required(QStringLiteral("from")));
    const QString kept = kv::dbmaint::DatabaseBackup::Restore(database, file);
    QString line = QStringLiteral("%1 restored into %2").arg(file, database.shownName());
    if (!kept.isEmpty())
        line += QStringLiteral("; the replaced database is kept as %1").arg(kept);
    kv::cli::printLine(line);
    return 0;
}

const kv::cli::Registration
    backup(QStringLiteral("backup"),
           {.summary = QStringLiteral("consistent copy of the database in a folder, also while others work"),
            .usage = QStringLiteral("--db FOLDER --to FILE"),
            .options = {QStringLiteral("db"), QStringLiteral("to")},
            .run = runBackup});

const kv::cli::Registration
    restore(QStringLiteral("restore"),
            {.summary = QStringLiteral("put a backup back into a folder, keeping the replaced database"),
             .usage = QStringLiteral("--db FOLDER --from FILE"),
             .options = {QStringLiteral("db"), QStringLiteral("from")},
             .run = runRestore});

} // namespace
