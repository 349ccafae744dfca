// kelvadorn-cli copy-db --from NAME --to NAME: the whole cultivar database of one folder,
// alias or server database copied into another, for moving a nursery's data to a shared
// server and back.
#include "app/cli/CliOptions.h"
#include "app/cli/CliRegistry.h"
#include "domain/dbmaint/DatabaseCopy.h"

namespace {

int run(const QStringList &args)
{
    const kv::cli::CliOptions options(args, {QStringLiteral("from"), QStringLiteral("to")});
    const QString from = options.required(QStringLiteral("from"));
    const QString to = options.required(QStringLiteral("to"));
    kv::dbmaint::DatabaseCopy copy(from, to);
    copy.OnLine = kv::cli::printLine;
    copy.Run();
    kv::cli::printLine(
        QStringLiteral("%1 copied into %2").arg(kv::cli::shownName(from), kv::cli::shownName(to)));
    return 0;
}

const kv::cli::Registration registration(
    QStringLiteral("copy-db"),
    QStringLiteral("copy a whole cultivar database into an empty one (--from NAME --to NAME: folder, alias "
                   "or postgresql:// address)"),
    [](const QStringList &args) { return kv::cli::runCommand("copy-db", [&] { return run(args); }); });

} // namespace
