// kelvadorn-cli backup --db FOLDER --to FILE and restore --db FOLDER --from FILE: the
// administrator's safe copy of a shared database and the way back to it.
#include "app/cli/CliOptions.h"
#include "app/cli/CliRegistry.h"
#include "domain/dbmaint/DatabaseBackup.h"
#include "engine/database/DatabaseLocation.h"

#include <QDir>

namespace {

using kv::cli::CliOptions;

// A folder as an absolute path; a server address is kept as written.
QString absolute(const QString &path)
{
    if (kv::DatabaseLocation::onServer(path))
        return path;
    return QDir::cleanPath(QDir(path).absolutePath());
}

int runBackup(const QStringList &args)
{
    const CliOptions options(args, {QStringLiteral("db"), QStringLiteral("to")});
    const QString folder = absolute(options.required(QStringLiteral("db")));
    const QString file = absolute(options.required(QStringLiteral("to")));
    kv::dbmaint::DatabaseBackup::Backup(folder, file);
    kv::cli::printLine(QStringLiteral("backup of %1 written to %2").arg(folder, file));
    return 0;
}

int runRestore(const QStringList &args)
{
    const CliOptions options(args, {QStringLiteral("db"), QStringLiteral("from")});
    const QString folder = absolute(options.required(QStringLiteral("db")));
    const QString file = absolute(options.required(QStringLiteral("from")));
    const QString kept = kv::dbmaint::DatabaseBackup::Restore(folder, file);
    QString line = QStringLiteral("%1 restored into %2").arg(file, folder);
    if (!kept.isEmpty())
        line += QStringLiteral("; the replaced database is kept as %1").arg(kept);
    kv::cli::printLine(line);
    return 0;
}

const kv::cli::Registration backup(
    QStringLiteral("backup"),
    QStringLiteral(
        "consistent copy of the database in FOLDER, also while others work (--db FOLDER --to FILE)"),
    [](const QStringList &args) { return kv::cli::runCommand("backup", [&] { return runBackup(args); }); });

const kv::cli::Registration restore(
    QStringLiteral("restore"),
    QStringLiteral("put a backup back into FOLDER, keeping the replaced database (--db FOLDER --from FILE)"),
    [](const QStringList &args) { return kv::cli::runCommand("restore", [&] { return runRestore(args); }); });

} // namespace
