// kelvadorn-cli copy-db --from NAME --to NAME: the whole cultivar database of one folder,
// alias or server database copied into another, for moving a nursery's data to a shared
// server and back.
#include "app/cli/CliOptions.h"
#include "app/cli/CliRegistry.h"
#include "domain/dbmaint/DatabaseCopy.h"

#include <cstdio>

namespace {

void printLine(const QString &line)
{
    std::printf("%s\n", kv::cli::printable(line).toUtf8().constData());
    std::fflush(stdout);
}

int run(const QStringList &args)
{
    const kv::cli::CliOptions options(args, {QStringLiteral("from"), QStringLiteral("to")});
    const QString from = options.required(QStringLiteral("from"));
    const QString to = options.required(QStringLiteral("to"));
    kv::dbmaint::DatabaseCopy copy(from, to);
    copy.OnLine = printLine;
    copy.Run();
    printLine(QStringLiteral("%1 copied into %2").arg(from, to));
    return 0;
}

const kv::cli::Registration registration(
    QStringLiteral("copy-db"),
    QStringLiteral("copy a whole cultivar database into an empty one (--from NAME --to NAME: folder, alias "
                   "or postgresql:// address)"),
    [](const QStringList &args) { return kv::cli::runCommand("copy-db", [&] { return run(args); }); });

} // namespace
