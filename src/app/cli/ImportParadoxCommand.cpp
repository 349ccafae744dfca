// kelvadorn-cli import-paradox --from FOLDER --db FOLDER [--replace]: takes the cultivar
// tables of an earlier installation (Paradox files) into a database folder, so that no
// grower has to type a cultivar database again.
#include "app/cli/CliOptions.h"
#include "app/cli/CliRegistry.h"
#include "import/ParadoxFolderImport.h"
#include "platform/core/Exceptions.h"
#include "platform/version/FileVersion.h"

#include <QCoreApplication>
#include <QDir>

namespace {

int run(const kv::cli::CliOptions &options)
{
    const QString from = options.required(QStringLiteral("from"));
    const kv::DatabaseLocation database = options.database(QStringLiteral("db"));
    if (!QDir(from).exists())
        throw kv::Exception(
            QStringLiteral("no such folder: %1").arg(QDir::toNativeSeparators(QDir(from).absolutePath())));
    kv::paradox::ParadoxFolderImport import(from, database);
    import.Replace = options.has(QStringLiteral("replace"));
    import.VersionMark = kv::FileVersionText(QCoreApplication::applicationFilePath(), 2);
    import.OnLine = kv::cli::printLine;
    import.Run();
    return 0;
}

const kv::cli::Registration registration(
    QStringLiteral("import-paradox"),
    {.summary = QStringLiteral("take over the Paradox cultivar tables of an earlier installation"),
     .usage = QStringLiteral("--from FOLDER --db FOLDER [--replace]"),
     .options = {QStringLiteral("from"), QStringLiteral("db")},
     .flags = {QStringLiteral("replace")},
     .run = run});

} // namespace
