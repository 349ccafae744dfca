// kelvadorn-cli check --db FOLDER: the administrator's integrity and catalogue check of a
// database folder, read-only, with the program's own collation.
#include "app/cli/CliOptions.h"
#include "app/cli/CliRegistry.h"
#include "engine/database/DatabaseCheck.h"
#include "engine/database/DatabaseLocation.h"

#include <QDir>

namespace {

int run(const QStringList &args)
{
    const kv::cli::CliOptions options(args, {QStringLiteral("db")});
    const QString name = options.required(QStringLiteral("db"));
    if (kv::DatabaseLocation::onServer(name))
        throw kv::cli::UsageError(
            QStringLiteral("--db %1 is a server database: check it with the server's own "
                           "tools; check is for a database folder")
                .arg(kv::cli::shownName(name)));
    const QString folder = QDir::cleanPath(QDir(name).absolutePath());
    const QStringList problems = kv::DatabaseCheck::Run(folder);
    for (const QString &problem : problems)
        kv::cli::printLine(QStringLiteral("%1: %2").arg(folder, problem));
    if (!problems.isEmpty())
        return kv::cli::ExitFailure;
    kv::cli::printLine(QStringLiteral("%1: sound").arg(folder));
    return 0;
}

const kv::cli::Registration registration(
    QStringLiteral("check"),
    QStringLiteral("integrity and catalogue check of the database in FOLDER, read-only (--db FOLDER)"),
    [](const QStringList &args) { return kv::cli::runCommand("check", [&] { return run(args); }); });

} // namespace
